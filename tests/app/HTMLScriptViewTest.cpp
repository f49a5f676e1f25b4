// What page scripts ask of a document view reaches the view as messages: status texts,
// history moves, reloads and form submissions; the history the view last handed over is
// what scripts read.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "app/HTMLScriptView.h"
#include "app/HTMLView.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "tests/support/WaitUntil.h"

namespace {

// Keeps a copy of every message it is sent.
class Recorder : public ZLooper {
public:
    Recorder() : ZLooper("script view messages") {}
    void MessageReceived(ZMessage* message) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mMessages.push_back(*message);
    }
    std::vector<ZMessage> Messages()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mMessages;
    }

private:
    std::mutex mLock;
    std::vector<ZMessage> mMessages;
};

TEST(HTMLScriptView, ScriptRequestsReachTheViewAsMessages)
{
    auto* recorder = new Recorder;
    recorder->Run();
    BrowserWindow* record = HTMLScriptView::NewWindowRecord(false);
    HTMLScriptView* view = HTMLScriptView::Of(record);
    view->SetTarget(ZMessenger(recorder));
    view->SetStatus("over the link");
    view->SetDefaultStatus("welcome");
    view->HistoryGo(-2);
    view->Reload();
    view->SubmitForm("http://h.test/post", "a=1", "side");
    view->SubmitForm("http://h.test/find?q=x", nullptr, "");
    ASSERT_TRUE(WaitUntil([&] { return recorder->Messages().size() == 6; })) << recorder->Messages().size();
    std::vector<ZMessage> messages = recorder->Messages();
    const char* text = nullptr;
    bool isDefault = true;
    EXPECT_EQ(messages[0].what, uint32(kScriptStatusMessage));
    EXPECT_EQ(messages[0].FindString("str", &text), Z_OK);
    EXPECT_STREQ(text, "over the link");
    EXPECT_EQ(messages[0].FindBool("default", &isDefault), Z_OK);
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(messages[1].FindBool("default", &isDefault), Z_OK);
    EXPECT_TRUE(isDefault);
    int32 steps = 0;
    EXPECT_EQ(messages[2].what, uint32(kScriptHistoryMessage));
    EXPECT_EQ(messages[2].FindInt32("steps", &steps), Z_OK);
    EXPECT_EQ(steps, -2);
    EXPECT_EQ(messages[3].what, uint32(kReloadPageMessage));
    EXPECT_EQ(messages[4].what, uint32(kOpenURLMessage));
    bool isForm = false;
    EXPECT_EQ(messages[4].FindBool("isForm", &isForm), Z_OK);
    EXPECT_TRUE(isForm);
    EXPECT_EQ(messages[4].FindString("post", &text), Z_OK);
    EXPECT_STREQ(text, "a=1");
    EXPECT_EQ(messages[4].FindString("target", &text), Z_OK);
    EXPECT_STREQ(text, "side");
    // A GET form has no body and, without a target, stays in its own view.
    EXPECT_NE(messages[5].FindString("post", &text), Z_OK);
    EXPECT_NE(messages[5].FindString("target", &text), Z_OK);
    EXPECT_EQ(view->Status(), ZString("over the link"));
    EXPECT_EQ(view->DefaultStatus(), ZString("welcome"));

    // The history as the view last handed it over; out of range reads "".
    view->SetHistory({ZString("http://a.test/1"), ZString("http://a.test/2")});
    EXPECT_EQ(view->HistoryLength(), 2);
    EXPECT_EQ(view->HistoryItem(1), ZString("http://a.test/2"));
    EXPECT_EQ(view->HistoryItem(2), ZString(""));
    EXPECT_EQ(view->HistoryItem(-1), ZString(""));

    // Once the view is gone nothing is sent and the window reads as closed.
    view->Detach();
    view->HistoryGo(1);
    EXPECT_FALSE(record->alive);
    snooze(20'000);
    EXPECT_EQ(recorder->Messages().size(), 6u);
    if (recorder->Lock())
        recorder->Quit();
}

}  // namespace
