#pragma once
// A check box: a small box, ticked when the value is on, and its label to the right. Each
// click or Space toggles the value and sends the message.

#include "zel/interface/Control.h"

class ZCheckBox : public ZControl {
public:
    ZCheckBox(ZRect frame, const char* name, const char* label, ZMessage* message,
              uint32 resizingMode = Z_FOLLOW_LEFT_TOP, uint32 flags = Z_WILL_DRAW | Z_NAVIGABLE);
    explicit ZCheckBox(ZMessage* archive);
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;

    void Draw(ZRect updateRect) override;
    void GetPreferredSize(float* width, float* height) override;

protected:
    void Activate() override;
};
