/*
 * Places a form control's view in its page, finds the page view above it, fetches page fonts,
 * posts messages and deletes views. Position turns the document position into a move. FindPageView
 * serves the font lookup by view and PostToPage, and both do nothing when it finds no page view.
 * RemoveControls deletes views on the page's behalf, Release on the glyph's.
 */
#include "platform/FormControlView.h"

#include <vector>

#include "html/Style.h"
#include "platform/PageView.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Window.h"
#include "zel/kernel/OS.h"

uint32 FormControlCode(int32 type)
{
    return uint32('form') + uint32(type);
}

void FormControlView::Position()
{
    // Document and last positions all start at -1, so a view whose glyph has not been placed stops
    // here and is not moved.
    if (mDocumentLeft == mLastLeft && mDocumentTop == mLastTop)
        return;
    mLastLeft = mDocumentLeft;
    mLastTop = mDocumentTop;
    if (mDocumentLeft >= 0 && mDocumentTop >= 0)
        ControlView()->MoveTo(mDocumentLeft, mDocumentTop);
}

PageView* FormControlView::FindPageView(ZView* view)
{
    for (ZView* parent = view ? view->Parent() : nullptr; parent; parent = parent->Parent()) {
        if (auto* page = dynamic_cast<PageView*>(parent))
            return page;
    }
    return nullptr;
}

void FormControlView::PageFont(ZView* view, bool fixed, int32 htmlSize, ZFont* font)
{
    PageFont(FindPageView(view), fixed, htmlSize, font);
}

void FormControlView::PageFont(PageView* page, bool fixed, int32 htmlSize, ZFont* font)
{
    if (!page)
        return;
    Style style;
    style.fixed = fixed ? 1 : 0;
    style.size = uint16(htmlSize);
    page->GetFontFromStyle(style, font);
}

void FormControlView::RemoveControls(ZView* page, const void* owner)
{
    // Removing a child shifts the indexes of those behind it, so the views are gathered first and
    // taken out afterwards.
    std::vector<ZView*> going;
    for (int32 i = 0; i < page->CountChildren(); i++) {
        auto* control = dynamic_cast<FormControlView*>(page->ChildAt(i));
        if (control && control->Owner() == owner)
            going.push_back(page->ChildAt(i));
    }
    for (ZView* view : going) {
        view->RemoveSelf();
        delete view;
    }
}

void FormControlView::ShowInPage()
{
    ZView* view = ControlView();
    if (auto* page = dynamic_cast<PageView*>(view->Parent()))
        page->MakeVisible(mDocumentLeft, mDocumentTop);
}

void FormControlView::PostToPage(ZView* view, uint32 what, void* glyph)
{
    PageView* page = FindPageView(view);
    ZWindow* window = view->Window();
    if (!page || !window)
        return;
    ZMessage message(what);
    if (glyph)
        message.AddPointer("InputGlyph", glyph);
    window->PostMessage(&message, page);
}

void FormControlView::Release(FormControlView* control)
{
    if (!control)
        return;
    control->ForgetGlyph();
    ZView* view = control->ControlView();
    ZWindow* window = view->Window();
    // find_thread(nullptr) is the calling thread. When another thread or none holds the window,
    // the view stays in the page, already cut off from its glyph.
    if (window && !(window->IsLocked() && window->LockingThread() == find_thread(nullptr)))
        return;
    view->RemoveSelf();
    delete view;
}
