// The location object of a window: the parts of the URL the window shows, which a script
// reads and sets. Setting a part loads the URL with that part changed; setting a part to the
// value it has changes nothing, so a page that sets its own location part on every load
// does not reload for ever. Assigning "href" (or calling replace) always loads.

#include "document/BrowserWindow.h"
#include "document/Document.h"
#include "script/BindingSupport.h"
#include "script/LocationParts.h"
#include "script/ScriptView.h"

namespace {

using namespace binding;

// Each name must be one that ReplaceLocationPart knows. "href" is absent because LocationPut loads
// it whole.
constexpr const char* kParts[] = {"protocol", "hostname", "port", "host", "pathname", "search", "hash"};

BrowserWindow* LocationWindow(jseContext context)
{
    return static_cast<BrowserWindow*>(GetAddress(context, jseGetCurrentThisVariable(context), kLocationAddress));
}

// Gives "" without a window or view, so BuildLocation can still fill in the object.
ZString CurrentURL(BrowserWindow* window)
{
    return window && window->view ? window->view->URL() : ZString("");
}

void LocationUpdate(jseContext context)
{
    if (BrowserWindow* window = LocationWindow(context))
        BuildLocation(context, jseGetCurrentThisVariable(context), window);
}

bool IsPart(const ZString& name)
{
    for (const char* part : kParts) {
        if (name == part)
            return true;
    }
    return false;
}

// The load goes through GoToLocation, which resolves and checks the address.
void LocationPut(jseContext context)
{
    BrowserWindow* window = LocationWindow(context);
    ZString name = PutName(context);
    ZString value = ArgumentText(context, 1);
    if (window && name == "href") {
        GoToLocation(window, value.String());
    } else if (window && IsPart(name)) {
        ZString current = CurrentURL(window);
        ZString changed = ReplaceLocationPart(current.String(), name.String(), value.String());
        // An empty result means that ReplaceLocationPart refused the value, such as the port
        // "abc", and nothing is loaded.
        if (!changed.IsEmpty() && changed != current)
            GoToLocation(window, changed.String());
    }
    // Runs after a load request too: the member holds the script's text until LocationUpdate
    // rebuilds it from the window's URL.
    AssignPutValue(context, name);
}

void Reload(jseContext context)
{
    BrowserWindow* window = LocationWindow(context);
    if (window && window->view)
        window->view->Reload();
}

// Loads the same way as setting "href", but leaves the object's members untouched.
void Replace(jseContext context)
{
    ZString url = ArgumentText(context, 0);
    if (BrowserWindow* window = LocationWindow(context))
        GoToLocation(window, url.String());
}

// The row of nulls ends the table, which is passed on without a count.
const jseFunctionDescription kLocationNatives[] = {
    {"location._prototype.reload", Reload, 0, 1, jseDontEnum, kNativeFlags},
    {"location._prototype.replace", Replace, 1, 1, jseDontEnum, kNativeFlags},
    {nullptr, nullptr, 0, 0, 0, 0},
};

}  // namespace

namespace binding {

void AddLocationNatives(jseContext context)
{
    jseAddLibrary(context, nullptr, kLocationNatives);
}

void BuildLocation(jseContext context, jseVariable object, BrowserWindow* window)
{
    jseTemporaryScope scope(context);
    // Without this, writing "href" below would run LocationPut and load the page again while its
    // object is being built. AddHooks restores the hook last.
    jseDeleteMember(context, object, "_put");
    PutAddress(context, object, kLocationAddress, window);
    PutMember(context, object, "_prototype", KindPrototype(context, "location"), kHidden);
    LocationParts parts = SplitLocation(CurrentURL(window).String());
    PutString(context, object, "protocol", parts.protocol.String(), 0);
    PutString(context, object, "hostname", parts.hostname.String(), 0);
    PutString(context, object, "port", parts.port.String(), 0);
    PutString(context, object, "host", parts.host.String(), 0);
    PutString(context, object, "pathname", parts.pathname.String(), 0);
    PutString(context, object, "search", parts.search.String(), 0);
    PutString(context, object, "hash", parts.hash.String(), 0);
    PutString(context, object, "href", parts.href.String(), 0);
    PutString(context, object, "target", "", 0);
    AddHooks(context, object, LocationUpdate, LocationPut);
}

// Resolves the address, checks it against the page the view shows, and loads it. A missing view or
// document, a failed lock, an unresolved address or a refusal ends the call quietly.
void GoToLocation(BrowserWindow* window, const char* url)
{
    ScriptView* view = window ? window->view : nullptr;
    if (!view)
        return;
    Document* document = view->AcquireCurrentDocument();
    // The fallback document takes a reference of its own, so the one Dereference below is right
    // for both sources.
    if (!document && window->document) {
        document = window->document;
        document->Reference();
    }
    if (!document)
        return;
    // The topmost document is the one locked and used for resolving, so a frame's document climbs
    // its parents first.
    Document* top = document;
    while (top->GetParent())
        top = top->GetParent();
    ZString resolved;
    // If the lock is not granted, resolved stays empty and the last test stops the load.
    if (top->LockFromScript()) {
        top->ResolveURL(resolved, url ? url : "");
        top->Unlock();
    }
    // Neither document nor top is used after this, as the reference held here may have been what
    // kept them alive.
    document->Dereference();
    if (!resolved.IsEmpty() && MayNavigate(view->URL().String(), resolved.String()))
        view->GoToURL(resolved.String());
}

}  // namespace binding
