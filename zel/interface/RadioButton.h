#pragma once
// A radio button: a round mark, filled when on, and its label. Clicking one that is off
// turns it on and sends the message. Radio buttons with the same parent form a group:
// SetValue(on) turns the others of the group off, without messages. ZControl::SetValue
// sets the value alone, for groups kept by hand.

#include "zel/interface/Control.h"

class ZRadioButton : public ZControl {
public:
    ZRadioButton(ZRect frame, const char* name, const char* label, ZMessage* message,
                 uint32 resizingMode = Z_FOLLOW_LEFT_TOP, uint32 flags = Z_WILL_DRAW | Z_NAVIGABLE);
    explicit ZRadioButton(ZMessage* archive);
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;

    void SetValue(int32 value) override;
    void Draw(ZRect updateRect) override;
    void GetPreferredSize(float* width, float* height) override;

protected:
    void Activate() override;
};
