// A document's scripts: its script context (shared by the frames of a window), SCRIPT text,

#include "foundation/HookSlot.h"
// the BODY handlers, the handlers of links, forms and controls, the navigator identity and
// the end of the context. The context lock serialises every use of the context; handlers
// refuse to run on a thread that already holds it (a script's own action firing one), so
// they never deadlock against themselves.

#include <cstdio>
#include <cstring>

#include "document/BrowserWindow.h"
#include "document/ContextWrapper.h"
#include "document/Document.h"
#include "document/DocumentServices.h"
#include "document/Parser.h"
#include "document/ScriptBinding.h"
#include "html/HTMLTags.h"

namespace {

// Holds the one table of script hooks for the program. GetScriptBinding hands it out by value, so
// a method works on the same set of hooks from start to end and tests each hook it needs for null
// in its own copy.
HookSlot<ScriptBinding> sBinding;

// Script text that contains this word makes the navigator give the program's own name. The search
// is strstr, so case counts: "kiravo" does not match.
constexpr char kOwnNameWord[] = "Kiravo";

// The context lock, taken for one use and given back however the use ends.
class ContextLock {
public:
    // The wrapper must not be null and must outlive this object, since the destructor goes through
    // it again to unlock.
    explicit ContextLock(ContextWrapper* wrapper) : mWrapper(wrapper) { mLocked = mWrapper->Lock().Lock(); }
    ~ContextLock()
    {
        // Only a lock that was really obtained is given back.
        if (mLocked)
            mWrapper->Lock().Unlock();
    }
    bool Locked() const { return mLocked; }

private:
    ContextWrapper* mWrapper;
    bool mLocked;
};

ZString NoticeText(const char* longVersion)
{
    ZString notice(longVersion ? longVersion : "");
    const char* text = notice.String();
    // The sign is two bytes in UTF-8, hence the step of 2 below: "A \xC2\xA9 B" becomes "A &copy;
    // B". Only the first sign is replaced; a text without one is returned as it came.
    if (const char* copyright = strstr(text, "\xC2\xA9")) {
        ZString replaced;
        replaced.SetTo(text, int32(copyright - text));
        replaced += "&copy;";
        replaced += copyright + 2;
        return replaced;
    }
    return notice;
}

}  // namespace

void InstallScriptBinding(const ScriptBinding& binding)
{
    sBinding.Install(binding);
}

ScriptBinding GetScriptBinding()
{
    return sBinding.Get();
}

// Only records the choice and the engine. The context itself is made by InitJavaScript, when the
// first script or handler needs it.
void Document::EnableJavaScript(bool enable, void* engine)
{
    mScriptsEnabled = enable;
    mScriptEngine = engine;
}

const char* Document::GetBodyHandler(int32 code) const
{
    switch (code) {
    case kAttrOnKeyDown: return mOnKeyDown.String();
    case kAttrOnKeyPress: return mOnKeyPress.String();
    case kAttrOnKeyUp: return mOnKeyUp.String();
    case kAttrOnLoad: return mOnLoad.String();
    case kAttrOnMouseDown: return mOnMouseDown.String();
    case kAttrOnMouseUp: return mOnMouseUp.String();
    case kAttrOnUnload: return mOnUnload.String();
    // An unknown code gives an empty text, not null, and ExecuteHandler takes an empty text as
    // nothing to run.
    default: return "";
    }
}

// Takes script text as the page is read: code -1 runs it at once, a BODY handler code stores it
// for GetBodyHandler, replacing an earlier text, and another code is dropped.
void Document::AddScript(const char* text, int32 code)
{
    if (!mScriptsEnabled || !text)
        return;
    InitJavaScript();
    switch (code) {
    case -1: ExecuteScript(text); return;
    case kAttrOnKeyDown: mOnKeyDown = text; break;
    case kAttrOnKeyPress: mOnKeyPress = text; break;
    case kAttrOnKeyUp: mOnKeyUp = text; break;
    case kAttrOnLoad: mOnLoad = text; break;
    case kAttrOnMouseDown: mOnMouseDown = text; break;
    case kAttrOnMouseUp: mOnMouseUp = text; break;
    case kAttrOnUnload: mOnUnload = text; break;
    default: return;
    }
    // A stored handler may run much later, so its text is searched now and the navigator identity
    // is changed before it runs. Without a context mOwnNameGiven stays clear, and a later script
    // that names the program can still make the change.
    if (mScriptContext) {
        ContextLock lock(mScriptContext);
        if (!mOwnNameGiven && strstr(text, kOwnNameWord)) {
            mOwnNameGiven = true;
            SetupGeneralInfo(false);
        }
    }
}

// Gives the document its script context, once. A frame borrows the context of its topmost document
// and adds its own window to it; a topmost document creates the context, fills it with the
// libraries and then brings in the frames it already has.
void Document::InitJavaScript()
{
    if (!mScriptsEnabled || mScriptsInitialized)
        return;
    // Set before the work starts, because the calls go both ways: a frame initialises its top
    // document, which initialises its frames, which come back to the top. The second arrival
    // returns at once. An attempt that fails is not repeated either.
    mScriptsInitialized = true;
    ScriptBinding binding = GetScriptBinding();
    Document* top = this;
    while (top->mParent)
        top = top->mParent;
    if (mIsFrame && top != this) {
        ContextWrapper* shared = nullptr;
        // The reference is taken while the top document is locked. It belongs to this frame, and
        // KillJSEContext gives it back.
        if (top->Lock()) {
            if (!top->mScriptsEnabled)
                top->EnableJavaScript(true, mScriptEngine);
            top->InitJavaScript();
            shared = top->mScriptContext;
            if (shared)
                shared->Reference();
            top->Unlock();
        }
        // Stays null when the top document could not be locked or has no context; the frame's
        // scripts then do not run.
        mScriptContext = shared;
        if (shared && binding.initWindow) {
            ContextLock lock(shared);
            jseTemporaryScope scope(shared->Context());
            binding.initWindow(shared->Context(), mBrowserWindow, 1, mFrameName.String(), mFrameValue,
                mParent->mBrowserWindow);
        }
        return;
    }
    // Without an engine or these two hooks a context would have no library and no window, so none
    // is made.
    if (!mScriptEngine || !binding.registerLibrary || !binding.initWindow)
        return;
    jseExternalLinkParameters parameters;
    parameters.PrintErrorFunc = binding.printError;
    parameters.cpuBudget = binding.cpuBudget;
    parameters.heapLimit = binding.heapLimit;
    jseContext context = jseInitializeExternalLink(static_cast<jseEngineRecord*>(mScriptEngine), mBrowserWindow,
        &parameters, "window");
    if (!context)
        return;
    // The wrapper is stored before the set-up below, so that code reached from there finds the
    // context through mScriptContext.
    mScriptContext = new ContextWrapper(context);
    {
        ContextLock lock(mScriptContext);
        jseTemporaryScope scope(context);
        binding.registerLibrary(context);
        LoadLibrary_All(context);
        // The navigator starts with the compatible identity, and changes to the program's own only
        // when a script text mentions its name.
        SetupGeneralInfo(true, context);
        for (const ScriptMimeRow* row = binding.mimeTypes; row && row->type && binding.addMimeType; row++)
            binding.addMimeType(context, *row);
        binding.initWindow(context, mBrowserWindow, 0, nullptr, 0, nullptr);
    }
    // Frames that were added before the context existed join it now. The context lock has been
    // given back by this point, since each frame takes it for its own window. A frame that was
    // initialised earlier returns without change.
    for (int32 i = 0; i < mChildren.CountItems(); i++) {
        auto* child = static_cast<Document*>(mChildren.ItemAt(i));
        if (!child->Lock())
            continue;
        child->EnableJavaScript(true, mScriptEngine);
        child->InitJavaScript();
        child->Unlock();
    }
}

// Tells scripts who the navigator is: compatible gives "Netscape" and "3.0 (Win95, I)", otherwise
// "Kiravo" and the installed version. A null context means the document's own, and without one
// nothing happens. Callers hold the context lock.
void Document::SetupGeneralInfo(bool compatible, jseContext context)
{
    ScriptBinding binding = GetScriptBinding();
    if (!context && mScriptContext)
        context = mScriptContext->Context();
    if (!context || !binding.generalInfo)
        return;
    ZString notice = NoticeText(binding.longVersion);
    binding.generalInfo(context, "Mozilla", compatible ? "Netscape" : "Kiravo",
        compatible ? "3.0 (Win95, I)" : binding.version, false, 40, notice.String());
}

// The document's script object is brought up to date before the first script or handler
// that may read it (the context lock held).
void Document::RefreshDocumentVarOnce(const ScriptBinding& binding, jseContext context)
{
    // The flag stays clear while there is no document object or no update hook, so an early script
    // does not use up the one full update.
    if (!mDocumentVarUpdated && mDocumentVar && binding.update) {
        mDocumentVarUpdated = true;
        binding.update(context, mBrowserWindow, mDocumentVar);
        return;
    }
    // The page grows while it is parsed: later scripts see the forms, images and links met since.
    if (mDocumentVar && binding.refreshPage)
        binding.refreshPage(context, mDocumentVar, this);
}

// Runs SCRIPT text at once. An installed executeScript service takes the whole job and the
// document's own context is not touched; otherwise the text goes to the interpreter under the
// context lock.
void Document::ExecuteScript(const char* text)
{
    DocumentServices services = GetDocumentServices();
    if (mScriptsEnabled && services.executeScript) {
        services.executeScript(this, text);
        return;
    }
    ScriptBinding binding = GetScriptBinding();
    if (!mScriptsEnabled || !text || !mScriptContext || !mBrowserWindow || !binding.interpret)
        return;
    ContextLock lock(mScriptContext);
    jseContext context = mScriptContext->Context();
    jseTemporaryScope scope(context);
    // A script that a script wrote continues its writer's CPU budget, and the parsing
    // between counts: scripts that write scripts without end stop like one runaway script.
    // The page's objects are brought up to date within that budget too, so that their
    // update does not start a fresh one.
    Parser* parser = mParser ? mParser : mWrittenParser;
    bool written = parser && parser->ReadingWrittenText();
    if (written)
        jseContinueBudget(context, true);
    RefreshDocumentVarOnce(binding, context);
    if (!mOwnNameGiven && strstr(text, kOwnNameWord)) {
        mOwnNameGiven = true;
        SetupGeneralInfo(false);
    }
    // The interpreter may return no value; one that it does return belongs to this method and is
    // destroyed.
    if (jseVariable result = binding.interpret(context, mBrowserWindow, text))
        jseDestroyVariable(context, result);
    // Ends what was begun above, so that a script that was not written by another gets a budget of
    // its own again.
    if (written)
        jseContinueBudget(context, false);
}

// Tells whether the handler ran, not what it answered: a handler that returns false still gives
// true here. False means that scripts are off, the text is empty, or the context was missing or
// already held by this thread.
bool Document::ExecuteHandler(const char* text)
{
    if (!mScriptsEnabled || !text || !*text)
        return false;
    DocumentServices services = GetDocumentServices();
    if (services.executeScript) {
        services.executeScript(this, text);
        return true;
    }
    return RunHandlerText(text) != HandlerResult::NotRun;
}

// Handler text is a function body (it may "return false"), run with the window as global
// object and as `this`. A handler fired by a script of this thread is skipped, never
// deadlocked.
bool Document::ExecuteHandlerFor(const void* owner, const char* name, const char* text)
{
    if (!mScriptsEnabled || !text || !*text)
        return false;
    DocumentServices services = GetDocumentServices();
    if (services.executeScript) {
        services.executeScript(this, text);
        return true;
    }
    return RunHandlerText(text, owner, name) != HandlerResult::NotRun;
}

// A page object's handler is compiled as a function of its script object and called with
// that object as `this`.
Document::HandlerResult Document::RunPageObjectHandler(jseContext context, jseVariable object, const char* name,
    const char* text)
{
    // The caller holds the context lock and the temporary scope, and has checked the three
    // page-object hooks, so they are called here without a test.
    ScriptBinding binding = GetScriptBinding();
    jseVariable function = binding.eventHandler(context, name, mBrowserWindow, text, object);
    // With no function to call nothing can refuse, so the action goes on.
    if (!function)
        return HandlerResult::Allowed;
    jseStack stack = jseCreateStack(context);
    // The window becomes the global object during the call, so that plain names in the handler
    // resolve there. The old one is put back afterwards because the frames share this context.
    jseVariable saved = jseGlobalObject(context);
    jseSetGlobalObject(context, binding.windowObject(context, mBrowserWindow));
    jseVariable result = nullptr;
    jseCallFunction(context, function, stack, &result, object);
    bool refused = result && jseGetType(context, result) == jseTypeBoolean && !jseGetBoolean(context, result);
    jseSetGlobalObject(context, saved);
    jseDestroyStack(context, stack);
    jseDestroyVariable(context, function);
    return refused ? HandlerResult::Refused : HandlerResult::Allowed;
}

// The common path of the handlers given as text. It answers NotRun, Refused for a handler that
// returned false, or Allowed for the rest.
Document::HandlerResult Document::RunHandlerText(const char* text, const void* owner, const char* name)
{
    InitJavaScript();
    ScriptBinding binding = GetScriptBinding();
    // HeldByCaller must be asked before ContextLock is built below; asked afterwards, it would
    // find this method's own lock.
    if (!mScriptContext || !mBrowserWindow || !binding.interpret || mScriptContext->HeldByCaller())
        return HandlerResult::NotRun;
    // Text such as "return false" is legal only inside a function, so it is wrapped in one and
    // called. The line break before the closing brace keeps a "//" comment at the end of the text
    // from swallowing it.
    ZString body("(function () {\n");
    body += text;
    body += "\n}).call(this)";
    ContextLock lock(mScriptContext);
    jseContext context = mScriptContext->Context();
    jseTemporaryScope scope(context);
    RefreshDocumentVarOnce(binding, context);
    if (!mOwnNameGiven && strstr(text, kOwnNameWord)) {
        mOwnNameGiven = true;
        SetupGeneralInfo(false);
    }
    // Without an owner, a document object or one of the hooks, or when no script object comes back
    // for the owner, the handler runs on the window instead.
    jseVariable object = owner && mDocumentVar && binding.pageObject && binding.eventHandler && binding.windowObject
                             ? binding.pageObject(context, mDocumentVar, owner)
                             : nullptr;
    if (object)
        return RunPageObjectHandler(context, object, name ? name : "handler", text);
    jseVariable result = binding.interpret(context, mBrowserWindow, body.String());
    // Only a real boolean false refuses. No result, 0 or an empty string allows the action.
    bool refused = result && jseGetType(context, result) == jseTypeBoolean && !jseGetBoolean(context, result);
    if (result)
        jseDestroyVariable(context, result);
    return refused ? HandlerResult::Refused : HandlerResult::Allowed;
}

// Compiles handler text into a function for the object without running it. Null means that there
// is no handler, either because something it needs is missing or because this thread already holds
// the context.
jseVariable Document::AddHandler(jseVariable object, const char* name, const char* text)
{
    ScriptBinding binding = GetScriptBinding();
    if (!mScriptsEnabled || !mScriptContext || !mBrowserWindow || !binding.eventHandler || !text)
        return nullptr;
    if (mScriptContext->HeldByCaller()) {
        printf("Failed to add %s handler\n", name ? name : "");
        return nullptr;
    }
    ContextLock lock(mScriptContext);
    jseContext context = mScriptContext->Context();
    jseTemporaryScope scope(context);
    if (!mOwnNameGiven && strstr(text, kOwnNameWord)) {
        mOwnNameGiven = true;
        SetupGeneralInfo(false);
    }
    return binding.eventHandler(context, name, mBrowserWindow, text, object);
}

// Calls a handler that is already a function, with the object as `this` and the window as global
// object. Its result is not looked at, so it cannot refuse anything.
void Document::ExecuteHandler(jseVariable object, jseVariable handler)
{
    ScriptBinding binding = GetScriptBinding();
    if (!mScriptsEnabled || !mScriptContext || !mBrowserWindow || !object || !handler || !binding.windowObject)
        return;
    if (mScriptContext->HeldByCaller())
        return;
    ContextLock lock(mScriptContext);
    jseContext context = mScriptContext->Context();
    jseTemporaryScope scope(context);
    RefreshDocumentVarOnce(binding, context);
    jseStack stack = jseCreateStack(context);
    jseVariable saved = jseGlobalObject(context);
    jseSetGlobalObject(context, binding.windowObject(context, mBrowserWindow));
    jseVariable result = nullptr;
    jseCallFunction(context, handler, stack, &result, object);
    jseSetGlobalObject(context, saved);
    jseDestroyStack(context, stack);
}

void Document::UpdateObject(jseVariable object)
{
    ScriptBinding binding = GetScriptBinding();
    if (!mScriptsEnabled || !mScriptContext || !mBrowserWindow || !binding.update || mScriptContext->HeldByCaller())
        return;
    ContextLock lock(mScriptContext);
    jseTemporaryScope scope(mScriptContext->Context());
    binding.update(mScriptContext->Context(), mBrowserWindow, object);
}

// The timeout is kept in the window, where KillJSEContext looks for it to clear it.
void Document::SetTimeoutThread(BrowserTimeout* timeout)
{
    if (mBrowserWindow)
        mBrowserWindow->pending = timeout;
}

void Document::SetDocumentVar(jseVariable object)
{
    if (!mScriptContext)
        return;
    jseContext context = mScriptContext->Context();
    if (mDocumentVar)
        jseDestroyVariable(context, mDocumentVar);
    // The document keeps a sibling variable of its own, so the caller's variable is not taken
    // over. A null object just drops the old one.
    mDocumentVar = object ? jseCreateSiblingVariable(context, object) : nullptr;
}

void Document::KillJSEContext()
{
    ScriptBinding binding = GetScriptBinding();
    // Comes before the context test, so the script layer forgets this document even when it never
    // had a context.
    if (binding.forgetDocument)
        binding.forgetDocument(this);
    if (!mScriptContext)
        return;
    {
        ContextLock lock(mScriptContext);
        jseContext context = mScriptContext->Context();
        jseTemporaryScope scope(context);
        // The pending timeout is cleared first, while the window that it belongs to has not yet
        // been ended in the context.
        if (mBrowserWindow && mBrowserWindow->pending && binding.clearTimeout)
            binding.clearTimeout(context, mBrowserWindow, mBrowserWindow->pending);
        if (mBrowserWindow && binding.termWindow)
            binding.termWindow(context, mBrowserWindow);
        if (mDocumentVar)
            jseDestroyVariable(context, mDocumentVar);
        mDocumentVar = nullptr;
    }
    // Must follow the block above: the ContextLock destructor still uses the wrapper, which this
    // call may free. Other frames keep their own references. mScriptsInitialized stays set, so
    // InitJavaScript does not build a new context afterwards.
    mScriptContext->Dereference();
    mScriptContext = nullptr;
}
