// The window object of a document view: its members, its methods (dialogs, windows, focus,
// scrolling, time-outs) and its hooks. A window record without a view answers the empty
// value: its relatives are itself, its texts are empty, and what would act on a view
// does nothing.

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/BrowserWindow.h"
#include "document/Document.h"
#include "foundation/URLParser.h"
#include "script/BindingSupport.h"
#include "script/BrowserBinding.h"
#include "script/BrowserTimeout.h"
#include "script/LocationParts.h"
#include "script/ScriptHost.h"
#include "script/ScriptView.h"

namespace {

using namespace binding;

constexpr uint32 kFixed = jseDontDelete | jseReadOnly;

ScriptView* ViewOf(BrowserWindow* window)
{
    return window ? window->view : nullptr;
}

// The document whose object the window shows: the view's current one, else the record's.
Document* AcquireWindowDocument(BrowserWindow* window)
{
    if (ScriptView* view = ViewOf(window))
        return view->AcquireCurrentDocument();
    if (window->document)
        window->document->Reference();
    return window->document;
}

jseVariable RelativeObject(jseContext context, BrowserWindow* relative, jseVariable self)
{
    return relative ? browserWindowObject(context, relative) : self;
}

void BuildFrames(jseContext context, jseVariable object, BrowserWindow* window)
{
    std::vector<ScriptView::Frame> frames;
    if (ScriptView* view = ViewOf(window))
        frames = view->Frames();
    jseVariable array = CreateNewObject(context, "Array");
    for (size_t i = 0; i < frames.size(); i++) {
        jseVariable frame = browserWindowObject(context, frames[i].window);
        PutMember(context, frame, "__parent__", object, jseDontEnum);
        jseAssign(context, jseIndexMemberEx(context, array, long(i), jseTypeObject, jseCreateVar), frame);
        const char* name = frames[i].name.String();
        if (!IsPageNameAllowed(name))
            continue;
        PutMember(context, array, name, frame, 0);
        if (jseMemberEx(context, object, name, jseTypeObject, jseDontCreateMember))
            PutMember(context, object, name, frame, jseDontDelete);
    }
    PutMember(context, object, "frames", array, 0);
    PutNumber(context, object, "length", double(frames.size()), 0);
}

void BuildTexts(jseContext context, jseVariable object, BrowserWindow* window)
{
    ScriptView* view = ViewOf(window);
    PutString(context, object, "defaultStatus", view ? view->DefaultStatus().String() : "", 0);
    PutString(context, object, "name", view ? view->Name().String() : "", 0);
    PutString(context, object, "status", view ? view->Status().String() : "", 0);
    // True once the window is gone: pages test it before using a window they opened.
    PutBoolean(context, object, "closed", !window->alive, 0);
}

void BuildDocumentMember(jseContext context, jseVariable object, BrowserWindow* window)
{
    Document* document = AcquireWindowDocument(window);
    if (!document)
        return;
    jseVariable existing = jseMemberEx(context, object, "document", jseTypeObject, jseDontCreateMember);
    jseVariable documentObject = existing && GetAddress(context, existing, kDocumentAddress) == document
                                     ? existing
                                     : CreateNewObject(context, "Object");
    BuildDocument(context, documentObject, document, window);
    PutMember(context, documentObject, "__parent__", object, jseDontEnum);
    PutMember(context, object, "document", documentObject, kFixed);
    document->Dereference();
}

// The window's location and history objects, kept across rebuilds. Assigning the window's
// "location" loads a URL and leaves "location" the location object.
// A member found is the window's own only when it names this window: the context's kind
// objects of the same names ("location", "history") are reached through the prototype.
jseVariable SubObject(jseContext context, jseVariable object, const char* name, const char* address,
    BrowserWindow* window, uint32 attributes)
{
    jseVariable member = jseMemberEx(context, object, name, jseTypeObject, jseDontCreateMember);
    if (!member || jseGetType(context, member) != jseTypeObject || GetAddress(context, member, address) != window)
        member = PutMember(context, object, name, CreateNewObject(context, "Object"), attributes);
    PutMember(context, member, "__parent__", object, jseDontEnum);
    return member;
}

void BuildLocationMember(jseContext context, jseVariable object, BrowserWindow* window)
{
    BuildLocation(context, SubObject(context, object, "location", kLocationAddress, window, jseDontDelete), window);
}

void BuildHistoryMember(jseContext context, jseVariable object, BrowserWindow* window)
{
    BuildHistory(context, SubObject(context, object, "history", kWindowAddress, window, kFixed), window);
}

void WindowUpdate(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    if (BrowserWindow* window = ThisWindow(context))
        BuildWindow(context, self, window);
}

// "location" loads the value resolved against the top document; "defaultStatus" and
// "status" set the view's texts; the member takes the value in every case.
void WindowPut(jseContext context)
{
    BrowserWindow* window = ThisWindow(context);
    ZString name = PutName(context);
    ZString value = ArgumentText(context, 1);
    ScriptView* view = ViewOf(window);
    if (view && name == "location") {
        GoToLocation(window, value.String());
        // The member stays the location object.
        BuildLocationMember(context, jseGetCurrentThisVariable(context), window);
        return;
    } else if (view && name == "defaultStatus") {
        view->SetDefaultStatus(value.String());
    } else if (view && name == "status") {
        view->SetStatus(value.String());
    }
    AssignPutValue(context, name);
}

void Alert(jseContext context)
{
    ZString message = ArgumentText(context, 0);
    ScriptHost host = GetScriptHost();
    if (ThisWindow(context) && host.alert)
        host.alert(message.String());
}

// Without dialogs the default button answers: "Cancel".
void Confirm(jseContext context)
{
    ZString message = ArgumentText(context, 0);
    ScriptHost host = GetScriptHost();
    ReturnBoolean(context, ThisWindow(context) && host.confirm && host.confirm(message.String()));
}

// Without dialogs the default button answers: "OK" with the untouched field.
void Prompt(jseContext context)
{
    ZString message = ArgumentText(context, 0);
    ZString answer = jseFuncVarCount(context) > 1 ? ArgumentText(context, 1) : ZString("");
    ScriptHost host = GetScriptHost();
    if (host.prompt && !host.prompt(message.String(), &answer))
        answer = "";
    jseVariable result = jseCreateVariable(context, jseTypeString);
    jsePutString(context, result, answer.String());
    jseReturnVar(context, result);
    jseDestroyVariable(context, result);
}

void Open(jseContext context)
{
    BrowserWindow* window = ThisWindow(context);
    ZString url = jseFuncVarCount(context) > 0 ? ArgumentText(context, 0) : ZString("");
    ScriptView* view = ViewOf(window);
    BrowserWindow* opened = nullptr;
    if (view) {
        ZString base = view->URL();
        URLParser baseURL;
        baseURL.SetURL(base.String());
        URLParser relative;
        relative.SetURL(url.String());
        ZString resolved;
        if (url.IsEmpty())
            resolved = base;
        else
            relative.BuildURL(resolved, baseURL);
        if (MayNavigate(base.String(), resolved.String()))
            opened = view->OpenWindow(resolved.String());
    }
    if (!opened) {
        jseVariable result = jseCreateVariable(context, jseTypeNull);
        jseReturnVar(context, result);
        jseDestroyVariable(context, result);
        return;
    }
    jseReturnVar(context, browserWindowObject(context, opened));
}

void Close(jseContext context)
{
    if (ScriptView* view = ViewOf(ThisWindow(context)))
        view->CloseWindow();
}

void Blur(jseContext context)
{
    if (ScriptView* view = ViewOf(ThisWindow(context)))
        view->Blur();
}

void Focus(jseContext context)
{
    if (ScriptView* view = ViewOf(ThisWindow(context)))
        view->Focus();
}

// A position or distance as the view takes it: what is no number counts as 0, and the
// farthest it goes is a billion pixels either way, so the view never gets NaN or infinity.
float ViewCoordinate(double value)
{
    constexpr double kFarthest = 1e9;
    if (std::isnan(value))
        return 0;
    return float(std::clamp(value, -kFarthest, kFarthest));
}

void Scroll(jseContext context)
{
    ScriptView* view = ViewOf(ThisWindow(context));
    float x = ViewCoordinate(jseGetNumber(context, jseFuncVar(context, 0)));
    float y = ViewCoordinate(jseGetNumber(context, jseFuncVar(context, 1)));
    if (view)
        view->ScrollTo(x, y);
}

void MoveBy(jseContext context)
{
    ScriptView* view = ViewOf(ThisWindow(context));
    float dx = ViewCoordinate(jseGetNumber(context, jseFuncVar(context, 0)));
    float dy = ViewCoordinate(jseGetNumber(context, jseFuncVar(context, 1)));
    if (view)
        view->MoveWindowBy(dx, dy);
}

// A delay that is no number, or not above 0, runs at the next chance; one too long to count
// in milliseconds (infinity too) waits as long as a time-out can.
void SetTimeout(jseContext context)
{
    ZString code = ArgumentText(context, 0);
    double delay = jseGetNumber(context, jseFuncVar(context, 1));
    constexpr double kLongest = double(std::numeric_limits<unsigned long>::max());
    unsigned long milliseconds = 0;
    if (delay >= kLongest)
        milliseconds = std::numeric_limits<unsigned long>::max();
    else if (delay > 0)
        milliseconds = (unsigned long)(delay);
    jseReturnLong(context, browserSetTimeout(context, ThisWindow(context), code.String(), milliseconds));
}

void ClearTimeout(jseContext context)
{
    double handle = jseGetNumber(context, jseFuncVar(context, 0));
    if (handle >= 1 && handle < 2147483648.0)
        ClearTimeoutHandle(ThisWindow(context), long(handle));
}

const jseFunctionDescription kWindowNatives[] = {
    {"_prototype.alert", Alert, 1, 1, jseDontEnum, kNativeFlags},
    {"_prototype.blur", Blur, 0, 0, jseDontEnum, kNativeFlags},
    {"_prototype.clearTimeout", ClearTimeout, 1, 1, jseDontEnum, kNativeFlags},
    {"_prototype.close", Close, 0, 0, jseDontEnum, kNativeFlags},
    {"_prototype.confirm", Confirm, 1, 1, jseDontEnum, kNativeFlags},
    {"_prototype.focus", Focus, 0, 0, jseDontEnum, kNativeFlags},
    {"_prototype.open", Open, 0, 4, jseDontEnum, kNativeFlags},
    {"_prototype.prompt", Prompt, 1, 2, jseDontEnum, kNativeFlags},
    {"_prototype.scroll", Scroll, 2, 2, jseDontEnum, kNativeFlags},
    {"_prototype.moveBy", MoveBy, 2, 2, jseDontEnum, kNativeFlags},
    {"_prototype.setTimeout", SetTimeout, 2, 2, jseDontEnum, kNativeFlags},
    {nullptr, nullptr, 0, 0, 0, 0},
};

}  // namespace

namespace binding {

void AddWindowNatives(jseContext context)
{
    jseAddLibrary(context, nullptr, kWindowNatives);
    AddDocumentNatives(context);
    AddLocationNatives(context);
    AddHistoryNatives(context);
}

void BuildWindow(jseContext context, jseVariable object, BrowserWindow* window)
{
    jseTemporaryScope scope(context);
    jseDeleteMember(context, object, "_put");
    PutAddress(context, object, kWindowAddress, window);
    PutMember(context, object, "_prototype", OriginalGlobal(context), kHidden);
    PutMember(context, object, "self", object, kFixed);
    PutMember(context, object, "window", object, kFixed);
    ScriptView* view = ViewOf(window);
    PutMember(context, object, "top", RelativeObject(context, view ? view->TopWindow() : nullptr, object), kFixed);
    PutMember(context, object, "parent", RelativeObject(context, view ? view->ParentWindow() : nullptr, object), kFixed);
    PutMember(context, object, "opener", RelativeObject(context, view ? view->OpenerWindow() : nullptr, object), kFixed);
    BuildFrames(context, object, window);
    BuildTexts(context, object, window);
    BuildDocumentMember(context, object, window);
    BuildLocationMember(context, object, window);
    BuildHistoryMember(context, object, window);
    AddHooks(context, object, WindowUpdate, WindowPut);
}

}  // namespace binding
