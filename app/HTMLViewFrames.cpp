// Frames in the document view: a frameset page gets one nested document view per frame,
// placed by the frameset's sizes, moved and resized with the view, and removed when the page
// goes. Link targets reach frames by name.
//
// Frames nest at most kMaxFrameDepth views deep and a window holds at most kMaxFrameViews of
// them; a frame whose page (fragment aside) is one already shown in its own chain of frames
// stays empty, so a frameset that names itself never loops.

#include <cstring>

#include "app/FrameRects.h"
#include "app/HTMLView.h"
#include "app/Kiravo.h"
#include "document/Document.h"
#include "document/FrameList.h"
#include "zel/interface/Window.h"

namespace {

// The URL without its fragment.
ZString WithoutFragment(const char* url)
{
    ZString cut(url ? url : "");
    int32 hash = cut.FindFirst('#');
    if (hash >= 0)
        cut.Truncate(hash);
    return cut;
}

int32 CountFrameViews(ZView* view)
{
    int32 count = 0;
    for (int32 i = 0; i < view->CountChildren(); i++) {
        ZView* child = view->ChildAt(i);
        if (dynamic_cast<HTMLView*>(child))
            count += 1 + CountFrameViews(child);
    }
    return count;
}

HTMLView* FindNamed(ZView* view, const char* name)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        auto* frame = dynamic_cast<HTMLView*>(view->ChildAt(i));
        if (!frame)
            continue;
        if (strcmp(frame->Name(), name) == 0)
            return frame;
        if (HTMLView* found = FindNamed(frame, name))
            return found;
    }
    return nullptr;
}

}  // namespace

HTMLView* HTMLView::ParentView() const
{
    return mIsSubview ? dynamic_cast<HTMLView*>(Parent()) : nullptr;
}

HTMLView* HTMLView::TopView()
{
    HTMLView* top = this;
    while (HTMLView* parent = top->ParentView())
        top = parent;
    return top;
}

int32 HTMLView::FrameDepth() const
{
    int32 depth = 0;
    for (HTMLView* parent = ParentView(); parent; parent = parent->ParentView())
        depth++;
    return depth;
}

HTMLView* HTMLView::FindFrame(const char* name)
{
    if (!name || !*name)
        return nullptr;
    HTMLView* top = TopView();
    if (strcmp(top->Name(), name) == 0)
        return top;
    return FindNamed(top, name);
}

HTMLView* HTMLView::TargetView(const char* target)
{
    if (!target || !*target || strcmp(target, "_self") == 0)
        return this;
    if (strcmp(target, "_top") == 0)
        return TopView();
    // The frameset that holds this frame is replaced, not the whole window.
    if (strcmp(target, "_parent") == 0) {
        HTMLView* parent = ParentView();
        return parent ? parent : this;
    }
    if (strcmp(target, "_blank") == 0)
        return nullptr;
    return FindFrame(target);
}

bool HTMLView::InFrameChain(const char* url)
{
    ZString address = WithoutFragment(url);
    for (HTMLView* view = this; view; view = view->ParentView()) {
        if (WithoutFragment(view->GetDocumentURL()) == address)
            return true;
    }
    return false;
}

void HTMLView::TakeFrameset()
{
    if (mFrameList || !mDocument || !mDocument->Lock())
        return;
    FrameList* list = nullptr;
    bool found = mDocument->GetFrameset(&list);
    mDocument->Unlock();
    if (!found || !list)
        return;
    mScrollModeBeforeFrames = ScrollMode();
    SetScrolling(kScrollModeNever);
    SetViewColor(Z_TRANSPARENT_32_BIT);
    // Past the deepest nesting the frameset is kept (so the view shows no page) but no frame
    // views are made for it.
    if (FrameDepth() >= kMaxFrameDepth) {
        mFrameList = list;
    } else {
        SetupFrames(list, Frame().OffsetToCopy(0, 0), 0, false);
        list->Dereference();
    }
    ResetScrollBars();
    Invalidate();
}

void HTMLView::SetupFrames(FrameList* list, ZRect rect, int32 frameNumber, bool forceCache)
{
    if (!list || !list->FirstItem())
        return;
    if (!mFrameList) {
        list->Reference();
        mFrameList = list;
    }
    // A FRAME with neither a page nor a nested frameset takes no space.
    for (FrameItem* item = list->FirstItem(); item;) {
        FrameItem* next = item->NextItem();
        if (!item->URL() && !item->Frames()) {
            item->Remove();
            delete item;
        }
        item = next;
    }
    std::vector<ZRect> rects = FrameRects(list, rect);
    size_t index = 0;
    for (FrameItem* item = list->FirstItem(); item && index < rects.size(); item = item->NextItem(), index++) {
        const ZRect& place = rects[index];
        if (item->Frames()) {
            SetupFrames(item->Frames(), place, frameNumber, forceCache);
            continue;
        }
        if (CountFrameViews(TopView()) >= kMaxFrameViews)
            continue;
        const char* name = item->Name() ? item->Name() : "";
        auto* frame = new HTMLView(place, name, nullptr, false, mEncoding, true);
        if (place.right < place.left || place.bottom < place.top)
            frame->ResizeTo(std::max(0.0f, place.Width()), std::max(0.0f, place.Height()));
        item->SetView(frame);
        AddChild(frame);
        frame->SetFrameNum(frameNumber);
        frame->SetScrolling(item->Scrolling());
        frame->mMarginWidth = float(item->MarginWidth());
        frame->mMarginHeight = float(item->MarginHeight());
        // The frame loads on the window's thread: this runs on the worker's with the window
        // locked, where a load's notices to a busy window would wait for ever.
        if (!frame->InFrameChain(item->URL()) && Window()) {
            ZMessage open(kOpenURLMessage);
            open.AddString("url", item->URL());
            open.AddBool("forceCache", forceCache);
            open.AddBool("noHistory", true);
            Window()->PostMessage(&open, frame);
        }
        frameNumber++;
    }
}

void HTMLView::RelayoutFrames(const ZRect& rect)
{
    RelayoutFrameList(mFrameList, rect);
}

void HTMLView::RelayoutFrameList(FrameList* list, const ZRect& rect)
{
    if (!list)
        return;
    std::vector<ZRect> rects = FrameRects(list, rect);
    size_t index = 0;
    for (FrameItem* item = list->FirstItem(); item && index < rects.size(); item = item->NextItem(), index++) {
        const ZRect& place = rects[index];
        HTMLView* frame = item->View();
        if (!frame) {
            if (item->Frames())
                RelayoutFrameList(item->Frames(), place);
            continue;
        }
        frame->ResetScrollBars();
        frame->MoveTo(place.left, place.top);
        frame->ResizeTo(std::max(0.0f, place.Width()), std::max(0.0f, place.Height()));
        frame->ScrollTo(ZPoint(0, 0));
        frame->RelayoutView(false);
        frame->UpdateScrollBars();
    }
}

void HTMLView::KillChildren()
{
    ResetScrollBars();
    ZWindow* window = Window();
    bool held = window && window->Lock();
    // Each frame waits for its worker with the window unlocked as it goes: the children are
    // looked at afresh each time.
    for (;;) {
        HTMLView* frame = nullptr;
        for (int32 i = CountChildren() - 1; i >= 0 && !frame; i--)
            frame = dynamic_cast<HTMLView*>(ChildAt(i));
        if (!frame)
            break;
        // A frame's scroll bars stand beside it, in this view.
        frame->ResetScrollBars();
        frame->DestroyScrollBar(Z_VERTICAL);
        frame->RemoveSelf();
        delete frame;
    }
    if (held)
        window->Unlock();
}

void HTMLView::ForgetViews(FrameList* list)
{
    for (FrameItem* item = list ? list->FirstItem() : nullptr; item; item = item->NextItem()) {
        item->SetView(nullptr);
        ForgetViews(item->Frames());
    }
}

void HTMLView::DropFrames(bool restoreScrolling)
{
    if (!mFrameList)
        return;
    // The list is let go first: while the frames go, the window is unlocked and this view's
    // worker may lay out, which must find no frames to move. A history entry may keep the
    // list: it must not point at the views deleted.
    FrameList* list = mFrameList;
    mFrameList = nullptr;
    ForgetViews(list);
    KillChildren();
    list->Dereference();
    // The next page scrolls as the view did before the frameset.
    if (restoreScrolling) {
        SetScrolling(mScrollModeBeforeFrames);
        // The window's own view keeps a vertical bar, which the frameset took away.
        if (!mIsSubview)
            CreateScrollBar(Z_VERTICAL);
    }
}
