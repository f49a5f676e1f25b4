// The document view's input decided apart from any window: each step of a mouse press
// (button, what lies under it, how far it went, how the document saw the release) and the
// scrolling keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MouseTracker.h"
#include "app/ScrollKeys.h"

namespace {

struct PressCase {
    const char* name;
    uint32 buttons;
    PressHit hit;
    std::vector<ZPoint> moves;  // pointer positions between press (at 100,100) and release
    ZPoint release;
    bool linkClicked;           // the document's verdict on the release
    PressAction onPress;
    PressAction duringMoves;    // the first action other than None while moving, or None
    PressAction onRelease;
};

const ZPoint kAt(100, 100);

TEST(MouseTrackerTest, EachPressEndsInTheRightAction)
{
    constexpr uint32 kFirst = Z_PRIMARY_MOUSE_BUTTON;
    constexpr uint32 kSecond = Z_SECONDARY_MOUSE_BUTTON;
    constexpr uint32 kThird = Z_TERTIARY_MOUSE_BUTTON;
    using A = PressAction;
    const PressCase cases[] = {
        {"click on a link", kFirst, PressHit::Link, {}, kAt, true, A::Track, A::None, A::FollowLink},
        {"click on a linked image", kFirst, PressHit::LinkedImage, {}, kAt, true, A::Track, A::None, A::FollowLink},
        {"small wobble is still a click", kFirst, PressHit::Link, {{104, 96}, {105, 105}}, {103, 103}, true, A::Track,
            A::None, A::FollowLink},
        {"release off the link", kFirst, PressHit::Link, {}, {102, 102}, false, A::Track, A::None, A::None},
        {"drag past 5 pixels", kFirst, PressHit::Link, {{103, 100}, {106, 100}}, {106, 100}, true, A::Track,
            A::DragLink, A::None},
        {"drag seen only at the release", kFirst, PressHit::Link, {}, {100, 94}, true, A::Track, A::None, A::None},
        {"first button with both held", kFirst | kThird, PressHit::Link, {}, kAt, true, A::Track, A::None,
            A::FollowLink},
        {"third button on a link", kThird, PressHit::Link, {}, kAt, true, A::Track, A::None, A::NewWindow},
        {"third button never drags", kThird, PressHit::Link, {{130, 100}, {100, 100}}, kAt, true, A::Track, A::None,
            A::NewWindow},
        {"third button released off the link", kThird, PressHit::Link, {}, kAt, false, A::Track, A::None, A::None},
        {"text press selects and follows nothing", kFirst, PressHit::Text, {{140, 100}}, {140, 100}, false, A::Track,
            A::None, A::None},
        {"text press whose release the document calls a click", kFirst, PressHit::Text, {}, kAt, true, A::Track,
            A::None, A::None},
        {"nothing under the press", kFirst, PressHit::Nothing, {}, kAt, true, A::None, A::None, A::None},
        {"second button is no click", kSecond, PressHit::Link, {}, kAt, true, A::None, A::None, A::None},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        MouseTracker tracker;
        EXPECT_EQ(c.onPress, tracker.Press(kAt, c.buttons, c.hit));
        PressAction moved = A::None;
        for (ZPoint point : c.moves) {
            PressAction action = tracker.Move(point);
            if (moved == A::None)
                moved = action;
        }
        EXPECT_EQ(c.duringMoves, moved);
        EXPECT_EQ(c.onRelease, tracker.Release(c.release, c.linkClicked));
        EXPECT_FALSE(tracker.IsTracking());
    }
}

TEST(MouseTrackerTest, APressInProgressIsNotRestartedAndAResetEndsIt)
{
    MouseTracker tracker;
    ASSERT_EQ(PressAction::Track, tracker.Press(kAt, Z_PRIMARY_MOUSE_BUTTON, PressHit::Link));
    // The third button pressed too is part of this press, not a new one from its place.
    EXPECT_EQ(PressAction::None, tracker.Press({300, 300}, Z_PRIMARY_MOUSE_BUTTON | Z_TERTIARY_MOUSE_BUTTON,
                                     PressHit::Text));
    EXPECT_EQ(PressAction::FollowLink, tracker.Release(kAt, true));
    // The page changed during a press: its release does nothing, and a drag no longer starts.
    ASSERT_EQ(PressAction::Track, tracker.Press(kAt, Z_PRIMARY_MOUSE_BUTTON, PressHit::Link));
    tracker.Reset();
    EXPECT_EQ(PressAction::None, tracker.Move({200, 200}));
    EXPECT_EQ(PressAction::None, tracker.Release(kAt, true));
}

struct KeyCase {
    uint8 key;
    bool horizontal;
    bool vertical;
    ScrollKeyMove::Kind kind;
    orientation bar;
    float after;  // the bar's value from 100 in range [0, 500], steps 12 and 300
};

TEST(ScrollKeysTest, EachKeyMovesItsBarOrPassesOn)
{
    using K = ScrollKeyMove;
    const KeyCase cases[] = {
        {Z_DOWN_ARROW, false, true, K::SmallStep, Z_VERTICAL, 112},
        {Z_UP_ARROW, false, true, K::SmallStep, Z_VERTICAL, 88},
        {Z_PAGE_DOWN, false, true, K::LargeStep, Z_VERTICAL, 400},
        {Z_SPACE, false, true, K::LargeStep, Z_VERTICAL, 400},
        {Z_PAGE_UP, false, true, K::LargeStep, Z_VERTICAL, 0},
        {Z_BACKSPACE, false, true, K::LargeStep, Z_VERTICAL, 0},
        {Z_HOME, false, true, K::ToStart, Z_VERTICAL, 0},
        {Z_END, false, true, K::ToEnd, Z_VERTICAL, 500},
        {Z_LEFT_ARROW, true, true, K::SmallStep, Z_HORIZONTAL, 88},
        {Z_RIGHT_ARROW, true, false, K::SmallStep, Z_HORIZONTAL, 112},
        // Without the bar a key needs, it is no scrolling key and goes on to the platform.
        {Z_RIGHT_ARROW, false, true, K::None, Z_VERTICAL, 100},
        {Z_SPACE, true, false, K::None, Z_VERTICAL, 100},
        {Z_HOME, true, false, K::None, Z_VERTICAL, 100},
        {'a', true, true, K::None, Z_VERTICAL, 100},
        {'\n', true, true, K::None, Z_VERTICAL, 100},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("key " + std::to_string(int(c.key)));
        ScrollKeyMove move = ScrollKeyFor(c.key, c.horizontal, c.vertical);
        EXPECT_EQ(c.kind, move.kind);
        if (c.kind != K::None) {
            EXPECT_EQ(c.bar, move.bar);
        }
        EXPECT_FLOAT_EQ(c.after, move.Apply(100, 0, 500, 12, 300));
    }
}

TEST(ScrollKeysTest, MovesStayWithinTheRange)
{
    EXPECT_FLOAT_EQ(500, ScrollKeyFor(Z_PAGE_DOWN, false, true).Apply(450, 0, 500, 12, 300));
    EXPECT_FLOAT_EQ(0, ScrollKeyFor(Z_UP_ARROW, false, true).Apply(5, 0, 500, 12, 300));
    // A page shorter than its view has an empty range: nothing moves, End included.
    EXPECT_FLOAT_EQ(0, ScrollKeyFor(Z_END, false, true).Apply(0, 0, -20, 12, 300));
}

}  // namespace
