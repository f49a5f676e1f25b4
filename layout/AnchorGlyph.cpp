/*
 * Keeps a link's address, target, handlers and hit region, and answers clicks, highlighting and
 * address lookups from them. Layout() empties the region, LayoutComplete() makes the anchor
 * current on its page, and AddGlyph() then builds the region from the glyphs it is given. Once an
 * image has been added, hits and highlighting go to that image instead of the region. GetURL()
 * chooses between the plain address, a client-side map area and the address with click
 * coordinates. Handler texts are stored here but run by the document.
 */
#include "layout/AnchorGlyph.h"

#include <cmath>
#include <cstring>

#include "draw/DrawPort.h"
#include "foundation/URLEscape.h"
#include "html/HTMLTags.h"
#include "layout/AnchorDocument.h"
#include "layout/CompositeGlyph.h"
#include "layout/ImageGlyph.h"
#include "layout/ImageMap.h"
#include "layout/TextGlyph.h"

AnchorGlyph::AnchorGlyph(AnchorDocument* document) : mDocument(document) {}

AnchorGlyph::~AnchorGlyph() = default;

void AnchorGlyph::SetTop(float top)
{
    // Moves the region by the rounded difference: from 100 to 112.4 it shifts 12 pixels, while
    // mTop keeps the fraction.
    mRegion.OffsetBy(0, int32(lroundf(top - mTop)));
    mTop = top;
}

void AnchorGlyph::SetLeft(float left)
{
    // No left position is stored, so `left` itself is the distance moved, and a second call moves
    // the region again.
    mRegion.OffsetBy(int32(lroundf(left)), 0);
}

void AnchorGlyph::OffsetBy(const ZPoint& delta)
{
    mRegion.OffsetBy(int32(lroundf(delta.x)), int32(lroundf(delta.y)));
    mTop += delta.y;
}

float AnchorGlyph::GetTop() const
{
    return mTop;
}

void AnchorGlyph::Layout(DrawPort*)
{
    // Glyph rectangles from an earlier layout would otherwise stay clickable at their old places.
    mRegion.MakeEmpty();
}

void AnchorGlyph::LayoutComplete(DrawPort* port)
{
    Glyph::LayoutComplete(port);
    Glyph* parent = GetParent();
    if (parent && parent->IsPage())
        static_cast<CompositeGlyph*>(parent)->SetCurrentAnchor(this);
}

bool AnchorGlyph::IsAnchor() const
{
    return true;
}

void AnchorGlyph::SetHandler(ZString& handler, const char* text)
{
    handler = text ? text : "";
    // The text is kept even without a document or when the lock fails; only the script preparation
    // is skipped then.
    if (mDocument && mDocument->LockDocAndWindow()) {
        mDocument->InitJavaScript();
        mDocument->UnlockDocAndWindow();
    }
}

void AnchorGlyph::SetAttributeStr(int32 code, const char* value)
{
    if (code == kAttrHref)
        mHREF = value ? value : "";
    else if (code == kAttrName)
        CleanName(value ? value : "", mName);
    else if (code == kAttrTarget)
        mTarget = value ? value : "";
    else if (code == kAttrOnMouseOver)
        SetHandler(mOnMouseOver, value);
    else if (code == kAttrOnMouseOut)
        SetHandler(mOnMouseOut, value);
    else if (code == kAttrOnClick)
        SetHandler(mOnClick, value);
}

void AnchorGlyph::SetHREF(const char* url)
{
    SetAttributeStr(kAttrHref, url);
}

void AnchorGlyph::SetTarget(const char* target)
{
    mTarget = target ? target : "";
}

bool AnchorGlyph::RunHandler(const ZString& handler, const char* name)
{
    // The cast fixes which address the document receives: it travels as a void pointer, and with
    // several base classes the anchor's other bases may lie at different addresses.
    return !handler.IsEmpty() && mDocument &&
           mDocument->ExecuteHandlerFor(static_cast<const Glyph*>(this), name, handler.String());
}

bool AnchorGlyph::MouseEnter()
{
    return RunHandler(mOnMouseOver, "onMouseOver");
}

bool AnchorGlyph::MouseLeave()
{
    return RunHandler(mOnMouseOut, "onMouseOut");
}

bool AnchorGlyph::ExecuteOnClickScript()
{
    return RunHandler(mOnClick, "onClick");
}

// The region keeps whole pixels in the platform's convention (right and bottom edges
// inside), so a glyph's bounds lose their last column and row on the way in.
// Only a picture glyph becomes the link's image: a form control of TYPE=IMAGE answers
// IsImage() too but is no picture, and stays part of the region.
void AnchorGlyph::AddGlyph(Glyph* glyph)
{
    if (auto* image = dynamic_cast<ImageGlyph*>(glyph)) {
        mImage = image;
        return;
    }
    if (mHREF.IsEmpty())
        return;
    ZRect bounds;
    glyph->GetBounds(&bounds);
    // Bounds from 10.2 to 20.7 become 10 to 20, stored as 10 to 19. A glyph from 10.2 to 10.9 has
    // no whole pixel left and is skipped.
    ZRect rect(floorf(bounds.left), floorf(bounds.top), floorf(bounds.right), floorf(bounds.bottom));
    if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1)
        return;
    ZRect inside(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
    if (mRegion.Contains(int32(inside.left), int32(inside.top)) && mRegion.Contains(int32(inside.right), int32(inside.bottom)))
        return;
    mRegion.Include(inside);
}

bool AnchorGlyph::Clicked(float x, float y)
{
    if (mImage)
        return mImage->Clicked(x, y);
    // Rounds down as AddGlyph does, so a click at 19.9 falls on pixel 19, and -0.5 on -1 instead
    // of 0.
    return mRegion.Contains(int32(floorf(x)), int32(floorf(y)));
}

void AnchorGlyph::Hilite(int32 state, DrawPort* port)
{
    if (mImage) {
        if (!mImage->IsMap())
            mImage->Hilite(state, port);
        return;
    }
    // Inverting twice restores the pixels, so this draws only on a change of state. State -1
    // inverts without being recorded, which leaves mHilite as it was.
    if (state != mHilite && port)
        port->InvertRgn(mRegion);
    if (state != -1)
        mHilite = state;
}

// The link's text runs on after the anchor up to the first text that is no link text; an
// image inside the link does not end it.
void AnchorGlyph::SetVisited(bool visited)
{
    mVisited = visited;
    for (Glyph* glyph = static_cast<Glyph*>(Next()); glyph; glyph = static_cast<Glyph*>(glyph->Next())) {
        if (!glyph->IsText())
            continue;
        // Text without a style ends the walk just as text outside a link does.
        const Style* style = glyph->GetStyle();
        if (!style || !style->link)
            break;
        static_cast<TextGlyph*>(glyph)->SetVisited(visited);
    }
}

void AnchorGlyph::GetAnchorBounds(ZRect* bounds)
{
    // Undoes the pixel convention of AddGlyph: a frame from 10 to 19 is answered as 10 to 20. The
    // invalid frame of an empty region is passed on unchanged.
    ZRect frame = mRegion.Frame();
    *bounds = frame.IsValid() ? ZRect(frame.left, frame.top, frame.right + 1, frame.bottom + 1) : frame;
}

bool AnchorGlyph::IsImageMap()
{
    return mImage && mImage->IsMap();
}

void AnchorGlyph::GetURL(ZString& url, ZString& target)
{
    GetURL(url, target, mDocument ? mDocument->GetImageMaps() : nullptr);
}

void AnchorGlyph::GetURL(ZString& url, ZString& target, ImageMap* maps)
{
    url = "";
    target = "";
    float x = 0;
    float y = 0;
    // Without a map image or a known click position, the link's own address and target are the
    // answer.
    if (!mImage || !mImage->IsMap() || !mImage->GetClickCoord(&x, &y)) {
        url = mHREF;
        if (!mTarget.IsEmpty())
            target = mTarget;
        return;
    }
    const char* usemap = mImage->GetUSEMAP();
    if (usemap[0] == '#') {
        for (auto* map = maps; map; map = static_cast<ImageMap*>(map->Next())) {
            if (strcmp(map->GetName(), usemap + 1) != 0)
                continue;
            // A map of the right name with no address at this point does not end the search; a
            // later map of the same name may still answer.
            if (const char* href = map->GetHREF(x, y)) {
                url = href;
                if (const char* areaTarget = map->GetTarget(x, y))
                    target = areaTarget;
                return;
            }
        }
    }
    // Reached when no client-side area answered. Coordinates lose their fraction: a click at 12.7,
    // 30.2 on "/map" gives "/map?12,30".
    url = mHREF;
    url << "?" << int32(x) << "," << int32(y);
    if (!mTarget.IsEmpty())
        target = mTarget;
}
