/*
 * Keeps a check state for a control that draws nothing, and settles what an unchecked or valueless
 * box submits before the base class writes the value.
 */
#include "layout/StandInControl.h"

StandInControl::StandInControl(LayoutDocument* document, AnchorDocument* scripts)
    : InputGlyph(document, scripts, InputKind::Shown)
{
}

void StandInControl::SetCheck(bool checked, DrawPort*)
{
    mChecked = checked;
}

bool StandInControl::GetCheck() const
{
    return mChecked;
}

void StandInControl::Submit(uint32 encoding, ZString& out)
{
    bool checkable = IsCheckBox() || IsRadio();
    if (checkable && !mChecked) {
        out = "";
        return;
    }
    // Set before the base call, which submits the stored value.
    if (checkable && *GetValue() == '\0')
        SetValue("on", true);
    InputGlyph::Submit(encoding, out);
}
