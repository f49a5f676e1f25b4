// The cookie question as an alert, installed as the application installs it: the answer
// given through the display's test interface decides, and while the alert waits for the
// user the cookie list stays free for other transfers.

#include <future>
#include <string>

#include <gtest/gtest.h>

#include "app/CookieAlert.h"
#include "app/NetworkStores.h"
#include "app/Preferences.h"
#include "foundation/URLParser.h"
#include "net/Cookie.h"
#include "net/CookiePolicy.h"
#include "tests/app/PrefsTestSupport.h"
#include "tests/support/TempHome.h"
#include "zel/app/ZLooper.h"
#include "zel/interface/Alert.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/Window.h"

namespace {

// The alert that is showing, or null.
ZWindow* ShownAlert()
{
    // Goes from the last window down and returns the first alert that fits.
    for (int32 i = ZWindow::CountWindows() - 1; i >= 0; i--) {
        ZWindow* window = ZWindow::WindowAt(i);
        // Waits at most one second (1000000 microseconds) for each lock and passes over a window
        // that does not give it, so one busy window cannot hold up the search.
        if (window == nullptr || ZLooper::LockLooper(window, 1000000) != Z_OK)
            continue;
        const bool shown = dynamic_cast<ZAlert*>(window) != nullptr && !window->IsHidden();
        window->Unlock();
        if (shown)
            return window;
    }
    return nullptr;
}

// Sets up the cookie list with a settings folder and a cache folder of its own for each test. With
// the option on "ask", setting a new cookie raises the question, and Sent shows the outcome.
class CookieAlertTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitPrefs();
        mApplication = new ZLooper("application");
        mApplication->Run();
        ASSERT_EQ(StartNetworkStores(mApplication, mCache.Path().c_str()), Z_OK);
        ASSERT_EQ(gPreferences.ReplaceInt32("CookieOption", kCookieAsk), Z_OK);
        InstallCookieAlert();
        mURL.SetURL("http://h.example/a/b");
    }
    void TearDown() override
    {
        // The question, the scripted answers and the collected texts are global, so they are taken
        // back here before the stores stop and the cookies go.
        SetCookieQuestion(nullptr);
        DisplayTest::ScriptAlertAnswers({});
        DisplayTest::TakeScriptedAlertTexts();
        StopNetworkStores();
        Cookie::DeleteAll();
        if (mApplication->Lock())
            mApplication->Quit();
    }

    // Gives the cookie header a request to mURL would carry, or an empty text when no cookie fits.
    std::string Sent()
    {
        ZString header;
        Cookie::Add(mURL, header);
        return header.String();
    }

    // Built with the test object, so it is there before SetUp calls InitPrefs.
    PrefsHome mHome;
    TempDir mCache;
    ZLooper* mApplication = nullptr;
    URLParser mURL;
};

TEST_F(CookieAlertTest, AScriptedAnswerAcceptsOrRejects)
{
    if (std::string(DisplayTest::BackEndName()) != "offscreen")
        GTEST_SKIP() << "answers are scripted on the offscreen display only";
    // Answers are used in order by button number: 1 rejects "first", 0 accepts "second".
    DisplayTest::ScriptAlertAnswers({1, 0});
    Cookie::Set(mURL, "first=1");
    EXPECT_EQ(Sent(), "");
    Cookie::Set(mURL, "second=2");
    EXPECT_EQ(Sent(), "Cookie: second=2\r\n");
    // A rejected name is not asked about again.
    Cookie::Set(mURL, "first=3");
    EXPECT_EQ(Sent(), "Cookie: second=2\r\n");
    // Three cookies were set but two questions asked, as the third had a rejected name. The path
    // shown is /a because the URL is /a/b.
    EXPECT_EQ(DisplayTest::TakeScriptedAlertTexts(),
              (std::vector<std::string>{"Do you wish to accept cookies for h.example /a?",
                                        "Do you wish to accept cookies for h.example /a?"}));
}

TEST_F(CookieAlertTest, TheShownAlertDecidesAndLeavesTheListFreeMeanwhile)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*answer)();
        bool accepted;
    };
    const Case cases[] = {
        {"Accept pressed", [] { ASSERT_EQ(DisplayTest::AnswerAlert(0), Z_OK); }, true},
        {"Reject pressed", [] { ASSERT_EQ(DisplayTest::AnswerAlert(1), Z_OK); }, false},
        {"Enter presses Reject", [] { DisplayTest::TypeKey(ShownAlert(), "\n"); }, false},
        {"Escape rejects", [] { DisplayTest::TypeKey(ShownAlert(), "\x1b"); }, false},
    };
    // A cookie the list knows already: setting it again asks nobody.
    ASSERT_EQ(gPreferences.ReplaceInt32("CookieOption", kCookieAcceptAll), Z_OK);
    Cookie::Set(mURL, "known=1");
    ASSERT_EQ(gPreferences.ReplaceInt32("CookieOption", kCookieAsk), Z_OK);
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case, since a rejected name or a cookie already in the list would
        // raise no question.
        const std::string name = "c" + std::to_string(n++);
        // Setting the cookie waits for the user's answer, so it runs on a thread of its own while
        // the test goes on.
        std::future<void> setting =
            std::async(std::launch::async, [this, name] { Cookie::Set(mURL, (name + "=v").c_str()); });
        // There is no button 99, so this presses nothing and leaves the alert waiting.
        ASSERT_EQ(DisplayTest::AnswerAlert(99), Z_BAD_INDEX);  // the alert shows by now
        // Another transfer sends and sets cookies while the user thinks.
        std::future<std::string> other = std::async(std::launch::async, [this, name] {
            Cookie::Set(mURL, ("known=" + name).c_str());
            return Sent();
        });
        // The other transfer has to finish while the alert is still open, which it could not if
        // the list stayed locked during the question.
        ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_NE(other.get().find("known=" + name), std::string::npos);
        c.answer();
        ASSERT_EQ(setting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // In the first case "c0=v" must be in the header after Accept; in the others the name must
        // be missing.
        EXPECT_EQ(Sent().find(name + "=v") != std::string::npos, c.accepted) << Sent();
    }
}

}  // namespace
