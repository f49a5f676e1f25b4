// The document's layout, drawing, background and images.

#include "document/Document.h"

#include "document/DocumentServices.h"
#include "foundation/ResourceServices.h"
#include "foundation/UResourceImp.h"
#include "html/HTMLTags.h"
#include "layout/DocumentGlyph.h"
#include "draw/DrawPort.h"
#include "layout/PageImage.h"
#include "layout/PageSelection.h"
#include "layout/PortView.h"
#include "draw/UpdateRegion.h"

namespace {

// A background image whose data have all arrived is waited for this long, in steps.
constexpr bigtime_t kBackgroundWait = 1'000'000;
constexpr bigtime_t kBackgroundWaitStep = 20'000;
// Idle holds the first paint back this long for a background image still loading.
constexpr bigtime_t kBackgroundGrace = 500'000;
// mBGWaitStart has three states: 0 before the grace period, the start time during it, and this
// value once it is over.
constexpr bigtime_t kBackgroundWaitDone = -1;

}  // namespace

PageImage* Document::BackgroundImage() const
{
    return mBGImage ? PageImage::Of(mBGImage) : nullptr;
}

void Document::AddBackground(const char* url, int32 text, int32 background, int32 link, int32 visited,
    int32 active)
{
    mTextColor = text;
    mBGColor = background;
    mLinkColor = link;
    mVisitedColor = visited;
    mActiveColor = active;
    mRootGlyph->SetBGColor(background);
    DocumentServices services = GetDocumentServices();
    PortView* view = mPort ? PortView::Of(mPort) : nullptr;
    ZString resolved;
    ResolveURL(resolved, url);
    // A background that may not be loaded is treated like a missing one, so no image is made
    // below.
    if (url && *url && !MayLoad(resolved.String()))
        url = nullptr;
    Glyph* glyph = url && *url && services.newImage
                       ? services.newImage(mConnectionManager, mForceCache, mHasWorker ? &mWorker : nullptr, this)
                       : nullptr;
    PageImage* image = glyph ? PageImage::Of(glyph) : nullptr;
    if (image) {
        glyph->SetAttributeStr(kAttrSrc, resolved.String());
        glyph->SetAttribute(kAttrHSpace, 0, false);
        glyph->SetAttribute(kAttrVSpace, 0, false);
        // The document owns the background glyph, so the previous one is freed before the new one
        // takes its place.
        delete mBGImage;
        mBGImage = glyph;
        // With background images hidden the glyph is still kept, so that ShowBGImages can load it
        // later.
        if (mShowBGImages) {
            if (mPort)
                mPort->SetTransparent();
            mRootGlyph->SetBGImage(image);
            image->Load();
        }
        image->Idle(mPort);
        // When all data are already here only a short wait remains, which can spare a first paint
        // without the picture.
        if (image->GetResourceComplete())
            WaitForBackground();
    } else {
        delete glyph;
    }
    // With no background image to show, an onscreen view drops its old bitmap and repaints at
    // once; an offscreen one is invalidated only if the page was already reported ready. A
    // non-null view implies a non-null mPort.
    if (view && (!image || !mShowBGImages)) {
        if (!mPort->IsOffscreen()) {
            view->SetViewBitmap(nullptr);
            view->InvalidateView(nullptr);
            view->UpdateWindow();
        } else if (mReadyForDisplay) {
            view->InvalidateView(nullptr);
        }
    }
    SetPortColors();
}

// Blocks the calling thread, idling the image between naps, for about 50 steps at most (1,000,000
// / 20,000). A background image must exist. If time runs out, mBGSettled stays false and
// IdleBackground carries on from there.
void Document::WaitForBackground()
{
    PageImage* image = BackgroundImage();
    bigtime_t start = system_time();
    while (!image->GetComplete() && system_time() - start < kBackgroundWait) {
        snooze(kBackgroundWaitStep);
        image->Idle(mPort);
    }
    if (image->GetComplete())
        mBGSettled = true;
}

void Document::Layout(float width)
{
    mLayoutWidth = width;
    // The root glyph gets the width without both side margins: 600 with a margin of 8 gives 584. A
    // window narrower than its margins gives 0 and not a negative width. GetHeight and
    // GetUsedWidth add the margins back.
    mRootGlyph->SetWidth(std::max(0.0f, width - 2 * mMarginWidth));
    mRootGlyph->ResetLayout();
    // Makes the next Idle or Draw of an offscreen page announce it again once something is laid
    // out.
    mReadyForDisplay = false;
}

float Document::GetHeight() const
{
    return mRootGlyph->GetHeight() + 2 * mMarginHeight;
}

float Document::GetUsedWidth() const
{
    return mRootGlyph->GetUsedWidth() + 2 * mMarginWidth;
}

void Document::SpacingChanged()
{
    mRootGlyph->SpacingChanged();
    mRootGlyph->SetNeedsRelayout();
}

// Runs one pass of image progress, layout and background handling, and tells the caller what to do
// next. The rect is both input and output: it first sets the clip, then GetDirty is given it to
// report the area to redraw.
int32 Document::Idle(ZRect* rect)
{
    // A call made from within a running pass returns at once, so layout is not entered twice.
    if (mInIdle)
        return kIdleNothing;
    mInIdle = true;
    mRootGlyph->SetClipRect(*rect);
    // Images learn their state before the layout: a failed one takes its size only when it
    // idles, and its end may be the last notice the page gets, so the layout waiting for it
    // must go past it in this very pass.
    IdleImages();
    mRootGlyph->Layout(mPort);
    if (mPort && mPort->IsOffscreen() && !mReadyForDisplay && mRootGlyph->LaidOutSpatialGlyph()) {
        mReadyForDisplay = true;
        InvalidateView();
    }
    int32 result = IdleBackground(rect);
    DrawImageUpdates(*rect);
    // While the background holds back the paint, kIdleLater stands even if something is dirty.
    // Otherwise dirt asks for a redraw, and a clean page that cannot lay out yet asks to be called
    // later.
    if (result != kIdleLater && mRootGlyph->GetDirty(rect)) {
        result = kIdleRedraw;
    } else if (!mRootGlyph->GetDirty(rect) && !mRootGlyph->ReadyForLayout()) {
        result = kIdleLater;
    }
    mInIdle = false;
    return result;
}

// A background image still loading holds the first paint back for a moment; then the page
// is shown without it and redrawn whole when it completes.
int32 Document::IdleBackground(ZRect*)
{
    PageImage* image = BackgroundImage();
    if (!image || mBGSettled || !mShowBGImages)
        return kIdleNothing;
    image->Idle(mPort);
    if (image->GetComplete()) {
        mRootGlyph->SetBGImage(image);
        mBGSettled = true;
        return kIdleNothing;
    }
    // The grace period is used up, but the image was idled above, so its completion is still
    // noticed on a later pass.
    if (mBGWaitStart == kBackgroundWaitDone)
        return kIdleNothing;
    bigtime_t now = system_time();
    // The first pass only starts the clock. If that is at time T, a pass at T + 300,000 still
    // waits, and one at T + 500,000 lets the page be shown.
    if (mBGWaitStart == 0) {
        mBGWaitStart = now;
        return kIdleLater;
    }
    if (now - mBGWaitStart < kBackgroundGrace)
        return kIdleLater;
    mRootGlyph->SetBGImage(image);
    mBGWaitStart = kBackgroundWaitDone;
    return kIdleNothing;
}

void Document::IdleImages()
{
    // Of() needs no null check here, because AddImage lists only glyphs that are page images.
    for (int32 i = 0; i < mImages.CountItems(); i++)
        PageImage::Of(static_cast<Glyph*>(mImages.ItemAt(i)))->Idle(mPort);
}

void Document::DrawImageUpdates(const ZRect& rect)
{
    for (int32 i = 0; i < mImages.CountItems(); i++) {
        auto* glyph = static_cast<Glyph*>(mImages.ItemAt(i));
        PageImage* image = PageImage::Of(glyph);
        UpdateRegion update;
        ZRect changed;
        // Only an image whose position is final can be drawn in place, outside a full page draw,
        // and only if its changed part touches the visible area.
        if (image->IsPositionFinal() && image->GetUpdate(update) && update.GetRect(changed) &&
            changed.Intersects(rect))
            glyph->Draw(mPort);
    }
}

int32 Document::Stop(ZRect* rect)
{
    mRootGlyph->SetClipRect(*rect);
    for (int32 i = 0; i < mImages.CountItems(); i++) {
        auto* glyph = static_cast<Glyph*>(mImages.ItemAt(i));
        PageImage* image = PageImage::Of(glyph);
        ZRect bounds;
        // The bounds are read before Abort, so the area invalidated is the one the image had until
        // now.
        glyph->GetBounds(&bounds);
        // The intersection is tested last on purpose of order: images outside the rect are aborted
        // too, but only visible ones cause a redraw.
        if (!image->IsDead() && image->Abort() && bounds.Intersects(*rect))
            mRootGlyph->Invalidate(bounds);
    }
    return mRootGlyph->GetDirty(rect) ? kIdleRedraw : kIdleNothing;
}

void Document::Draw(const ZRect& rect, bool drawBackground)
{
    if (mPort && mPort->IsOffscreen() && !mReadyForDisplay && mRootGlyph->LaidOutSpatialGlyph())
        InvalidateView();
    mRootGlyph->SetClipRect(rect);
    mRootGlyph->SetDrawBackground(drawBackground);
    mRootGlyph->Draw(mPort);
    // Drawn after the page, so the selection lies on top of it.
    if (mSelection)
        mSelection->Draw(mPort);
}

void Document::AddImage(Glyph* glyph)
{
    PageImage* image = PageImage::Of(glyph);
    if (!image)
        return;
    mImages.AddItem(glyph);
    ZString source;
    ResolveURL(source, image->GetSRC());
    if (!MayLoad(source.String()))
        source = "";
    // The resolved address replaces the one from the tag, so later loads and the cache lookup in
    // KillImageResources use the full form. It is empty for an image that may not be loaded.
    image->SetSRC(source.String());
    if (mShowImages && !source.IsEmpty())
        image->Load();
    else
        image->Abort();
}

void Document::LoadImage(PageImage* image)
{
    image->Reset();
    image->Load();
}

// Starts the background over, including its grace period, so IdleBackground may hold the paint
// again. The caller must have checked that a background image exists.
void Document::ReloadBackground()
{
    PageImage* image = BackgroundImage();
    LoadImage(image);
    mBGWaitStart = 0;
    mBGSettled = false;
    if (mPort)
        mPort->SetTransparent();
    mRootGlyph->SetBGImage(image);
}

void Document::LoadImages()
{
    PageImage* background = BackgroundImage();
    // Only images without a handle are loaded again. The background goes first, because its reload
    // decides whether images that kept their handle must be told of it too.
    bool backgroundReloaded = background && mShowBGImages && !background->HasHandle();
    if (backgroundReloaded)
        ReloadBackground();
    for (int32 i = 0; i < mImages.CountItems(); i++) {
        auto* glyph = static_cast<Glyph*>(mImages.ItemAt(i));
        PageImage* image = PageImage::Of(glyph);
        bool reloaded = !image->HasHandle();
        if (reloaded)
            LoadImage(image);
        // A new handle learns the page's background for transparent pictures.
        if (reloaded || backgroundReloaded)
            glyph->SetParent(glyph->GetParent());
    }
}

void Document::ShowImages(ImageDisplay display)
{
    mShowImages = display == ImageDisplay::Shown;
    if (mShowImages) {
        LoadImages();
        return;
    }
    // Hiding the images aborts each one but keeps it in the list, so LoadImages can bring back
    // those left without a handle.
    for (int32 i = 0; i < mImages.CountItems(); i++)
        PageImage::Of(static_cast<Glyph*>(mImages.ItemAt(i)))->Abort();
}

void Document::ShowBGImages(ImageDisplay display)
{
    mShowBGImages = display == ImageDisplay::Shown;
    if (mShowBGImages)
        LoadImages();
}

namespace {

void KillCachedCopy(ResourceCache* cache, const char* url)
{
    if (!url || !*url)
        return;
    if (UResourceImp* copy = cache->Cached(url, true)) {
        // Marked before the reference is given back, since the copy must not be touched after
        // that.
        copy->MarkForDeath();
        copy->RefCount(-1);
    }
}

}  // namespace

void Document::KillImageResources()
{
    ResourceCache* cache = GetResourceServices().cache;
    if (!cache)
        return;
    for (int32 i = 0; i < mImages.CountItems(); i++)
        KillCachedCopy(cache, PageImage::Of(static_cast<Glyph*>(mImages.ItemAt(i)))->GetSRC());
    if (PageImage* background = BackgroundImage())
        KillCachedCopy(cache, background->GetSRC());
}

Glyph* Document::GetNextImage(Glyph* image) const
{
    // Null starts at the first image. An image not in the list gives -1 + 1 = 0, which the next
    // line tells apart from a fresh start and answers with null; one at index 2 leads to item 3.
    int32 index = image ? mImages.IndexOf(image) + 1 : 0;
    return index > 0 || !image ? static_cast<Glyph*>(mImages.ItemAt(index)) : nullptr;
}
