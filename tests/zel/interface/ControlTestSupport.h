#pragma once
// A shown window for driving controls: controls target a recorder in the window, and Sent()
// answers what they sent since the last call, once the window has handled the input before.

#include <vector>

#include "tests/support/MessageLog.h"
#include "tests/zel/interface/WindowTestSupport.h"
#include "zel/app/ZHandler.h"

class ControlWindow {
public:
    static constexpr uint32 kMarker = 'Mark';

    explicit ControlWindow(ZRect frame = ZRect(100, 100, 399, 299)) : mWindow(frame)
    {
        mWindow->Lock();
        mWindow->AddHandler(&mRecorder);
        mWindow->Unlock();
    }
    ~ControlWindow()
    {
        if (mWindow->Lock()) {
            mWindow->RemoveHandler(&mRecorder);
            mWindow->Unlock();
        }
    }

    // Adds the views, shows the window and waits until it has drawn.
    void Show(std::initializer_list<ZView*> views)
    {
        mWindow->Lock();
        for (ZView* view : views)
            mWindow->AddChild(view);
        mWindow->Unlock();
        mWindow.ShowWith(nullptr);
    }

    ZWindow* Get() const { return mWindow.Get(); }
    ZWindow* operator->() const { return mWindow.Get(); }
    ZHandler* Recorder() { return &mRecorder; }
    void Idle() { mWindow.Idle(); }

    // Messages the recorder received, up to a marker posted after the window went idle.
    std::vector<ZMessage> Sent()
    {
        Idle();
        mWindow->PostMessage(kMarker, &mRecorder);
        std::vector<ZMessage> before;
        EXPECT_TRUE(mRecorder.mLog.TakeUntil([](const ZMessage& m) { return m.what == kMarker; }, &before));
        return before;
    }

    // Waits for a message of that code, for messages that arrive after a chain of other
    // windows has done its part: answers the messages before it and it, in order.
    std::vector<ZMessage> SentUntil(uint32 what)
    {
        std::vector<ZMessage> sent;
        ZMessage last;
        bool found = mRecorder.mLog.TakeUntil(
            [what, &last](const ZMessage& m) {
                last = m;
                return m.what == what;
            },
            &sent);
        EXPECT_TRUE(found) << "no message " << what;
        if (found)
            sent.push_back(last);
        return sent;
    }

    // Runs `read` with the window locked.
    template <typename Read>
    auto Locked(Read read) -> decltype(read())
    {
        mWindow->Lock();
        struct Unlock {
            ZWindow* window;
            ~Unlock() { window->Unlock(); }
        } unlock{mWindow.Get()};
        return read();
    }

private:
    class Log : public ZHandler {
    public:
        void MessageReceived(ZMessage* message) override { mLog.Add(*message); }
        MessageLog mLog;
    };

    ShownWindow mWindow;
    Log mRecorder;
};
