#pragma once
// The text view of a text field, password field or text area. A password view shows one
// mask per character and keeps the typed text apart; that text never reaches the screen or
// the clipboard (Copy and Cut do nothing there). A single-line view drops line breaks,
// moves the focus on Tab and gives Enter to its glyph, which may submit the form. Every
// change of the text tells the glyph.

#include <string>

#include "platform/FormControlView.h"
#include "zel/interface/TextView.h"

class ZelInputText;

class MonoText : public ZTextView, public FormControlView {
public:
    static constexpr char kMask = '*';

    MonoText(ZRect frame, const char* name, ZRect textRect, ZelInputText* glyph, bool password, const void* owner);
    ~MonoText() override;

    void AttachedToWindow() override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void Cut(ZClipboard* clipboard) override;
    void Copy(ZClipboard* clipboard) override;
    void Paste(ZClipboard* clipboard) override;

    // A single-line view takes no line breaks and passes Tab and Enter on.
    void SetSingleLine(bool single);
    bool IsSingleLine() const { return mSingleLine; }
    bool IsPassword() const { return mPassword; }
    // What was typed: for a password the real text, otherwise the view's text.
    std::string ActualText() const;

    void ForgetGlyph() override { mGlyph = nullptr; }
    ZView* ControlView() override;
    // The glyph's view is this one, or a scroll view around it for a text area.
    void SetPlaced(FormControlView* placed) { mPlaced = placed; }

protected:
    void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs) override;
    void DeleteText(int32 fromOffset, int32 toOffset) override;

private:
    // The byte offset in the real text of the character at mask offset `masks`.
    int32 ActualOffset(int32 masks) const;

    ZelInputText* mGlyph;
    FormControlView* mPlaced = this;
    std::string mActual;
    bool mPassword;
    bool mSingleLine = true;
};
