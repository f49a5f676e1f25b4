#pragma once
// The small handle at the left end of a browser window's status line. Show and Hide count,
// so the handle is drawn only while nobody asked it hidden; the view itself stays.

#include "zel/interface/Dragger.h"

class TDragger : public ZDragger {
public:
    TDragger(ZRect frame, ZView* target, uint32 resizingMode);

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void Show() override;
    void Hide() override;

    int32 HiddenCount() const { return mHidden; }

private:
    int32 mHidden = 0;
};
