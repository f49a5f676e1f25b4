#pragma once
// The back end without a display: presenting keeps the pixels in the window's channel,
// injected input goes straight to the window, and the cursor is only remembered.

#include "zel/interface/DisplayBackEnd.h"

class OffscreenBackEnd : public DisplayBackEnd {
public:
    const char* Name() const override { return "offscreen"; }
    void WindowCreated(const std::shared_ptr<WindowChannel>&) override {}
    void WindowDeleted(int32) override {}
    void WindowChanged(WindowChannel&) override {}
    void Inject(WindowChannel& channel, const InputEvent& event) override;
    void SetCursor(const ZCursor*) override {}

protected:
    void Presented(WindowChannel&) override {}
};
