/*
 * Draws a border with an optional label breaking its top edge, and tells callers what space is
 * left inside. The label drives the geometry: TopEdge lowers the border to the label's middle,
 * while InnerFrame starts below the whole label line. Both measure the current font through
 * ControlLook, so nothing is cached and a changed label or border needs only a redraw.
 */
#include "zel/interface/Box.h"

#include <cmath>

#include "zel/app/ZMessage.h"
#include "zel/interface/ControlLook.h"

ZBox::ZBox(ZRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : ZView(frame, name, resizingMode, flags), mBorder(border)
{
}

void ZBox::SetBorder(border_style border)
{
    mBorder = border;
    Invalidate();
}

void ZBox::SetLabel(const char* label)
{
    // Null is stored as an empty string, which the other methods take to mean no label.
    mLabel = label != nullptr ? label : "";
    Invalidate();
}

float ZBox::TopEdge() const
{
    // A label sits across the top edge, which then runs through the label's middle.
    return mLabel.empty() ? 0 : std::floor(ControlLook::LineHeight(this) / 2);
}

ZRect ZBox::InnerFrame() const
{
    // The inset equals the border's thickness. With a fancy border and a line height of 15, the
    // inside starts at left 2 and top 15; without a label the top is 2.
    float inset = mBorder == Z_NO_BORDER ? 0 : (mBorder == Z_FANCY_BORDER ? 2 : 1);
    ZRect inner = Bounds().InsetByCopy(inset, inset);
    if (!mLabel.empty())
        inner.top = Bounds().top + ControlLook::LineHeight(this);
    return inner;
}

void ZBox::AttachedToWindow()
{
    // The parent's colour must be in place before Draw, which paints the gap behind the label with
    // ViewColor.
    if (Parent() != nullptr)
        SetViewColor(Parent()->ViewColor());
    SetLowColor(ViewColor());
}

void ZBox::Draw(ZRect)
{
    ZRect frame = Bounds();
    frame.top += TopEdge();
    if (mBorder == Z_PLAIN_BORDER) {
        SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
        StrokeRect(frame);
    } else if (mBorder == Z_FANCY_BORDER) {
        SetHighColor(make_color(152, 152, 152));
        // The two outlines are offset by one pixel, so each gives up a row and a column to stay
        // within the bounds.
        StrokeRect(ZRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
        SetHighColor(ui_color(Z_SHINE_COLOR));
        StrokeRect(ZRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom));
    }
    if (mLabel.empty())
        return;
    float width = StringWidth(mLabel.c_str());
    // Erases the border behind the text, with two pixels spare at each end: a label 40 wide clears
    // from 8 to 52 and is drawn from 10.
    ZRect behind(Bounds().left + 8, Bounds().top, Bounds().left + 12 + width, Bounds().top + ControlLook::LineHeight(this) - 1);
    SetHighColor(ViewColor());
    FillRect(behind);
    ControlLook::DrawLabel(this, mLabel.c_str(), ZPoint(behind.left + 2, ControlLook::CenteredBaseline(this, behind)), true);
}

ZBox::ZBox(ZMessage* archive)
    : ZView(archive), mLabel(archive->GetString("_label", "")),
      mBorder(border_style(archive->GetInt32("_style", Z_FANCY_BORDER)))
{
}

ZArchivable* ZBox::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZBox") ? new ZBox(archive) : nullptr;
}

status_t ZBox::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZView::Archive(archive, deep);
    if (status != Z_OK)
        return status;
    archive->AddString("class", "ZBox");
    archive->AddString("_label", mLabel.c_str());
    archive->AddInt32("_style", int32(mBorder));
    return Z_OK;
}
