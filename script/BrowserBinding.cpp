/*
 * Ties browser windows and documents to script objects. A window's object is a member of the first
 * global object, named after the record's address, and carries that address in a hidden member,
 * from which natives find their record again. Page code runs with the window's object as the
 * global object, and the previous global is put back afterwards. Document addresses are checked
 * against a locked set of live documents before use. InstallBrowserBinding hands the entry points
 * to the document code as a table of functions, so a window is set up, run and ended through that
 * table.
 */
#include "script/BrowserBinding.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "document/BrowserWindow.h"
#include "document/Document.h"
#include "document/ScriptBinding.h"
#include "script/BindingSupport.h"
#include "script/BrowserTimeout.h"
#include "script/Navigator.h"
#include "script/PageRecords.h"

namespace {

constexpr char kWindowMemberPrefix[] = "__browserWindow";

// Guards the set below, which holds bare addresses and owns no document.
std::mutex sLiveLock;
std::set<Document*> sLiveDocuments;

// The window object of the current global object, when it is one: its prototype is the
// first global object.
bool IsWindowObject(jseContext context, jseVariable object)
{
    // The lookup must not create the member: doing so would make the first global object itself
    // pass for a window object from then on.
    return jseMemberEx(context, object, binding::kWindowAddress, jseTypeNumber, jseDontCreateMember) != nullptr;
}

}  // namespace

namespace binding {

void PutAddress(jseContext context, jseVariable object, const char* name, const void* record)
{
    jseVariable member = jseMember(context, object, name, jseTypeNumber);
    jseSetAttributes(context, member, 0);
    // A script number is a double, which holds whole numbers exactly up to 2^53, so an address
    // below that comes back from GetAddress unchanged.
    jsePutNumber(context, member, double(reinterpret_cast<uintptr_t>(record)));
    jseSetAttributes(context, member, kHidden);
}

void* GetAddress(jseContext context, jseVariable object, const char* name)
{
    if (!object || jseGetType(context, object) != jseTypeObject)
        return nullptr;
    jseVariable member = jseMemberEx(context, object, name, jseTypeNumber, jseDontCreateMember);
    if (!member)
        return nullptr;
    double value = 0;
    jseGetFloatIndirect(context, member, &value);
    return reinterpret_cast<void*>(uintptr_t(value));
}

BrowserWindow* ThisWindow(jseContext context)
{
    return static_cast<BrowserWindow*>(GetAddress(context, jseGetCurrentThisVariable(context), kWindowAddress));
}

Document* ThisDocument(jseContext context)
{
    auto* document = static_cast<Document*>(GetAddress(context, jseGetCurrentThisVariable(context), kDocumentAddress));
    // The address is looked up, not followed, so one left in a script object after its document
    // was forgotten gives null.
    return IsLiveDocument(document) ? document : nullptr;
}

void RememberDocument(Document* document)
{
    std::lock_guard<std::mutex> lock(sLiveLock);
    sLiveDocuments.insert(document);
}

void ForgetDocument(Document* document)
{
    std::lock_guard<std::mutex> lock(sLiveLock);
    sLiveDocuments.erase(document);
}

bool IsLiveDocument(Document* document)
{
    std::lock_guard<std::mutex> lock(sLiveLock);
    return document && sLiveDocuments.count(document) > 0;
}

jseVariable OriginalGlobal(jseContext context)
{
    // While browserInterpret, browserEventHandler or browserUpdate is at work, the global object
    // is a window's. Its prototype link leads back to the first one, so window members are found
    // in one place whichever global is current.
    jseVariable global = jseGlobalObject(context);
    if (IsWindowObject(context, global))
        return jseMemberEx(context, global, "_prototype", jseTypeObject, jseDontCreateMember);
    return global;
}

jseVariable KindPrototype(jseContext context, const char* kind)
{
    // Both steps create what is missing, so a kind can be asked for before anything has been
    // written to it.
    jseVariable object = jseMember(context, OriginalGlobal(context), kind, jseTypeObject);
    return jseMember(context, object, "_prototype", jseTypeObject);
}

namespace {

// Writes a member as the builders do: its attributes cleared, the value, then its attributes.
template <class Write>
jseVariable PutWith(jseContext context, jseVariable object, const char* name, jseDataType type, uint32 attributes,
    Write write)
{
    // The attributes are cleared first because the member may exist already as read-only from an
    // earlier build. The new ones go on last, after the value is in.
    jseVariable member = jseMember(context, object, name, type);
    jseSetAttributes(context, member, 0);
    write(member);
    jseSetAttributes(context, member, attributes);
    return member;
}

}  // namespace

jseVariable PutMember(jseContext context, jseVariable object, const char* name, jseVariable value, uint32 attributes)
{
    return PutWith(context, object, name, jseTypeUndefined, attributes,
        [&](jseVariable member) { jseAssign(context, member, value); });
}

jseVariable PutString(jseContext context, jseVariable object, const char* name, const char* text, uint32 attributes)
{
    return PutWith(context, object, name, jseTypeString, attributes,
        [&](jseVariable member) { jsePutString(context, member, text ? text : ""); });
}

jseVariable PutNumber(jseContext context, jseVariable object, const char* name, double value, uint32 attributes)
{
    return PutWith(context, object, name, jseTypeNumber, attributes,
        [&](jseVariable member) { jsePutNumber(context, member, value); });
}

jseVariable PutBoolean(jseContext context, jseVariable object, const char* name, bool value, uint32 attributes)
{
    return PutWith(context, object, name, jseTypeBoolean, attributes,
        [&](jseVariable member) { jsePutBoolean(context, member, value); });
}

// The hooks are read-only as well: a script cannot put a function of its own in their place.
void AddHooks(jseContext context, jseVariable object, jseLibFunc update, jseLibFunc put)
{
    // The update hook takes no arguments and the other exactly two, the member's name and its
    // value, which PutName and AssignPutValue read as arguments 0 and 1.
    jseMemberWrapperFunction(context, object, "browserUpdate", update, 0, 0, kHidden, kHookFlags);
    if (put)
        jseMemberWrapperFunction(context, object, "_put", put, 2, 2, kHidden, kHookFlags);
}

bool IsPageNameAllowed(const char* name)
{
    if (!name || !*name)
        return false;
    static const char* const kReserved[] = {"_put", "browserUpdate", "_prototype", "__parent__", "__proto__",
        "prototype", "constructor"};
    for (const char* reserved : kReserved) {
        if (strcmp(name, reserved) == 0)
            return false;
    }
    // Two whole families are refused by their beginning: the hidden address members, which start
    // with two brackets, and the window objects' own names. A frame called __browserWindow1f is
    // turned down, one called menu is not.
    return strncmp(name, "[[", 2) != 0 && strncmp(name, kWindowMemberPrefix, strlen(kWindowMemberPrefix)) != 0;
}

ZString ArgumentText(jseContext context, uint32 index)
{
    jseVariable value = jseFuncVarNeed(context, index, jseToString);
    return ZString(value ? jseGetString(context, value, nullptr) : "");
}

ZString PutName(jseContext context)
{
    return ArgumentText(context, 0);
}

void AssignPutValue(jseContext context, const ZString& name)
{
    // The value is assigned as it came, without conversion to text, so a number or an object keeps
    // its type.
    jseAssign(context, jseMember(context, jseGetCurrentThisVariable(context), name.String(), jseTypeUndefined),
        jseFuncVar(context, 1));
}

void ReturnBoolean(jseContext context, bool value)
{
    jseVariable result = jseCreateVariable(context, jseTypeBoolean);
    jsePutBoolean(context, result, value);
    jseReturnVar(context, result);
    jseDestroyVariable(context, result);
}

ZString WindowMemberName(const BrowserWindow* window)
{
    char name[64];
    // A record at 0x1f40 gives __browserWindow1f40. The prefix has 15 characters and a 64-bit
    // address at most 16 digits, so the buffer has room to spare.
    snprintf(name, sizeof(name), "%s%" PRIxPTR, kWindowMemberPrefix, reinterpret_cast<uintptr_t>(window));
    return ZString(name);
}

}  // namespace binding

using namespace binding;

void InitializeInternalLib_BrowserLib(jseContext context)
{
    AddWindowNatives(context);
    AddNavigatorNatives(context);
    LoadLibrary_All(context);
}

// A window without an object gets an empty one here, since the lookup creates the member;
// browserInitWindow is what fills it.
jseVariable browserWindowObject(jseContext context, BrowserWindow* window)
{
    return jseMember(context, OriginalGlobal(context), WindowMemberName(window).String(), jseTypeObject);
}

void browserInitWindow(jseContext context, BrowserWindow* window, int isFrame, const char* frameName, int frameIndex,
    BrowserWindow* parent)
{
    if (!window)
        return;
    jseVariable global = OriginalGlobal(context);
    jseVariable object = jseMember(context, global, WindowMemberName(window).String(), jseTypeObject);
    // Read-only too: a script cannot put an object of its own in a window's place.
    jseSetAttributes(context, object, kHidden);
    BuildWindow(context, object, window);
    if (!isFrame || !parent)
        return;
    jseVariable parentObject = browserWindowObject(context, parent);
    // A frame with a refused name is still reached by number. Frame 1 named menu becomes both the
    // parent's menu and its frames[1].
    if (IsPageNameAllowed(frameName))
        PutMember(context, parentObject, frameName, object, jseDontDelete);
    jseVariable frames = jseMember(context, parentObject, "frames", jseTypeObject);
    jseAssign(context, jseIndexMemberEx(context, frames, frameIndex, jseTypeObject, jseCreateVar), object);
}

void browserTermWindow(jseContext context, BrowserWindow* window)
{
    if (!window)
        return;
    // Timeouts go first, while the window's object still exists, so that none is left waiting for
    // a window that has lost it.
    ClearWindowTimeouts(window);
    jseDeleteMember(context, OriginalGlobal(context), WindowMemberName(window).String());
}

jseVariable browserInterpret(jseContext context, BrowserWindow* window, const char* text)
{
    jseVariable saved = jseGlobalObject(context);
    jseSetGlobalObject(context, browserWindowObject(context, window));
    jseVariable result = nullptr;
    bool ran = jseInterpret(context, text, &result);
    // Put back whether or not the text ran, or later code would run against this window. The
    // caller gets a variable of its own for the result, or null when the script failed or gave
    // none.
    jseSetGlobalObject(context, saved);
    return ran && result ? jseCreateSiblingVariable(context, result) : nullptr;
}

jseVariable browserEventHandler(jseContext context, const char* name, BrowserWindow* window, const char* text,
    jseVariable owner)
{
    jseVariable windowObject = browserWindowObject(context, window);
    jseVariable saved = jseGlobalObject(context);
    jseSetGlobalObject(context, windowObject);
    jseVariable function = nullptr;
    // The handler is made by calling the window's Function constructor with the text as its one
    // argument, which makes it the body of a function without parameters. Text that does not
    // compile leaves the function null.
    if (jseVariable constructor = jseMemberEx(context, windowObject, "Function", jseTypeObject, jseDontCreateMember)) {
        jseStack stack = jseCreateStack(context);
        jseVariable body = jseCreateVariable(context, jseTypeString);
        jsePutString(context, body, text);
        // The last argument hands the variable to the stack, so jseDestroyStack frees it and it is
        // not destroyed here.
        jsePush(context, stack, body, true);
        jseVariable result = nullptr;
        // The result is taken over before the stack it came from is destroyed.
        if (jseCallFunction(context, constructor, stack, &result, nullptr) && result)
            function = jseCreateSiblingVariable(context, result);
        jseDestroyStack(context, stack);
    }
    jseSetGlobalObject(context, saved);
    if (function && owner && name) {
        jseSetFunctionParent(context, function, owner, name);
        // Names in the handler are then looked up in its own window, whatever global object is
        // current when the event comes.
        jseSetFunctionGlobal(context, function, windowObject);
    }
    return function;
}

void browserUpdate(jseContext context, BrowserWindow* window, jseVariable object)
{
    jseVariable saved = jseGlobalObject(context);
    jseSetGlobalObject(context, browserWindowObject(context, window));
    if (jseVariable update = jseMemberEx(context, object, "browserUpdate", jseTypeObject, jseDontCreateMember)) {
        jseStack stack = jseCreateStack(context);
        jseVariable result = nullptr;
        // The object is passed as the hook's this, from which ThisWindow and ThisDocument read the
        // record. An object without the hook is left as it is.
        jseCallFunction(context, update, stack, &result, object);
        jseDestroyStack(context, stack);
    }
    jseSetGlobalObject(context, saved);
}

void browserSetDocumentVariable(jseContext, jseVariable object, Document* document)
{
    if (document)
        document->SetDocumentVar(object);
}

void browserErrorMessageFunc(jseContext, const char* message)
{
    printf("JavaScript error: %s\n", message ? message : "");
    fflush(stdout);
}

extern "C" double jseGetNumber(jseContext context, jseVariable variable)
{
    double value = 0;
    jseGetFloatIndirect(context, variable, &value);
    return value;
}

namespace {

void AddMimeTypeRow(jseContext context, const ScriptMimeRow& row)
{
    // The record lasts for this call alone, while its texts are those of the row.
    SEMimeType record{nullptr, row.description, row.suffixes, row.type};
    browserAddMimeType(context, &record);
}

void ForgetBoundDocument(Document* document)
{
    ForgetDocument(document);
}

}  // namespace

// Null version texts become empty strings. The MIME rows are passed on by pointer and not copied
// here.
void InstallBrowserBinding(const char* longVersion, const char* version, const ScriptMimeRow* mimeTypes)
{
    ScriptBinding scripts;
    scripts.printError = browserErrorMessageFunc;
    scripts.registerLibrary = InitializeInternalLib_BrowserLib;
    scripts.generalInfo = browserGeneralInfo;
    scripts.addMimeType = AddMimeTypeRow;
    scripts.initWindow = browserInitWindow;
    scripts.termWindow = browserTermWindow;
    scripts.windowObject = browserWindowObject;
    scripts.interpret = browserInterpret;
    scripts.eventHandler = browserEventHandler;
    scripts.update = browserUpdate;
    scripts.clearTimeout = browserClearTimeout;
    scripts.forgetDocument = ForgetBoundDocument;
    scripts.refreshPage = SyncPage;
    scripts.pageObject = FindPageObject;
    scripts.longVersion = longVersion ? longVersion : "";
    scripts.version = version ? version : "";
    scripts.mimeTypes = mimeTypes;
    InstallScriptBinding(scripts);
}
