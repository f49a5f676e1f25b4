/*
 * Surrounds a target view with a border and up to two scroll bars and keeps them fitted together.
 * The outer frame is worked out from the target's before the view exists; afterwards sizing runs
 * the other way, from the bounds inwards. TargetFrame takes off border and bars, and LayOut places
 * the children by it after construction, a resize or a change of border.
 */
#include "zel/interface/ScrollView.h"

#include "zel/interface/ScrollBar.h"

namespace {

constexpr float kBar = ZScrollBar::kThickness;

float BorderOf(border_style border)
{
    return border == Z_FANCY_BORDER ? 2 : (border == Z_PLAIN_BORDER ? 1 : 0);
}

// Edges count as pixels, so a width is one less than the pixels covered. A target 100 by 50 with a
// fancy border and a vertical bar gives 118 by 54: 100 + 2 + 2 + 14 across, 50 + 2 + 2 down.
ZRect OuterFrame(ZView* target, bool horizontal, bool vertical, border_style border)
{
    ZRect frame = target != nullptr ? target->Frame() : ZRect(0, 0, 0, 0);
    float inset = BorderOf(border);
    frame.InsetBy(-inset, -inset);
    if (horizontal)
        frame.bottom += kBar;
    if (vertical)
        frame.right += kBar;
    return frame;
}

}  // namespace

ZScrollView::ZScrollView(const char* name, ZView* target, uint32 resizingMode, uint32 flags, bool horizontal,
                         bool vertical, border_style border)
    : ZView(OuterFrame(target, horizontal, vertical, border), name, resizingMode, flags | Z_FRAME_EVENTS |
            (border != Z_NO_BORDER ? uint32(Z_WILL_DRAW) : 0)),
      mTarget(target), mBorder(border)
{
    // Neither bar exists yet, so this takes off the border alone; LayOut below allows for the
    // bars.
    ZRect inside = TargetFrame();
    if (mTarget != nullptr) {
        mTarget->MoveTo(inside.left, inside.top);
        AddChild(mTarget);
    }
    if (horizontal) {
        mHorizontal = new ZScrollBar(ZRect(0, 0, 1, kBar), "_HSB_", mTarget, 0, 0, Z_HORIZONTAL);
        AddChild(mHorizontal);
    }
    if (vertical) {
        mVertical = new ZScrollBar(ZRect(0, 0, kBar, 1), "_VSB_", mTarget, 0, 0, Z_VERTICAL);
        AddChild(mVertical);
    }
    LayOut();
}

ZScrollView::~ZScrollView() = default;

ZScrollBar* ZScrollView::ScrollBar(orientation direction) const
{
    return direction == Z_HORIZONTAL ? mHorizontal : mVertical;
}

float ZScrollView::BorderWidth() const
{
    return BorderOf(mBorder);
}

ZRect ZScrollView::TargetFrame() const
{
    ZRect inside = Bounds().OffsetToCopy(0, 0).InsetByCopy(BorderWidth(), BorderWidth());
    if (mHorizontal != nullptr)
        inside.bottom -= kBar;
    if (mVertical != nullptr)
        inside.right -= kBar;
    return inside;
}

void ZScrollView::SetBorder(border_style border)
{
    // The view's own frame stays as it is, so a wider border takes its room from the target.
    mBorder = border;
    LayOut();
    Invalidate();
}

void ZScrollView::LayOut()
{
    ZRect inside = TargetFrame();
    if (mTarget != nullptr) {
        mTarget->MoveTo(inside.left, inside.top);
        mTarget->ResizeTo(inside.Width(), inside.Height());
    }
    if (mHorizontal != nullptr) {
        // Starts one pixel past the target; a height of kBar - 1 covers kBar pixels.
        mHorizontal->MoveTo(inside.left, inside.bottom + 1);
        mHorizontal->ResizeTo(inside.Width(), kBar - 1);
    }
    if (mVertical != nullptr) {
        mVertical->MoveTo(inside.right + 1, inside.top);
        mVertical->ResizeTo(kBar - 1, inside.Height());
    }
}

void ZScrollView::AttachedToWindow()
{
    if (Parent() != nullptr)
        SetViewColor(Parent()->ViewColor());
}

void ZScrollView::FrameResized(float, float)
{
    LayOut();
}

void ZScrollView::Draw(ZRect)
{
    ZRect bounds = Bounds();
    if (mBorder == Z_PLAIN_BORDER) {
        SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
        StrokeRect(bounds);
    } else if (mBorder == Z_FANCY_BORDER) {
        SetHighColor(make_color(152, 152, 152));
        // One path runs round the edge: grey up the left and along the top, then shine down the
        // right and back along the bottom.
        StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
        StrokeLine(bounds.RightTop());
        SetHighColor(ui_color(Z_SHINE_COLOR));
        StrokeLine(bounds.RightBottom());
        StrokeLine(bounds.LeftBottom());
        SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
        StrokeRect(bounds.InsetByCopy(1, 1));
    }
}
