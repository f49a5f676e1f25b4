#pragma once
// A control: a view with a label and an integer value that sends its model message to a
// target when the user changes it. Until a target is set, the control's window is the target.
// The message it sends is a copy of the model with "when" (int64, µs), "source" (pointer to
// the control) and "value" (int32) added.
//
// The keyboard: a focused control takes Space (and Enter, unless the window has a default
// button) as a press; Tab moves the focus on.

#include <string>

#include "zel/app/ZInvoker.h"
#include "zel/interface/View.h"

enum : int32 {
    Z_CONTROL_OFF = 0,
    Z_CONTROL_ON = 1,
};

class ZControl : public ZView, public ZInvoker {
public:
    ZControl(ZRect frame, const char* name, const char* label, ZMessage* message, uint32 resizingMode,
             uint32 flags);
    // From an archive: the view, the label, the value, whether enabled and the message.
    explicit ZControl(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return mLabel.c_str(); }
    // Stores the value and redraws when it changed; sends nothing.
    virtual void SetValue(int32 value);
    int32 Value() const { return mValue; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return mEnabled; }

    status_t Invoke(const ZMessage* message = nullptr) override;

    void AttachedToWindow() override;
    void MakeFocus(bool focus = true) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

protected:
    // What a press by mouse or keyboard does once it is complete; the default sends the
    // message.
    virtual void Activate();
    // Mouse tracking shared by the push controls: MouseDown starts it, MouseMoved shows
    // whether the pointer is still over the control, MouseUp over it calls Activate.
    void MouseDown(ZPoint where) override;
    void MouseMoved(ZPoint where, uint32 transit, const ZMessage* dragMessage) override;
    void MouseUp(ZPoint where) override;
    bool IsPressed() const { return mTracking && mInside; }

private:
    std::string mLabel;
    int32 mValue = Z_CONTROL_OFF;
    bool mEnabled = true;
    bool mTracking = false;
    bool mInside = false;
};
