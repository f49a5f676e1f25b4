#include "zel/interface/Dragger.h"

#include "zel/app/ZMessage.h"

ZDragger::ZDragger(ZRect frame, ZView* target, uint32 resizingMode, uint32 flags)
    : ZView(frame, "_dragger_", resizingMode, flags), mTarget(target)
{
}

void ZDragger::Draw(ZRect)
{
    // Diagonal hatching, the handle's plain look.
    ZRect bounds = Bounds();
    SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
    for (float d = 2; d <= bounds.Width(); d += 3)
        StrokeLine(ZPoint(bounds.left + d, bounds.bottom), ZPoint(bounds.right, bounds.bottom - bounds.Width() + d));
}

void ZDragger::MouseDown(ZPoint)
{
    if (mTarget == nullptr)
        return;
    ZMessage archive(Z_ARCHIVED_OBJECT);
    if (mTarget->Archive(&archive, true) != Z_OK)
        return;
    // The outline dragged is the target's, in the dragger's coordinates.
    DragMessage(&archive, ConvertFromScreen(mTarget->ConvertToScreen(mTarget->Bounds())));
}
