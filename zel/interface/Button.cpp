/*
 * Draws a push button and keeps its default state in the window, not in the button. IsDefault
 * compares the window's default button with this one, so at most one button per window can be the
 * default, and drawing and preferred size both follow that answer. Pressing, focus and sending the
 * message come from ZControl.
 */
#include "zel/interface/Button.h"

#include <algorithm>
#include <cmath>

#include "zel/app/ZMessage.h"
#include "zel/interface/ControlLook.h"
#include "zel/interface/Window.h"

namespace {

// The default button's outer ring takes this many pixels on each side.
constexpr float kDefaultRing = 3;

}  // namespace

ZButton::ZButton(ZRect frame, const char* name, const char* label, ZMessage* message, uint32 resizingMode,
                 uint32 flags)
    : ZControl(frame, name, label, message, resizingMode, flags)
{
}

ZButton::~ZButton() = default;

void ZButton::MakeDefault(bool isDefault)
{
    ZWindow* window = Window();
    if (window == nullptr)
        return;
    if (isDefault)
        window->SetDefaultButton(this);
    else if (window->DefaultButton() == this)
        window->SetDefaultButton(nullptr);
    Invalidate();
}

bool ZButton::IsDefault() const
{
    return Window() != nullptr && Window()->DefaultButton() == this;
}

void ZButton::DetachedFromWindow()
{
    // This has to come while Window() still answers the window; otherwise the window would keep
    // pointing at a button that has left it.
    if (IsDefault())
        Window()->SetDefaultButton(nullptr);
    ZControl::DetachedFromWindow();
}

void ZButton::Draw(ZRect)
{
    ZRect frame = Bounds();
    if (IsDefault()) {
        SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
        StrokeRect(frame);
        // The button proper shrinks inside the ring, so a default button needs 6 more pixels each
        // way to keep its face the same size.
        frame.InsetBy(kDefaultRing, kDefaultRing);
    }
    rgb_color fill = IsPressed() ? make_color(160, 160, 160) : ui_color(Z_CONTROL_BACKGROUND_COLOR);
    ZRect inner = ControlLook::DrawFrame(this, frame, !IsPressed(), &fill);
    float width = StringWidth(Label());
    // Width() is one less than the pixels covered, hence the + 1. With inner from 5 to 94 and a
    // label 40 wide, x is 5 + (90 - 40) / 2 = 30.
    float x = std::floor(inner.left + (inner.Width() + 1 - width) / 2);
    ControlLook::DrawLabel(this, Label(), ZPoint(x, ControlLook::CenteredBaseline(this, inner)), IsEnabled());
    if (IsFocus())
        ControlLook::DrawFocusMark(this, inner.InsetByCopy(1, 1));
}

void ZButton::GetPreferredSize(float* width, float* height)
{
    float ring = IsDefault() ? 2 * kDefaultRing : 0;
    if (width != nullptr)
        *width = std::max(75.0f, std::ceil(StringWidth(Label())) + 20) + ring;
    if (height != nullptr)
        *height = ControlLook::LineHeight(this) + 10 + ring;
}

ZButton::ZButton(ZMessage* archive) : ZControl(archive)
{
}

ZArchivable* ZButton::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZButton") ? new ZButton(archive) : nullptr;
}

status_t ZButton::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZControl::Archive(archive, deep);
    if (status == Z_OK)
        archive->AddString("class", "ZButton");
    return status;
}
