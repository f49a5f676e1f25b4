#pragma once
// The glyph where a link or named anchor opens. Everything the page lays out between it and
// its AnchorEndGlyph belongs to the link: the anchor gathers those glyphs' rectangles into a
// hit region that moves with it, answers hits, highlights itself (or its image), marks its
// text visited, runs its mouse handlers and works out where a click goes, through a
// client-side image map (USEMAP) or a server-side one (ISMAP).

#include <memory>

#include "layout/AnchorEndGlyph.h"
#include "layout/GlyphCollector.h"
#include "layout/PageAnchor.h"
#include "zel/interface/Region.h"
#include "zel/support/ZString.h"

class AnchorDocument;
class ImageGlyph;
class ImageMap;

class AnchorGlyph : public AnchorEndGlyph, public PageAnchor, public GlyphCollector {
public:
    // `document` may be null: the link then has no handlers and no image maps.
    explicit AnchorGlyph(AnchorDocument* document);
    ~AnchorGlyph() override;

    void SetTop(float top) override;
    void SetLeft(float left) override;
    void OffsetBy(const ZPoint& delta) override;
    float GetTop() const override;
    void Layout(DrawPort* port) override;
    void LayoutComplete(DrawPort* port) override;
    bool IsAnchor() const override;
    void SetAttributeStr(int32 code, const char* value) override;
    bool Clicked(float x, float y) override;
    void Hilite(int32 state, DrawPort* port) override;

    const char* GetHREF() override { return mHREF.String(); }
    void SetHREF(const char* url) override;
    const char* GetName() override { return mName.String(); }
    const char* GetTarget() override { return mTarget.String(); }
    void SetTarget(const char* target) override;
    void SetVisited(bool visited) override;
    // An image becomes the link's image; other glyphs of a link with HREF widen its region.
    void AddGlyph(Glyph* glyph) override;
    bool MouseEnter() override;
    bool MouseLeave() override;
    bool IsImageMap() override;
    void GetAnchorBounds(ZRect* bounds) override;
    void GetURL(ZString& url, ZString& target) override;
    // Through the maps from `maps` on (the document's, for GetURL without them).
    void GetURL(ZString& url, ZString& target, ImageMap* maps);

    bool ExecuteOnClickScript();
    const char* GetOnMouseOver() const { return mOnMouseOver.String(); }
    void SetURL(const char* url) { SetHREF(url); }
    bool GetVisited() const { return mVisited; }
    const ZRegion& GetRegion() const { return mRegion; }

private:
    void SetHandler(ZString& handler, const char* text);
    bool RunHandler(const ZString& handler, const char* name);

    AnchorDocument* mDocument;
    ZString mHREF;
    ZString mName;
    ZString mTarget;
    ZString mOnMouseOver;
    ZString mOnMouseOut;
    ZString mOnClick;
    // In document coordinates, whole pixels.
    ZRegion mRegion;
    ImageGlyph* mImage = nullptr;
    float mTop = -1;
    bool mVisited = false;
    int32 mHilite = 0;
};
