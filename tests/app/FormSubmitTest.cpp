// Forms sent from the page's own controls in a browser window (offscreen display) to a
// loopback server that records what it was sent: GET queries, POST bodies after the
// warning, a cancelled warning and a reset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/NetworkSetup.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "document/Document.h"
#include "document/DocumentServices.h"
#include "document/Form.h"
#include "document/GlyphFactories.h"
#include "html/HTMLTags.h"
#include "platform/MonoText.h"
#include "platform/ZelControl.h"
#include "platform/ZelFormControls.h"
#include "platform/ZelInputText.h"
#include "zel/interface/Control.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/net/SSLTestServer.h"
#include "tests/support/net/TestCertificates.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/WindowRoster.h"

namespace {

// The empty line ends the headers, so the body can be appended directly. The length must be the
// body's size in bytes.
std::string Head(size_t length)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
           std::to_string(length) + "\r\n\r\n";
}

// The length is taken from the same string that is sent, so header and body cannot disagree.
std::string Page(const std::string& html)
{
    return Reply(Head(html.size()) + html);
}

// Each test gets a new window, while the document services are installed once for the suite. A
// test loads a page, waits for the layout to place the controls, clicks and types through the
// display, then looks at the window's title and at what the server recorded. The window works on
// its own while the test runs, so its state is read only between Lock and Unlock, and results are
// polled for.
class FormSubmitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitPrefs();
        StartNetwork();
        DocumentServices services;
        SetGlyphFactories(services);
        // The form controls are put into the services before these are installed, so the installed
        // set includes them.
        InstallFormControls(services, {kSubmitButtonTitle, kResetButtonTitle, kGenericButtonTitle});
        InstallDocumentServices(services);
        SetSimpleAlertHook([](const char*) {});
    }

    void SetUp() override
    {
        mWindow = new HTMLWindow(ZRect(20, 20, 659, 499), nullptr, false, kEncodingFromPrefs, false, true, true);
        mWindow->Show();
    }

    void TearDown() override
    {
        // Scripted answers and recorded alert texts belong to the display and not to the window,
        // so they are cleared here lest the next test find them.
        DisplayTest::ScriptAlertAnswers({});
        DisplayTest::TakeScriptedAlertTexts();
        if (mWindow->Lock())
            mWindow->Quit();
    }

    bool Load(const std::string& url)
    {
        ZMessage open(kOpenURLMessage);
        open.AddString("url", url.c_str());
        ZMessage handled;
        // Asking for a reply makes this wait until the window has handled the message. The pause
        // after it lets the load begin: on a second Load the old page is still shown, idle and
        // with a document, and could pass for the new one.
        EXPECT_EQ(Z_OK, ZMessenger(mWindow).SendMessage(&open, &handled));
        snooze(20'000);
        return WaitUntil([&] {
            if (!mWindow->Lock())
                return false;
            HTMLView* view = mWindow->MainView();
            bool done = !view->HasPendingResource() && !view->IsBusy() && view->GetDocument();
            mWindow->Unlock();
            return done;
        });
    }

    // Looks only in the page's first form, and index counts that form's inputs from 0 in page
    // order. The answer is null when there is no document or form, or when the input is of another
    // type. The pointer belongs to the page and is of use only while that page is shown.
    template <typename Control>
    Control* Input(int32 index)
    {
        EXPECT_TRUE(mWindow->Lock());
        Document* document = mWindow->MainView()->GetDocument();
        Form* form = document ? document->GetNextForm(nullptr) : nullptr;
        auto* control = form ? dynamic_cast<Control*>(form->GetInput(index)) : nullptr;
        mWindow->Unlock();
        return control;
    }

    // The view of the form's button at `index`, once the page's layout has placed it.
    ZView* ButtonView(int32 index)
    {
        ZView* view = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            // Input takes and releases the lock itself, so it is called before the lock is taken
            // here. A control has no view until the layout has placed it, hence the polling.
            ZelControl* control = Input<ZelControl>(index);
            if (!control || !mWindow->Lock())
                return false;
            view = control->View();
            mWindow->Unlock();
            return view != nullptr;
        })) << "the button at " << index << " was never placed";
        return view;
    }

    // The text view of the form's field at `index`, once placed.
    ZView* FieldView(int32 index)
    {
        ZView* view = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            ZelInputText* field = Input<ZelInputText>(index);
            if (!field || !mWindow->Lock())
                return false;
            view = field->TextView();
            mWindow->Unlock();
            return view != nullptr;
        })) << "the field at " << index << " was never placed";
        return view;
    }

    // The point is worked out under the lock, but the click is sent after Unlock so that the
    // window is free to handle it. A failed ASSERT in here leaves only this helper; the calling
    // test goes on.
    void ClickView(ZView* view)
    {
        ASSERT_TRUE(view);
        ASSERT_TRUE(mWindow->Lock());
        ZPoint where = view->ConvertToWindow(ZPoint(4, 4));
        mWindow->Unlock();
        DisplayTest::Click(mWindow, where);
        ASSERT_EQ(DisplayTest::WaitUntilIdle(mWindow), Z_OK);
    }

    // Sends one key per byte, so the text must be plain ASCII. The keys go to the view that has
    // the focus, so a field is clicked before typing.
    void Type(const char* text)
    {
        for (const char* c = text; *c; c++)
            DisplayTest::TypeKey(mWindow, std::string(1, *c).c_str());
        ASSERT_EQ(DisplayTest::WaitUntilIdle(mWindow), Z_OK);
    }

    std::string Title()
    {
        EXPECT_TRUE(mWindow->Lock());
        std::string title = mWindow->Title();
        mWindow->Unlock();
        return title;
    }

    std::string FieldText(ZelInputText* field)
    {
        EXPECT_TRUE(mWindow->Lock());
        // The placeholder differs from the texts the tests expect, so a field whose view is
        // missing fails the comparison instead of crashing it.
        std::string text = field->TextView() ? field->TextView()->Text() : "(gone)";
        mWindow->Unlock();
        return text;
    }

    HTMLWindow* mWindow = nullptr;
};

// The inputs are numbered in this order: q is 0, p is 1, the checkbox 2, Go 3 and the reset button
// 4. The tests click by these numbers, so a new input belongs at the end.
constexpr char kForm[] = "<form action=/send method=%s><input name=q><input type=password name=p>"
                         "<input type=checkbox name=c checked><input type=submit name=go value=Go>"
                         "<input type=reset></form>";

std::string FormPage(const char* method)
{
    char html[512];
    snprintf(html, sizeof(html), kForm, method);
    return html;
}

// The request line and, for a POST, the body the server received on its second connection.
std::string SecondRequest(ScriptedServer& server, std::string* body = nullptr)
{
    const auto& requests = server.Requests();
    // The first request fetched the form page, so the submission can only be the second; an empty
    // answer means that nothing was sent.
    if (requests.size() < 2)
        return "";
    const std::string& bytes = requests[1].bytes;
    if (body) {
        size_t end = bytes.find("\r\n\r\n");
        *body = end == std::string::npos ? "" : bytes.substr(end + 4);
    }
    // Without a line end, find gives npos and all the bytes received so far are returned.
    return bytes.substr(0, bytes.find("\r\n"));
}

TEST_F(FormSubmitTest, TypedFieldsGoInTheQueryOfAGet)
{
    ScriptedServer server({Page(FormPage("get")), Page("<title>Sent</title>sent")});
    ASSERT_TRUE(Load(server.URL("/form.html")));
    ClickView(FieldView(0));
    Type("a b&c");
    ClickView(FieldView(1));
    Type("pw");
    ClickView(ButtonView(3));
    ASSERT_TRUE(WaitUntil([&] { return Title() == "Sent"; }));
    // The space becomes + and the typed & becomes %26, so it cannot be taken for a separator. The
    // checked box has no value of its own and sends "on"; the pressed button sends its name, the
    // reset button nothing.
    EXPECT_EQ(SecondRequest(server), "GET /send?q=a+b%26c&p=pw&c=on&go=Go HTTP/1.1");
}

TEST_F(FormSubmitTest, APostWarnsFirstAndSendsItsBodyOnlyWhenContinued)
{
    struct Case {
        int32 answer;
        // Answer 0 cancels the warning and answer 1 goes on with the submission.
        bool sent;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& test : cases) {
        ScriptedServer server({Page(FormPage("post")), Page("<title>Sent</title>sent")});
        ASSERT_TRUE(Load(server.URL("/form.html")));
        // The answer has to be in place before the click, because the click is what raises the
        // warning.
        DisplayTest::ScriptAlertAnswers({test.answer});
        ClickView(FieldView(0));
        Type("x");
        ClickView(ButtonView(3));
        std::vector<std::string> warnings;
        ASSERT_TRUE(WaitUntil([&] {
            // Taking the texts also removes them, so they are kept in warnings and the polling
            // stops at the first that are not empty.
            warnings = DisplayTest::TakeScriptedAlertTexts();
            return !warnings.empty();
        })) << "no warning";
        EXPECT_EQ(warnings[0], kWarningInsecureForm);
        if (test.sent) {
            ASSERT_TRUE(WaitUntil([&] { return Title() == "Sent"; }));
            std::string body;
            EXPECT_EQ(SecondRequest(server, &body), "POST /send HTTP/1.1");
            // The empty password field is still sent, as "p=".
            EXPECT_EQ(body, "q=x&p=&c=on&go=Go");
        } else {
            // There is no event to wait for when nothing should happen, so a wrongly sent request
            // gets a fifth of a second to show up.
            snooze(200'000);
            EXPECT_EQ(SecondRequest(server), "");
        }
    }
}

TEST_F(FormSubmitTest, ResetBringsBackThePageValuesAndSendsNothing)
{
    ScriptedServer server({Page("<form action=/send><input name=q value=start><input type=text name=r>"
                                "<input type=reset></form>"),
        Page("<title>Sent</title>sent")});
    ASSERT_TRUE(Load(server.URL("/form.html")));
    ClickView(FieldView(0));
    auto* field = Input<ZelInputText>(0);
    Type("more");
    // The click put the caret before the page's text.
    EXPECT_EQ(FieldText(field), "morestart");
    ClickView(ButtonView(2));
    // The button's press reaches the document view as a message of its own.
    EXPECT_TRUE(WaitUntil([&] { return FieldText(field) == "start"; })) << FieldText(field);
    // The server has a second reply ready, so a reset that submitted the form would be seen here
    // as a request.
    EXPECT_EQ(SecondRequest(server), "");
}

// On a page that is not secure the preference decides: 0 never warns, 1 warns when more
// than one field is sent, 2 always.
TEST_F(FormSubmitTest, ThePreferenceDecidesTheWarningOnAPlainPage)
{
    int32 saved = gPreferences.GetInt32("FormSubmitOption", 2);
    struct Case {
        int32 option;
        const char* form;  // the fields before the submit button
        bool warned;
    } cases[] = {
        {0, "<input name=a><input name=b>", false},
        {1, "<input name=a>", false},
        {1, "<input name=a><input name=b>", true},
        {2, "<input name=a>", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.form);
        gPreferences.ReplaceInt32("FormSubmitOption", test.option);
        ScriptedServer server({Page(std::string("<form action=/send method=post>") + test.form +
                                    "<input type=submit></form>"),
            Page("<title>Sent</title>sent")});
        ASSERT_TRUE(Load(server.URL("/form.html")));
        // Scripted for the cases without a warning too: should one appear, it is answered and
        // shows up in the count below instead of blocking the page.
        DisplayTest::ScriptAlertAnswers({1});
        // The submit button follows the fields, so its index equals their number: 1 after field a
        // alone, 2 after a and b.
        int32 fields = std::string(test.form).find("name=b") != std::string::npos ? 2 : 1;
        ClickView(ButtonView(fields));
        ASSERT_TRUE(WaitUntil([&] { return Title() == "Sent"; }));
        // Counted only once the answer page is shown; by then a warning for this submission must
        // already have been raised.
        EXPECT_EQ(DisplayTest::TakeScriptedAlertTexts().size(), test.warned ? 1u : 0u) << test.option;
        DisplayTest::ScriptAlertAnswers({});
    }
    gPreferences.ReplaceInt32("FormSubmitOption", saved);
}

// A secure page's data never leave for a plain address unannounced, even by GET and even
// when the preference says never.
TEST_F(FormSubmitTest, ASecurePageWarnsBeforeSendingToAPlainAddress)
{
    int32 saved = gPreferences.GetInt32("FormSubmitOption", 2);
    // With 0 a plain page would not warn, so a warning in this test can only come from the move
    // from a secure page to a plain address.
    gPreferences.ReplaceInt32("FormSubmitOption", 0);
    ScriptedServer plain({Page("<title>Sent</title>sent")});
    TestCA ca;
    ASSERT_TRUE(ca.IsValid());
    TestCertificate certificate = ca.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    ScopedTrust trust(ca.CertFile());
    SSLTestServer secure(certificate.certFile, certificate.keyFile, {"-WWW"});
    // The form names the plain server's full address, so that server must exist before the page
    // can be written. Without a method the form is sent by GET.
    ASSERT_TRUE(WriteTestFile(secure.Folder().File("form.html"),
        "<form action=\"" + plain.URL("/send") + "\"><input name=q value=secret><input type=submit></form>"));
    ASSERT_TRUE(secure.Start()) << secure.Log();
    ASSERT_TRUE(Load("https://127.0.0.1:" + std::to_string(secure.Port()) + "/form.html"));
    DisplayTest::ScriptAlertAnswers({0});
    ClickView(ButtonView(1));
    std::vector<std::string> warnings;
    ASSERT_TRUE(WaitUntil([&] {
        warnings = DisplayTest::TakeScriptedAlertTexts();
        return !warnings.empty();
    }));
    EXPECT_EQ(warnings[0], kWarningInsecureForm);
    snooze(200'000);
    // The plain server serves no page of its own in this test, so a single request would mean that
    // the data had left despite the cancelled warning.
    EXPECT_TRUE(plain.Requests().empty());
    gPreferences.ReplaceInt32("FormSubmitOption", saved);
}

// A press that reaches the document view after its page was replaced does nothing: the
// control is not among the shown page's forms.
TEST_F(FormSubmitTest, APressForAReplacedPageIsDropped)
{
    ScriptedServer server({Page("<form action=/send><input name=q value=old><input type=submit></form>"),
        Page("<title>Next</title><form action=/other><input name=r value=new><input type=submit></form>"),
        Page("<title>Sent</title>sent")});
    ASSERT_TRUE(Load(server.URL("/form.html")));
    // Held as InputGlyph because the message carries an untyped pointer under that name, and a
    // base's address may differ from that of the whole object. After the next Load the test uses
    // it only as an address and never looks inside.
    InputGlyph* oldSubmit = Input<ZelControl>(1);
    ASSERT_TRUE(oldSubmit);
    ASSERT_TRUE(Load(server.URL("/next.html")));
    ZMessage press(HTMLView::FormMessageCode(kValueSubmit));
    press.AddPointer("InputGlyph", oldSubmit);
    ASSERT_TRUE(mWindow->Lock());
    mWindow->PostMessage(&press, mWindow->MainView());
    mWindow->Unlock();
    ASSERT_EQ(DisplayTest::WaitUntilIdle(mWindow), Z_OK);
    snooze(200'000);
    EXPECT_EQ(Title(), "Next");
    // Exactly the two page loads; the third reply is there only so that a form sent by mistake
    // would be answered and change the title.
    EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
