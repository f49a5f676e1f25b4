// Injected mouse and keys reach the right view, in its own coordinates.

#include <set>

#include <gtest/gtest.h>

#include "tests/zel/interface/WindowTestSupport.h"
#include "zel/interface/ScrollBar.h"
#include "zel/kernel/OS.h"

namespace {

// Views that log what reaches them are put in a real window, mouse and key input is injected, and
// the log is compared with the expected list of events. The three logging views of the fixture
// append to one shared vector, so the order of events between views is checked too. A test injects
// its input and then calls Take, which waits for the window to go idle and empties the log under
// the window's lock. Two tests build their own window instead: one for a view that polls the mouse
// inside its handler, one for the wheel and a scroll bar.
struct Event {
    std::string view;
    std::string kind;
    // In the view's own coordinates for mouse events but in screen coordinates for a drop; keys,
    // replies and shortcuts leave it at its default.
    ZPoint where;
    // Filled in for "moved" events; the others keep 0.
    uint32 transit = 0;
    bool dragging = false;
    // Compares every field, so an expected event that leaves out transit or dragging demands 0 and
    // false.
    bool operator==(const Event&) const = default;
    friend void PrintTo(const Event& e, std::ostream* out)
    {
        *out << e.view << " " << e.kind << " (" << e.where.x << "," << e.where.y << ") " << e.transit
             << (e.dragging ? " dragging" : "");
    }
};

// A view that records what reaches it in a log shared by all of them.
class LogView : public ZView {
public:
    LogView(ZRect frame, const char* name, std::vector<Event>* log, uint32 flags = 0)
        : ZView(frame, name, Z_FOLLOW_NONE, flags), mLog(log)
    {
    }
    void MouseDown(ZPoint where) override
    {
        // Logged before anything else, so "down" precedes whatever the mask or the drag brings
        // about.
        mLog->push_back({Name(), "down", where});
        if (mTrackAll)
            SetMouseEventMask(Z_POINTER_EVENTS);
        if (mDragMessage != nullptr)
            DragMessage(mDragMessage, ZRect(0, 0, 4, 4));
    }
    void MouseUp(ZPoint where) override { mLog->push_back({Name(), "up", where}); }
    void MouseMoved(ZPoint where, uint32 transit, const ZMessage* drag) override
    {
        mLog->push_back({Name(), "moved", where, transit, drag != nullptr});
    }
    void KeyDown(const char* bytes, int32 numBytes) override
    {
        // The length is passed explicitly, so a character of several bytes stays whole in one
        // event.
        mLog->push_back({Name(), std::string("key ") + std::string(bytes, size_t(numBytes)), ZPoint()});
        // The key is logged first and then handed to the base class, so the default handling still
        // runs and a Tab is recorded under the view that had the focus when it came.
        ZView::KeyDown(bytes, numBytes);
    }
    void MessageReceived(ZMessage* message) override
    {
        // Tested before the message code, because a dropped message carries whatever code the
        // dragging side gave it.
        if (message->WasDropped()) {
            mLog->push_back({Name(), std::string("drop ") + message->GetString("text", ""), message->DropPoint()});
            // The answer goes back to the view that began the drag, which logs it as "reply".
            message->SendReply('DDCP');
            return;
        }
        if (message->what == 'DDCP' || message->what == 'shct') {
            mLog->push_back({Name(), message->what == 'DDCP' ? "reply" : "shortcut", ZPoint()});
            return;
        }
        ZView::MessageReceived(message);
    }

    // When set, a press asks for pointer events even outside the view.
    bool mTrackAll = false;
    // Borrowed from the test, which keeps the message alive during the drag; null means that a
    // press starts no drag.
    const ZMessage* mDragMessage = nullptr;

private:
    std::vector<Event>* mLog;
};

class Input : public testing::Test {
protected:
    void SetUp() override
    {
        mOuter = new LogView(ZRect(10, 10, 59, 59), "outer", &mLog);
        // The frame is in the coordinates of mOuter, so this view covers (15,15) to (24,24) of the
        // window. It and mSide are navigable and mOuter is not, which is why Tab passes mOuter by.
        mInner = new LogView(ZRect(5, 5, 14, 14), "inner", &mLog, Z_NAVIGABLE);
        mSide = new LogView(ZRect(70, 10, 89, 29), "side", &mLog, Z_NAVIGABLE);
        mOuter->AddChild(mInner);
        mWindow->Lock();
        mWindow->AddChild(mOuter);
        mWindow.Get()->AddChild(mSide);
        mWindow->Unlock();
        mWindow.ShowWith(nullptr);
    }

    void Idle() { mWindow.Idle(); }
    std::vector<Event> Take()
    {
        // Twice: messages the window posts to itself while handling the first batch (drops,
        // shortcuts) are handled before the second wait ends.
        Idle();
        Idle();
        std::vector<Event> events;
        // The handlers fill the log in the window, so it is taken under the window's lock. The
        // swap leaves it empty, and the next call returns just what came later.
        mWindow->Lock();
        events.swap(mLog);
        mWindow->Unlock();
        return events;
    }

    // Placed away from the screen's origin, so that mixing up screen and window coordinates shows
    // in the results.
    ShownWindow mWindow{ZRect(200, 100, 299, 199)};
    std::vector<Event> mLog;
    LogView* mOuter = nullptr;
    LogView* mInner = nullptr;
    LogView* mSide = nullptr;
};

TEST_F(Input, ClicksReachTheDeepestViewInItsCoordinates)
{
    // (17,18) less mOuter's corner (10,10) and mInner's (5,5) gives (2,3).
    DisplayTest::MouseDown(mWindow.Get(), ZPoint(17, 18));
    DisplayTest::MouseUp(mWindow.Get(), ZPoint(17, 18));
    DisplayTest::MouseDown(mWindow.Get(), ZPoint(40, 50));
    DisplayTest::MouseUp(mWindow.Get(), ZPoint(40, 50));
    DisplayTest::MouseDown(mWindow.Get(), ZPoint(95, 95));  // no view there
    DisplayTest::MouseUp(mWindow.Get(), ZPoint(95, 95));
    std::vector<Event> expected = {{"inner", "down", ZPoint(2, 3)},
                                   {"inner", "up", ZPoint(2, 3)},
                                   {"outer", "down", ZPoint(30, 40)},
                                   {"outer", "up", ZPoint(30, 40)}};
    EXPECT_EQ(Take(), expected);
}

TEST_F(Input, ScrollingMovesTheViewsCoordinatesButNotItsPlace)
{
    mWindow->Lock();
    // Moves the origin of the view's bounds: window point (12,13) is 2 and 3 pixels into the view,
    // which now reads (102,203).
    mOuter->ScrollTo(100, 200);
    mWindow->Unlock();
    DisplayTest::MouseDown(mWindow.Get(), ZPoint(12, 13));
    DisplayTest::MouseUp(mWindow.Get(), ZPoint(12, 13));
    std::vector<Event> events = Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (Event{"outer", "down", ZPoint(102, 203)}));
    mWindow->Lock();
    // The way back: the view's point lies at (12,13) in the window, whose corner is at (200,100)
    // on the screen.
    EXPECT_EQ(mOuter->ConvertToScreen(ZPoint(102, 203)), ZPoint(212, 113));
    EXPECT_EQ(mOuter->ConvertFromScreen(ZPoint(212, 113)), ZPoint(102, 203));
    // A child's place in its parent is its frame's corner and does not change when the parent
    // scrolls.
    EXPECT_EQ(mInner->ConvertToParent(ZPoint(0, 0)), ZPoint(5, 5));
    mWindow->Unlock();
}

TEST_F(Input, PointerMovesEnterAndExitViews)
{
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(12, 12));
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(13, 12));
    // Moving onto a child counts as leaving its parent. mOuter hears of its exit first, with the
    // new point in its own coordinates, and then mInner is entered.
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(16, 16));
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(95, 95));
    std::vector<Event> expected = {{"outer", "moved", ZPoint(2, 2), Z_ENTERED_VIEW},
                                   {"outer", "moved", ZPoint(3, 2), Z_INSIDE_VIEW},
                                   {"outer", "moved", ZPoint(6, 6), Z_EXITED_VIEW},
                                   {"inner", "moved", ZPoint(1, 1), Z_ENTERED_VIEW},
                                   {"inner", "moved", ZPoint(80, 80), Z_EXITED_VIEW}};
    EXPECT_EQ(Take(), expected);
}

TEST_F(Input, AMouseMaskKeepsThePointerUntilRelease)
{
    mInner->mTrackAll = true;
    DisplayTest::MouseDown(mWindow.Get(), ZPoint(16, 16));
    // The view under the pointer still gets its own event. mInner, at (15,15), gets the same point
    // as (65,5), marked as outside.
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(80, 20), Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(mWindow.Get(), ZPoint(80, 20));
    // The release ended the mask, so mInner hears nothing of this move.
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(81, 20));
    std::vector<Event> events = Take();
    std::vector<Event> expected = {{"inner", "down", ZPoint(1, 1)},
                                   {"side", "moved", ZPoint(10, 10), Z_ENTERED_VIEW},
                                   {"inner", "moved", ZPoint(65, 5), Z_OUTSIDE_VIEW},
                                   {"inner", "up", ZPoint(65, 5)},
                                   {"side", "moved", ZPoint(11, 10), Z_INSIDE_VIEW}};
    EXPECT_EQ(events, expected);
}

TEST_F(Input, KeysGoToTheFocusAndTabMovesIt)
{
    DisplayTest::TypeKey(mWindow.Get(), "a");  // no focus yet: nowhere
    // With no focus there is no view to log this Tab; it gives the focus to mInner, the first
    // navigable view.
    DisplayTest::TypeKey(mWindow.Get(), "\t");
    DisplayTest::TypeKey(mWindow.Get(), "b");
    DisplayTest::TypeKey(mWindow.Get(), "\t");
    DisplayTest::TypeKey(mWindow.Get(), "c");
    // Shift turns Tab around, so the focus goes back to mInner, but mSide still logs the key.
    DisplayTest::TypeKey(mWindow.Get(), "\t", Z_SHIFT_KEY);
    DisplayTest::TypeKey(mWindow.Get(), "\xc3\xa9");
    std::vector<Event> expected = {{"inner", "key b", ZPoint()}, {"inner", "key \t", ZPoint()},
                                   {"side", "key c", ZPoint()},  {"side", "key \t", ZPoint()},
                                   {"inner", "key \xc3\xa9", ZPoint()}};
    EXPECT_EQ(Take(), expected);
    mWindow->Lock();
    EXPECT_EQ(mWindow->CurrentFocus(), mInner);
    EXPECT_TRUE(mInner->IsFocus());
    mSide->MakeFocus();
    EXPECT_FALSE(mInner->IsFocus());
    // Giving up the focus leaves the window with none; it does not return to mInner.
    mSide->MakeFocus(false);
    EXPECT_EQ(mWindow->CurrentFocus(), nullptr);
    mWindow->Unlock();
}

TEST_F(Input, ShortcutsNeedTheCommandKey)
{
    mWindow->Lock();
    // Registered as a capital with no further modifiers, yet a small "w" with the command key must
    // match.
    mWindow->AddShortcut('W', 0, new ZMessage('shct'), mSide);
    mInner->MakeFocus();
    mWindow->Unlock();
    DisplayTest::TypeKey(mWindow.Get(), "w", Z_COMMAND_KEY);
    DisplayTest::TypeKey(mWindow.Get(), "w");
    // The additional shift does not fit the shortcut, so this goes to the focus as an ordinary
    // key.
    DisplayTest::TypeKey(mWindow.Get(), "w", Z_COMMAND_KEY | Z_SHIFT_KEY);
    // The shortcut's message is posted, so it may arrive before or after the later keys.
    std::multiset<std::string> seen;
    for (const Event& e : Take())
        seen.insert(e.view + " " + e.kind);
    // A multiset ignores the order but keeps the count, so both plain keys must have arrived.
    EXPECT_EQ(seen, (std::multiset<std::string>{"side shortcut", "inner key w", "inner key w"}));
}

// A view that follows the mouse synchronously in MouseDown, as a button or a selection does.
class TrackingView : public ZView {
public:
    TrackingView() : ZView(ZRect(0, 0, 49, 49), "tracker", Z_FOLLOW_NONE, 0) {}
    // Stays in the handler until the release, so the window handles no other message meanwhile and
    // GetMouse itself has to find the later moves and the release.
    void MouseDown(ZPoint) override
    {
        ZPoint where;
        uint32 buttons = 1;
        // The limit on rounds makes a lost release fail the test instead of hanging it.
        for (int32 round = 0; round < 2000 && buttons != 0; round++) {
            GetMouse(&where, &buttons);
            if (buttons != 0)
                snooze(1000);
        }
        mReleasedAt = buttons == 0 ? where : ZPoint(-1, -1);
    }
    // (-2,-2) means that MouseDown did not finish, (-1,-1) that it gave up waiting; any other
    // value is the point of release.
    ZPoint mReleasedAt{-2, -2};
};

TEST(InputTracking, GetMouseSeesTheReleaseWhileTheWindowIsBusy)
{
    ShownWindow window(ZRect(0, 0, 99, 99));
    auto* view = new TrackingView;
    window.ShowWith(view);
    DisplayTest::MouseDown(window.Get(), ZPoint(5, 5));
    DisplayTest::MouseMoved(window.Get(), ZPoint(30, 7), Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(window.Get(), ZPoint(30, 7));
    window.Idle();
    EXPECT_EQ(view->mReleasedAt, ZPoint(30, 7));
}

TEST_F(Input, DraggedMessagesAreDroppedOnTheViewUnderTheRelease)
{
    ZMessage drag(Z_SIMPLE_DATA);
    drag.AddString("text", "hello");
    mInner->mDragMessage = &drag;
    DisplayTest::MouseDown(mWindow.Get(), ZPoint(16, 16));
    // Over mSide at (5,5), with the button still held, so the move is logged as dragging.
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(75, 15), Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(mWindow.Get(), ZPoint(75, 15));
    Idle();
    std::vector<Event> events = Take();
    // The order matters: the release is seen before the drop, and the reply comes last. The drop
    // point is (75,15) plus the window's corner (200,100).
    std::vector<Event> expected = {{"inner", "down", ZPoint(1, 1)},
                                   {"side", "moved", ZPoint(5, 5), Z_ENTERED_VIEW, true},
                                   {"side", "up", ZPoint(5, 5)},
                                   {"side", "drop hello", ZPoint(275, 115)},
                                   {"inner", "reply", ZPoint()}};
    EXPECT_EQ(events, expected);
    // Without a button held no drag starts.
    mInner->mDragMessage = nullptr;
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(76, 15));
    EXPECT_FALSE(Take().back().dragging);
}

TEST(InputWheel, ScrollsTheVerticalBarOfTheViewUnderThePointer)
{
    ShownWindow window(ZRect(0, 0, 99, 99));
    auto* view = new ZView(ZRect(0, 0, 79, 99), "content", Z_FOLLOW_ALL, 0);
    auto* bar = new ZScrollBar(ZRect(85, 0, 99, 99), "bar", view, 0, 500, Z_VERTICAL);
    bar->SetSteps(12, 90);
    window->Lock();
    window->AddChild(view);
    window.Get()->AddChild(bar);
    window->Unlock();
    window.ShowWith(nullptr);
    // Puts the pointer over the content first, because the wheel event carries no position.
    DisplayTest::MouseMoved(window.Get(), ZPoint(20, 20));
    DisplayTest::Wheel(window.Get(), 0, 2);
    window.Idle();
    window->Lock();
    // Two wheel units at three small steps each, 2 * 3 * 12 = 72. The bar then scrolls its target,
    // so the view's top follows.
    EXPECT_EQ(bar->Value(), 72);
    EXPECT_EQ(view->Bounds().LeftTop(), ZPoint(0, 72));
    window->Unlock();
}

}  // namespace
