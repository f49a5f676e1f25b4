// The page's dialogs on the interface kit's alerts: answered by script on the offscreen
// display, and shown and answered through the test interface (buttons, Enter, typing in the
// prompt's field, closing) while the script's thread, never a window's, waits.

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/PromptAlert.h"
#include "app/ScriptDialogs.h"
#include "app/Strings.h"
#include "tests/script/ScriptTestSupport.h"
#include "zel/app/AppDefs.h"
#include "zel/interface/Button.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/TextControl.h"
#include "zel/interface/TextView.h"
#include "zel/support/ZString.h"

namespace {

// Compares the names as std::string, so by content rather than by pointer.
bool Offscreen()
{
    return std::string(DisplayTest::BackEndName()) == "offscreen";
}

// The newest shown alert of the kind, locked; null when none shows in time.
template <typename Kind>
Kind* LockShownAlert()
{
    // The limit is checked only between sweeps over the windows, so a sweep held up by busy
    // loopers can run past the five seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        for (int32 i = ZWindow::CountWindows() - 1; i >= 0; i--) {
            ZWindow* window = ZWindow::WindowAt(i);
            // Windows come and go while the sweep runs, so an index may give null and a lock may
            // fail. Either just skips that window until the next sweep.
            if (window == nullptr || ZLooper::LockLooper(window, DisplayTest::kDefaultTimeout) != Z_OK)
                continue;
            // The type and the hidden state are looked at only under the window's lock. A match is
            // returned still locked, so the caller must unlock it; every other window is unlocked
            // before the sweep moves on.
            auto* alert = dynamic_cast<Kind*>(window);
            if (alert != nullptr && !alert->IsHidden())
                return alert;
            window->Unlock();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// Calls `act` on every alert that shows now, locked.
void ForEachShownAlert(const std::function<void(ZAlert*)>& act)
{
    for (int32 i = ZWindow::CountWindows() - 1; i >= 0; i--) {
        ZWindow* window = ZWindow::WindowAt(i);
        if (window == nullptr || ZLooper::LockLooper(window, DisplayTest::kDefaultTimeout) != Z_OK)
            continue;
        // `act` must leave the lock as it found it, since the Unlock below pairs with the lock
        // taken above.
        if (auto* alert = dynamic_cast<ZAlert*>(window); alert != nullptr && !alert->IsHidden())
            act(alert);
        window->Unlock();
    }
}

int32 ShownAlerts()
{
    // An alert that cannot be locked in time is skipped, and so is missing from the count.
    int32 shown = 0;
    ForEachShownAlert([&shown](ZAlert*) { shown++; });
    return shown;
}

// Waits for the script's thread to have its answer. When none comes in time, every alert
// still showing is closed, so that the thread ends and the test fails instead of hanging in
// the future's destructor.
template <typename T>
std::future_status AwaitAnswer(std::future<T>& answer)
{
    // `status` keeps the result of this first wait. If closing the alerts later frees the thread,
    // the caller still gets a timeout and its check for `ready` fails. The rounds repeat because a
    // script can open another dialog once one is closed; they add at most about ten seconds of
    // waiting on the future.
    std::future_status status = answer.wait_for(std::chrono::seconds(5));
    for (int round = 0; round < 10 && status != std::future_status::ready; round++) {
        ForEachShownAlert([](ZAlert* alert) { alert->PostMessage(Z_QUIT_REQUESTED); });
        if (answer.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
            return status;
    }
    return status;
}

// Call with the alert locked. The labels come in button index order, the same indexes that
// UserAction uses.
std::vector<std::string> Labels(ZAlert* alert)
{
    std::vector<std::string> labels;
    for (int32 i = 0; i < alert->CountButtons(); i++)
        labels.push_back(alert->ButtonAt(i)->Label());
    return labels;
}

// What one user does with the dialog showing: type into the prompt's field (when any), then
// press a button, press Enter or close the window.
struct UserAction {
    const char* typed;
    int32 button;  // -1: Enter; -2: closed without a button
};

// A failed ASSERT here returns from Act only, so callers go on to AwaitAnswer, which closes
// whatever is left showing. The alert is unlocked before any input is sent, so that its own thread
// can handle it.
void Act(const UserAction& action)
{
    ZAlert* alert = LockShownAlert<ZAlert>();
    ASSERT_NE(alert, nullptr);
    alert->Unlock();
    if (action.typed != nullptr) {
        ASSERT_EQ(DisplayTest::WaitUntilIdle(alert), Z_OK);
        // Each byte goes as a key of its own, so the typed texts must stay ASCII. {"Cy", -1} sends
        // C, y and then Enter.
        for (const char* c = action.typed; *c != '\0'; c++)
            DisplayTest::TypeKey(alert, std::string(1, *c).c_str());
    }
    if (action.button >= 0)
        ASSERT_EQ(DisplayTest::AnswerAlert(action.button), Z_OK);
    else if (action.button == -1)
        DisplayTest::TypeKey(alert, "\n");
    else
        alert->PostMessage(Z_QUIT_REQUESTED);
}

class ScriptDialogs : public testing::Test {
protected:
    // Scripted answers and recorded texts outlive the fixture; clearing both keeps a test that
    // stopped early from feeding its leftovers to the next one.
    void TearDown() override
    {
        DisplayTest::ScriptAlertAnswers({});
        DisplayTest::TakeScriptedAlertTexts();
    }
};

TEST_F(ScriptDialogs, TheUserAnswersOnTheScriptsThread)
{
    struct Case {
        const char* name;
        const char* kind;  // "confirm" or "prompt" (started with "Ann")
        UserAction action;
        std::string expected;  // "true"/"false", or the prompt's "true:TEXT"/"false:TEXT"
    };
    // The button numbers differ by kind: OK is 0 in a confirm but 1 in a prompt. Enter differs
    // too, meaning Cancel in a confirm and OK in a prompt. A prompt that is cancelled or closed
    // leaves the result at "Ann", whatever was typed.
    const Case cases[] = {
        {"confirm OK", "confirm", {nullptr, 0}, "true"},
        {"confirm Cancel", "confirm", {nullptr, 1}, "false"},
        {"confirm Enter is Cancel", "confirm", {nullptr, -1}, "false"},
        {"confirm closed", "confirm", {nullptr, -2}, "false"},
        {"prompt untouched OK", "prompt", {nullptr, 1}, "true:Ann"},
        {"prompt typed over the selected text", "prompt", {"Bo", 1}, "true:Bo"},
        {"prompt typed then Enter", "prompt", {"Cy", -1}, "true:Cy"},
        {"prompt typed then Cancel", "prompt", {"Bo", 0}, "false:Ann"},
        {"prompt typed then closed", "prompt", {"Bo", -2}, "false:Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool prompt = std::string(c.kind) == "prompt";
        // The destructor of a future from std::async blocks until its thread ends, so the dialog
        // has to be answered or closed before this scope is left.
        std::future<std::string> answer = std::async(std::launch::async, [prompt] {
            if (!prompt)
                return std::string(ShowScriptConfirm("Leave the page?") ? "true" : "false");
            ZString result("Ann");
            bool ok = ShowScriptPrompt("Your name?", &result);
            return std::string(ok ? "true:" : "false:") + result.String();
        });
        ZAlert* alert = LockShownAlert<ZAlert>();
        // This comes before the ASSERT, which would return at once and leave the future's
        // destructor waiting on an unanswered dialog.
        if (alert == nullptr)
            AwaitAnswer(answer);
        ASSERT_NE(alert, nullptr);
        // These checks are EXPECTs so that a failure still reaches the Unlock and the answer
        // below.
        EXPECT_STREQ(alert->Title(), kJavaScriptDialogTitle);
        EXPECT_STREQ(alert->Text(), prompt ? "Your name?" : "Leave the page?");
        std::vector<std::string> labels = {kOKButtonTitle, kCancelButtonTitle};
        if (prompt)
            std::swap(labels[0], labels[1]);
        EXPECT_EQ(Labels(alert), labels);
        alert->Unlock();
        Act(c.action);
        ASSERT_EQ(AwaitAnswer(answer), std::future_status::ready);
        EXPECT_EQ(answer.get(), c.expected);
    }

    std::future<void> alert = std::async(std::launch::async, [] { ShowScriptAlert("Done"); });
    ZAlert* shown = LockShownAlert<ZAlert>();
    if (shown == nullptr)
        AwaitAnswer(alert);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Labels(shown), std::vector<std::string>{kOKButtonTitle});
    shown->Unlock();
    EXPECT_EQ(DisplayTest::AnswerAlert(0), Z_OK);
    EXPECT_EQ(AwaitAnswer(alert), std::future_status::ready);
}

TEST_F(ScriptDialogs, ThePromptsFieldSitsAboveTheButtonsFocusedAndSelected)
{
    ZString result("Ann");
    // `result` is declared before the future, so it outlives the thread that runs the alert.
    PromptAlert* alert = new PromptAlert("A message long enough to wrap onto a second line of the alert's text, "
                                         "so the field must clear it.",
                                         &result);
    std::future<int32> answer = std::async(std::launch::async, [alert] { return alert->Go(); });
    ASSERT_EQ(LockShownAlert<PromptAlert>(), alert);
    ZTextControl* field = alert->TextField();
    ZRect fieldFrame = field->Frame();
    EXPECT_GT(alert->TextView()->CountLines(), 1);
    EXPECT_GT(fieldFrame.top, alert->TextView()->Frame().bottom);
    // Height() is bottom minus top with both edges included: a field from 0 to 19 has height 19
    // and covers 20 pixels.
    EXPECT_GE(fieldFrame.Height() + 1, 20);
    for (int32 i = 0; i < alert->CountButtons(); i++)
        EXPECT_GT(alert->ButtonAt(i)->Frame().top, fieldFrame.bottom);
    EXPECT_EQ(alert->Bounds().bottom, alert->ButtonAt(1)->Frame().bottom + 10);
    EXPECT_STREQ(field->Label(), "");
    EXPECT_STREQ(field->Text(), "Ann");
    rgb_color grey = field->ViewColor();
    EXPECT_EQ(std::vector<int>({grey.red, grey.green, grey.blue}), std::vector<int>({192, 192, 192}));
    EXPECT_EQ(alert->CurrentFocus(), field->TextView());
    int32 from, to;
    field->TextView()->GetSelection(&from, &to);
    // The range 0 to 3 covers all of "Ann", which is why the first key typed replaces the text
    // instead of adding to it.
    EXPECT_EQ(std::make_pair(from, to), std::make_pair(0, 3));
    EXPECT_TRUE(alert->ButtonAt(PromptAlert::kOKIndex)->IsDefault());
    alert->Unlock();
    ASSERT_EQ(DisplayTest::AnswerAlert(PromptAlert::kOKIndex), Z_OK);
    EXPECT_EQ(answer.get(), PromptAlert::kOKIndex);
}

// The page's scripts through the binding, with the hooks installed as the application does.
class PageDialogs : public ScriptDialogs {
protected:
    void SetUp() override
    {
        // The host must be read before the dialogs are installed; otherwise mRecording would hold
        // the real alert, and Eval would wait for a user.
        mRecording = GetScriptHost();
        InstallScriptDialogs();
    }

    // Evaluates with the recording alert, which Eval reads its value from.
    std::string Eval(const std::string& expression)
    {
        // Swaps the whole host, which running scripts share, so call it only when no script is
        // running.
        InstallScriptHost(mRecording);
        std::string value = mPage.Eval(expression);
        InstallScriptDialogs();
        return value;
    }

    // Declared before the page, so it is constructed first and destroyed last.
    ScriptEnvironment mEnvironment;
    ScriptPage mPage;
    ScriptHost mRecording;
};

TEST_F(PageDialogs, InstallingKeepsTheOtherHooks)
{
    ScriptHost host = GetScriptHost();
    EXPECT_EQ(host.alert, &ShowScriptAlert);
    EXPECT_EQ(host.confirm, &ShowScriptConfirm);
    EXPECT_EQ(host.prompt, &ShowScriptPrompt);
    ScriptHost withCookies;
    // Lambdas without captures convert to plain function pointers, which the checks below compare
    // by address.
    withCookies.getCookie = [](const char*) { return ZString("a=1"); };
    withCookies.addThread = [](thread_id) {};
    InstallScriptHost(withCookies);
    InstallScriptDialogs();
    host = GetScriptHost();
    EXPECT_EQ(host.getCookie, withCookies.getCookie);
    EXPECT_EQ(host.addThread, withCookies.addThread);
    EXPECT_EQ(host.prompt, &ShowScriptPrompt);
}

TEST_F(PageDialogs, ScriptedAnswersReachThePage)
{
    if (!Offscreen())
        GTEST_SKIP() << "answers are scripted on the offscreen display only";
    ASSERT_EQ(ShownAlerts(), 0);
    // In order: alert OK, confirm OK (true), confirm Cancel (false), prompt OK (keeps "Ann"), then
    // Cancel for both remaining prompts. Those two give the page an empty string, even where '7'
    // was offered.
    DisplayTest::ScriptAlertAnswers({0, 0, 1, 1, 0, 0});
    std::thread script([this] {
        mPage.Run("alert('Hello ' + 1);"
                  "var yes = confirm('Sure?'), no = confirm('Really?');"
                  "var kept = prompt('Name?', 'Ann'), empty = prompt('Colour?'), cancelled = prompt('Age?', '7');");
    });
    script.join();
    // Nothing showed: an earlier alert may still be going away, so windows are not counted.
    EXPECT_EQ(ShownAlerts(), 0);
    EXPECT_EQ(DisplayTest::TakeScriptedAlertTexts(),
              (std::vector<std::string>{"Hello 1", "Sure?", "Really?", "Name?", "Colour?", "Age?"}));
    // The typeof prefix tells an empty string from null ("string:" against "object:null") and a
    // boolean from its text.
    EXPECT_EQ(Eval("[yes, no, kept, empty, cancelled].map(function (v) { return typeof v + ':' + v; }).join()"),
              "boolean:true,boolean:false,string:Ann,string:,string:");
    EXPECT_TRUE(Recorded().errors.empty());
}

TEST_F(PageDialogs, ThePageGetsWhatTheUserTyped)
{
    struct Case {
        UserAction action;
        const char* expected;
    };
    // On Cancel the page gets an empty string, although ShowScriptPrompt itself leaves its result
    // at the initial text.
    const Case cases[] = {
        {{"Bo", PromptAlert::kOKIndex}, "string:Bo"},
        {{"Bo", PromptAlert::kCancelIndex}, "string:"},
        {{nullptr, PromptAlert::kOKIndex}, "string:Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::future<void> script = std::async(std::launch::async, [this] { mPage.Run("var p = prompt('Name?', 'Ann')"); });
        Act(c.action);
        // The script must have ended before Eval, which replaces the hooks the script is using.
        ASSERT_EQ(AwaitAnswer(script), std::future_status::ready);
        EXPECT_EQ(Eval("typeof p + ':' + p"), c.expected);
    }
}

}  // namespace
