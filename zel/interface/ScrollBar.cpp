/*
 * Turns a value within a range into a thumb position and back, and scrolls a target view to match.
 * ComputeLayout is the one source of geometry: Draw paints from it, MouseDown picks the part that
 * was hit, and MouseMoved inverts its formula while dragging. User input goes through SetValue,
 * which rounds, clamps, redraws and then calls ValueChanged to move the target. SetTarget keeps
 * the link with the view in both directions.
 */
#include "zel/interface/ScrollBar.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMinThumb = 12;
const rgb_color kTrackColor = {200, 200, 200, 255};
const rgb_color kFrameColor = {120, 120, 120, 255};
const rgb_color kArrowColor = {64, 64, 64, 255};

}  // namespace

ZScrollBar::ZScrollBar(ZRect frame, const char* name, ZView* target, float min, float max, orientation direction)
    : ZView(frame, name,
            direction == Z_HORIZONTAL ? (Z_FOLLOW_LEFT_RIGHT | Z_FOLLOW_BOTTOM) : (Z_FOLLOW_TOP_BOTTOM | Z_FOLLOW_RIGHT),
            Z_WILL_DRAW | Z_FRAME_EVENTS),
      mOrientation(direction),
      mMin(min),
      mMax(std::max(min, max)),
      mValue(min)
{
    // No background is needed, since Draw covers the whole bar with the track and the two arrow
    // boxes.
    SetViewColor(Z_TRANSPARENT_32_BIT);
    SetTarget(target);
}

ZScrollBar::~ZScrollBar()
{
    // Unhooks the bar, so that the target does not keep a pointer to a deleted one.
    SetTarget(nullptr);
}

void ZScrollBar::SetTarget(ZView* target)
{
    // The view may have been given another bar since; only a link that still leads here is
    // cleared.
    if (mTarget != nullptr && mTarget->ScrollBar(mOrientation) == this)
        mTarget->SetScrollBar(nullptr, mOrientation);
    mTarget = target;
    if (mTarget != nullptr)
        mTarget->SetScrollBar(this, mOrientation);
}

void ZScrollBar::SetValue(float value)
{
    if (std::isnan(value))
        return;
    // Clamping comes after rounding, so a fractional limit can be reached exactly: with a maximum
    // of 10.5, 10.7 rounds to 11 and ends as 10.5.
    value = std::clamp(std::round(value), mMin, mMax);
    if (value == mValue)
        return;
    // Stored before ValueChanged runs, so a nested SetValue with the same value returns at the
    // test above instead of looping.
    mValue = value;
    Invalidate();
    ValueChanged(value);
}

void ZScrollBar::ValueChanged(float newValue)
{
    if (mTarget == nullptr)
        return;
    // Starts from the current position, so that scrolling one way leaves the other coordinate as
    // it is.
    ZPoint where = mTarget->LeftTop();
    (mOrientation == Z_HORIZONTAL ? where.x : where.y) = newValue;
    if (where != mTarget->LeftTop())
        mTarget->ScrollTo(where);
}

void ZScrollBar::SetProportion(float proportion)
{
    if (std::isnan(proportion))
        return;
    mProportion = std::clamp(proportion, 0.0f, 1.0f);
    Invalidate();
}

void ZScrollBar::SetRange(float min, float max)
{
    if (std::isnan(min) || std::isnan(max))
        return;
    mMin = min;
    mMax = std::max(min, max);
    Invalidate();
    // A value outside the new range moves to its nearest end and takes the target along: at 80, a
    // new range of 0 to 50 scrolls to 50.
    float clamped = std::clamp(mValue, mMin, mMax);
    if (clamped != mValue) {
        mValue = clamped;
        ValueChanged(clamped);
    }
}

void ZScrollBar::GetRange(float* min, float* max) const
{
    if (min != nullptr)
        *min = mMin;
    if (max != nullptr)
        *max = mMax;
}

void ZScrollBar::SetSteps(float smallStep, float largeStep)
{
    if (!std::isnan(smallStep))
        mSmallStep = smallStep;
    if (!std::isnan(largeStep))
        mLargeStep = largeStep;
}

void ZScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
    if (smallStep != nullptr)
        *smallStep = mSmallStep;
    if (largeStep != nullptr)
        *largeStep = mLargeStep;
}

// Each end gives up a square box for an arrow, and the thumb moves in what is left. A vertical bar
// of 15 x 100 pixels has its track from 15 to 84, 70 pixels. With proportion 0.5 and the value
// halfway, the thumb is 35 long and starts 18 (from 17.5) into the track, so it covers 33 to 67.
ZScrollBar::Layout ZScrollBar::ComputeLayout() const
{
    ZRect bounds = Bounds();
    float thickness = mOrientation == Z_HORIZONTAL ? bounds.Height() : bounds.Width();
    float start = Along(bounds.LeftTop()), end = Along(bounds.RightBottom());
    // A thumb from 0 to -1 means that there is none; callers test for an end before the start.
    Layout layout{start + thickness + 1, end - thickness - 1, 0, -1};
    float track = layout.trackEnd - layout.trackStart + 1;
    if (track <= 0 || mMax <= mMin)
        return layout;
    // The lower bound is cut to the track length, because std::clamp needs its low limit not to
    // exceed the high one.
    float thumb = std::clamp(std::round(track * mProportion), std::min(kMinThumb, track), track);
    float position = std::round((mValue - mMin) / (mMax - mMin) * (track - thumb));
    layout.thumbStart = layout.trackStart + position;
    layout.thumbEnd = layout.thumbStart + thumb - 1;
    return layout;
}

ZRect ZScrollBar::Span(float start, float end) const
{
    ZRect bounds = Bounds();
    if (mOrientation == Z_HORIZONTAL)
        return ZRect(start, bounds.top, end, bounds.bottom);
    return ZRect(bounds.left, start, bounds.right, end);
}

void ZScrollBar::DrawArrow(ZRect box, bool towardsStart)
{
    SetHighColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    FillRect(box);
    SetHighColor(kFrameColor);
    StrokeRect(box);
    float cx = std::floor((box.left + box.right) / 2), cy = std::floor((box.top + box.bottom) / 2);
    // A 15 pixel box gives size 3: the tip lies 3 pixels from the centre, the base 3 beyond it and
    // 6 to either side.
    float size = std::max(1.0f, std::floor(std::min(box.Width(), box.Height()) / 4));
    ZPoint points[3];
    if (mOrientation == Z_HORIZONTAL) {
        float tip = towardsStart ? cx - size : cx + size, back = towardsStart ? cx + size : cx - size;
        points[0] = ZPoint(tip, cy);
        points[1] = ZPoint(back, cy - size * 2);
        points[2] = ZPoint(back, cy + size * 2);
    } else {
        float tip = towardsStart ? cy - size : cy + size, back = towardsStart ? cy + size : cy - size;
        points[0] = ZPoint(cx, tip);
        points[1] = ZPoint(cx - size * 2, back);
        points[2] = ZPoint(cx + size * 2, back);
    }
    SetHighColor(mMax > mMin ? kArrowColor : kTrackColor);
    FillPolygon(points, 3);
}

void ZScrollBar::Draw(ZRect)
{
    ZRect bounds = Bounds();
    Layout layout = ComputeLayout();
    SetDrawingMode(Z_OP_COPY);
    SetHighColor(kTrackColor);
    // The track is drawn one pixel longer at each end, so its frame falls on the edge lines of the
    // arrow boxes.
    FillRect(Span(layout.trackStart - 1, layout.trackEnd + 1));
    SetHighColor(kFrameColor);
    StrokeRect(Span(layout.trackStart - 1, layout.trackEnd + 1));
    DrawArrow(Span(Along(bounds.LeftTop()), layout.trackStart - 1), true);
    DrawArrow(Span(layout.trackEnd + 1, Along(bounds.RightBottom())), false);
    if (layout.thumbEnd < layout.thumbStart)
        return;
    ZRect thumb = Span(layout.thumbStart, layout.thumbEnd);
    SetHighColor(ui_color(Z_SCROLL_BAR_THUMB_COLOR));
    FillRect(thumb);
    SetHighColor(kFrameColor);
    StrokeRect(thumb);
}

void ZScrollBar::MouseDown(ZPoint where)
{
    Layout layout = ComputeLayout();
    float along = Along(where);
    if (along < layout.trackStart)
        SetValue(mValue - mSmallStep);
    else if (along > layout.trackEnd)
        SetValue(mValue + mSmallStep);
    else if (layout.thumbEnd < layout.thumbStart)
        return;
    else if (along < layout.thumbStart)
        SetValue(mValue - mLargeStep);
    else if (along > layout.thumbEnd)
        SetValue(mValue + mLargeStep);
    else {
        mDragging = true;
        // Remembers where the thumb was gripped, so it does not jump to the pointer at the first
        // move.
        mDragOffset = along - layout.thumbStart;
        SetMouseEventMask(Z_POINTER_EVENTS);
    }
}

void ZScrollBar::MouseMoved(ZPoint where, uint32, const ZMessage*)
{
    if (!mDragging)
        return;
    Layout layout = ComputeLayout();
    // The free pixels, track minus thumb: 35 in the example at ComputeLayout. None are left when
    // the thumb fills the track, and the division below would fail.
    float travel = (layout.trackEnd - layout.trackStart) - (layout.thumbEnd - layout.thumbStart);
    if (travel <= 0)
        return;
    float position = Along(where) - mDragOffset - layout.trackStart;
    // With a range of 0 to 100, a grip 5 pixels into the thumb and the pointer at 45, position is
    // 25 and the value 71, which puts the thumb at 40. SetValue clamps drags past the ends.
    SetValue(mMin + position / travel * (mMax - mMin));
}

void ZScrollBar::MouseUp(ZPoint)
{
    mDragging = false;
}

void FitScrollBar(ZScrollBar* bar, float content, float visible, float step)
{
    if (bar == nullptr)
        return;
    // For content 500, visible 200 and step 10 the range is 0 to 300, the proportion 0.4 and the
    // large step 190, so paging keeps one step in view. Content that fits gives the range 0 to 0,
    // which hides the thumb and brings the value back to 0.
    bar->SetRange(0, std::max(0.0f, content - visible));
    bar->SetProportion(content > 0 ? std::min(1.0f, visible / content) : 1.0f);
    bar->SetSteps(step, std::max(step, visible - step));
}
