#pragma once
// The drawing port of a document view's document. A document can outlive its view's hold on
// it for a moment (its parser or an image may be finishing a pass on its own thread), so the
// port reaches the view only through a link the view cuts when it lets the document go; after
// that the port has no window, and the document locks itself alone.

#include <memory>
#include <mutex>

#include "platform/ZelDrawPort.h"

class ZView;

struct HTMLViewLink {
    std::mutex lock;
    ZView* view;
};

class HTMLViewPort : public ZelDrawPort {
public:
    explicit HTMLViewPort(std::shared_ptr<HTMLViewLink> link);

    bool LockWindow() override;
    void InvalidateView(const ZRect* rect) override;
    void UpdateWindow() override;
    void SetViewBitmap(Pixels* tile) override;

    // Called by the view, with its window locked: the port never reaches it again.
    static void Cut(HTMLViewLink& link);

private:
    bool Linked();

    std::shared_ptr<HTMLViewLink> mLink;
};
