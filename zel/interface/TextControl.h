#pragma once
// A labelled one-line text field: the label at the left, then, from the divider on, a text
// view in a sunken frame. Enter in the field sends the control's message when it has one
// (else it presses the window's default button); Tab moves the focus on instead of being
// typed. Every change of the text sends the modification message, when there is one.

#include <memory>

#include "zel/interface/Control.h"

class ZTextView;

class ZTextControl : public ZControl {
public:
    ZTextControl(ZRect frame, const char* name, const char* label, const char* text, ZMessage* message,
                 uint32 resizingMode = Z_FOLLOW_LEFT_TOP, uint32 flags = Z_WILL_DRAW | Z_NAVIGABLE);
    ~ZTextControl() override;

    void SetText(const char* text);
    const char* Text() const;
    ZTextView* TextView() const { return mTextView; }
    // Where the text field starts, from the control's left.
    void SetDivider(float divider);
    float Divider() const { return mDivider; }
    // Sent (a copy, with "source") after every change of the text; the control owns it.
    void SetModificationMessage(ZMessage* message);
    ZMessage* ModificationMessage() const { return mModificationMessage.get(); }

    void SetEnabled(bool enabled) override;
    void MakeFocus(bool focus = true) override;
    void Draw(ZRect updateRect) override;
    void FrameResized(float newWidth, float newHeight) override;
    void GetPreferredSize(float* width, float* height) override;

private:
    class Field;
    friend class Field;

    ZRect FieldFrame() const;
    void TextChanged();

    ZTextView* mTextView;
    float mDivider;
    std::unique_ptr<ZMessage> mModificationMessage;
};
