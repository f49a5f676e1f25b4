/*
 * Edits the text of a form field and, for passwords, keeps the typed bytes in mActual beside the
 * masks on screen. InsertText and DeleteText change both texts together and then tell the glyph;
 * ActualOffset translates between them. KeyDown sorts out Tab and Enter before the text view sees
 * them. The view shown in the page is mPlaced, which may be a scroll view around this one.
 */
#include "platform/MonoText.h"

#include "platform/ZelInputText.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/Window.h"

namespace {

bool IsContinuationByte(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx. In C3 A9, one character, A9 & C0 is 80 but
    // C3 & C0 is C0, so only the second byte matches.
    return (uint8(c) & 0xC0) == 0x80;
}

}  // namespace

MonoText::MonoText(ZRect frame, const char* name, ZRect textRect, ZelInputText* glyph, bool password,
    const void* owner)
    : ZTextView(frame, name, textRect, 0x1212, 0x22000000),
      FormControlView(owner),
      mGlyph(glyph),
      mPassword(password)
{
}

MonoText::~MonoText()
{
    if (mGlyph)
        mGlyph->ForgetTextView(this);
}

ZView* MonoText::ControlView()
{
    return this;
}

void MonoText::AttachedToWindow()
{
    // The page font is set here and not in the constructor, because PageFont finds the page view
    // through the parents.
    ZTextView::AttachedToWindow();
    ZFont font;
    GetFont(&font);
    PageFont(this, true, 3, &font);
    SetFontAndColor(&font, Z_FONT_ALL);
}

void MonoText::SetSingleLine(bool single)
{
    mSingleLine = single;
    if (single) {
        DisallowChar('\n');
        DisallowChar('\r');
    } else {
        AllowChar('\n');
        AllowChar('\r');
    }
}

void MonoText::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && bytes[0] == Z_TAB && mSingleLine) {
        // Calling ZView directly skips the text view, which would otherwise get the Tab as input.
        ZView::KeyDown(bytes, numBytes);
        return;
    }
    if (numBytes == 1 && bytes[0] == Z_ENTER) {
        // A false answer from the glyph ends the handling. After a true one, a text area still
        // inserts the line break and a single-line view does not.
        if (mGlyph && !mGlyph->SpecialKey(Z_ENTER))
            return;
        if (mSingleLine)
            return;
    }
    ZTextView::KeyDown(bytes, numBytes);
}

void MonoText::MakeFocus(bool focus)
{
    ZTextView::MakeFocus(focus);
    if (focus)
        mPlaced->ShowInPage();
}

// The masks are all a password view could give, and they would tell the length: nothing.
void MonoText::Cut(ZClipboard* clipboard)
{
    if (!mPassword)
        ZTextView::Cut(clipboard);
}

void MonoText::Copy(ZClipboard* clipboard)
{
    if (!mPassword)
        ZTextView::Copy(clipboard);
}

void MonoText::Paste(ZClipboard* clipboard)
{
    ZTextView::Paste(clipboard);
    Invalidate();
}

std::string MonoText::ActualText() const
{
    return mPassword ? mActual : std::string(Text(), size_t(TextLength()));
}

int32 MonoText::ActualOffset(int32 masks) const
{
    // With the bytes C3 A9 61, one mask leads to offset 2 and two masks to 3. A count past the end
    // stops at the length.
    int32 offset = 0;
    int32 length = int32(mActual.size());
    for (int32 seen = 0; seen < masks && offset < length; seen++) {
        offset++;
        while (offset < length && IsContinuationByte(mActual[size_t(offset)]))
            offset++;
    }
    return offset;
}

void MonoText::InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs)
{
    // Line breaks are filtered here too, as inserted text may hold more than one typed character.
    std::string kept;
    for (int32 i = 0; i < length; i++) {
        if (!(mSingleLine && (text[i] == '\n' || text[i] == '\r')))
            kept += text[i];
    }
    if (mPassword) {
        std::string masks;
        // One mask for each character, not each byte: C3 A9 61 gives two.
        for (char c : kept) {
            if (!IsContinuationByte(c))
                masks += kMask;
        }
        mActual.insert(size_t(ActualOffset(offset)), kept);
        ZTextView::InsertText(masks.data(), int32(masks.size()), offset, runs);
    } else {
        ZTextView::InsertText(kept.data(), int32(kept.size()), offset, runs);
    }
    // The glyph is told last, when the masks and mActual agree again, so ActualText already gives
    // the new value.
    if (mGlyph)
        mGlyph->ValueChanged();
}

void MonoText::DeleteText(int32 fromOffset, int32 toOffset)
{
    if (mPassword) {
        // Both ends are worked out before the erase, while mActual still matches the masks.
        int32 from = ActualOffset(fromOffset);
        int32 to = ActualOffset(toOffset);
        if (to > from)
            mActual.erase(size_t(from), size_t(to - from));
    }
    ZTextView::DeleteText(fromOffset, toOffset);
    if (mGlyph)
        mGlyph->ValueChanged();
}
