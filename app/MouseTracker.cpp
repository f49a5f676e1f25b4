#include "app/MouseTracker.h"

#include <cmath>

#include "zel/interface/InterfaceDefs.h"

PressAction MouseTracker::Press(ZPoint where, uint32 buttons, PressHit hit)
{
    // A second button pressed while the first is held belongs to the press in progress.
    if (mTracking || hit == PressHit::Nothing)
        return PressAction::None;
    if (buttons & Z_PRIMARY_MOUSE_BUTTON)
        mButton = Z_PRIMARY_MOUSE_BUTTON;
    else if (buttons & Z_TERTIARY_MOUSE_BUTTON)
        mButton = Z_TERTIARY_MOUSE_BUTTON;
    else
        return PressAction::None;
    mStart = where;
    mHit = hit;
    mMoved = false;
    mTracking = true;
    return PressAction::Track;
}

PressAction MouseTracker::Move(ZPoint where)
{
    if (!mTracking)
        return PressAction::None;
    if (std::fabs(where.x - mStart.x) > kMoveDistance || std::fabs(where.y - mStart.y) > kMoveDistance)
        mMoved = true;
    // The third button never drags: it opens a link in a new window.
    if (mMoved && mButton == Z_PRIMARY_MOUSE_BUTTON && IsLink(mHit)) {
        mTracking = false;
        return PressAction::DragLink;
    }
    return PressAction::None;
}

PressAction MouseTracker::Release(ZPoint where, bool linkClicked)
{
    if (!mTracking)
        return PressAction::None;
    // A link press that moved was a drag, even when the release is the first news of it.
    if (Move(where) == PressAction::DragLink)
        return PressAction::None;
    mTracking = false;
    if (!linkClicked || !IsLink(mHit))
        return PressAction::None;
    return mButton == Z_TERTIARY_MOUSE_BUTTON ? PressAction::NewWindow : PressAction::FollowLink;
}
