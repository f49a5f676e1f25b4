// The history object of a window: the entries of its back/forward history and moves through
// it. A page reads only the entries of its own site; another site's entries read as "", so
// a page cannot list where the user has been. go(0) loads the page again and go(n) moves n
// entries, as pages expect; a move past either end does nothing.

#include <algorithm>
#include <cmath>

#include "document/BrowserWindow.h"
#include "foundation/URLParser.h"
#include "script/BindingSupport.h"
#include "script/ScriptView.h"

namespace {

using namespace binding;

// Scheme, host and port: what makes two URLs one site.
ZString SiteOf(const char* url)
{
    URLParser parser;
    parser.SetURL(url);
    parser.ParseNetLocation();
    ZString site(parser.SchemeText());
    ZString host(parser.HostName());
    host.ToLower();
    site << "//" << host << ':' << parser.HostPort();
    return site;
}

ScriptView* HistoryView(jseContext context)
{
    BrowserWindow* window = ThisWindow(context);
    return window ? window->view : nullptr;
}

void Go(jseContext context, double steps)
{
    ScriptView* view = HistoryView(context);
    if (!view || !std::isfinite(steps))
        return;
    long whole = std::lround(std::trunc(steps));
    if (whole == 0)
        view->Reload();
    else
        view->HistoryGo(int32(std::max(-100'000L, std::min(100'000L, whole))));
}

void Back(jseContext context)
{
    Go(context, -1);
}

void Forward(jseContext context)
{
    Go(context, 1);
}

void GoSteps(jseContext context)
{
    Go(context, jseGetNumber(context, jseFuncVar(context, 0)));
}

void HistoryUpdate(jseContext context)
{
    if (BrowserWindow* window = ThisWindow(context))
        BuildHistory(context, jseGetCurrentThisVariable(context), window);
}

const jseFunctionDescription kHistoryNatives[] = {
    {"history._prototype.back", Back, 0, 0, jseDontEnum, kNativeFlags},
    {"history._prototype.forward", Forward, 0, 0, jseDontEnum, kNativeFlags},
    {"history._prototype.go", GoSteps, 1, 1, jseDontEnum, kNativeFlags},
    {nullptr, nullptr, 0, 0, 0, 0},
};

}  // namespace

namespace binding {

void AddHistoryNatives(jseContext context)
{
    jseAddLibrary(context, nullptr, kHistoryNatives);
}

void BuildHistory(jseContext context, jseVariable object, BrowserWindow* window)
{
    jseTemporaryScope scope(context);
    PutAddress(context, object, kWindowAddress, window);
    PutMember(context, object, "_prototype", KindPrototype(context, "history"), kHidden);
    ScriptView* view = window ? window->view : nullptr;
    int32 length = view ? std::max(0, view->HistoryLength()) : 0;
    ZString site = view ? SiteOf(view->URL().String()) : ZString("");
    long previous = 0;
    if (jseVariable old = jseMemberEx(context, object, "length", jseTypeNumber, jseDontCreateMember))
        previous = std::min(100'000L, jseGetLong(context, old));
    for (int32 i = 0; i < length; i++) {
        ZString item = view->HistoryItem(i);
        if (SiteOf(item.String()) != site)
            item = "";
        jsePutString(context, jseIndexMemberEx(context, object, i, jseTypeString, jseCreateVar), item.String());
    }
    for (long i = length; i < previous; i++)
        jsePutString(context, jseIndexMemberEx(context, object, i, jseTypeString, jseCreateVar), "");
    PutNumber(context, object, "length", double(length), 0);
    AddHooks(context, object, HistoryUpdate, nullptr);
}

}  // namespace binding
