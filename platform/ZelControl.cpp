/*
 * Ties a form glyph to a platform view that is made once, by the first layout whose port has a
 * page view. Layout creates and measures the view and gives the glyph its size; SetTop, SetLeft
 * and OffsetBy then carry the glyph's position to the view through MoveView. For checks the glyph
 * leads: mChecked is the state and ShowCheck copies it to the view. mView is null before creation
 * and after ForgetView, so the methods test it, while mCreated stays set and prevents a second
 * view.
 */
#include "platform/ZelControl.h"

#include <cmath>
#include <cstring>

#include "document/Form.h"
#include "draw/DrawPort.h"
#include "html/HTMLTags.h"
#include "layout/AnchorDocument.h"
#include "platform/FormButtons.h"
#include "platform/PageView.h"
#include "platform/ZelDrawPort.h"
#include "platform/ZelFormControls.h"
#include "zel/interface/Window.h"

namespace {

FormControlView* Placed(ZControl* view)
{
    return dynamic_cast<FormControlView*>(view);
}

}  // namespace

ZelControl::ZelControl(LayoutDocument* document, AnchorDocument* scripts, const void* owner, int16 type)
    : InputGlyph(document, scripts, InputKind::Shown), mOwner(owner)
{
    SetType(type);
}

ZelControl::~ZelControl()
{
    if (mView)
        FormControlView::Release(Placed(mView));
}

bool ZelControl::IsButton() const
{
    return GetType() == kValueButton || IsSubmit() || IsReset();
}

void ZelControl::MoveView()
{
    FormControlView* placed = Placed(mView);
    if (!placed)
        return;
    placed->SetDocumentLeft(GetLeft() + kViewInset);
    placed->SetDocumentTop(GetTop() + kViewInset);
    placed->Position();
}

void ZelControl::SetTop(float top)
{
    InputGlyph::SetTop(top);
    MoveView();
}

void ZelControl::SetLeft(float left)
{
    InputGlyph::SetLeft(left);
    MoveView();
}

void ZelControl::OffsetBy(const ZPoint& delta)
{
    InputGlyph::OffsetBy(delta);
    MoveView();
}

// The view has one size, so the minimum and maximum widths are the same. Layout must run first,
// because the width is not known until the view has been measured.
float ZelControl::GetMinUsedWidth(DrawPort* port)
{
    Layout(port);
    return GetWidth();
}

float ZelControl::GetMaxUsedWidth(DrawPort* port)
{
    Layout(port);
    return GetWidth();
}

void ZelControl::Layout(DrawPort* port)
{
    if (mCreated)
        return;
    auto* screen = dynamic_cast<ZelDrawPort*>(port);
    ZView* page = screen ? screen->GetView() : nullptr;
    // With an ascent of 9.2 and a descent of 2.5 the side is 12, giving 20 by 18. mCreated stays
    // false, so a later layout on a port with a view still creates the control.
    if (!page) {
        // A port with no view gets the room of a small box.
        float side = std::ceil(port->GetFontAscent() + port->GetFontDescent());
        SetWidth(side + 8);
        SetHeight(side + 6);
        return;
    }
    Create(page);
}

void ZelControl::Create(ZView* page)
{
    mCreated = true;
    ZRect frame(0, 0, 10, 10);
    frame.OffsetBy(FormControlView::kParkedLeft, 0);
    if (IsButton()) {
        ZString label(InputGlyph::GetValue());
        FormControlTexts texts = GetFormControlTexts();
        if (label.IsEmpty() && IsSubmit() && texts.submitLabel)
            label = texts.submitLabel;
        if (label.IsEmpty() && IsReset() && texts.resetLabel)
            label = texts.resetLabel;
        if (label.IsEmpty() && GetType() == kValueButton && texts.buttonLabel)
            label = texts.buttonLabel;
        auto* button = new Button(frame, label.String(), this, mOwner);
        ZFont font;
        button->GetFont(&font);
        FormControlView::PageFont(dynamic_cast<PageView*>(page), false, 1, &font);
        button->SetFont(&font);
        mView = button;
    } else if (IsRadio()) {
        mView = new DumbRadioButton(frame, this, mOwner);
    } else {
        mView = new CheckBox(frame, this, mOwner);
    }
    // The qualified call goes straight to ZControl, past any SetValue of the view's own class, so
    // showing the state does not count as a press.
    mView->ZControl::SetValue(mChecked ? Z_CONTROL_ON : Z_CONTROL_OFF);
    page->AddChild(mView);
    mView->ResizeToPreferred();
    ZRect placed = mView->Frame();
    // The 8 leaves kViewInset (4) on the left and as much on the right; the 6 leaves 4 above and 2
    // below.
    SetWidth(placed.right - placed.left + 8);
    SetHeight(placed.bottom - placed.top + 6);
    MoveView();
}

void ZelControl::ShowCheck()
{
    if (mView && !IsButton())
        mView->ZControl::SetValue(mChecked ? Z_CONTROL_ON : Z_CONTROL_OFF);
}

void ZelControl::SetUserValues(const char* value, bool checked, const CLinkedList* options)
{
    InputGlyph::SetUserValues(value, checked, options);
    ShowCheck();
}

void ZelControl::SetCheck(bool checked, DrawPort*)
{
    if (IsButton())
        return;
    mChecked = checked;
    // Only checking touches the group. Unchecking the others comes back here with false, so it
    // does not start another round.
    if (checked && IsRadio())
        CheckRadio();
    ShowCheck();
}

bool ZelControl::GetCheck() const
{
    return mChecked;
}

void ZelControl::CheckRadio()
{
    // A radio button outside a form has no group, and nothing else is unchecked.
    auto* form = dynamic_cast<Form*>(GetForm());
    if (!form)
        return;
    for (int32 i = 0; InputGlyph* input = form->GetInput(i); i++) {
        if (input == this || !input->IsRadio() || strcmp(input->GetName(), GetName()) != 0)
            continue;
        if (input->GetCheck()) {
            input->SetCheck(false, nullptr);
            input->ValueChanged();
        }
    }
}

void ZelControl::Reset(DrawPort* port)
{
    InputGlyph::Reset(port);
    ShowCheck();
}

// Check boxes and radio buttons count while checked ("on" without a VALUE); a plain button
// sends nothing; SUBMIT and RESET send their NAME and VALUE when they are the activator.
void ZelControl::Submit(uint32 encoding, ZString& out)
{
    out = "";
    if (GetType() == kValueButton)
        return;
    if (IsButton()) {
        InputGlyph::Submit(encoding, out);
        return;
    }
    if (!mChecked)
        return;
    // The value must be set before the base class builds the output, or a checked box without a
    // VALUE would have none to send.
    if (*InputGlyph::GetValue() == '\0')
        InputGlyph::SetValue("on", true);
    InputGlyph::Submit(encoding, out);
}

void ZelControl::SetValue(const char* value, bool force)
{
    InputGlyph::SetValue(value, force);
    if (mView && IsButton())
        mView->SetLabel(InputGlyph::GetValue());
}

void ZelControl::Blur()
{
    if (mView && mView->Window())
        mView->MakeFocus(false);
}

void ZelControl::Focus()
{
    if (mView && mView->Window())
        mView->MakeFocus(true);
}

void ZelControl::Click()
{
    Pressed();
}

void ZelControl::Pressed()
{
    if (IsButton()) {
        if (mView)
            FormControlView::PostToPage(mView, FormControlCode(GetType()), this);
        return;
    }
    if (IsRadio()) {
        // Pressing a radio button that is already checked changes nothing and reports nothing.
        if (mChecked)
            return;
        SetCheck(true, nullptr);
    } else {
        SetCheck(!mChecked, nullptr);
    }
    // The state is complete, group included, before the change is reported. This happens without a
    // view too; only the message to the page needs one.
    ValueChanged();
    if (mView)
        FormControlView::PostToPage(mView, FormControlCode(GetType()), nullptr);
}

void ZelControl::ForgetView(ZControl* view)
{
    // The comparison keeps a call about some other view from clearing the current one.
    if (view == mView)
        mView = nullptr;
}
