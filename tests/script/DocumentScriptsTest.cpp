// A document's scripts: handlers compiled and run with the window as global object,
// refused on a thread that holds the context lock, BODY handler texts, frames sharing the
// top document's context, and the end of a context.

#include <cstring>

#include <gtest/gtest.h>

#include "document/ContextWrapper.h"
#include "document/DocumentServices.h"
#include "html/HTMLTags.h"
#include "layout/TextDrawPort.h"
#include "script/BrowserTimeout.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// The document must have a script context already, which it gets with its first script; the
// callers therefore run one before they come here. The variable returned belongs to the caller,
// who ends it with jseDestroyVariable.
jseVariable NewObject(Document* document)
{
    jseContext context = document->GetScriptContext()->Context();
    jseVariable object = CreateNewObject(context, "Object");
    return jseCreateSiblingVariable(context, object);
}

TEST(DocumentHandlers, RunWithTheWindowAsGlobalAndTheOwnerAsThis)
{
    ScriptEnvironment environment;
    ScriptPage page;
    // Makes the context that the next line asks for, and the global that the handler counts in.
    page.Run("var clicks = 0");
    jseContext context = page.document->GetScriptContext()->Context();
    jseTemporaryScope scope(context);
    jseVariable owner = NewObject(page.document);
    jsePutString(context, jseMember(context, owner, "name", jseTypeString), "button1");
    // The text needs both sides of the call: "clicks" is found in the window as a global,
    // "this.name" in the owner. Two runs of the one compiled handler therefore give "button1 1"
    // and "button1 2".
    jseVariable handler = page.document->AddHandler(owner, "onClick", "clicks++; alert(this.name + ' ' + clicks)");
    ASSERT_NE(handler, nullptr);
    page.document->ExecuteHandler(owner, handler);
    page.document->ExecuteHandler(owner, handler);
    EXPECT_EQ(Recorded().dialogs, (std::vector<std::string>{"alert:button1 1", "alert:button1 2"}));
    // The handler is the owner's member under its name.
    EXPECT_EQ(jseGetType(context, jseMemberEx(context, owner, "onClick", jseTypeObject, jseDontCreateMember)),
        jseTypeObject);
    // A text that doesn't compile gives no handler and records one error, the only one of this
    // test.
    EXPECT_EQ(page.document->AddHandler(owner, "onBad", "this is no script"), nullptr);
    EXPECT_EQ(Recorded().errors.size(), 1u);
    // Both variables are the test's to destroy, and the context must still be there for it, so
    // this comes before the page ends.
    jseDestroyVariable(context, handler);
    jseDestroyVariable(context, owner);
}

TEST(DocumentHandlers, RefusedWhileTheCallingThreadHoldsTheContextLock)
{
    ScriptEnvironment environment;
    ScriptPage page;
    page.Run("var ready = true");
    ContextWrapper* wrapper = page.document->GetScriptContext();
    ASSERT_NE(wrapper, nullptr);
    jseContext context = wrapper->Context();
    jseTemporaryScope scope(context);
    jseVariable owner = NewObject(page.document);
    // Compiled while the lock is free, so that a working handler is at hand when the lock is
    // taken.
    jseVariable handler = page.document->AddHandler(owner, "onClick", "alert('ran')");
    ASSERT_NE(handler, nullptr);
    // Taken on the test's own thread, the one that makes the calls below. They come back at once
    // with nothing done instead of waiting.
    ASSERT_TRUE(wrapper->Lock().Lock());
    testing::internal::CaptureStdout();
    EXPECT_EQ(page.document->AddHandler(owner, "onReset", "alert('x')"), nullptr);
    page.document->ExecuteHandler(owner, handler);
    page.document->UpdateObject(owner);
    // The match is exact: AddHandler reports its refusal, while ExecuteHandler and UpdateObject
    // write nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to add onReset handler\n");
    wrapper->Lock().Unlock();
    EXPECT_TRUE(Recorded().dialogs.empty());
    // With the lock given back the same handler runs. The single "alert:ran" also shows that the
    // refused call was dropped and not kept for later.
    page.document->ExecuteHandler(owner, handler);
    EXPECT_EQ(Recorded().dialogs, std::vector<std::string>{"alert:ran"});
    jseDestroyVariable(context, handler);
    jseDestroyVariable(context, owner);
}

TEST(DocumentBodyHandlers, KeptByTheirAttributeCodes)
{
    ScriptEnvironment environment;
    ScriptPage page;
    const int32 codes[] = {kAttrOnKeyDown, kAttrOnKeyPress, kAttrOnKeyUp, kAttrOnLoad, kAttrOnMouseDown,
        kAttrOnMouseUp, kAttrOnUnload};
    ASSERT_TRUE(page.document->Lock());
    // With an attribute code AddScript keeps the text for GetBodyHandler and does not run it; the
    // code -1, used by the tests below, runs the text at once. A text of its own for each code
    // shows up a mix-up between two of them.
    for (int32 code : codes)
        page.document->AddScript(("handler" + std::to_string(code)).c_str(), code);
    // onClick is not among the codes kept for BODY: its text is dropped without an error, and
    // asking for it gives an empty string, not null.
    page.document->AddScript("ignored", kAttrOnClick);
    for (int32 code : codes)
        EXPECT_EQ(page.document->GetBodyHandler(code), "handler" + std::to_string(code));
    EXPECT_STREQ(page.document->GetBodyHandler(kAttrOnClick), "");
    page.document->Unlock();
    EXPECT_TRUE(Recorded().errors.empty());
}

TEST(DocumentBodyHandlers, NotKeptWithScriptsDisabled)
{
    ScriptEnvironment environment;
    // Made with neither a window nor an engine, unlike the documents of the frame tests.
    Document* document = Document::CreateFromResource(nullptr, nullptr, new TextDrawPort, false, 14, false, nullptr,
        nullptr, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(document->Lock());
    document->AddScript("loaded()", kAttrOnLoad);
    // Would show a dialog if it ran. With scripts disabled it doesn't even make a context.
    document->AddScript("alert(1)", -1);
    EXPECT_STREQ(document->GetOnLoadScript(), "");
    EXPECT_EQ(document->GetScriptContext(), nullptr);
    document->Unlock();
    document->Dereference();
    EXPECT_TRUE(Recorded().dialogs.empty());
}

TEST(DocumentFrames, ShareTheTopDocumentsContext)
{
    ScriptEnvironment environment;
    jseEngineRecord* engine = jseInitializeEngine();
    BrowserWindow topWindow;
    BrowserWindow frameWindow;
    Document* top = Document::CreateFromResource(nullptr, nullptr, new TextDrawPort, false, 14, false, nullptr,
        nullptr, nullptr, 0, nullptr, &topWindow, engine);
    // The frame gets no engine of its own, just its name "left" and its parent document; the
    // context comes by way of the parent.
    Document* frame = Document::CreateFromResource(nullptr, nullptr, new TextDrawPort, false, 14, false, nullptr,
        nullptr, "left", 0, top, &frameWindow);
    // The frame's first script makes the context in the top document.
    ASSERT_TRUE(frame->Lock());
    // The top document has run no script yet, so this also shows that a frame may come first. The
    // variable "shared" lands in the frame's window, where the top reads it as left.shared.
    frame->AddScript("shared = 'from the frame'; alert(typeof parent)", -1);
    frame->Unlock();
    ASSERT_NE(top->GetScriptContext(), nullptr);
    EXPECT_EQ(frame->GetScriptContext(), top->GetScriptContext());
    ASSERT_TRUE(top->Lock());
    // The frame is reached by its name and by its index, and both must give the same object, not
    // two wrappers of it.
    top->AddScript("alert(left.shared + ' ' + typeof left + ' ' + (frames[0] === left))", -1);
    top->Unlock();
    EXPECT_EQ(Recorded().dialogs, (std::vector<std::string>{"alert:object", "alert:from the frame object true"}));
    // The order matters: the windows let go of their documents first, then the test drops its own
    // references, the frame before its parent, and the engine that the scripts ran on goes last.
    ReleaseWindowDocument(&frameWindow);
    ReleaseWindowDocument(&topWindow);
    frame->Dereference();
    top->Dereference();
    jseTerminateEngine(engine);
}

}  // namespace

namespace {

TEST(DocumentHandlerTexts, RunAsFunctionBodiesAndAnswer)
{
    ScriptEnvironment environment;
    ScriptPage page;
    page.Run("var count = 0");
    // Only a returned false refuses. 0 is not taken for false, and a handler that returns nothing
    // or fails on an unknown function allows the action. Each text counts first, so the count also
    // proves that the failing one ran up to its error.
    struct Case {
        const char* text;
        bool allows;
    } cases[] = {
        {"count++", true},
        {"count++; return false", false},
        {"count++; return true", true},
        {"count++; return 0", true},
        {"count++; nosuchfunction()", true},
    };
    ASSERT_TRUE(page.document->Lock());
    for (const Case& c : cases)
        EXPECT_EQ(page.document->HandlerAllows(c.text), c.allows) << c.text;
    // True says that the text ran, not what it answered: this one returns false. An empty text has
    // nothing to run and gives false.
    EXPECT_TRUE(page.document->ExecuteHandler("count++; return false"));
    EXPECT_FALSE(page.document->ExecuteHandler(""));
    page.document->Unlock();
    // Five cases and one ExecuteHandler, each counting once.
    EXPECT_EQ(page.Eval("count"), "6");

    ContextWrapper* wrapper = page.document->GetScriptContext();
    ASSERT_TRUE(wrapper->Lock().Lock());
    EXPECT_FALSE(page.document->ExecuteHandler("count++"));
    // A handler that can't run can't refuse, so the answer is true although the text returns
    // false. The count stays at 6 because neither text ran.
    EXPECT_TRUE(page.document->HandlerAllows("count++; return false"));
    wrapper->Lock().Unlock();
    EXPECT_EQ(page.Eval("count"), "6");
}

TEST(DocumentFrames, AFramesDocumentAnswersItsOwnPage)
{
    ScriptEnvironment environment;
    jseEngineRecord* engine = jseInitializeEngine();
    FakeView topView;
    topView.url = "http://top.test/frameset.html";
    FakeView frameView;
    frameView.url = "http://frame.test/left.html";
    BrowserWindow topWindow;
    topWindow.view = &topView;
    BrowserWindow frameWindow;
    frameWindow.view = &frameView;
    Document* top = Document::CreateFromResource(nullptr, nullptr, new TextDrawPort, false, 14, false, nullptr,
        nullptr, nullptr, 0, nullptr, &topWindow, engine);
    Document* frame = Document::CreateFromResource(nullptr, nullptr, new TextDrawPort, false, 14, false, nullptr,
        nullptr, "left", 0, top, &frameWindow);
    // Set once the documents exist, and before the first script asks for its page's address.
    topView.current = top;
    frameView.current = frame;
    ASSERT_TRUE(frame->Lock());
    // The two pages have different hosts, so an answer taken from the wrong document shows at
    // once: the frame must say frame.test and the top document top.test.
    frame->AddScript("alert(document.URL + ' ' + document.location + ' ' + location.hostname)", -1);
    frame->Unlock();
    ASSERT_TRUE(top->Lock());
    top->AddScript("alert(document.URL + ' ' + location.hostname)", -1);
    top->Unlock();
    EXPECT_EQ(Recorded().dialogs,
        (std::vector<std::string>{"alert:http://frame.test/left.html http://frame.test/left.html frame.test",
            "alert:http://top.test/frameset.html top.test"}));
    // Cleared before the documents are dropped, so that neither view is left pointing at one that
    // is gone.
    topView.current = nullptr;
    frameView.current = nullptr;
    ReleaseWindowDocument(&frameWindow);
    ReleaseWindowDocument(&topWindow);
    frame->Dereference();
    top->Dereference();
    jseTerminateEngine(engine);
}

}  // namespace

namespace {

bool ColorsOff(const char* key, bool fallback)
{
    // The condition takes in both comparisons: either colour key gives false, and other keys keep
    // the caller's fallback.
    return strcmp(key, "UseBGColors") == 0 || strcmp(key, "UseFGColors") == 0 ? false : fallback;
}

}  // namespace

// A page a script rewrites is read under the colour preferences as a loaded one is.
TEST(DocumentRewrittenPage, KeepsTheColourPreferences)
{
    ScriptEnvironment environment;
    DocumentServices services = GetDocumentServices();
    services.getBoolPreference = ColorsOff;
    // Installed before the page is made, so the preferences hold from its first document on.
    InstallDocumentServices(services);
    ScriptPage page;
    // If the preferences were passed over, the red background and lime text given here would come
    // back in place of the grey and black expected below.
    page.Run("document.write('<body bgcolor=red text=lime>written'); document.close()");
    // BODY's own colours, as for a BODY that gives none.
    EXPECT_EQ(page.document->GetBGColor(), 0xC0C0C0);
    EXPECT_EQ(page.document->GetFGColor(), 0x000000);
}
