#pragma once
// A one-line field of the password dialog. Tab is not typed: it moves the focus on (Shift-Tab
// back). Enter presses the window's default button. A masked
// field shows one "*" per character typed and keeps the real text aside, so the secret
// is never drawn, never copied to the clipboard and never in the view's own text.

#include <string>
#include <vector>

#include "zel/interface/TextView.h"

enum class Masking { Plain, Masked };

class TabTextView : public ZTextView {
public:
    TabTextView(ZRect frame, const char* name, Masking masking);
    ~TabTextView() override;

    bool IsMasked() const { return mMasking == Masking::Masked; }
    // The text as typed (for a plain field, the text shown).
    std::string ActualText() const;

    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;

protected:
    void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs) override;
    void DeleteText(int32 fromOffset, int32 toOffset) override;

private:
    // The byte offset in the real text of the character shown at `shown`.
    size_t ActualOffset(int32 shown) const;

    Masking mMasking;
    std::string mActual;
    // The byte length of each character of the real text, one per "*" shown.
    std::vector<int32> mCharBytes;
};
