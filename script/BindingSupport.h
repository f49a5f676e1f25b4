#pragma once
// What every builder and native of the object model shares: the hidden address members
// that tie script objects to their records, the per-kind prototype objects, members written
// with their attributes, and the page names that may never become members.

#include <cstdint>

#include "kits/scriptease/ScriptEase.h"
#include "zel/support/ZString.h"

struct BrowserWindow;
class Document;

namespace binding {

inline constexpr char kWindowAddress[] = "[[BrowserWindowAddress]]";
inline constexpr char kDocumentAddress[] = "[[BrowserDocumentAddress]]";
// The window whose location a location object is.
inline constexpr char kLocationAddress[] = "[[BrowserLocationAddress]]";
inline constexpr uint32 kHidden = jseDontEnum | jseDontDelete | jseReadOnly;
inline constexpr uint32 kHookFlags = 64;
// The flags of every native in the browser's library tables.
inline constexpr uint32 kNativeFlags = 0x42;

// Writes the record's address as the hidden member (attributes cleared, then set).
void PutAddress(jseContext context, jseVariable object, const char* name, const void* record);
// The address in the hidden member, or null.
void* GetAddress(jseContext context, jseVariable object, const char* name);

// The window record of the running native's `this`, or null.
BrowserWindow* ThisWindow(jseContext context);
// The document of the running native's `this`, while that document is alive; or null.
Document* ThisDocument(jseContext context);
// Documents whose script objects exist; an address of another is never used.
void RememberDocument(Document* document);
void ForgetDocument(Document* document);
bool IsLiveDocument(Document* document);

// The context's first global object (the window objects' prototype), even while a window
// object is the global object.
jseVariable OriginalGlobal(jseContext context);
// The "_prototype" object of the global object of that kind ("document", "location").
jseVariable KindPrototype(jseContext context, const char* kind);

// A member written by the program with the given attributes.
jseVariable PutMember(jseContext context, jseVariable object, const char* name, jseVariable value, uint32 attributes);
jseVariable PutString(jseContext context, jseVariable object, const char* name, const char* text, uint32 attributes);
jseVariable PutNumber(jseContext context, jseVariable object, const char* name, double value, uint32 attributes);
jseVariable PutBoolean(jseContext context, jseVariable object, const char* name, bool value, uint32 attributes);
// Hooks "browserUpdate" and "_put"; the builders take "_put" away while they write.
void AddHooks(jseContext context, jseVariable object, jseLibFunc update, jseLibFunc put);

// Whether a page's name (of a form, image, frame) may become a member: never a hidden
// name, a hook, a prototype or parent link or an empty name.
bool IsPageNameAllowed(const char* name);

// Arguments of the running native as text.
ZString ArgumentText(jseContext context, uint32 index);
// The current "_put" call's member name and value.
ZString PutName(jseContext context);
// Gives the `this` member of that name the current "_put" call's value.
void AssignPutValue(jseContext context, const ZString& name);
// Makes the running native return the boolean.
void ReturnBoolean(jseContext context, bool value);

// The global member name of a window record's object ("__browserWindow" and the address
// in lower-case hexadecimal, all its digits).
ZString WindowMemberName(const BrowserWindow* window);

// Members of the window and document objects (WindowObject.cpp, DocumentObject.cpp).
void BuildWindow(jseContext context, jseVariable object, BrowserWindow* window);
jseVariable BuildDocument(jseContext context, jseVariable object, Document* document, BrowserWindow* window);
void AddWindowNatives(jseContext context);

// The window's location and history objects (LocationObject.cpp, HistoryObject.cpp).
void BuildLocation(jseContext context, jseVariable object, BrowserWindow* window);
void BuildHistory(jseContext context, jseVariable object, BrowserWindow* window);
void AddLocationNatives(jseContext context);
void AddHistoryNatives(jseContext context);
// Loads the URL, resolved against the window's top document, in the window's view, unless
// the page shown may not lead there.
void GoToLocation(BrowserWindow* window, const char* url);
void AddDocumentNatives(jseContext context);
// Brings the document object's forms, images, links and anchors up to the page.
void SyncPage(jseContext context, jseVariable object, Document* document);

}  // namespace binding
