#pragma once
// The root of a document's glyph tree: the page that flows the whole document at the view's
// width less the margins. Besides the page it keeps what belongs to the page as a whole: the
// clip rectangle of the current pass, the dirty rectangle that incremental layout and image
// updates grow and that the document reports to its view, the background colour, and the
// tiled background image with its enlarged tile.

#include "layout/PageGlyph.h"

class PageImage;
class Pixels;
class UpdateRegion;

class DocumentGlyph : public PageGlyph {
public:
    // Images narrower or lower than this are repeated into a larger tile.
    static constexpr int32 kMinimumTile = 64;
    // The rectangle that stands for the whole page.
    static constexpr float kWholePage = 524287;

    explicit DocumentGlyph(LayoutDocument* document);
    ~DocumentGlyph() override;

    // Under the lock of the port's window, when it has one.
    void Draw(DrawPort* port) override;
    void DeleteChild(Glyph* child) override;
    // Places what has arrived since the last pass; nothing once the closed page is placed.
    void Layout(DrawPort* port) override;
    // The next pass starts over and everything is redrawn.
    void ResetLayout() override;
    bool IsDocument() const override;
    // Places a line and grows the dirty rectangle by it.
    float LayoutLineV(float top, float space, int16 align, Glyph* first, Glyph* last) override;

    // The clip of the next pass; the dirty rectangle is emptied.
    void SetClipRect(const ZRect& clip);
    // Whether the dirty rectangle, copied out, has a width.
    bool GetDirty(ZRect* out) const;
    void Invalidate(const UpdateRegion& region);
    void Invalidate(const ZRect& rect);
    // Makes the whole page dirty. The image is the document's; the tile made from an earlier
    // image is dropped.
    void SetBGImage(PageImage* image);
    PageImage* GetBGImage() const { return mBGImage; }
    bool HasBGImage() override;
    void SetBGColor(int32 color) { mBGColor = color; }
    int32 GetBGColor() override;
    void SetDrawBackground(bool draw) { mDrawBackground = draw; }
    void SetNeedsRelayout() { mNeedsRelayout = true; }
    void DrawBackground(DrawPort* port);
    // Decides the tile for the picture: the picture itself when it is large enough, else a
    // copy of it repeated to at least kMinimumTile pixels where it is 32 or less; width and
    // height become the tile's size.
    void InflateBGImage(Pixels* pixels, int32* width, int32* height, DrawPort* port);
    Pixels* GetTile() const { return mTile; }

private:
    void DrawChildren(DrawPort* port);
    Glyph* FirstToDraw(float clipTop, float* lineBottom);
    void ForgetDrawStart() { mDrawStart = nullptr; }
    void ForgetTile();
    void PrepareTile(DrawPort* port, Pixels* pixels);
    void DrawTiles(DrawPort* port, const ZRect& area);
    void PaintBackColor(DrawPort* port, const ZRect& area);
    void MakeDirty(float left, float top, float right, float bottom);

    ZRect mClip{0, 0, -1, -1};
    ZRect mDirty{0, 0, -1, -1};
    PageImage* mBGImage = nullptr;
    bool mDrawBackground = true;
    Pixels* mTile = nullptr;
    bool mTileOwned = false;
    int32 mBGColor = 0xFFFFFF;
    bool mNeedsRelayout = false;
    // Set once a pass has placed every child of the closed page.
    bool mPlacedAll = false;
    float mPreviousBottom = 0;
    int32 mTileWidth = 0;
    int32 mTileHeight = 0;

    // Drawing a page band by band from the top starts where the band above left off: no
    // child before mDrawStart reaches down to mDrawStartClip, and mDrawStartBottom is the
    // lowest bottom of the lines they lie on. Forgotten whenever the children move.
    Glyph* mDrawStart = nullptr;
    float mDrawStartClip = 0;
    float mDrawStartBottom = 0;
};
