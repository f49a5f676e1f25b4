#pragma once
// Decides each step of a mouse press in the document view, apart from any window: what the
// press lay on, how far it has moved, which button holds it, and what its release means.
// The view asks the document what lies under the pointer and carries out the actions.

#include "zel/interface/Point.h"
#include "zel/support/SupportDefs.h"

// What lies under a press, in the document's own answers.
enum class PressHit : int32 {
    Nothing = 0,
    Text = 4,
    Link = 6,
    Image = 8,
    LinkedImage = 9,
};

enum class PressAction {
    None,        // nothing to do (or nothing more)
    Track,       // the press is followed until its release
    FollowLink,  // the clicked link opens with its target
    NewWindow,   // the clicked link opens in a new window
    DragLink,    // the link is dragged out; the press ends without a click
};

class MouseTracker {
public:
    // How far (either axis) a press must go before it counts as moved.
    static constexpr float kMoveDistance = 5;

    // `buttons` are the buttons held at the press.
    PressAction Press(ZPoint where, uint32 buttons, PressHit hit);
    PressAction Move(ZPoint where);
    // `linkClicked`: the document says the release completed a click on the pressed link.
    PressAction Release(ZPoint where, bool linkClicked);
    // Forgets a press in progress (the page changed under it).
    void Reset() { mTracking = false; }
    bool IsTracking() const { return mTracking; }

private:
    static bool IsLink(PressHit hit) { return hit == PressHit::Link || hit == PressHit::LinkedImage; }

    ZPoint mStart;
    PressHit mHit = PressHit::Nothing;
    uint32 mButton = 0;
    bool mTracking = false;
    bool mMoved = false;
};
