/*
 * Draws a round mark with a label and keeps at most one button of a group on when values are set
 * through SetValue. Activate goes through SetValue, which stores the button's own value and then
 * clears its siblings through the base class, and only then sends the message. The group is not
 * stored anywhere: it is looked up among the parent's children, or the window's, at each call.
 */
#include "zel/interface/RadioButton.h"

#include <cmath>

#include "zel/app/ZMessage.h"
#include "zel/interface/ControlLook.h"
#include "zel/interface/Window.h"

namespace {

constexpr float kMarkSize = 12;
constexpr float kLabelGap = 5;

}  // namespace

ZRadioButton::ZRadioButton(ZRect frame, const char* name, const char* label, ZMessage* message,
                           uint32 resizingMode, uint32 flags)
    : ZControl(frame, name, label, message, resizingMode, flags)
{
}

void ZRadioButton::SetValue(int32 value)
{
    ZControl::SetValue(value);
    // Turning a button off leaves the others alone, so a group can end up with none on.
    if (value == Z_CONTROL_OFF)
        return;
    auto turnOff = [this](ZView* sibling) {
        ZRadioButton* other = dynamic_cast<ZRadioButton*>(sibling);
        // The qualified call sets the value alone and skips any override of SetValue in the
        // sibling.
        if (other != nullptr && other != this)
            other->ZControl::SetValue(Z_CONTROL_OFF);
    };
    if (ZView* parent = Parent()) {
        for (int32 i = 0; i < parent->CountChildren(); i++)
            turnOff(parent->ChildAt(i));
    } else if (ZWindow* window = Window()) {
        for (int32 i = 0; i < window->CountChildren(); i++)
            turnOff(window->ChildAt(i));
    }
}

void ZRadioButton::Activate()
{
    if (Value() != Z_CONTROL_OFF)
        return;
    // The group is up to date before the message goes out, so a receiver never finds two buttons
    // on because of this click.
    SetValue(Z_CONTROL_ON);
    Invoke();
}

void ZRadioButton::Draw(ZRect)
{
    ZRect bounds = Bounds();
    // Centres the mark on a whole pixel: in a button 19 pixels high, (19 - 12) / 2 is 3.5, so the
    // mark covers rows 3 to 14.
    float top = std::floor(bounds.top + (bounds.Height() + 1 - kMarkSize) / 2);
    ZRect mark(bounds.left + 1, top, bounds.left + kMarkSize, top + kMarkSize - 1);
    SetHighColor(IsPressed() ? make_color(200, 200, 200) : ui_color(Z_DOCUMENT_BACKGROUND_COLOR));
    FillEllipse(mark);
    SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
    StrokeEllipse(mark);
    if (Value() != Z_CONTROL_OFF) {
        SetHighColor(IsEnabled() ? ui_color(Z_CONTROL_TEXT_COLOR) : make_color(144, 144, 144));
        FillEllipse(mark.InsetByCopy(3, 3));
    }
    float x = mark.right + kLabelGap;
    ControlLook::DrawLabel(this, Label(), ZPoint(x, ControlLook::CenteredBaseline(this, bounds)), IsEnabled());
    if (IsFocus())
        ControlLook::DrawFocusMark(this, bounds);
}

void ZRadioButton::GetPreferredSize(float* width, float* height)
{
    if (width != nullptr)
        *width = kMarkSize + kLabelGap + std::ceil(StringWidth(Label())) + 3;
    if (height != nullptr)
        *height = std::max(kMarkSize, ControlLook::LineHeight(this)) + 2;
}

ZRadioButton::ZRadioButton(ZMessage* archive) : ZControl(archive)
{
}

ZArchivable* ZRadioButton::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZRadioButton") ? new ZRadioButton(archive) : nullptr;
}

status_t ZRadioButton::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZControl::Archive(archive, deep);
    // Must stay the same name that Instantiate checks.
    if (status == Z_OK)
        archive->AddString("class", "ZRadioButton");
    return status;
}
