/*
 * Keeps a string and an alignment, and works out where the text goes afresh at each draw, so the
 * setters need do no more than store a value and invalidate. Archiving writes the same two values
 * under the keys that the archive constructor reads back.
 */
#include "zel/interface/StringView.h"

#include <cmath>

#include "zel/app/ZMessage.h"
#include "zel/interface/ControlLook.h"

ZStringView::ZStringView(ZRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
    : ZView(frame, name, resizingMode, flags), mText(text != nullptr ? text : "")
{
}

void ZStringView::SetText(const char* text)
{
    mText = text != nullptr ? text : "";
    Invalidate();
}

void ZStringView::SetAlignment(alignment flag)
{
    mAlignment = flag;
    Invalidate();
}

void ZStringView::AttachedToWindow()
{
    // The label takes its parent's background when it joins a window, and the low colour then
    // follows the view colour, so the order of the two calls matters.
    if (Parent() != nullptr)
        SetViewColor(Parent()->ViewColor());
    SetLowColor(ViewColor());
}

void ZStringView::Draw(ZRect)
{
    ZRect bounds = Bounds();
    float width = StringWidth(mText.c_str());
    // Width() is one less than the pixel count, hence the + 1 when centring: in bounds from 0 to
    // 99, text 40 wide starts at floor((100 - 40) / 2) = 30.
    float x = bounds.left;
    if (mAlignment == Z_ALIGN_RIGHT)
        x = bounds.right - width;
    else if (mAlignment == Z_ALIGN_CENTER)
        x = std::floor(bounds.left + (bounds.Width() + 1 - width) / 2);
    SetDrawingMode(Z_OP_OVER);
    DrawString(mText.c_str(), ZPoint(x, ControlLook::CenteredBaseline(this, bounds)));
    SetDrawingMode(Z_OP_COPY);
}

void ZStringView::GetPreferredSize(float* width, float* height)
{
    if (width != nullptr)
        *width = std::ceil(StringWidth(mText.c_str()));
    if (height != nullptr)
        *height = ControlLook::LineHeight(this);
}

// Missing fields give an empty string and left alignment.
ZStringView::ZStringView(ZMessage* archive)
    : ZView(archive), mText(archive->GetString("_text", "")),
      mAlignment(alignment(archive->GetInt32("_align", Z_ALIGN_LEFT)))
{
}

ZArchivable* ZStringView::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZStringView") ? new ZStringView(archive) : nullptr;
}

status_t ZStringView::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZView::Archive(archive, deep);
    if (status != Z_OK)
        return status;
    archive->AddString("class", "ZStringView");
    archive->AddString("_text", mText.c_str());
    archive->AddInt32("_align", int32(mAlignment));
    return Z_OK;
}
