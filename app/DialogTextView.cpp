/*
 * Wraps the text view's input and editing hooks so that the base class does its work first and the
 * parent is told afterwards through its KeyDown. The parent gets no description of the change and
 * has to read the field itself.
 */
#include "app/DialogTextView.h"

#include "zel/interface/Button.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/Window.h"

DialogTextView::DialogTextView(ZRect frame, const char* name, ZRect textRect, uint32 resizingMode, uint32 flags)
    : ZTextView(frame, name, textRect, resizingMode, flags)
{
}

DialogTextView::~DialogTextView() = default;

void DialogTextView::MouseDown(ZPoint where)
{
    if (Window())
        Window()->Activate(true);
    ZTextView::MouseDown(where);
}

void DialogTextView::KeyDown(const char* bytes, int32 numBytes)
{
    // The field holds one line: Enter does what the dialog's default button does.
    if (bytes && numBytes > 0 && bytes[0] == Z_ENTER) {
        ZButton* button = Window() ? Window()->DefaultButton() : nullptr;
        // Enter is swallowed even when there is no default button or it is disabled, so it never
        // reaches the text or the parent.
        if (button && button->IsEnabled())
            button->Invoke();
        return;
    }
    ZTextView::KeyDown(bytes, numBytes);
    if (Parent())
        Parent()->KeyDown(bytes, numBytes);
}

void DialogTextView::InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs)
{
    // The edit comes before the call: FindPanel::KeyDown reads TextLength and must see the new
    // length.
    ZTextView::InsertText(text, length, offset, runs);
    if (Parent())
        Parent()->KeyDown(nullptr, 0);
}

void DialogTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
    ZTextView::DeleteText(fromOffset, toOffset);
    if (Parent())
        Parent()->KeyDown(nullptr, 0);
}
