// The document view's mouse: links followed by a click (with their targets, through image
// maps, after their onClick handlers), opened in a new window by the third button or dragged
// out, and the address of the link under the pointer in the status line with the link
// cursor.

#include <cstring>
#include <strings.h>

#include "app/HTMLView.h"
#include "app/Kiravo.h"
#include "app/Preferences.h"
#include "document/Document.h"
#include "layout/AnchorGlyph.h"
#include "zel/app/AppDefs.h"
#include "zel/interface/Cursor.h"
#include "zel/interface/Window.h"

namespace {

// How much wider (and taller, for a link without width) a dragged link's outline is drawn.
constexpr float kDragOutlineGrowth = 16;

const ZCursor* LinkCursor()
{
    static const ZCursor cursor(Z_CURSOR_ID_FOLLOW_LINK);
    return &cursor;
}

void SetCursor(const ZCursor* cursor)
{
    if (app_cursor() != cursor)
        set_app_cursor(cursor);
}

bool IsJavaScriptURL(const ZString& url)
{
    return strncasecmp(url.String(), "javascript:", 11) == 0;
}

uint32 PressedButtons(ZView* view)
{
    ZWindow* window = view->Window();
    ZMessage* current = window ? window->CurrentMessage() : nullptr;
    int32 buttons = 0;
    if (current && current->FindInt32("buttons", &buttons) == Z_OK && buttons != 0)
        return uint32(buttons);
    ZPoint where;
    uint32 held = 0;
    view->GetMouse(&where, &held, false);
    return held ? held : uint32(Z_PRIMARY_MOUSE_BUTTON);
}

}  // namespace

void HTMLView::MouseDown(ZPoint where)
{
    MakeFocus(true);
    // Another button pressed during a press belongs to it: the document keeps tracking the
    // first.
    if (mTracker.IsTracking())
        return;
    uint32 buttons = PressedButtons(this);
    // A view without a document, or showing text, answers as text would.
    int32 answer = int32(PressHit::Text);
    if (mDocument && mDocument->Lock()) {
        answer = mDocument->MouseDown(where.x, where.y, false);
        mDocument->Unlock();
    }
    if (mTracker.Press(where, buttons, PressHit(answer)) == PressAction::Track)
        SetMouseEventMask(Z_POINTER_EVENTS);
}

void HTMLView::MouseMoved(ZPoint where, uint32 transit, const ZMessage* dragMessage)
{
    PageView::MouseMoved(where, transit, dragMessage);
    if (!mDocument)
        return;
    if (mTracker.IsTracking()) {
        if (mDocument->Lock()) {
            mDocument->MouseMove(where.x, where.y);
            mDocument->Unlock();
        }
        if (mTracker.Move(where) == PressAction::DragLink)
            DragLink();
        return;
    }
    // Outside the view no link lies under the pointer: a point no glyph holds says so.
    bool inside = transit == Z_ENTERED_VIEW || transit == Z_INSIDE_VIEW;
    ZPoint point = inside ? where : ZPoint(-1e6f, -1e6f);
    int32 answer = 0;
    ZString url;
    if (mDocument->Lock()) {
        answer = mDocument->MouseMove(point.x, point.y);
        if (answer == 1)
            mDocument->MouseURL(url, false, nullptr);
        mDocument->Unlock();
    }
    if (answer == 1) {
        if (!url.IsEmpty()) {
            SetProgressStr(url.String(), false);
            mShowingLink = true;
        } else {
            ShowLink(false);
        }
    } else if (answer == kMouseLeftAnchor) {
        ShowLink(false);
    }
    SetCursor(mShowingLink ? LinkCursor() : Z_HAND_CURSOR);
}

void HTMLView::MouseUp(ZPoint where)
{
    if (!mTracker.IsTracking())
        return;
    int32 answer = 0;
    ZString url;
    ZString target;
    Glyph* clicked = nullptr;
    if (mDocument && mDocument->Lock()) {
        answer = mDocument->MouseUp(where.x, where.y);
        if (answer == kMouseAnchorClicked)
            clicked = mDocument->GetAnchor(url, target);
        mDocument->Unlock();
    }
    PressAction action = mTracker.Release(where, clicked != nullptr);
    if (action != PressAction::FollowLink && action != PressAction::NewWindow)
        return;
    // A link's own handler decides instead of the click.
    if (auto* anchor = dynamic_cast<AnchorGlyph*>(clicked); anchor && anchor->ExecuteOnClickScript())
        return;
    FollowClickedLink(action, url, target);
}

void HTMLView::FollowClickedLink(PressAction action, const ZString& url, const ZString& target)
{
    if (url.IsEmpty())
        return;
    // A script link runs in the page that holds it, whatever frame or window it names.
    if (IsJavaScriptURL(url)) {
        if (action == PressAction::FollowLink)
            OpenLink(url, nullptr, nullptr, mDocumentURL.String());
        return;
    }
    if (action == PressAction::FollowLink) {
        OpenLink(url, target.String(), nullptr, mDocumentURL.String());
        return;
    }
    ZString address(url);
    if (address.String()[0] == '#')
        address.Prepend(mDocumentURL.String());
    Kiravo::NewWindowFromURL(address, mEncoding, nullptr, false, true, nullptr, true);
    if (!gPreferences.GetBool("NewWindFromMouseInFront", true) && Window())
        Window()->Activate(true);
}

void HTMLView::DragLink()
{
    ZString url;
    ZRect rect;
    if (mDocument && mDocument->Lock()) {
        mDocument->MouseURL(url, false, &rect);
        // The press ends here: the link loses its highlight and is not clicked.
        mDocument->MouseUp(-1e6f, -1e6f);
        mDocument->Unlock();
    }
    if (url.IsEmpty())
        return;
    rect.right += kDragOutlineGrowth;
    if (rect.right - kDragOutlineGrowth == rect.left)
        rect.bottom += kDragOutlineGrowth;
    Kiravo::DragLink(url.String(), rect, this);
}

void HTMLView::ShowLink(bool showing)
{
    bool was = mShowingLink;
    mShowingLink = showing;
    if (was && !showing)
        RestoreProgressStr();
}

void HTMLView::RestoreProgressStr()
{
    ZMessage last(mLastProgress);
    PostToWindowView(&last, "Progress");
}

void HTMLView::ForgetPointer()
{
    mTracker.Reset();
    if (mShowingLink) {
        ShowLink(false);
        SetCursor(Z_HAND_CURSOR);
    }
}
