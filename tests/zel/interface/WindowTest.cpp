// Windows: their own thread and lock for drawing, one Draw per batch of invalidations, frames
// exactly as set, resizing modes, the window list, activation, pulses, shortcuts, transactions.

#include <thread>

#include <gtest/gtest.h>

#include "tests/zel/interface/WindowTestSupport.h"
#include "zel/kernel/OS.h"

namespace {

TEST(Window, DrawsOnItsOwnThreadUnderItsLock)
{
    ShownWindow window(ZRect(0, 0, 19, 19));
    // Starts at -1 so that the comparison with the window's thread also fails if Draw never ran.
    // Both values are atomic because the window's thread writes them and the test's thread reads
    // them.
    std::atomic<thread_id> drawingThread{-1};
    std::atomic<bool> locked{false};
    ZWindow* raw = window.Get();
    window.ShowWith(new PaintView(ZRect(0, 0, 19, 19), [&](ZView*) {
        drawingThread = find_thread(nullptr);
        locked = raw->IsLocked();
    }));
    EXPECT_EQ(drawingThread.load(), raw->Thread());
    EXPECT_NE(drawingThread.load(), find_thread(nullptr));
    EXPECT_TRUE(locked.load());
}

TEST(Window, InvalidatingFromAnotherThreadLeadsToOneDraw)
{
    ShownWindow window(ZRect(0, 0, 19, 19));
    auto* view = new PaintView(ZRect(0, 0, 19, 19), nullptr);
    window.ShowWith(view);
    // ShowWith has already waited for the first drawing, so later differences from this count come
    // only from the invalidations below.
    int32 before = view->mDraws;
    std::thread other([&] {
        // Draw runs under the window's lock, so holding it across the three calls keeps the window
        // from drawing between them. Two separate rectangles and then the whole view must
        // therefore end in a single Draw.
        ASSERT_TRUE(window->Lock());
        view->Invalidate(ZRect(0, 0, 3, 3));
        view->Invalidate(ZRect(10, 10, 12, 12));
        view->Invalidate();
        window->Unlock();
    });
    // Joining first makes sure that every invalidation has been made before Idle starts to wait
    // for the drawing.
    other.join();
    window.Idle();
    EXPECT_EQ(view->mDraws - before, 1);
    window.Idle();
    EXPECT_EQ(view->mDraws - before, 1) << "nothing left to draw";
}

TEST(Window, DrawGetsTheInvalidatedRectangleInViewCoordinates)
{
    ShownWindow window(ZRect(0, 0, 39, 39));
    std::vector<ZRect> updates;
    auto* view = new PaintView(ZRect(10, 10, 29, 29), nullptr);
    window.ShowWith(view);
    // Records the clipping region's frame at each Draw. It is a child of a view that starts at
    // (10, 10), so view and window coordinates differ even before scrolling.
    auto* recorder = new PaintView(ZRect(0, 0, 19, 19), [&](ZView* v) {
        ZRegion clip;
        v->GetClippingRegion(&clip);
        updates.push_back(clip.Frame());
    });
    window->Lock();
    view->AddChild(recorder);
    window->Unlock();
    window.Idle();
    updates.clear();
    window->Lock();
    // After scrolling, the recorder's left edge has x = 100. The rectangle invalidated below,
    // (102, 3, 104, 5), then covers window pixels (12, 13) to (14, 15), so an update reported in
    // window coordinates would not match.
    recorder->ScrollTo(100, 0);
    updates.clear();
    window->Unlock();
    // Lets any redraw caused by the scroll finish first. Were it still pending, it could merge
    // with the small rectangle and the recorded frame would be larger than expected.
    window.Idle();
    window->Lock();
    recorder->Invalidate(ZRect(102, 3, 104, 5));
    window->Unlock();
    window.Idle();
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back(), ZRect(102, 3, 104, 5));
}

TEST(Window, FrameIsExactlyAsSet)
{
    // The fractional left edge must survive: 329 - 10.5 gives a width of 318.5. The capture has
    // whole pixels, so its bounds end at 318, while ConvertToScreen keeps the half and turns x = 1
    // into 11.5.
    ShownWindow window(ZRect(10.5f, 20, 329, 259));
    EXPECT_EQ(window->Frame(), ZRect(10.5f, 20, 329, 259));
    EXPECT_EQ(window->Bounds(), ZRect(0, 0, 318.5f, 239));
    window.ShowWith(nullptr);
    auto pixels = DisplayTest::Capture(window.Get());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->Bounds(), ZRect(0, 0, 318, 239));
    EXPECT_EQ(window->ConvertToScreen(ZPoint(1, 2)), ZPoint(11.5f, 22));
}

class FrameRecorder : public ZView {
public:
    FrameRecorder(ZRect frame, uint32 mode) : ZView(frame, "recorder", mode, Z_FRAME_EVENTS) {}
    void FrameResized(float width, float height) override { mResized = ZPoint(width, height); }
    void FrameMoved(ZPoint where) override { mMoved = where; }
    // No size or position in this test is negative, so (-1, -1) still standing afterwards means
    // that the hook was not called. The leftTop check relies on this.
    ZPoint mResized{-1, -1};
    ZPoint mMoved{-1, -1};
};

// Growing the window by 20 x 10 stretches `all` by the same amount, moves rightBottom by (20, 10)
// and shifts centred by half the extra width, from 40 to 50. The nested inner view follows its
// parent's growth, not the window's directly: it becomes 20 wider and moves down by 10.
TEST(Window, ChildrenFollowTheEdgesTheirResizingModeNames)
{
    ShownWindow window(ZRect(0, 0, 99, 99));
    auto* all = new FrameRecorder(ZRect(10, 10, 89, 89), Z_FOLLOW_ALL);
    auto* leftTop = new FrameRecorder(ZRect(10, 10, 19, 19), Z_FOLLOW_LEFT_TOP);
    auto* rightBottom = new FrameRecorder(ZRect(80, 80, 89, 89), Z_FOLLOW_RIGHT | Z_FOLLOW_BOTTOM);
    auto* centred = new FrameRecorder(ZRect(40, 0, 59, 9), Z_FOLLOW_H_CENTER | Z_FOLLOW_TOP);
    auto* inner = new FrameRecorder(ZRect(0, 70, 79, 79), Z_FOLLOW_LEFT_RIGHT | Z_FOLLOW_BOTTOM);
    EXPECT_EQ(Z_FOLLOW_ALL, 0x1234u);
    EXPECT_EQ(Z_FOLLOW_LEFT_TOP, 0x1212u);
    window->Lock();
    window->AddChild(all);
    window.Get()->AddChild(leftTop);
    window.Get()->AddChild(rightBottom);
    window.Get()->AddChild(centred);
    all->AddChild(inner);
    // The window is never shown and nothing waits after this call, so the checks expect the child
    // frames and the recorded hook values to be up to date once ResizeBy has returned.
    window->ResizeBy(20, 10);
    window->Unlock();
    EXPECT_EQ(window->Frame(), ZRect(0, 0, 119, 109));
    EXPECT_EQ(all->Frame(), ZRect(10, 10, 109, 99));
    EXPECT_EQ(all->mResized, ZPoint(99, 89));
    EXPECT_EQ(leftTop->Frame(), ZRect(10, 10, 19, 19));
    EXPECT_EQ(leftTop->mResized, ZPoint(-1, -1));
    EXPECT_EQ(rightBottom->Frame(), ZRect(100, 90, 109, 99));
    EXPECT_EQ(rightBottom->mMoved, ZPoint(100, 90));
    EXPECT_EQ(centred->Frame(), ZRect(50, 0, 69, 9));
    EXPECT_EQ(inner->Frame(), ZRect(0, 80, 99, 89));
}

TEST(Window, SizeLimitsBoundResizing)
{
    ShownWindow window(ZRect(0, 0, 99, 99));
    window->Lock();
    // The arguments are least and greatest width, then least and greatest height. A request for 10
    // x 1000 is therefore raised to 50 and cut to 150, while 120 x 80 lies within both ranges and
    // is kept.
    window->SetSizeLimits(50, 200, 60, 150);
    window->ResizeTo(10, 1000);
    EXPECT_EQ(window->Bounds(), ZRect(0, 0, 50, 150));
    window->ResizeTo(120, 80);
    EXPECT_EQ(window->Bounds(), ZRect(0, 0, 120, 80));
    window->Unlock();
}

TEST(Window, ListHoldsWindowsInCreationOrderUntilTheyQuit)
{
    // Other windows may already exist, so the expected indices count from here: the first new
    // window is at `before`, the second at `before + 1`, and one past the end answers null.
    int32 before = ZWindow::CountWindows();
    auto* first = new ZWindow(ZRect(0, 0, 9, 9), "first", Z_TITLED_WINDOW, 0);
    auto* second = new ZWindow(ZRect(0, 0, 9, 9), "second", Z_DOCUMENT_WINDOW, 0);
    ASSERT_EQ(ZWindow::CountWindows(), before + 2);
    EXPECT_EQ(ZWindow::WindowAt(before), first);
    EXPECT_EQ(ZWindow::WindowAt(before + 1), second);
    EXPECT_EQ(ZWindow::WindowAt(before + 2), nullptr);
    EXPECT_EQ(second->Look(), Z_DOCUMENT_WINDOW_LOOK);
    first->Show();
    ASSERT_EQ(DisplayTest::WaitUntilIdle(first), Z_OK);
    // A window that has been shown has a running thread, so it is locked before Quit. The count is
    // read right after both calls, so each window must have left the list by the time its Quit
    // returns.
    ASSERT_TRUE(first->Lock());
    first->Quit();
    second->Quit();  // never shown: deleted at once
    EXPECT_EQ(ZWindow::CountWindows(), before);
}

class ActivationWindow : public ZWindow {
public:
    explicit ActivationWindow(const char* title) : ZWindow(ZRect(0, 0, 9, 9), title, Z_TITLED_WINDOW, 0) {}
    // Keeps the order of changes, true for gaining and false for losing activation, so that a
    // repeated or missing notice shows up in the comparison.
    void WindowActivated(bool active) override { mEvents.push_back(active); }
    std::vector<bool> mEvents;
};

TEST(Window, ShowingActivatesAndAnotherWindowTakesActivationAway)
{
    auto* first = new ActivationWindow("first");
    auto* second = new ActivationWindow("second");
    first->Show();
    ASSERT_EQ(DisplayTest::WaitUntilIdle(first), Z_OK);
    EXPECT_TRUE(first->IsActive());
    EXPECT_TRUE(first->IsFront());
    second->Show();
    // Showing the second window changes the state of both, so both must be idle before either
    // one's events are read. The same holds after Activate below.
    ASSERT_EQ(DisplayTest::WaitUntilIdle(second), Z_OK);
    ASSERT_EQ(DisplayTest::WaitUntilIdle(first), Z_OK);
    EXPECT_TRUE(second->IsActive());
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsFront());
    EXPECT_EQ(first->mEvents, (std::vector<bool>{true, false}));
    first->Activate();
    ASSERT_EQ(DisplayTest::WaitUntilIdle(first), Z_OK);
    ASSERT_EQ(DisplayTest::WaitUntilIdle(second), Z_OK);
    EXPECT_TRUE(first->IsFront());
    EXPECT_EQ(second->mEvents, (std::vector<bool>{true, false}));
    for (ZWindow* window : {static_cast<ZWindow*>(first), static_cast<ZWindow*>(second)}) {
        ASSERT_TRUE(window->Lock());
        window->Quit();
    }
}

class PulseView : public ZView {
public:
    PulseView(uint32 flags) : ZView(ZRect(0, 0, 4, 4), "pulse", Z_FOLLOW_NONE, flags) {}
    void Pulse() override { mPulses++; }
    // Atomic because the pulses are counted outside the test's thread.
    std::atomic<int32> mPulses{0};
};

TEST(Window, StepsReachOnlyViewsThatNeedPulses)
{
    ShownWindow window(ZRect(0, 0, 9, 9));
    // With timed pulses left on, the exact count of 2 checked below would depend on how long the
    // test takes.
    window->SetPulseRate(0);  // only stepped pulses
    auto* wanting = new PulseView(Z_PULSE_NEEDED);
    auto* other = new PulseView(0);
    window->Lock();
    window->AddChild(wanting);
    window.Get()->AddChild(other);
    window->Unlock();
    window.ShowWith(nullptr);
    ASSERT_EQ(DisplayTest::StepPulse(window.Get()), Z_OK);
    ASSERT_EQ(DisplayTest::StepPulse(window.Get()), Z_OK);
    window.Idle();
    EXPECT_EQ(wanting->mPulses, 2);
    EXPECT_EQ(other->mPulses, 0);
}

TEST(Window, ViewTransactionsReachTheDisplayAtTheirEnd)
{
    ShownWindow window(ZRect(0, 0, 9, 9));
    auto* view = new PaintView(ZRect(0, 0, 9, 9), nullptr);
    window.ShowWith(view);
    rgb_color pixel;
    // The lock is held until both pixels have been read, so the window's thread cannot draw in
    // between and alter the result.
    window->Lock();
    window->BeginViewTransaction();
    view->SetHighColor(255, 0, 0);
    view->FillRect(ZRect(0, 0, 4, 4));
    // Even an explicit flush must not make the red visible while the transaction is open, so the
    // pixel is still white here. After EndViewTransaction it is read without another flush and
    // must be red.
    view->Flush();
    ASSERT_TRUE(DisplayTest::ReadPixel(window.Get(), 2, 2, &pixel));
    EXPECT_EQ(PixelChar(pixel), '.');
    window->EndViewTransaction();
    ASSERT_TRUE(DisplayTest::ReadPixel(window.Get(), 2, 2, &pixel));
    EXPECT_EQ(PixelChar(pixel), 'r');
    window->Unlock();
}

TEST(Window, QuitBeforeShowDeletesAtOnce)
{
    int32 before = ZWindow::CountWindows();
    auto* window = new ZWindow(ZRect(0, 0, 9, 9), "never shown", Z_TITLED_WINDOW, 0);
    // The test never deletes the child itself; it is handed to the window before Quit, so this
    // also covers quitting with a view attached.
    window->AddChild(new ZView(ZRect(0, 0, 4, 4), "child", Z_FOLLOW_NONE, 0));
    window->Quit();
    EXPECT_EQ(ZWindow::CountWindows(), before);
}

}  // namespace
