#pragma once
// A scroll bar: arrows at both ends, a track and a thumb whose length shows the proportion of
// the target that is visible. Its value runs from the range's minimum to its maximum; setting
// it scrolls the target view on that axis, and scrolling the target sets it.

#include "zel/interface/View.h"

class ZScrollBar : public ZView {
public:
    static constexpr float kThickness = 14;

    ZScrollBar(ZRect frame, const char* name, ZView* target, float min, float max, orientation direction);
    ~ZScrollBar() override;

    // Rounded to a whole number and kept within the range; a change calls ValueChanged.
    void SetValue(float value);
    float Value() const { return mValue; }
    // The visible part of the whole, 0 to 1.
    void SetProportion(float proportion);
    float Proportion() const { return mProportion; }
    void SetRange(float min, float max);
    void GetRange(float* min, float* max) const;
    void SetSteps(float smallStep, float largeStep);
    void GetSteps(float* smallStep, float* largeStep) const;
    void SetTarget(ZView* target);
    ZView* Target() const { return mTarget; }
    orientation Orientation() const { return mOrientation; }

    // The default scrolls the target to the value on the bar's axis.
    virtual void ValueChanged(float newValue);

    void Draw(ZRect updateRect) override;
    void MouseDown(ZPoint where) override;
    void MouseUp(ZPoint where) override;
    void MouseMoved(ZPoint where, uint32 transit, const ZMessage* dragMessage) override;

private:
    struct Layout {
        float trackStart;   // first pixel between the arrows, along the axis
        float trackEnd;     // last pixel between the arrows
        float thumbStart;
        float thumbEnd;
    };

    Layout ComputeLayout() const;
    float Along(ZPoint point) const { return mOrientation == Z_HORIZONTAL ? point.x : point.y; }
    ZRect Span(float start, float end) const;
    void DrawArrow(ZRect box, bool towardsStart);

    ZView* mTarget = nullptr;
    orientation mOrientation;
    float mMin;
    float mMax;
    float mValue;
    float mProportion = 0;
    float mSmallStep = 1;
    float mLargeStep = 10;
    bool mDragging = false;
    float mDragOffset = 0;
};

// Sets a target's bar (when it has one) for content of `content` pixels of which `visible`
// show: the range runs to the hidden rest, the proportion is what shows, the small step is
// `step` and the large step a view less one step.
void FitScrollBar(ZScrollBar* bar, float content, float visible, float step);
