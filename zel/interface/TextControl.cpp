/*
 * Wraps a text view as a control: the control draws label, frame and focus mark, while an inner
 * field holds the text and takes the focus. The field's overrides report back to the control, so
 * typing, pasting and SetText lead to the same modification message. The divider fixes the field's
 * place, and the frame is worked out again whenever the divider or the control's size changes.
 */
#include "zel/interface/TextControl.h"

#include <cmath>

#include "zel/app/ZMessage.h"
#include "zel/interface/ControlLook.h"
#include "zel/interface/TextView.h"

// The text view inside: Tab and Enter belong to the control, changes are reported to it.
class ZTextControl::Field : public ZTextView {
public:
    // The text rectangle is in the field's own coordinates, so the frame is moved to the origin
    // before being inset.
    Field(ZTextControl* owner, ZRect frame)
        : ZTextView(frame, "_input_", frame.OffsetToCopy(0, 0).InsetByCopy(2, 1), Z_FOLLOW_LEFT_RIGHT,
                    Z_WILL_DRAW | Z_NAVIGABLE),
          mOwner(owner)
    {
        SetWordWrap(false);
    }

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        // Tab and Enter must not reach ZTextView::KeyDown, which would insert them as text.
        if (numBytes == 1 && bytes[0] == Z_TAB) {
            ZView::KeyDown(bytes, numBytes);
        } else if (numBytes == 1 && bytes[0] == Z_ENTER) {
            if (mOwner->Message() != nullptr)
                mOwner->Invoke();
            else
                ZView::KeyDown(bytes, numBytes);
        } else {
            ZTextView::KeyDown(bytes, numBytes);
        }
    }

    void MakeFocus(bool focus) override
    {
        ZTextView::MakeFocus(focus);
        // With the whole text selected, the next key typed replaces it.
        if (focus)
            SelectAll();
        // The focus mark lies in the control's drawing, not in the field's.
        mOwner->Invalidate();
    }

protected:
    // Edits pass through InsertText and DeleteText, and the control is told afterwards, so Text()
    // is already up to date. Typing over a selection calls both and so reports twice.
    void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs) override
    {
        ZTextView::InsertText(text, length, offset, runs);
        mOwner->TextChanged();
    }
    void DeleteText(int32 from, int32 to) override
    {
        ZTextView::DeleteText(from, to);
        mOwner->TextChanged();
    }

private:
    ZTextControl* mOwner;
};

// Z_NAVIGABLE is taken off the control because the field has it; with both, keyboard navigation
// would stop twice.
ZTextControl::ZTextControl(ZRect frame, const char* name, const char* label, const char* text, ZMessage* message,
                           uint32 resizingMode, uint32 flags)
    : ZControl(frame, name, label, message, resizingMode, flags & ~Z_NAVIGABLE), mDivider(0)
{
    // Must be set before FieldFrame is called. Without a label it stays 0, and Draw then skips the
    // label.
    if (label != nullptr && label[0] != '\0')
        mDivider = std::ceil(StringWidth(label)) + 5;
    mTextView = new Field(this, FieldFrame());
    AddChild(mTextView);
    // No modification message exists yet, so the initial text is not reported.
    if (text != nullptr)
        mTextView->SetText(text);
}

ZTextControl::~ZTextControl() = default;

// Centres the field and leaves two pixels for the frame around it. In a control 24 high with a
// line height of 14, the field is 16 high and spans 4 to 19.
ZRect ZTextControl::FieldFrame() const
{
    ZRect bounds = Bounds().OffsetToCopy(0, 0);
    float height = ControlLook::LineHeight(this) + 2;
    float top = std::floor((bounds.Height() + 1 - height) / 2);
    return ZRect(mDivider + 2, top, bounds.right - 2, top + height - 1);
}

void ZTextControl::SetText(const char* text)
{
    mTextView->SetText(text);
}

const char* ZTextControl::Text() const
{
    return mTextView->Text();
}

void ZTextControl::SetDivider(float divider)
{
    mDivider = divider;
    ZRect frame = FieldFrame();
    mTextView->MoveTo(frame.left, frame.top);
    mTextView->ResizeTo(frame.Width(), frame.Height());
    Invalidate();
}

void ZTextControl::SetModificationMessage(ZMessage* message)
{
    // Deletes the message held before; null turns the reports off.
    mModificationMessage.reset(message);
}

void ZTextControl::TextChanged()
{
    if (mModificationMessage != nullptr && Window() != nullptr)
        Invoke(mModificationMessage.get());
}

void ZTextControl::SetEnabled(bool enabled)
{
    ZControl::SetEnabled(enabled);
    mTextView->MakeEditable(enabled);
    mTextView->MakeSelectable(enabled);
    // Taking the flag away lets keyboard navigation pass over a disabled field.
    mTextView->SetFlags(enabled ? mTextView->Flags() | Z_NAVIGABLE : mTextView->Flags() & ~Z_NAVIGABLE);
}

void ZTextControl::MakeFocus(bool focus)
{
    // The focus belongs to the field, never to the control around it.
    mTextView->MakeFocus(focus);
}

void ZTextControl::Draw(ZRect)
{
    // Negative insets widen the rectangle into the two pixels FieldFrame left free.
    ZRect field = mTextView->Frame().InsetByCopy(-2, -2);
    ControlLook::DrawFrame(this, field, false, nullptr);
    if (mTextView->IsFocus())
        ControlLook::DrawFocusMark(this, field.InsetByCopy(1, 1));
    if (mDivider > 0)
        ControlLook::DrawLabel(this, Label(), ZPoint(0, ControlLook::CenteredBaseline(this, Bounds())), IsEnabled());
}

void ZTextControl::FrameResized(float, float)
{
    // The divider is unchanged; the call refits the field to the new bounds.
    SetDivider(mDivider);
}

void ZTextControl::GetPreferredSize(float* width, float* height)
{
    if (width != nullptr)
        *width = mDivider + 100;
    if (height != nullptr)
        *height = ControlLook::LineHeight(this) + 8;
}
