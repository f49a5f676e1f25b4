#pragma once
// The views of push buttons, check boxes and radio buttons on a page. A press by mouse or
// keyboard goes to the glyph (ZelControl), which keeps the state and tells the page view;
// a radio button leaves its group to the glyph, which knows the form.

#include "platform/FormControlView.h"
#include "zel/interface/Button.h"
#include "zel/interface/CheckBox.h"
#include "zel/interface/RadioButton.h"

class ZelControl;

class Button : public ZButton, public FormControlView {
public:
    Button(ZRect frame, const char* label, ZelControl* glyph, const void* owner);
    ~Button() override;
    void ForgetGlyph() override { mGlyph = nullptr; }
    ZView* ControlView() override { return this; }
    void MakeFocus(bool focus = true) override;

protected:
    void Activate() override;

private:
    ZelControl* mGlyph;
};

class CheckBox : public ZCheckBox, public FormControlView {
public:
    CheckBox(ZRect frame, ZelControl* glyph, const void* owner);
    ~CheckBox() override;
    void ForgetGlyph() override { mGlyph = nullptr; }
    ZView* ControlView() override { return this; }
    void Draw(ZRect update) override;
    void MakeFocus(bool focus = true) override;

protected:
    void Activate() override;

private:
    ZelControl* mGlyph;
};

class DumbRadioButton : public ZRadioButton, public FormControlView {
public:
    DumbRadioButton(ZRect frame, ZelControl* glyph, const void* owner);
    ~DumbRadioButton() override;
    void ForgetGlyph() override { mGlyph = nullptr; }
    ZView* ControlView() override { return this; }
    // The value alone: the glyph keeps the group.
    void SetValue(int32 value) override;
    void Draw(ZRect update) override;
    void MakeFocus(bool focus = true) override;

protected:
    void Activate() override;

private:
    ZelControl* mGlyph;
};
