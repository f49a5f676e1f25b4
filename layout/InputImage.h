#pragma once
// INPUT TYPE=IMAGE: a submit control whose face is an image glyph of its own. The builder
// places that image in the page right after the control, so the page owns and deletes it;
// the control submits the position of the last click on it, as NAME.x and NAME.y.

#include "images/ImageHandle.h"
#include "layout/InputGlyph.h"

class ConnectionManager;
class ImageGlyph;
class ZMessenger;

class InputImage : public InputGlyph {
public:
    InputImage(ConnectionManager* manager, ImageCacheFlag cacheFlag, const ZMessenger* worker,
        LayoutDocument* document, AnchorDocument* scripts);

    void SetAttribute(int32 code, int32 value, bool relative) override;
    void SetAttributeStr(int32 code, const char* value) override;
    bool Clicked(float x, float y) override;
    bool IsSubmit() const override;
    void Submit(uint32 encoding, ZString& out) override;
    Glyph* GetImage() override;

private:
    ImageGlyph* mImage;
};
