// The document object of a window: the page's colours, cookie, URL, referrer, title and
// modification time, its arrays, and the methods that write HTML into the page, reopen it
// and close it.

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "document/BrowserWindow.h"
#include "document/Document.h"
#include "foundation/UResourceImp.h"
#include "html/AttributeValues.h"
#include "script/BindingSupport.h"
#include "script/BrowserBinding.h"
#include "script/PageRecords.h"
#include "script/ScriptHost.h"
#include "script/ScriptView.h"

namespace {

using namespace binding;

constexpr char kNoModificationTime[] = "Mon Jan 1 00:00:00 1970";

// The values index kColorMembers, so both lists must keep the same order; loops run from
// kALinkColor to kFGColor.
enum DocumentColors { kALinkColor = 0, kLinkColor, kVLinkColor, kBGColor, kFGColor };

constexpr const char* kColorMembers[] = {"alinkColor", "linkColor", "vlinkColor", "bgColor", "fgColor"};

// The view that made the script context: cookies, referrer and modification time are its.
ScriptView* LinkView(jseContext context)
{
    // The link data is the window the context was made for, which can differ from the window of
    // the document a script is using.
    auto* window = static_cast<BrowserWindow*>(jseGetLinkData(context));
    return window ? window->view : nullptr;
}

ZString ColorText(Document* document, int32 which)
{
    int32 color = 0;
    if (document) {
        switch (which) {
        case kALinkColor: color = document->GetALinkColor(); break;
        case kLinkColor: color = document->GetLinkColor(); break;
        case kVLinkColor: color = document->GetVLinkColor(); break;
        case kBGColor: color = document->GetBGColor(); break;
        default: color = document->GetFGColor(); break;
        }
    }
    char text[16];
    // The mask keeps the low 24 bits, so a set high byte cannot lengthen the text: 0xFFFF8000
    // gives "#FF8000". Without a document the result is "#000000".
    snprintf(text, sizeof(text), "#%06X", unsigned(color) & 0xFFFFFF);
    return ZString(text);
}

// The caller holds the document's lock. The range check comes first because the default case below
// would otherwise take any unknown number for the foreground colour.
void SetColor(Document* document, int32 which, const char* value)
{
    if (!document || which < 0 || which > kFGColor)
        return;
    int32 color = ParseColor(value);
    switch (which) {
    case kALinkColor: document->SetALinkColor(color); break;
    case kLinkColor: document->SetLinkColor(color); break;
    case kVLinkColor: document->SetVLinkColor(color); break;
    case kBGColor: document->SetBGColor(color); break;
    default: document->SetFGColor(color); break;
    }
}

// The URL that cookies, location and URL are about: the document's own window's, so a
// frame answers its own page (and cannot reach the cookies of the frameset's site).
ZString PageURL(jseContext context, Document* document)
{
    BrowserWindow* own = document ? document->GetBrowserWindow() : nullptr;
    if (own && own->view)
        return own->view->URL();
    // Without a view of its own, the document falls back to the context's page, then to the
    // address of its resource, and last to an empty text, which callers take as no page for
    // cookies.
    if (ScriptView* view = LinkView(context))
        return view->URL();
    if (document && document->GetResource())
        return ZString(document->GetResource()->GetURL());
    return ZString("");
}

ZString LastModifiedText(jseContext context)
{
    ScriptView* view = LinkView(context);
    if (!view)
        return ZString(kNoModificationTime);
    time_t seconds = time_t(view->LastModified());
    struct tm local {};
    char text[100];
    // The time is given in local time. strftime returns 0 when the text does not fit, and then the
    // fixed text is used instead of an undefined buffer.
    if (!localtime_r(&seconds, &local) || strftime(text, sizeof(text), "%a %b %d %H:%M:%S %Y", &local) == 0)
        return ZString(kNoModificationTime);
    return ZString(text);
}

void BuildArrays(jseContext context, jseVariable object, Document* document)
{
    // One array object stands behind all three names, and it is made anew on each build.
    jseVariable shared = CreateNewObject(context, "Array");
    PutMember(context, object, "applets", shared, jseDontDelete);
    PutMember(context, object, "embeds", shared, jseDontDelete);
    PutMember(context, object, "plugins", shared, jseDontDelete);
    // The page's forms, images, links and anchors, keeping the script objects of those that stay.
    for (const char* name : {"anchors", "forms", "images", "links"}) {
        // An array already there is kept, because SyncForms looks up the old form objects in it. A
        // missing one must be created before SyncPage, since SyncForms does nothing without a
        // "forms" array.
        jseVariable array = jseMemberEx(context, object, name, jseTypeObject, jseDontCreateMember);
        if (!array || jseGetType(context, array) != jseTypeObject)
            PutMember(context, object, name, CreateNewObject(context, "Array"), jseDontDelete);
    }
    SyncPage(context, object, document);
}

void BuildTexts(jseContext context, jseVariable object, Document* document)
{
    for (int32 which = kALinkColor; which <= kFGColor; which++)
        PutString(context, object, kColorMembers[which], ColorText(document, which).String(), jseDontDelete);
    ZString url = PageURL(context, document);
    ScriptHost host = GetScriptHost();
    // The host's hook may be absent; then, as with an empty URL, the cookie member is an empty
    // text.
    ZString cookie = host.getCookie && !url.IsEmpty() ? host.getCookie(url.String()) : ZString("");
    PutString(context, object, "cookie", cookie.String(), jseDontDelete);
    PutString(context, object, "location", url.String(), jseDontDelete);
    PutString(context, object, "URL", url.String(), jseDontDelete);
    ScriptView* view = LinkView(context);
    PutString(context, object, "referrer", view ? view->Referrer().String() : "", jseDontDelete);
    ZString title;
    // The title is copied while the document is locked. If the lock is refused, the member becomes
    // an empty text and the build goes on.
    if (document->LockFromScript()) {
        title = document->GetTitle();
        document->Unlock();
    }
    PutString(context, object, "title", title.String(), jseDontDelete);
    PutString(context, object, "lastModified", LastModifiedText(context).String(), jseDontDelete);
}

// Refills the object the script is reading from the present state of the page, through the same
// path that first built it.
void DocumentUpdate(jseContext context)
{
    if (Document* document = ThisDocument(context))
        BuildDocument(context, jseGetCurrentThisVariable(context), document, nullptr);
}

// "cookie" is stored for the page; the colour members set the page's colours; the member
// takes the value in every case.
void DocumentPut(jseContext context)
{
    Document* document = ThisDocument(context);
    ZString name = PutName(context);
    ZString value = ArgumentText(context, 1);
    if (name == "cookie") {
        ScriptHost host = GetScriptHost();
        ZString url = PageURL(context, document);
        // Only the page's own URL is passed along, so the script cannot choose which page the
        // cookie is stored for.
        if (host.setCookie && !url.IsEmpty())
            host.setCookie(url.String(), value.String());
    }
    for (int32 which = kALinkColor; which <= kFGColor; which++) {
        // The lock is taken only when a name matches, and a refused lock skips the colour but not
        // the assignment below.
        if (name == kColorMembers[which] && document && document->LockFromScript()) {
            SetColor(document, which, value.String());
            document->Unlock();
        }
    }
    // The hook stands in for the normal store, so the value must be assigned here. A colour member
    // keeps the script's own wording until BuildTexts writes it back as "#RRGGBB".
    AssignPutValue(context, name);
}

void Close(jseContext context)
{
    if (Document* document = ThisDocument(context))
        document->ScriptClose();
}

void Open(jseContext context)
{
    Document* document = ThisDocument(context);
    if (document && document->LockFromScript()) {
        document->Reopen();
        document->Unlock();
    }
}

void WriteArguments(jseContext context, bool newline)
{
    Document* document = ThisDocument(context);
    if (!document)
        return;
    uint32 count = jseFuncVarCount(context);
    // Each argument whole, NUL bytes and all.
    for (uint32 i = 0; i < count; i++) {
        // The argument is converted to text first, so numbers and objects can be written too.
        jseVariable value = jseFuncVarNeed(context, i, jseToString);
        size_t length = 0;
        const char* text = value ? jseGetString(context, value, &length) : "";
        // The length goes on as int32; without the cap, a text of 2 GB or more would turn into a
        // negative length.
        document->ScriptWrite(text ? text : "", int32(std::min<size_t>(length, 0x7FFFFFFF)));
    }
    // Written once after the last argument, so writeln without arguments still writes a line end.
    if (newline)
        document->ScriptWrite("\n", 1);
}

void Write(jseContext context)
{
    WriteArguments(context, false);
}

void WriteLine(jseContext context)
{
    WriteArguments(context, true);
}

// The methods sit on the prototype that BuildDocument links into each document object. "clear"
// shares Open, and the argument both accept is not read. The null row ends the table.
const jseFunctionDescription kDocumentNatives[] = {
    {"document._prototype.close", Close, 0, 0, jseDontEnum, kNativeFlags},
    {"document._prototype.open", Open, 0, 1, jseDontEnum, kNativeFlags},
    {"document._prototype.clear", Open, 0, 1, jseDontEnum, kNativeFlags},
    {"document._prototype.write", Write, 0, 255, jseDontEnum, kNativeFlags},
    {"document._prototype.writeln", WriteLine, 0, 255, jseDontEnum, kNativeFlags},
    {nullptr, nullptr, 0, 0, 0, 0},
};

}  // namespace

namespace binding {

// Also registers the form and image natives, so a context needs just this one call for the page's
// objects.
void AddDocumentNatives(jseContext context)
{
    jseAddLibrary(context, nullptr, kDocumentNatives);
    AddFormNatives(context);
    AddImageNatives(context);
}

// The lock is held across both syncs, so they see the same state of the page. When it is refused,
// the arrays stay as they were.
void SyncPage(jseContext context, jseVariable object, Document* document)
{
    if (!document || !object || !document->LockFromScript())
        return;
    jseTemporaryScope scope(context);
    SyncForms(context, object, document);
    SyncImagesAndLinks(context, object, document);
    document->Unlock();
}

jseVariable BuildDocument(jseContext context, jseVariable object, Document* document, BrowserWindow*)
{
    jseTemporaryScope scope(context);
    RememberDocument(document);
    browserSetDocumentVariable(context, object, document);
    // The put hook is removed while the members are filled. Otherwise storing "cookie" or a colour
    // below could pass for a script's assignment and reach DocumentPut; AddHooks restores it at
    // the end.
    jseDeleteMember(context, object, "_put");
    PutAddress(context, object, kDocumentAddress, document);
    // Makes the methods of kDocumentNatives reachable from this object.
    PutMember(context, object, "_prototype", KindPrototype(context, "document"), kHidden);
    BuildArrays(context, object, document);
    BuildTexts(context, object, document);
    AddHooks(context, object, DocumentUpdate, DocumentPut);
    return object;
}

}  // namespace binding
