// The document's links: their list, fragment lookup and the mouse.

#include "document/Document.h"

#include <cstring>

#include "document/DocumentServices.h"
#include "layout/DocumentGlyph.h"
#include "layout/Glyph.h"
#include "layout/ImageMap.h"
#include "layout/PageAnchor.h"
#include "layout/PageImage.h"
#include "layout/PageSelection.h"

// Keeps the document's links in the order they are added and answers by walking that list, so the
// first match wins. A link without an address is listed too, because GetFragmentTop finds names in
// the same list; an address starting with # stays unresolved and is not looked up as visited. The
// mouse methods form a state machine: MouseDown picks a state, MouseMove and MouseUp act on it,
// and mMouseAnchor holds the link being hovered or pressed. A click waits in mClickedAnchor until
// GetAnchor collects it.
void Document::AddAnchor(Glyph* glyph)
{
    PageAnchor* anchor = PageAnchor::Of(glyph);
    if (!anchor)
        return;
    mAnchors.AddItem(glyph);
    const char* href = anchor->GetHREF();
    if (!*href || *href == '#')
        return;
    ZString resolved;
    ResolveURL(resolved, href);
    DocumentServices services = GetDocumentServices();
    if (services.hasBeenVisited && services.hasBeenVisited(resolved.String()))
        anchor->SetVisited(true);
    anchor->SetHREF(resolved.String());
}

Glyph* Document::GetNextAnchor(Glyph* anchor) const
{
    // A null anchor starts the walk at index 0 and an anchor at index 2 leads to 3. An anchor for
    // which IndexOf answers -1 also comes to 0, and must yield null rather than the first link.
    int32 index = anchor ? mAnchors.IndexOf(anchor) + 1 : 0;
    return index > 0 || !anchor ? static_cast<Glyph*>(mAnchors.ItemAt(index)) : nullptr;
}

// Hands over a click once: a second call finds no clicked link and leaves both strings empty.
Glyph* Document::GetAnchor(ZString& url, ZString& target)
{
    url = "";
    target = "";
    Glyph* clicked = mClickedAnchor;
    if (clicked) {
        PageAnchor::Of(clicked)->GetURL(url, target);
        mClickedAnchor = nullptr;
    }
    return clicked;
}

// Names match case-sensitively, so Top does not find top. A null name skips the loop and answers
// -1, as an unknown name does.
float Document::GetFragmentTop(const char* name) const
{
    for (int32 i = 0; name && i < mAnchors.CountItems(); i++) {
        auto* glyph = static_cast<Glyph*>(mAnchors.ItemAt(i));
        if (strcmp(PageAnchor::Of(glyph)->GetName(), name) == 0)
            return glyph->GetTop();
    }
    return -1;
}

Glyph* Document::MouseInAnchor(float x, float y) const
{
    for (int32 i = 0; i < mAnchors.CountItems(); i++) {
        auto* glyph = static_cast<Glyph*>(mAnchors.ItemAt(i));
        if (glyph->Clicked(x, y))
            return glyph;
    }
    return nullptr;
}

Glyph* Document::MouseInImage(float x, float y) const
{
    for (int32 i = 0; i < mImages.CountItems(); i++) {
        auto* glyph = static_cast<Glyph*>(mImages.ItemAt(i));
        if (glyph->Clicked(x, y))
            return glyph;
    }
    return nullptr;
}

int32 Document::MouseDown(float x, float y, bool images)
{
    mMouseState = kMouseIdle;
    // A link takes the press before the selection is asked, so a drag that begins on a link
    // selects no text.
    if (Glyph* anchor = MouseInAnchor(x, y)) {
        mMouseAnchor = anchor;
        anchor->Hilite(1, mPort);
        mMouseState = kMouseAnchorPressed;
    } else if (mSelection && mSelection->MouseDown(x, y, mPort, mRootGlyph)) {
        mMouseState = kMouseSelecting;
    }
    if (images) {
        if (Glyph* image = MouseInImage(x, y)) {
            mPressedImage = image;
            mMouseState = mMouseState == kMouseAnchorPressed ? kMouseAnchorImagePressed : kMouseImagePressed;
        }
    }
    return mMouseState;
}

// The answer for entering a link: 0 when its handler ran (it keeps the status text), else 1.
int32 Document::EnterAnchor(Glyph* anchor)
{
    mMouseAnchor = anchor;
    mMouseState = kMouseOverAnchor;
    return PageAnchor::Of(anchor)->MouseEnter() ? 0 : 1;
}

// Needs mMouseAnchor set, which EnterAnchor ensures by setting it together with kMouseOverAnchor.
int32 Document::MouseMoveOverAnchor(float x, float y)
{
    PageAnchor* current = PageAnchor::Of(mMouseAnchor);
    // Staying on a plain link answers 0 without a search; an image map searches again and answers
    // 1 if it is still the link found.
    if (mMouseAnchor->Clicked(x, y) && !current->IsImageMap())
        return 0;
    Glyph* under = MouseInAnchor(x, y);
    if (under == mMouseAnchor)
        return 1;
    current->MouseLeave();
    if (!under) {
        mMouseAnchor = nullptr;
        mMouseState = kMouseIdle;
        return kMouseLeftAnchor;
    }
    return EnterAnchor(under);
}

int32 Document::MouseMove(float x, float y)
{
    switch (mMouseState) {
    case kMouseIdle: {
        Glyph* anchor = MouseInAnchor(x, y);
        return anchor ? EnterAnchor(anchor) : 0;
    }
    case kMouseOverAnchor:
        return MouseMoveOverAnchor(x, y);
    case kMouseSelecting:
        if (mSelection)
            mSelection->MouseMove(x, y, mPort, mRootGlyph);
        return mMouseState;
    case kMouseAnchorPressed:
        // The highlight follows the pointer off the pressed link and back, showing whether a
        // release there would count as a click.
        mMouseAnchor->Hilite(mMouseAnchor->Clicked(x, y) ? 1 : 0, mPort);
        return mMouseState;
    case kMouseImagePressed:
    case kMouseAnchorImagePressed:
        return mMouseState;
    default:
        return 0;
    }
}

int32 Document::MouseUp(float x, float y)
{
    int32 result = 0;
    if (mMouseState == kMouseSelecting) {
        if (mSelection)
            mSelection->MouseUp(x, y, mPort, mRootGlyph);
        result = kMouseSelected;
    } else if (mMouseState == kMouseAnchorPressed) {
        mMouseAnchor->Hilite(0, mPort);
        if (mMouseAnchor->Clicked(x, y)) {
            mClickedAnchor = mMouseAnchor;
            result = kMouseAnchorClicked;
        }
    } else {
        return 0;
    }
    mMouseAnchor = nullptr;
    mMouseState = kMouseIdle;
    return result;
}

void Document::MouseURL(ZString& url, bool image, ZRect* rect)
{
    PageAnchor* anchor = mMouseAnchor ? PageAnchor::Of(mMouseAnchor) : nullptr;
    if (rect && anchor)
        anchor->GetAnchorBounds(rect);
    // With image set, or with no current link, the pressed image's source is used; if there is
    // none either, url keeps the caller's value.
    if (anchor && !image) {
        ZString target;
        anchor->GetURL(url, target);
    } else if (mPressedImage) {
        url = PageImage::Of(mPressedImage)->GetSRC();
    }
}

ImageMap* Document::AddImageMap(const char* name)
{
    auto* map = new ImageMap(name);
    mImageMaps.Add(map);
    return map;
}

ImageMap* Document::GetImageMaps()
{
    return static_cast<ImageMap*>(mImageMaps.First());
}
