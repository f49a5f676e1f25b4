// Alerts: answered by script on the offscreen display, and shown and answered through the
// test interface by button, by Enter and by a shortcut, from any thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/WaitUntil.h"
#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/interface/Alert.h"
#include "zel/interface/Button.h"
#include "zel/interface/TextView.h"

namespace {

// How many alerts show on the screen now.
int32 ShownAlerts()
{
    int32 shown = 0;
    for (int32 i = ZWindow::CountWindows() - 1; i >= 0; i--) {
        ZWindow* window = ZWindow::WindowAt(i);
        if (window == nullptr || ZLooper::LockLooper(window, DisplayTest::kDefaultTimeout) != Z_OK)
            continue;
        if (dynamic_cast<ZAlert*>(window) != nullptr && !window->IsHidden())
            shown++;
        window->Unlock();
    }
    return shown;
}

class Alerts : public testing::Test {
protected:
    void TearDown() override
    {
        DisplayTest::ScriptAlertAnswers({});
        DisplayTest::TakeScriptedAlertTexts();
    }

    // Runs Go on a thread of its own, as a network thread asking the user would.
    static std::future<int32> GoElsewhere(ZAlert* alert)
    {
        return std::async(std::launch::async, [alert] { return alert->Go(); });
    }
};

TEST_F(Alerts, ScriptedAnswersAreTakenInOrderWithoutShowing)
{
    if (std::string(DisplayTest::BackEndName()) != "offscreen")
        GTEST_SKIP() << "answers are scripted on the offscreen display only";
    DisplayTest::ScriptAlertAnswers({1, 0});
    // Shown alerts are counted, not windows: an earlier test's alert may still be going away.
    ASSERT_EQ(ShownAlerts(), 0);
    EXPECT_EQ((new ZAlert("", "First question", "Cancel", "Stop"))->Go(), 1);
    EXPECT_EQ((new ZAlert("", "Second question", "OK"))->Go(), 0);
    EXPECT_EQ(ShownAlerts(), 0);
    EXPECT_EQ(DisplayTest::TakeScriptedAlertTexts(), (std::vector<std::string>{"First question", "Second question"}));

    // With the script used up, the alert shows and waits.
    ZAlert* alert = new ZAlert("", "Third", "A", "B");
    std::future<int32> answer = GoElsewhere(alert);
    ASSERT_EQ(DisplayTest::AnswerAlert(0), Z_OK);
    EXPECT_EQ(answer.get(), 0);
}

// A window shown while an alert waits does not hide it: the alert comes back to the front.
TEST_F(Alerts, AnAlertStaysInFrontOfWindowsShownAfterIt)
{
    ZAlert* alert = new ZAlert("Kiravo", "Could not open the file", "OK");
    std::future<int32> answer = GoElsewhere(alert);
    ASSERT_TRUE(WaitUntil([] { return ShownAlerts() == 1; }));
    ControlWindow window;
    window.Show({});
    // Read without the alert's lock: both are single flags the test only watches.
    EXPECT_TRUE(WaitUntil([alert] { return alert->IsFront() && alert->IsActive(); }));
    // The answer goes to the front alert; one left behind is closed, so the test never waits
    // for ever.
    status_t answered = DisplayTest::AnswerAlert(0);
    if (answered != Z_OK)
        alert->PostMessage(Z_QUIT_REQUESTED);
    EXPECT_EQ(answered, Z_OK);
    EXPECT_EQ(answer.get(), 0);
}

TEST_F(Alerts, AnAsynchronousAlertSendsWhichButton)
{
    ControlWindow window;
    window.Show({});
    ZAlert* alert = new ZAlert("", "Later", "No", "Yes");
    alert->Go(new ZInvoker(new ZMessage('answ'), window.Recorder()));
    ASSERT_EQ(DisplayTest::AnswerAlert(1), Z_OK);
    std::vector<ZMessage> sent = window.SentUntil('answ');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetInt32("which", -1), 1);
    EXPECT_EQ(ShownAlerts(), 0);  // off the screen before its answer is sent
}

TEST_F(Alerts, ButtonsEnterAndShortcutsAnswer)
{
    struct AnswerCase {
        const char* name;
        std::function<void(ZAlert*)> answer;
        int32 expected;
    };
    const AnswerCase cases[] = {
        {"the middle button", [](ZAlert*) { ASSERT_EQ(DisplayTest::AnswerAlert(1), Z_OK); }, 1},
        {"enter presses the last button", [](ZAlert* alert) { DisplayTest::TypeKey(alert, "\n"); }, 2},
        {"the shortcut of the first", [](ZAlert* alert) { DisplayTest::TypeKey(alert, "\x1b"); }, 0},
        {"closed without a button", [](ZAlert* alert) { alert->PostMessage(Z_QUIT_REQUESTED); }, -1},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZAlert* alert = new ZAlert("Download", "Stop the transfer of \"file.zip\"?", "Cancel", "Pause", "Stop",
                                   Z_WIDTH_AS_USUAL, Z_WARNING_ALERT);
        alert->SetShortcut(0, Z_ESCAPE);
        std::future<int32> answer = GoElsewhere(alert);
        ASSERT_EQ(DisplayTest::AnswerAlert(99), Z_BAD_INDEX);  // shown by now
        c.answer(alert);
        EXPECT_EQ(answer.get(), c.expected);
    }
}

// A subclass reads its controls in Quit (a prompt takes its field's text there): the caller
// must not go on before that is done, however the alert ends.
TEST_F(Alerts, GoReturnsOnlyAfterQuit)
{
    class SlowToQuit : public ZAlert {
    public:
        SlowToQuit(std::atomic<bool>* quit) : ZAlert("", "Slow", "No", "Yes"), mQuit(quit) {}
        void Quit() override
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            *mQuit = true;
            ZAlert::Quit();
        }

    private:
        std::atomic<bool>* mQuit;
    };
    const std::function<void(ZAlert*)> endings[] = {
        [](ZAlert*) { ASSERT_EQ(DisplayTest::AnswerAlert(1), Z_OK); },
        [](ZAlert* alert) { alert->PostMessage(Z_QUIT_REQUESTED); },
    };
    for (const auto& end : endings) {
        std::atomic<bool> quit = false;
        ZAlert* alert = new SlowToQuit(&quit);
        std::future<int32> answer = GoElsewhere(alert);
        ASSERT_EQ(DisplayTest::AnswerAlert(99), Z_BAD_INDEX);  // shown by now
        end(alert);
        answer.get();
        EXPECT_TRUE(quit);
    }
}

// The alert is off the screen by the time Go returns: the caller's next alert must be the
// only one showing, or an answer meant for it could go to the one already answered.
TEST_F(Alerts, TheAnsweredAlertIsHiddenWhenGoReturns)
{
    // Holds the window's thread after the alert has quit, until the caller has looked.
    class HeldAfterQuit : public ZAlert {
    public:
        explicit HeldAfterQuit(std::shared_future<void> release) : ZAlert("", "Held", "No", "Yes"), mRelease(release) {}
        void Quit() override
        {
            ZAlert::Quit();
            mRelease.wait_for(std::chrono::seconds(10));
        }

    private:
        std::shared_future<void> mRelease;
    };
    const std::function<void(ZAlert*)> endings[] = {
        [](ZAlert*) { ASSERT_EQ(DisplayTest::AnswerAlert(1), Z_OK); },
        [](ZAlert* alert) { DisplayTest::TypeKey(alert, "\n"); },
        [](ZAlert* alert) { alert->PostMessage(Z_QUIT_REQUESTED); },
    };
    for (const auto& end : endings) {
        std::promise<void> release;
        auto* alert = new HeldAfterQuit(release.get_future().share());
        std::future<bool> hiddenOnReturn = std::async(std::launch::async, [alert] {
            alert->Go();
            return alert->IsHidden();  // the window's thread is held in Quit: still alive
        });
        ASSERT_EQ(DisplayTest::AnswerAlert(99), Z_BAD_INDEX);  // shown by now
        end(alert);
        std::future_status status = hiddenOnReturn.wait_for(std::chrono::seconds(10));
        release.set_value();
        ASSERT_EQ(status, std::future_status::ready);
        EXPECT_TRUE(hiddenOnReturn.get());
    }
}

TEST_F(Alerts, ButtonsLineUpAtTheRightInOrder)
{
    ZAlert* alert = new ZAlert("", "A message long enough to take more than one line in the alert's text area, "
                                   "so that the alert grows to hold it.",
                               "Cancel", "A much longer label", nullptr, Z_WIDTH_FROM_LABEL);
    alert->Lock();
    ZButton* cancel = alert->ButtonAt(0);
    ZButton* other = alert->ButtonAt(1);
    EXPECT_EQ(alert->CountButtons(), 2);
    EXPECT_LT(cancel->Frame().right, other->Frame().left);
    EXPECT_EQ(other->Frame().right, alert->Bounds().right - 10);
    EXPECT_GT(other->Frame().Width(), cancel->Frame().Width());
    EXPECT_GT(alert->TextView()->CountLines(), 1);
    EXPECT_GT(cancel->Frame().top, alert->TextView()->Frame().bottom);
    EXPECT_EQ(alert->Bounds().bottom, cancel->Frame().bottom + 10);
    alert->Quit();
}

}  // namespace
