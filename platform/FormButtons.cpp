/*
 * Connects push button, check box and radio button views to the page controls they stand for.
 * Activation is passed to the control's Pressed, and a view being destroyed tells its control to
 * forget it. Gaining the focus calls ShowInPage; the check box and radio button also redraw
 * themselves so that their focus frame comes and goes.
 */
#include "platform/FormButtons.h"

#include "platform/ZelControl.h"
#include "zel/interface/InterfaceDefs.h"

namespace {

constexpr uint32 kResizing = 0x1212;
constexpr uint32 kFlags = 0x22000000;

// The focus frame round a check box or radio button, drawn only while it has the focus (the
// control's own drawing erases it after).
void DrawFocusFrame(ZView* view)
{
    if (!view->IsFocus())
        return;
    // The old high colour is put back so that later drawing in the view keeps its own colour.
    rgb_color high = view->HighColor();
    view->SetHighColor(ui_color(Z_KEYBOARD_NAVIGATION_COLOR));
    view->StrokeRect(view->Bounds());
    view->SetHighColor(high);
}

}  // namespace

Button::Button(ZRect frame, const char* label, ZelControl* glyph, const void* owner)
    : ZButton(frame, "Button", label, nullptr, kResizing, kFlags), FormControlView(owner), mGlyph(glyph)
{
}

Button::~Button()
{
    // A view may have been given no control, so null is allowed here and in Activate.
    if (mGlyph)
        mGlyph->ForgetView(this);
}

void Button::Activate()
{
    if (mGlyph)
        mGlyph->Pressed();
}

void Button::MakeFocus(bool focus)
{
    ZButton::MakeFocus(focus);
    if (focus)
        ShowInPage();
}

CheckBox::CheckBox(ZRect frame, ZelControl* glyph, const void* owner)
    : ZCheckBox(frame, "CheckBox", "", nullptr, kResizing, kFlags), FormControlView(owner), mGlyph(glyph)
{
}

CheckBox::~CheckBox()
{
    if (mGlyph)
        mGlyph->ForgetView(this);
}

void CheckBox::Activate()
{
    if (mGlyph)
        mGlyph->Pressed();
}

void CheckBox::Draw(ZRect update)
{
    // The base draws first, since its picture would otherwise cover the frame.
    ZCheckBox::Draw(update);
    DrawFocusFrame(this);
}

void CheckBox::MakeFocus(bool focus)
{
    ZCheckBox::MakeFocus(focus);
    // Asked for on losing the focus as well as on gaining it, so that the old frame is erased.
    Invalidate();
    if (focus)
        ShowInPage();
}

DumbRadioButton::DumbRadioButton(ZRect frame, ZelControl* glyph, const void* owner)
    : ZRadioButton(frame, "RadioButton", "", nullptr, kResizing, kFlags), FormControlView(owner), mGlyph(glyph)
{
}

DumbRadioButton::~DumbRadioButton()
{
    if (mGlyph)
        mGlyph->ForgetView(this);
}

void DumbRadioButton::SetValue(int32 value)
{
    // Goes straight to ZControl, passing over ZRadioButton's own version, so nothing that class
    // adds to a value change runs here.
    ZControl::SetValue(value);
}

void DumbRadioButton::Activate()
{
    if (mGlyph)
        mGlyph->Pressed();
}

void DumbRadioButton::Draw(ZRect update)
{
    ZRadioButton::Draw(update);
    DrawFocusFrame(this);
}

void DumbRadioButton::MakeFocus(bool focus)
{
    ZRadioButton::MakeFocus(focus);
    Invalidate();
    if (focus)
        ShowInPage();
}
