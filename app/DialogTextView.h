#pragma once
// A text field of a small dialog that tells its parent of every change of its text, typed,
// pasted or set by the program, by calling the parent's KeyDown (with no bytes when the
// change was not typed), so the dialog's buttons can follow the text. Enter presses the
// window's default button; a click first brings the window to the front.

#include "zel/interface/TextView.h"

class DialogTextView : public ZTextView {
public:
    DialogTextView(ZRect frame, const char* name, ZRect textRect, uint32 resizingMode, uint32 flags);
    ~DialogTextView() override;

    void MouseDown(ZPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

protected:
    void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs) override;
    void DeleteText(int32 fromOffset, int32 toOffset) override;
};
