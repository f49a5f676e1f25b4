/*
 * Shows the current choice of a menu as a button and lets the user change it. A click on the
 * button or a key calls Open, which sets mOpen and hands the menu to a MenuSession; the session's
 * end message clears mOpen, chooses the item if there is one and redraws. Draw looks up the marked
 * item each time, so the field keeps no copy of the choice.
 */
#include "zel/interface/MenuField.h"

#include <cmath>

#include "zel/app/ZMessage.h"
#include "zel/interface/ControlLook.h"
#include "zel/interface/Menu.h"
#include "zel/interface/MenuWindow.h"
#include "zel/interface/Window.h"

ZMenuField::ZMenuField(ZRect frame, const char* name, const char* label, ZMenu* menu, uint32 resizingMode,
                       uint32 flags)
    : ZView(frame, name, resizingMode, flags), mMenu(menu), mLabel(label != nullptr ? label : "")
{
    // The button starts 5 past the rounded-up label width: a label 40.3 wide gives 46. Without a
    // label the button fills the field.
    mDivider = mLabel.empty() ? 0 : std::ceil(StringWidth(mLabel.c_str())) + 5;
    if (mMenu != nullptr)
        mMenu->SetRadioMode(true);
}

ZMenuField::~ZMenuField() = default;

void ZMenuField::SetLabel(const char* label)
{
    mLabel = label != nullptr ? label : "";
    Invalidate();
}

void ZMenuField::SetDivider(float divider)
{
    mDivider = divider;
    Invalidate();
}

void ZMenuField::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    Invalidate();
}

ZRect ZMenuField::ButtonFrame() const
{
    ZRect bounds = Bounds();
    return ZRect(bounds.left + mDivider, bounds.top, bounds.right, bounds.bottom);
}

void ZMenuField::AttachedToWindow()
{
    if (Parent() != nullptr)
        SetViewColor(Parent()->ViewColor());
    else
        SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    // Only items without a valid target get the window; targets set beforehand stay.
    if (mMenu != nullptr && Window() != nullptr) {
        for (int32 i = 0; i < mMenu->CountItems(); i++) {
            if (!mMenu->ItemAt(i)->Messenger().IsValid())
                mMenu->ItemAt(i)->SetTarget(Window());
        }
    }
}

void ZMenuField::Draw(ZRect)
{
    if (mDivider > 0)
        ControlLook::DrawLabel(this, mLabel.c_str(), ZPoint(0, ControlLook::CenteredBaseline(this, Bounds())), mEnabled);
    ZRect button = ButtonFrame();
    rgb_color fill = ui_color(Z_CONTROL_BACKGROUND_COLOR);
    ZRect inner = ControlLook::DrawFrame(this, button, !mOpen, &fill);
    ZMenuItem* marked = mMenu != nullptr ? mMenu->FindMarked() : nullptr;
    // Without a menu the button shows an empty text, so the pointer is never followed when null.
    const char* shown = marked != nullptr ? marked->Label() : (mMenu != nullptr ? mMenu->Name() : "");
    ControlLook::DrawLabel(this, shown, ZPoint(inner.left + 4, ControlLook::CenteredBaseline(this, inner)), mEnabled);
    float middle = std::floor((inner.top + inner.bottom) / 2);
    ZPoint arrow[] = {ZPoint(inner.right - 12, middle - 2), ZPoint(inner.right - 4, middle - 2),
                      ZPoint(inner.right - 8, middle + 2)};
    SetHighColor(ui_color(Z_CONTROL_TEXT_COLOR));
    FillPolygon(arrow, 3);
    if (IsFocus())
        ControlLook::DrawFocusMark(this, inner);
}

void ZMenuField::Open()
{
    // While mOpen is set a second click or key does nothing, so one field never has two sessions
    // showing the same menu.
    if (!mEnabled || mOpen || mMenu == nullptr)
        return;
    mOpen = true;
    Invalidate();
    ZRect button = ConvertToScreen(ButtonFrame());
    auto session = std::make_shared<MenuSession>(ZMessenger(this));
    session->Open(mMenu.get(), ZPoint(button.left, button.bottom + 1), 0);
}

void ZMenuField::MouseDown(ZPoint where)
{
    if (ButtonFrame().Contains(where))
        Open();
}

void ZMenuField::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && (bytes[0] == Z_SPACE || bytes[0] == Z_DOWN_ARROW))
        Open();
    else
        ZView::KeyDown(bytes, numBytes);
}

void ZMenuField::MakeFocus(bool focus)
{
    // A disabled field refuses the focus but can still give it up.
    if (focus && !mEnabled)
        return;
    ZView::MakeFocus(focus);
    Invalidate();
}

void ZMenuField::MessageReceived(ZMessage* message)
{
    if (message->what != kMenuSessionEnded) {
        ZView::MessageReceived(message);
        return;
    }
    // Cleared whether or not an item was chosen, so the field can open again.
    mOpen = false;
    void* item = nullptr;
    if (message->FindPointer("item", &item) == Z_OK)
        ZMenu::Choose(static_cast<ZMenuItem*>(item));
    Invalidate();
}
