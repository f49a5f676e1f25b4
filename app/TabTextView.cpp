#include "app/TabTextView.h"

#include <algorithm>
#include <cstring>
#include <numeric>


namespace {

constexpr char kMaskChar = '*';

bool IsContinuationByte(char byte)
{
    return (uint8(byte) & 0xC0) == 0x80;
}

// The byte lengths of the characters of a UTF-8 text; a stray continuation byte counts as a
// character of its own, so that every byte belongs to exactly one "*".
std::vector<int32> CharacterLengths(const char* text, int32 length)
{
    std::vector<int32> lengths;
    for (int32 at = 0; at < length;) {
        int32 end = at + 1;
        while (end < length && IsContinuationByte(text[end]) && !IsContinuationByte(text[at]))
            end++;
        lengths.push_back(end - at);
        at = end;
    }
    return lengths;
}

// Overwrites a secret before its memory is given back.
void Wipe(std::string& text)
{
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace

TabTextView::TabTextView(ZRect frame, const char* name, Masking masking)
    : ZTextView(frame, name, frame.OffsetToCopy(0, 0).InsetByCopy(2, 1), Z_FOLLOW_LEFT_RIGHT,
                Z_WILL_DRAW | Z_NAVIGABLE),
      mMasking(masking)
{
    SetWordWrap(false);
    // A user name or password is one line: a pasted line break would end up in a protocol line.
    DisallowChar('\n');
    DisallowChar('\r');
    // Room for any password typed, so that growing never leaves a copy in freed memory.
    mActual.reserve(256);
}

TabTextView::~TabTextView()
{
    Wipe(mActual);
}

std::string TabTextView::ActualText() const
{
    return IsMasked() ? mActual : std::string(Text());
}

void TabTextView::KeyDown(const char* bytes, int32 numBytes)
{
    // Tab moves the focus at once, not through a message to the window: keys typed after it
    // may already wait in the window's queue, and must reach the next field, not this one.
    if (numBytes == 1 && (bytes[0] == Z_TAB || bytes[0] == Z_ENTER)) {
        ZView::KeyDown(bytes, numBytes);
        return;
    }
    ZTextView::KeyDown(bytes, numBytes);
}

void TabTextView::MakeFocus(bool focus)
{
    ZTextView::MakeFocus(focus);
    if (focus)
        SelectAll();
    // The parent draws the focus mark around the field.
    if (Parent() != nullptr)
        Parent()->Invalidate();
}

size_t TabTextView::ActualOffset(int32 shown) const
{
    const size_t count = std::min(size_t(std::max(shown, 0)), mCharBytes.size());
    return size_t(std::accumulate(mCharBytes.begin(), mCharBytes.begin() + ptrdiff_t(count), int32(0)));
}

void TabTextView::InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs)
{
    if (!IsMasked()) {
        ZTextView::InsertText(text, length, offset, runs);
        return;
    }
    const std::vector<int32> lengths = CharacterLengths(text, length);
    const int32 shownOffset = std::clamp(offset, int32(0), int32(mCharBytes.size()));
    mActual.insert(ActualOffset(shownOffset), text, size_t(length));
    mCharBytes.insert(mCharBytes.begin() + shownOffset, lengths.begin(), lengths.end());
    const std::string stars(lengths.size(), kMaskChar);
    ZTextView::InsertText(stars.data(), int32(stars.size()), shownOffset, runs);
}

void TabTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
    if (IsMasked()) {
        const int32 from = std::clamp(fromOffset, int32(0), int32(mCharBytes.size()));
        const int32 to = std::clamp(toOffset, from, int32(mCharBytes.size()));
        const size_t actualFrom = ActualOffset(from);
        const size_t actualTo = ActualOffset(to);
        // Wipe the bytes that move or go, so no copy of the secret is left behind the text.
        std::string rest = mActual.substr(actualTo);
        explicit_bzero(mActual.data() + actualFrom, mActual.size() - actualFrom);
        mActual.resize(actualFrom);
        mActual += rest;
        Wipe(rest);
        mCharBytes.erase(mCharBytes.begin() + from, mCharBytes.begin() + to);
    }
    ZTextView::DeleteText(fromOffset, toOffset);
}
