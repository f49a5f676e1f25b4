#include "app/HTMLViewPort.h"

#include "zel/interface/View.h"
#include "zel/interface/Window.h"

HTMLViewPort::HTMLViewPort(std::shared_ptr<HTMLViewLink> link) : mLink(std::move(link)) {}

void HTMLViewPort::Cut(HTMLViewLink& link)
{
    std::lock_guard<std::mutex> guard(link.lock);
    link.view = nullptr;
}

bool HTMLViewPort::Linked()
{
    std::lock_guard<std::mutex> guard(mLink->lock);
    return mLink->view != nullptr;
}

bool HTMLViewPort::LockWindow()
{
    ZWindow* window = nullptr;
    {
        std::lock_guard<std::mutex> guard(mLink->lock);
        window = mLink->view ? mLink->view->Window() : nullptr;
    }
    // Through the looper registry: the window may end meanwhile. The view is cut only under
    // its window's lock, so once that lock is held the answer cannot change.
    if (!window || ZLooper::LockLooper(window, Z_INFINITE_TIMEOUT) != Z_OK)
        return false;
    if (Linked())
        return true;
    window->Unlock();
    return false;
}

void HTMLViewPort::InvalidateView(const ZRect* rect)
{
    if (Linked())
        ZelDrawPort::InvalidateView(rect);
}

void HTMLViewPort::UpdateWindow()
{
    if (Linked())
        ZelDrawPort::UpdateWindow();
}

void HTMLViewPort::SetViewBitmap(Pixels* tile)
{
    if (Linked())
        ZelDrawPort::SetViewBitmap(tile);
}
