#pragma once
// A scroll view: a frame around a target view with a vertical and/or a horizontal scroll bar
// that scroll it. The scroll view's frame is the target's frame grown by the bars and the
// border; the target moves inside it. The target sets the bars' ranges.

#include "zel/interface/View.h"

class ZScrollBar;

class ZScrollView : public ZView {
public:
    ZScrollView(const char* name, ZView* target, uint32 resizingMode = Z_FOLLOW_LEFT_TOP, uint32 flags = 0,
                bool horizontal = false, bool vertical = false, border_style border = Z_FANCY_BORDER);
    ~ZScrollView() override;

    ZView* Target() const { return mTarget; }
    ZScrollBar* ScrollBar(orientation direction) const;
    void SetBorder(border_style border);
    border_style Border() const { return mBorder; }
    // Where the target lies: the bounds less the border and the bars.
    ZRect TargetFrame() const;

    void Draw(ZRect updateRect) override;
    void FrameResized(float newWidth, float newHeight) override;
    void AttachedToWindow() override;

private:
    float BorderWidth() const;
    void LayOut();

    ZView* mTarget;
    ZScrollBar* mHorizontal = nullptr;
    ZScrollBar* mVertical = nullptr;
    border_style mBorder;
};
