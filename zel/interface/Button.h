#pragma once
// A push button. Clicking it (press and release over it), Space while it has the focus, or
// Enter anywhere in its window when it is the window's default button sends its message.
// The default button is drawn with a second, heavier border.

#include "zel/interface/Control.h"

class ZButton : public ZControl {
public:
    ZButton(ZRect frame, const char* name, const char* label, ZMessage* message,
            uint32 resizingMode = Z_FOLLOW_LEFT_TOP, uint32 flags = Z_WILL_DRAW | Z_NAVIGABLE);
    explicit ZButton(ZMessage* archive);
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;
    ~ZButton() override;

    // Makes this the window's default button (or no longer it). Only a button in a window
    // can be the default.
    void MakeDefault(bool isDefault);
    bool IsDefault() const;

    void Draw(ZRect updateRect) override;
    void GetPreferredSize(float* width, float* height) override;
    void DetachedFromWindow() override;
};
