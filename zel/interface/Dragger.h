#pragma once
// A dragger: a small handle, usually in a corner of its target view, by which the user drags
// the target away as an archive. Pressing it and moving drags a Z_ARCHIVED_OBJECT message
// holding the target's deep archive (instantiate_object makes the view again wherever it
// is dropped). Without a target it drags nothing.

#include "zel/interface/View.h"

enum : uint32 {
    Z_ARCHIVED_OBJECT = 'ARCV',
};

class ZDragger : public ZView {
public:
    ZDragger(ZRect frame, ZView* target, uint32 resizingMode = Z_FOLLOW_NONE, uint32 flags = Z_WILL_DRAW);

    ZView* Target() const { return mTarget; }
    void SetTarget(ZView* target) { mTarget = target; }

    void Draw(ZRect updateRect) override;
    void MouseDown(ZPoint where) override;

private:
    ZView* mTarget;
};
