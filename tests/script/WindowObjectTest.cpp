// The window object: dialogs with scripted answers, what scripts ask of the view, its
// members and the global member that holds it.

#include <cinttypes>
#include <cstdio>

#include <gtest/gtest.h>

#include "document/ContextWrapper.h"
#include "script/BrowserBinding.h"
#include "script/ScriptHost.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

TEST(WindowDialogs, AnswerAsTheUserChose)
{
    ScriptEnvironment environment;
    ScriptPage page;
    // A case holds the script, the buttons pressed (true accepts), the texts typed, the result as
    // text and the dialog as recorded, a prompt being logged as message, slash, default. With
    // nothing typed, accepting returns the default. Cancelling returns an empty text even though
    // "Bo" was typed. The brackets make that visible: a null would read "[null]".
    struct Case {
        const char* expression;
        std::vector<bool> answers;
        std::vector<std::string> typed;
        const char* result;
        const char* dialog;
    } cases[] = {
        {"confirm('Sure?')", {true}, {}, "true", "confirm:Sure?"},
        {"confirm('Sure?')", {false}, {}, "false", "confirm:Sure?"},
        {"'[' + prompt('Name?') + ']'", {true}, {}, "[]", "prompt:Name?/"},
        {"prompt('Name?', 'Ann')", {true}, {}, "Ann", "prompt:Name?/Ann"},
        {"prompt('Name?', 'Ann')", {true}, {"Bo"}, "Bo", "prompt:Name?/Ann"},
        {"'[' + prompt('Name?', 'Ann') + ']'", {false}, {"Bo"}, "[]", "prompt:Name?/Ann"},
        {"prompt(42, 7)", {true}, {}, "7", "prompt:42/7"},
    };
    for (const Case& c : cases) {
        // The record outlives each case, so the dialogs are cleared and the answers and typed
        // texts set anew; leftovers would shift the next case.
        Recorded().dialogs.clear();
        Recorded().answers = c.answers;
        Recorded().promptTexts = c.typed;
        EXPECT_EQ(page.Eval(c.expression), c.result) << c.expression;
        EXPECT_EQ(Recorded().dialogs, std::vector<std::string>{c.dialog}) << c.expression;
    }
    Recorded().dialogs.clear();
    page.Run("alert('Hello ' + 1)");
    EXPECT_EQ(Recorded().dialogs, std::vector<std::string>{"alert:Hello 1"});
}

TEST(WindowDialogs, WithoutDialogsTheDefaultButtonAnswers)
{
    ScriptEnvironment environment;
    // Two steps: first a host that lacks confirm and prompt, then, further down, one without any
    // hooks at all.
    ScriptHost alertsOnly = GetScriptHost();
    alertsOnly.confirm = nullptr;
    alertsOnly.prompt = nullptr;
    InstallScriptHost(alertsOnly);
    ScriptPage page;
    // Without a dialog, confirm() answers false while prompt() returns its default text, or an
    // empty text when it was given none.
    EXPECT_EQ(page.Eval("confirm('x')"), "false");
    EXPECT_EQ(page.Eval("prompt('y', 'z')"), "z");
    EXPECT_EQ(page.Eval("'[' + prompt('y') + ']'"), "[]");
    InstallScriptHost(ScriptHost());
    // Here alert() has no hook to call. It must still return to the script, so that
    // document.write() goes on without an error.
    page.Run("document.write(alert('unseen'))");
    EXPECT_TRUE(Recorded().dialogs.empty());
    EXPECT_TRUE(Recorded().errors.empty());
}

TEST(WindowView, ScriptsReachTheView)
{
    ScriptEnvironment environment;
    FakeView view;
    ScriptPage page(&view);
    view.status = "loading";
    view.defaultStatus = "ready";
    // The texts were changed in the view and not by a script, so browserUpdate() runs before
    // scripts read them.
    page.Run("window.browserUpdate()");
    EXPECT_EQ(page.Eval("status + '/' + defaultStatus + '/' + name"), "loading/ready/main");
    // Assigning reaches the view at once, with or without the window prefix, while an assignment
    // to location becomes a visit and not a stored text.
    page.Run("status = 'Hi'; window.defaultStatus = 'Idle'; location = 'other.html?q=1'");
    EXPECT_EQ(view.status, "Hi");
    EXPECT_EQ(view.defaultStatus, "Idle");
    EXPECT_EQ(page.Eval("status"), "Hi");
    // Resolved against the top document's base, which this page has not got.
    ASSERT_EQ(view.visited.size(), 1u);
    EXPECT_NE(view.visited[0].find("other.html?q=1"), std::string::npos) << view.visited[0];
    // The text '20' is converted to a number on its way to the view. The actions must arrive in
    // the order of the calls.
    page.Run("scroll(10, '20'); moveBy(-5, 3); focus(); blur(); close()");
    EXPECT_EQ(view.actions, (std::vector<std::string>{"scroll 10,20", "move -5,3", "focus", "blur", "close"}));
    // What is no number is 0 to the view; the farthest is a billion pixels.
    view.actions.clear();
    // The text, the object, NaN and undefined all arrive as 0. Infinity and -1e300 are held to
    // 1,000,000,000 and -1,000,000,000, so the view never gets a number outside that range.
    page.Run("scroll('left', {}); moveBy(NaN, undefined); scroll(Infinity, -1e300); moveBy(-Infinity, 7)");
    EXPECT_EQ(view.actions, (std::vector<std::string>{"scroll 0,0", "move 0,0", "scroll 1000000000,-1000000000",
                                "move -1000000000,7"}));
    // open() without an address opens the page's own URL, and next.html is resolved against the
    // page's folder, giving /dir/next.html.
    page.Run("var w = open(); var v = open('next.html', 'n', 'toolbar=no'); document.write(w === null)");
    EXPECT_EQ(view.opened,
        (std::vector<std::string>{"http://example.test/dir/page.html", "http://example.test/dir/next.html"}));
    EXPECT_EQ(page.Eval("document.URL + ' ' + document.referrer"),
        "http://example.test/dir/page.html http://referrer.test/");
    EXPECT_EQ(page.Eval("document.lastModified"), "Thu Jan 01 00:00:00 1970");
}

TEST(WindowView, FramesAndRelatives)
{
    ScriptEnvironment environment;
    FakeView topView;
    ScriptPage top(&topView);
    FakeView frameView;
    frameView.parent = &top.window;
    frameView.top = &top.window;
    BrowserWindow frame;
    frame.view = &frameView;
    // One frame is listed twice under two names. Both entries count, so length is 2, but the one
    // called _put cannot be reached by that name, which is why its typeof is undefined.
    topView.frames = {{&frame, ZString("left")}, {&frame, ZString("_put")}};
    top.Run("window.browserUpdate()");
    EXPECT_EQ(top.Eval("frames.length + ' ' + length + ' ' + (frames[0] === frames.left) + ' ' + typeof frames._put"),
        "2 2 true undefined");
}

TEST(WindowObjectMember, NamedByTheRecordsAddressInHexadecimal)
{
    ScriptEnvironment environment;
    ScriptPage page;
    char name[64];
    // PRIxPTR prints lower-case hexadecimal digits without 0x, so an address of 0x7f10 would give
    // __browserWindow7f10. The prefix has 15 characters and a 64-bit address at most 16 digits,
    // which fits the buffer.
    snprintf(name, sizeof(name), "__browserWindow%" PRIxPTR, reinterpret_cast<uintptr_t>(&page.window));
    // The strict comparison shows that the member holds the very window object and not a copy.
    EXPECT_EQ(page.Eval(std::string("typeof ") + name + " + ' ' + (" + name + " === window)"), "object true");
    // A script cannot put an object of its own in its place, nor delete it.
    page.Run(std::string(name) + " = {}; delete " + name);
    EXPECT_EQ(page.Eval(std::string(name) + " === window"), "true");
}

TEST(WindowClosed, AfterTheViewIsDetached)
{
    ScriptEnvironment environment;
    FakeView view;
    ScriptPage page(&view);
    // Clearing alive by hand puts the window in the state of one whose view is gone. Scripts then
    // see closed as true, and setTimeout() returns 0, the handle of a refused time-out.
    page.window.alive = false;
    page.Run("window.browserUpdate()");
    EXPECT_EQ(page.Eval("closed + ' ' + setTimeout('x()', 10)"), "true 0");
}

}  // namespace
