/*
 * Turns a completed press into a flip of the on/off value and draws that value as a crossed box
 * beside the label. ZControl tracks the mouse and keyboard and calls Activate; SetValue then
 * requests the redraw and Invoke sends the message.
 */
#include "zel/interface/CheckBox.h"

#include <cmath>

#include "zel/app/ZMessage.h"
#include "zel/interface/ControlLook.h"

namespace {

constexpr float kBoxSize = 12;  // pixels on each side
constexpr float kLabelGap = 5;

}  // namespace

ZCheckBox::ZCheckBox(ZRect frame, const char* name, const char* label, ZMessage* message, uint32 resizingMode,
                     uint32 flags)
    : ZControl(frame, name, label, message, resizingMode, flags)
{
}

void ZCheckBox::Activate()
{
    // Any value other than off counts as on, so 2 also flips to off. The value is set before
    // Invoke because the message carries the value current at that moment.
    SetValue(Value() == Z_CONTROL_OFF ? Z_CONTROL_ON : Z_CONTROL_OFF);
    Invoke();
}

void ZCheckBox::Draw(ZRect)
{
    ZRect bounds = Bounds();
    // Centres the box vertically on a whole pixel: bounds from 0 to 17 cover 18 rows, so the box
    // takes rows 3 to 14.
    float top = std::floor(bounds.top + (bounds.Height() + 1 - kBoxSize) / 2);
    ZRect box(bounds.left + 1, top, bounds.left + kBoxSize, top + kBoxSize - 1);
    rgb_color fill = IsPressed() ? make_color(200, 200, 200) : ui_color(Z_DOCUMENT_BACKGROUND_COLOR);
    ZRect inner = ControlLook::DrawFrame(this, box, false, &fill);
    if (Value() != Z_CONTROL_OFF) {
        SetHighColor(IsEnabled() ? ui_color(Z_CONTROL_TEXT_COLOR) : make_color(144, 144, 144));
        SetPenSize(2);
        StrokeLine(inner.LeftTop(), inner.RightBottom());
        StrokeLine(inner.LeftBottom(), inner.RightTop());
        // The wide pen is for the cross only; the focus mark below and the next frame are meant to
        // be one pixel thick.
        SetPenSize(1);
    }
    float x = box.right + kLabelGap;
    ControlLook::DrawLabel(this, Label(), ZPoint(x, ControlLook::CenteredBaseline(this, bounds)), IsEnabled());
    if (IsFocus())
        ControlLook::DrawFocusMark(this, bounds);
}

void ZCheckBox::GetPreferredSize(float* width, float* height)
{
    if (width != nullptr)
        *width = kBoxSize + kLabelGap + std::ceil(StringWidth(Label())) + 3;
    if (height != nullptr)
        *height = std::max(kBoxSize, ControlLook::LineHeight(this)) + 2;
}

ZCheckBox::ZCheckBox(ZMessage* archive) : ZControl(archive)
{
}

ZArchivable* ZCheckBox::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZCheckBox") ? new ZCheckBox(archive) : nullptr;
}

status_t ZCheckBox::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZControl::Archive(archive, deep);
    if (status == Z_OK)
        archive->AddString("class", "ZCheckBox");
    return status;
}
