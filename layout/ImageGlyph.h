#pragma once
// The glyph of an inline image (IMG, INPUT TYPE=IMAGE and the page's background image). It
// holds the image's attributes and one counted reference to an image handle that loads and
// decodes the picture; it tells flow layout its size (holding layout back for at most a
// second while the size is unknown), draws the picture or a box with the ALT text, draws its
// border (in link colours inside a link), floats when aligned LEFT or RIGHT, gathers the
// region the decoder changed and remembers the last click for image maps.

#include <mutex>

#include "draw/UpdateRegion.h"
#include "images/ImageHandle.h"
#include "images/ImageHandleOwner.h"
#include "layout/PageImage.h"
#include "layout/SpatialGlyph.h"
#include "zel/app/ZMessenger.h"
#include "zel/support/ZString.h"

class ConnectionManager;

class ImageGlyph : public SpatialGlyph, public PageImage, public ImageHandleOwner {
public:
    // An image of unknown size holds layout back for at most this long.
    static constexpr bigtime_t kLayoutWait = 1'000'000;
    static constexpr float kDeadWidth = 80, kDeadHeight = 14;
    static constexpr float kAbortedSize = 16;
    static constexpr int32 kDeadFill = 0xCBCBFF;
    static constexpr int32 kNoBackground = 0xC0C0C0;

    ImageGlyph(ConnectionManager* manager, ImageCacheFlag cacheFlag, const ZMessenger* worker, LayoutDocument* document);
    ~ImageGlyph() override;

    void SetWidth(float width) override;
    float GetWidth() const override;
    float GetHeight() const override;
    int16 GetAlign() const override { return mAlign; }
    void Draw(DrawPort* port) override;
    void Layout(DrawPort* port) override;
    void LayoutComplete(DrawPort* port) override;
    bool IsLayoutComplete() const override { return mLayoutComplete; }
    bool IsImage() const override { return true; }
    bool Floating() const override;
    bool Separable() const override { return !mNoBreak; }
    bool ReadyForLayout() override;
    void SetAttribute(int32 code, int32 value, bool relative) override;
    void SetAttributeStr(int32 code, const char* value) override;
    void SetParent(Glyph* parent) override;
    bool Clicked(float x, float y) override;
    void Hilite(int32 state, DrawPort* port) override;

    // What the document asks.
    void Load() override;
    bool Abort() override;
    void Reset() override;
    bool Idle(DrawPort* port) override;
    bool GetComplete() override;
    bool GetResourceComplete() override;
    bool IsDead() override;
    bool IsTransparent() override;
    bool HasHandle() override { return mHandle != nullptr; }
    bool IsPositionFinal() override { return mPositionFinal; }
    bool GetUpdate(UpdateRegion& out) override;
    Pixels* GetCompletePixels() override;
    const char* GetSRC() override { return mSRC.String(); }
    void SetSRC(const char* url) override { mSRC = url ? url : ""; }
    const char* GetUSEMAP() override { return mUSEMAP.String(); }
    void SetNoBreak(bool noBreak) override { mNoBreak = noBreak; }
    void SetAnchor(Glyph* anchor) override { mAnchor = anchor; }

    // What the handle tells, from the thread that decodes.
    void Invalidate(UpdateRegion& region) override;
    bool KnowSize() override;

    void Unload();
    bool IsMap() const { return mIsMap || !mUSEMAP.IsEmpty(); }
    // The last click relative to the picture, for an image map.
    bool GetClickCoord(float* x, float* y);
    // The picture's rectangle: the bounds inside space and border.
    void GetImageBounds(ZRect& rect);
    int32 GetBorder() const;
    void DrawBorder(bool active, DrawPort* port);
    // ALT, else the last part of SRC.
    void GetName(ZString& name) const;
    Glyph* GetAnchor() const { return mAnchor; }
    const char* GetNameAttr() const { return mName.String(); }
    void SetNameAttr(const char* name) { mName = name ? name : ""; }
    void SetVSpace(int16 space) { mVSpace = space; }
    void SetHSpace(int16 space) { mHSpace = space; }
    void SetHeightGiven(float height);
    void SetBorder(int16 border) { mBorder = border; }
    int16 GetVSpace() const { return mVSpace; }
    int16 GetHSpace() const { return mHSpace; }
    ImageHandle* GetImageHandle() const { return mHandle; }

private:
    void DrawAsBox(DrawPort* port, int32 textColor, int32 fillColor);
    void FindBackground();
    void GiveBackgroundToHandle();
    float Inset(int16 space) const;

    bool mIsMap = false;
    int16 mBorder = -1;
    int16 mHSpace = -1;
    int16 mVSpace = -1;
    int16 mAlign;
    bool mNoBreak = false;
    ZString mSRC, mALT, mUSEMAP, mName;
    std::mutex mUpdateLock;
    UpdateRegion mUpdate;
    ImageHandle* mHandle = nullptr;
    bool mAborted = false;
    bool mWaiting = false;
    bool mLayoutComplete = false;
    float mClickX = 0, mClickY = 0;
    Glyph* mAnchor = nullptr;
    bool mPositionFinal = false;
    ImageCacheFlag mCacheFlag;
    bool mBackgroundImageSet = false;
    bool mBackgroundColorKnown = false;
    bool mWidthGiven = false;
    bool mHeightGiven = false;
    int32 mBackgroundColor = kNoBackground;
    ImageGlyph* mBackgroundImage = nullptr;
    ConnectionManager* mManager;
    bigtime_t mLayoutWaitStart = 0;
    ZMessenger mWorker;
    bool mHasWorker = false;
};

// How many bytes of `text` fit in `width` on the port, breaking after white space, else after
// one of "@!)/-+:;=>?]}"; without either, 0 when `noForce`, else the fewest characters that
// reach the width.
int32 BreakText(const char* text, int32 length, float width, bool noForce, DrawPort* port);
