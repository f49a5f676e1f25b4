#pragma once
// INPUT TYPE=IMAGE on the screen: a view with no face of its own lies over the control's
// picture and takes its clicks; the first click records where it fell and submits the form,
// later ones do nothing until the form is reset.

#include "layout/InputImage.h"

class ImageInputView;
class ZView;

class ZelInputImage : public InputImage {
public:
    ZelInputImage(ConnectionManager* manager, ImageCacheFlag cacheFlag, const ZMessenger* worker,
        LayoutDocument* document, AnchorDocument* scripts, const void* owner);
    ~ZelInputImage() override;

    void SetTop(float top) override;
    void SetLeft(float left) override;
    void OffsetBy(const ZPoint& delta) override;
    void Layout(DrawPort* port) override;
    void LayoutComplete(DrawPort* port) override;
    void Draw(DrawPort* port) override;
    void Reset(DrawPort* port) override;
    void Click() override;

    // A click at the point of the page.
    void Pressed(float x, float y);
    bool WasSubmitted() const { return mSubmitted; }
    void ForgetView(ImageInputView* view);
    ZView* View() const;
    // Lays the view over the picture where it now is.
    void FollowImage();

private:
    const void* mOwner;
    ImageInputView* mView = nullptr;
    bool mSubmitted = false;
};
