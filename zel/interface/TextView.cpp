/*
 * Edits and shows text held as one UTF-8 string, in which positions are byte offsets. mLines holds
 * the offset where each displayed line starts, ascending and beginning with 0, and the conversions
 * between offsets, lines and points rest on it. Changes go through the virtual InsertText and
 * DeleteText, which alter the string, shift the selection and call Relayout, so the line table is
 * current before it is next used. Keys and pastes first pass Filtered, which applies the
 * disallowed characters and the size limit; calls from code do not. The selection runs from
 * mSelStart to mSelEnd, and mAnchor is the end that stays put while it is extended.
 */
#include "zel/interface/TextView.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include "zel/app/ZClipboard.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/ScrollBar.h"
#include "zel/interface/Utf8Reader.h"
#include "zel/interface/Window.h"

namespace {

const rgb_color kSelectionColor = {180, 200, 230, 255};

// Bytes with the high bit set belong to multi-byte UTF-8 characters; counting them as word bytes
// keeps SelectWordAt from stopping inside one.
bool IsWordByte(char c)
{
    return (uint8(c) & 0x80) != 0 || std::isalnum(uint8(c)) || c == '_';
}

// The characters of a piece of text with their byte offsets, as the font measures them.
struct Measured {
    std::vector<int32> starts;  // byte offset of each character, plus the end
    std::vector<float> advances;
};

// Gives one more start than advances, the last being the end: "aé" has the starts 0, 1, 3 and two
// advances.
Measured Measure(const ZFont& font, const char* text, int32 length)
{
    Measured measured;
    Utf8Reader reader(text, length);
    char32_t character;
    measured.starts.push_back(0);
    while (reader.Next(character))
        measured.starts.push_back(int32(reader.Position() - text));
    measured.advances = font.GetEscapements(text, length);
    // Keeps the two lists in step if the font returns another number of advances; missing ones
    // count as 0.
    measured.advances.resize(measured.starts.size() - 1, 0);
    return measured;
}

}  // namespace

ZTextView::ZTextView(ZRect frame, const char* name, ZRect textRect, uint32 resizingMode, uint32 flags)
    : ZView(frame, name, resizingMode, flags), mTextRect(textRect)
{
    Relayout();
}

// The keys "_nedit" and "_nsel" hold the opposite of the members, so an archive without them gives
// an editable, selectable view.
ZTextView::ZTextView(ZMessage* archive)
    : ZView(archive), mTextRect(archive->GetRect("_trect", Bounds())), mWordWrap(archive->GetBool("_wrap", true)),
      mMaxBytes(std::max(0, archive->GetInt32("_max", INT32_MAX))), mEditable(!archive->GetBool("_nedit", false)),
      mSelectable(!archive->GetBool("_nsel", false))
{
    int32 character;
    // The key holds one entry for each disallowed character, read until an index is not found.
    for (int32 i = 0; archive->FindInt32("_dis", i, &character) == Z_OK; i++)
        mDisallowed.push_back(uint32(character));
    mText = archive->GetString("_text", "");
    Relayout();
}

ZArchivable* ZTextView::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZTextView") ? new ZTextView(archive) : nullptr;
}

status_t ZTextView::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZView::Archive(archive, deep);
    if (status != Z_OK)
        return status;
    archive->AddString("class", "ZTextView");
    archive->AddString("_text", mText.c_str());
    archive->AddRect("_trect", mTextRect);
    archive->AddBool("_wrap", mWordWrap);
    archive->AddInt32("_max", mMaxBytes);
    archive->AddBool("_nedit", !mEditable);
    archive->AddBool("_nsel", !mSelectable);
    for (uint32 character : mDisallowed)
        archive->AddInt32("_dis", int32(character));
    return Z_OK;
}

ZTextView::~ZTextView() = default;

// The text.

void ZTextView::SetText(const char* text)
{
    SetText(text, text != nullptr ? int32(strlen(text)) : 0);
}

// Replaces the text without filtering, so it may hold disallowed characters or exceed the maximum.
// Null or a length of 0 empties it. Overrides see a deletion followed by an insertion.
void ZTextView::SetText(const char* text, int32 length)
{
    if (!mText.empty())
        DeleteText(0, TextLength());
    if (text != nullptr && length > 0)
        InsertText(text, length, 0, nullptr);
    mSelStart = mSelEnd = mAnchor = TextLength();
    Invalidate();
}

// The buffer needs room for length + 1 bytes. The range is cut to the text: with 10 bytes, offset
// 8 and length 5 copy two bytes and put the terminator at buffer[2].
void ZTextView::GetText(int32 offset, int32 length, char* buffer) const
{
    if (buffer == nullptr)
        return;
    offset = std::clamp(offset, 0, TextLength());
    length = std::clamp(length, 0, TextLength() - offset);
    memcpy(buffer, mText.data() + offset, size_t(length));
    buffer[length] = '\0';
}

uint8 ZTextView::ByteAt(int32 offset) const
{
    return offset >= 0 && offset < TextLength() ? uint8(mText[size_t(offset)]) : 0;
}

void ZTextView::Insert(const char* text)
{
    Insert(text, text != nullptr ? int32(strlen(text)) : 0);
}

void ZTextView::Insert(const char* text, int32 length)
{
    Insert(mSelStart, text, length);
}

void ZTextView::Insert(int32 offset, const char* text, int32 length)
{
    if (text == nullptr || length <= 0)
        return;
    offset = Clamp(offset);
    int32 before = TextLength();
    InsertText(text, length, offset, nullptr);
    // Measured from the text's real growth and not from length, because an override of InsertText
    // may insert something else. With offset 4 and the text growing from 10 to 13 bytes, the caret
    // goes to 7.
    int32 caret = offset + (TextLength() - before);
    Select(caret, caret);
}

void ZTextView::Delete()
{
    Delete(mSelStart, mSelEnd);
}

// Both ends are moved back to character starts, so a multi-byte character is not cut in half. An
// empty or reversed range does nothing.
void ZTextView::Delete(int32 start, int32 end)
{
    start = Clamp(start);
    end = Clamp(end);
    if (start >= end)
        return;
    DeleteText(start, end);
    Select(start, start);
}

void ZTextView::InsertText(const char* text, int32 length, int32 offset, const text_run_array*)
{
    if (text == nullptr || length <= 0)
        return;
    offset = std::clamp(offset, 0, TextLength());
    mText.insert(size_t(offset), text, size_t(length));
    // Text inserted at or before the selection's start pushes the selection along: with 5 to 8
    // selected, three bytes at 5 make it 8 to 11.
    if (mSelStart >= offset) {
        mSelStart += length;
        mSelEnd += length;
    }
    Relayout();
    Invalidate();
}

void ZTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
    fromOffset = std::clamp(fromOffset, 0, TextLength());
    toOffset = std::clamp(toOffset, fromOffset, TextLength());
    if (fromOffset == toOffset)
        return;
    mText.erase(size_t(fromOffset), size_t(toOffset - fromOffset));
    // Offsets past the deleted range move back by its length and those inside it fall to its
    // start. Deleting 3 to 7 turns 10 into 6, 5 into 3 and leaves 2 alone.
    auto shift = [fromOffset, toOffset](int32 offset) {
        if (offset >= toOffset)
            return offset - (toOffset - fromOffset);
        return std::min(offset, fromOffset);
    };
    mSelStart = shift(mSelStart);
    mSelEnd = shift(mSelEnd);
    mAnchor = shift(mAnchor);
    Relayout();
    Invalidate();
}

// Selection.

int32 ZTextView::Clamp(int32 offset) const
{
    offset = std::clamp(offset, 0, TextLength());
    // Move back to the start of the character the offset falls in.
    int32 line = LineAt(offset);
    // A line start is a known character boundary, so the walk can begin there and not at the start
    // of the text.
    int32 position = OffsetAt(line);
    while (position < offset) {
        int32 next = NextChar(position);
        if (next > offset)
            break;
        position = next;
    }
    return position;
}

// The offset must be the start of a character. The same reader serves Measure, so both agree on
// what one character is.
int32 ZTextView::NextChar(int32 offset) const
{
    if (offset >= TextLength())
        return TextLength();
    Utf8Reader reader(mText.data() + offset, TextLength() - offset);
    char32_t character;
    reader.Next(character);
    return int32(reader.Position() - mText.data());
}

// Characters are read forwards, so this walks from a line start and remembers the last position
// before the offset. In "aé", offset 3 goes 0, 1, 3 and gives 1. Looking up the line of offset - 1
// lets a step back from a line's start reach the line before.
int32 ZTextView::PreviousChar(int32 offset) const
{
    if (offset <= 0)
        return 0;
    int32 position = OffsetAt(LineAt(offset - 1));
    int32 previous = position;
    while (position < offset) {
        previous = position;
        position = NextChar(position);
    }
    return previous;
}

// Accepts the ends in either order and keeps mSelStart at or below mSelEnd. The anchor goes to the
// lower end; MoveCaret sets it again when it should be the other.
void ZTextView::Select(int32 start, int32 end)
{
    start = Clamp(start);
    end = Clamp(end);
    if (start > end)
        std::swap(start, end);
    if (start == mSelStart && end == mSelEnd)
        return;
    // Called before and after the change, so that the old highlight or caret is erased and the new
    // one drawn.
    InvalidateSelection();
    mSelStart = start;
    mSelEnd = end;
    mAnchor = start;
    InvalidateSelection();
}

void ZTextView::SelectAll()
{
    Select(0, TextLength());
}

void ZTextView::GetSelection(int32* start, int32* end) const
{
    if (start != nullptr)
        *start = mSelStart;
    if (end != nullptr)
        *end = mSelEnd;
}

void ZTextView::InvalidateSelection()
{
    // The caret and selection can span lines; redrawing the lines they touch is enough.
    float top = PointAt(mSelStart).y;
    float bottom = PointAt(mSelEnd).y + mLineHeight;
    // The full width is redrawn because a selected line break is highlighted up to the right edge.
    Invalidate(ZRect(Bounds().left, top, Bounds().right, bottom));
}

// Lines.

void ZTextView::GoToLine(int32 line)
{
    int32 offset = OffsetAt(std::clamp(line, 0, CountLines() - 1));
    Select(offset, offset);
}

int32 ZTextView::LineAt(int32 offset) const
{
    auto after = std::upper_bound(mLines.begin(), mLines.end(), std::clamp(offset, 0, TextLength()));
    return int32(after - mLines.begin()) - 1;
}

int32 ZTextView::LineAt(ZPoint point) const
{
    int32 line = int32(std::floor((point.y - mTextRect.top) / mLineHeight));
    return std::clamp(line, 0, CountLines() - 1);
}

// A line past the last gives the text's length, so callers can ask for line + 1 to get the end of
// the last line.
int32 ZTextView::OffsetAt(int32 line) const
{
    if (line < 0)
        return 0;
    return line < CountLines() ? mLines[size_t(line)] : TextLength();
}

int32 ZTextView::OffsetAt(ZPoint point) const
{
    // Points above or below the text give its start or end whatever their x; LineAt alone would
    // clamp them to the first or last line.
    if (point.y < mTextRect.top)
        return 0;
    if (point.y >= mTextRect.top + mLineHeight * float(CountLines()))
        return TextLength();
    return OffsetInLine(LineAt(point), point.x);
}

int32 ZTextView::LineEnd(int32 line) const
{
    int32 end = OffsetAt(line + 1);
    if (end > OffsetAt(line) && mText[size_t(end - 1)] == '\n')
        end--;
    return end;
}

int32 ZTextView::OffsetInLine(int32 line, float x) const
{
    int32 start = OffsetAt(line);
    int32 end = LineEnd(line);
    Measured measured = Measure(mTextFont, mText.data() + start, end - start);
    float left = mTextRect.left;
    for (size_t i = 0; i < measured.advances.size(); i++) {
        // The nearer edge of a character wins. With advances of 10 from x = 0, a point at 14 is
        // past the first middle (5) but before the second (15), so it gives the second character's
        // start.
        if (x < left + measured.advances[i] / 2)
            return start + measured.starts[i];
        left += measured.advances[i];
    }
    return end;
}

// An offset where a line wraps counts as the start of the later line.
float ZTextView::XOf(int32 offset) const
{
    int32 start = OffsetAt(LineAt(offset));
    return mTextRect.left + mTextFont.StringWidth(mText.data() + start, offset - start);
}

ZPoint ZTextView::PointAt(int32 offset, float* height) const
{
    offset = std::clamp(offset, 0, TextLength());
    if (height != nullptr)
        *height = mLineHeight;
    return ZPoint(XOf(offset), mTextRect.top + mLineHeight * float(LineAt(offset)));
}

float ZTextView::LineHeight(int32) const
{
    return mLineHeight;
}

float ZTextView::TextHeight(int32 startLine, int32 endLine) const
{
    startLine = std::clamp(startLine, 0, CountLines() - 1);
    endLine = std::clamp(endLine, startLine, CountLines() - 1);
    return mLineHeight * float(endLine - startLine + 1);
}

float ZTextView::LineWidth(int32 line) const
{
    if (line < 0 || line >= CountLines())
        return 0;
    int32 start = OffsetAt(line);
    return mTextFont.StringWidth(mText.data() + start, LineEnd(line) - start);
}

// Rebuilds the line table from scratch, and has to run after a change of text, font, text
// rectangle or wrapping. The text is cut into paragraphs at newlines, and with wrapping on each
// paragraph is then split to fit the text rectangle.
void ZTextView::Relayout()
{
    GetFont(&mTextFont);
    font_height height;
    mTextFont.GetHeight(&height);
    mAscent = std::ceil(height.ascent);
    mLineHeight = std::ceil(height.ascent + height.descent + height.leading);
    mLines.assign(1, 0);
    float wrapWidth = mTextRect.Width() + 1;
    int32 paragraph = 0;
    // The test is <= so that text ending in a newline gets an empty last line: "ab\n" gives the
    // starts 0 and 3.
    while (paragraph <= TextLength()) {
        size_t newline = mText.find('\n', size_t(paragraph));
        int32 end = newline == std::string::npos ? TextLength() : int32(newline);
        if (mWordWrap && end > paragraph) {
            Measured measured = Measure(mTextFont, mText.data() + paragraph, end - paragraph);
            float width = 0;
            int32 lineStart = 0;      // character index where the line starts
            int32 breakAfter = -1;    // character index after the last space of the line
            for (int32 i = 0; i < int32(measured.advances.size()); i++) {
                char c = mText[size_t(paragraph + measured.starts[size_t(i)])];
                // Spaces may hang over the right edge, so a line does not begin with the space
                // that overflowed. i > lineStart puts at least one character on a line, however
                // narrow the rectangle.
                if (width + measured.advances[size_t(i)] > wrapWidth && c != ' ' && i > lineStart) {
                    // Breaks after the last space, or in mid-word when the line has none. For "aaa
                    // bbb" with advances of 10 and a width of 50, the second b overflows and the
                    // new line starts at index 4.
                    int32 next = breakAfter > lineStart ? breakAfter : i;
                    mLines.push_back(paragraph + measured.starts[size_t(next)]);
                    width = 0;
                    // Characters between the break and i have moved to the new line, so their
                    // widths count there: 10 for the first b in that example.
                    for (int32 j = next; j < i; j++)
                        width += measured.advances[size_t(j)];
                    lineStart = next;
                    breakAfter = -1;
                }
                width += measured.advances[size_t(i)];
                if (c == ' ')
                    breakAfter = i + 1;
            }
        }
        if (newline == std::string::npos)
            break;
        mLines.push_back(end + 1);
        paragraph = end + 1;
    }
    // Needs the finished line table, since it measures the lines.
    if (mResizable)
        GrowWithText();
    FitScrollBar(ScrollBar(Z_VERTICAL), mTextRect.top + mLineHeight * float(CountLines()), Bounds().Height() + 1,
                 mLineHeight);
}

// Layout and behaviour.

void ZTextView::SetTextRect(ZRect rect)
{
    mTextRect = rect;
    Relayout();
    Invalidate();
}

void ZTextView::SetWordWrap(bool wrap)
{
    mWordWrap = wrap;
    Relayout();
    Invalidate();
}

// Text already present is not shortened; the limit is applied when the user types or pastes.
void ZTextView::SetMaxBytes(int32 max)
{
    mMaxBytes = std::max(max, 0);
}

void ZTextView::DisallowChar(uint32 character)
{
    if (std::find(mDisallowed.begin(), mDisallowed.end(), character) == mDisallowed.end())
        mDisallowed.push_back(character);
}

void ZTextView::AllowChar(uint32 character)
{
    std::erase(mDisallowed, character);
}

void ZTextView::MakeEditable(bool editable)
{
    mEditable = editable;
    Invalidate();
}

void ZTextView::MakeSelectable(bool selectable)
{
    mSelectable = selectable;
    // Collapses the selection to its start, as no range may stay highlighted.
    if (!selectable)
        Select(mSelStart, mSelStart);
}

void ZTextView::MakeResizable(bool resizable)
{
    mResizable = resizable;
    // The width at the time of this call becomes the least width GrowWithText will set.
    mMinWidth = Frame().Width();
    if (resizable)
        GrowWithText();
}

void ZTextView::GrowWithText()
{
    float widest = 0;
    for (int32 line = 0; line < CountLines(); line++)
        widest = std::max(widest, LineWidth(line));
    // The space beside the text rectangle is kept the same. With a widest line of 80.4, a margin
    // of 4 and a least width of 60, the view becomes 81 + 3 + 4 = 88 wide and the text rectangle
    // 84.
    float margin = Bounds().Width() - mTextRect.Width();
    float width = std::max(mMinWidth, std::ceil(widest) + 3 + margin);
    mTextRect.right = mTextRect.left + width - margin;
    // The test also ends the cycle: resizing can lead through FrameResized and Relayout back here,
    // where the width then already matches.
    if (width != Frame().Width())
        ResizeTo(width, Frame().Height());
}

void ZTextView::SetFontAndColor(const ZFont* font, uint32 mode, const rgb_color* color)
{
    if (font != nullptr)
        SetFont(font, mode);
    if (color != nullptr)
        mTextColor = *color;
    // Relayout fetches the view's font again, so it has to follow SetFont.
    Relayout();
    Invalidate();
}

// Clipboard.

void ZTextView::Copy(ZClipboard* clipboard)
{
    // Lock is tested last, so the early returns leave no lock held, and an empty selection leaves
    // the clipboard's contents alone.
    if (clipboard == nullptr || mSelStart == mSelEnd || !clipboard->Lock())
        return;
    clipboard->Clear();
    ZClipboard::SetText(clipboard->Data(), mText.data() + mSelStart, mSelEnd - mSelStart);
    clipboard->Commit();
    clipboard->Unlock();
}

void ZTextView::Cut(ZClipboard* clipboard)
{
    if (!mEditable)
        return;
    Copy(clipboard);
    Delete();
    ScrollToSelection();
}

void ZTextView::Paste(ZClipboard* clipboard)
{
    if (!mEditable || clipboard == nullptr || !clipboard->Lock())
        return;
    std::string text = ZClipboard::TextOf(*clipboard->Data());
    // The text has been copied out, so the lock is released before the edit runs overrides and
    // redraws.
    clipboard->Unlock();
    ReplaceSelectionByUser(std::move(text));
}

bool ZTextView::AcceptsPaste(ZClipboard* clipboard)
{
    if (!mEditable || clipboard == nullptr || !clipboard->Lock())
        return false;
    bool hasText = !ZClipboard::TextOf(*clipboard->Data()).empty();
    clipboard->Unlock();
    return hasText;
}

// Drops disallowed characters first and applies the size limit to what is left, so refused
// characters use up no room.
std::string ZTextView::Filtered(std::string text) const
{
    if (!mDisallowed.empty()) {
        std::string kept;
        Utf8Reader reader(text.data(), int32(text.size()));
        const char* start = text.data();
        char32_t character;
        while (reader.Next(character)) {
            // start is where the current character begins and the reader's position is where it
            // ends, so the whole character is kept or dropped.
            if (std::find(mDisallowed.begin(), mDisallowed.end(), uint32(character)) == mDisallowed.end())
                kept.append(start, reader.Position());
            start = reader.Position();
        }
        text = std::move(kept);
    }
    // The selected bytes are about to be replaced, so they count as free: with a maximum of 10, 8
    // bytes of text and 3 selected, there is room for 5. It can be negative when SetText has gone
    // past the maximum, and then nothing is let in.
    int32 room = mMaxBytes - (TextLength() - (mSelEnd - mSelStart));
    if (int32(text.size()) > room) {
        // Cut at the last character boundary that fits.
        int32 cut = 0;
        Utf8Reader reader(text.data(), int32(text.size()));
        char32_t character;
        // With room for 4 bytes, "aéé" has boundaries at 1, 3 and 5, so it is cut at 3.
        while (reader.Next(character) && reader.Position() - text.data() <= room)
            cut = int32(reader.Position() - text.data());
        text.resize(size_t(std::max(cut, 0)));
    }
    return text;
}

void ZTextView::ReplaceSelectionByUser(std::string text)
{
    text = Filtered(std::move(text));
    // Text that is filtered away entirely still removes a selection.
    if (text.empty() && mSelStart == mSelEnd)
        return;
    // Saved first, because DeleteText and InsertText both move the selection.
    int32 start = mSelStart;
    if (mSelEnd > mSelStart)
        DeleteText(mSelStart, mSelEnd);
    int32 before = TextLength();
    InsertText(text.data(), int32(text.size()), start, nullptr);
    int32 caret = start + (TextLength() - before);
    InvalidateSelection();
    // Set directly, because InsertText may already have moved the selection to the caret; Select
    // would then return early and leave mAnchor behind.
    mSelStart = mSelEnd = mAnchor = caret;
    InvalidateSelection();
    mGoalX = -1;
    ScrollToSelection();
}

// Scrolling.

void ZTextView::ScrollToOffset(int32 offset)
{
    if (Window() == nullptr)
        return;
    ZRect bounds = Bounds();
    ZPoint point = PointAt(offset);
    ZPoint origin = bounds.LeftTop();
    if (point.x < bounds.left)
        origin.x = std::max(0.0f, point.x - 10);
    else if (point.x > bounds.right)
        origin.x = point.x - bounds.Width() + 10;
    if (point.y < bounds.top)
        origin.y = point.y;
    else if (point.y + mLineHeight > bounds.bottom + 1)
        origin.y = point.y + mLineHeight - bounds.Height() - 1;
    // For a line at y = 190, 14 high, and bounds from 0 to 99, the new top is 190 + 14 - 99 - 1 =
    // 104; the view then shows 104 to 203 and the line is its last.
    if (origin != bounds.LeftTop())
        ScrollTo(origin);
}

// Hooks.

void ZTextView::AttachedToWindow()
{
    ZView::AttachedToWindow();
    Relayout();
}

void ZTextView::Draw(ZRect updateRect)
{
    // LineAt clamps, so an update area outside the text still redraws the nearest line.
    int32 first = LineAt(ZPoint(0, updateRect.top));
    int32 last = LineAt(ZPoint(0, updateRect.bottom));
    bool focused = IsFocus() && Window() != nullptr && Window()->IsActive();
    for (int32 line = first; line <= last; line++) {
        float top = mTextRect.top + mLineHeight * float(line);
        int32 start = OffsetAt(line);
        int32 end = LineEnd(line);
        int32 from = std::max(start, mSelStart);
        int32 to = std::min(OffsetAt(line + 1), mSelEnd);
        if (mSelEnd > mSelStart && from < to) {
            float right = to > end ? Bounds().right : XOf(to) - 1;
            SetHighColor(kSelectionColor);
            FillRect(ZRect(XOf(from), top, right, top + mLineHeight - 1));
        }
        SetHighColor(mTextColor);
        // The text is drawn after the highlight and over it, so the selection colour shows between
        // the letters.
        SetDrawingMode(Z_OP_OVER);
        DrawString(mText.data() + start, end - start, ZPoint(mTextRect.left, top + mAscent));
        SetDrawingMode(Z_OP_COPY);
    }
    // The caret shows for an empty selection in an editable, focused view of the active window.
    if (focused && mEditable && mSelStart == mSelEnd) {
        ZPoint caret = PointAt(mSelStart);
        SetHighColor(mTextColor);
        StrokeLine(caret, ZPoint(caret.x, caret.y + mLineHeight - 1));
    }
}

void ZTextView::MouseDown(ZPoint where)
{
    if (!mSelectable)
        return;
    if (!IsFocus())
        MakeFocus(true);
    ZMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    int32 clicks = current != nullptr ? current->GetInt32("clicks", 1) : 1;
    uint32 modifiers = current != nullptr ? uint32(current->GetInt32("modifiers", 0)) : 0;
    int32 offset = OffsetAt(where);
    mGoalX = -1;
    // Returns before tracking starts, so moving the mouse after a double click does not change the
    // selected word.
    if (clicks >= 2) {
        SelectWordAt(offset);
        return;
    }
    MoveCaret(offset, (modifiers & Z_SHIFT_KEY) != 0);
    mTracking = true;
    SetMouseEventMask(Z_POINTER_EVENTS);
}

void ZTextView::MouseMoved(ZPoint where, uint32, const ZMessage*)
{
    if (mTracking)
        MoveCaret(OffsetAt(where), true);
}

void ZTextView::MouseUp(ZPoint)
{
    mTracking = false;
}

// Grows both ways from the offset over word bytes: in "foo bar", offset 5 selects 4 to 7. With no
// word byte on either side, it leaves just a caret.
void ZTextView::SelectWordAt(int32 offset)
{
    int32 start = offset;
    int32 end = offset;
    while (start > 0 && IsWordByte(mText[size_t(start - 1)]))
        start--;
    while (end < TextLength() && IsWordByte(mText[size_t(end)]))
        end++;
    Select(start, end);
}

// The anchor is restored after Select, which sets it to the lower end. Extending from anchor 8 to
// offset 3 selects 3 to 8 and must keep 8 as the anchor, or the next move would start from the
// wrong end.
void ZTextView::MoveCaret(int32 offset, bool extend)
{
    int32 anchor = extend ? mAnchor : offset;
    Select(offset, anchor);
    mAnchor = anchor;
    ScrollToOffset(offset);
}

void ZTextView::HandleArrow(char key, bool extend)
{
    // The end of the selection that moves: the caret, or the end away from the anchor.
    int32 caret = mSelStart == mAnchor ? mSelEnd : mSelStart;
    int32 target = caret;
    switch (key) {
    case Z_LEFT_ARROW:
        // Without Shift, a left or right arrow first collapses a selection to its edge on that
        // side and does not step further.
        target = (!extend && mSelStart != mSelEnd) ? mSelStart : PreviousChar(caret);
        mGoalX = -1;
        break;
    case Z_RIGHT_ARROW:
        target = (!extend && mSelStart != mSelEnd) ? mSelEnd : NextChar(caret);
        mGoalX = -1;
        break;
    case Z_UP_ARROW:
    case Z_DOWN_ARROW: {
        // The x position is remembered over successive up and down moves, so the caret returns to
        // its column after crossing a shorter line. Other moves and edits by the user reset it to
        // -1, and it is then measured again.
        if (mGoalX < 0)
            mGoalX = XOf(caret);
        int32 line = LineAt(caret) + (key == Z_UP_ARROW ? -1 : 1);
        // Up from the first line goes to the start of the text, and down from the last line to its
        // end.
        if (line < 0)
            target = 0;
        else if (line >= CountLines())
            target = TextLength();
        else
            target = OffsetInLine(line, mGoalX);
        break;
    }
    case Z_HOME:
        target = OffsetAt(LineAt(caret));
        mGoalX = -1;
        break;
    case Z_END:
        target = LineEnd(LineAt(caret));
        mGoalX = -1;
        break;
    }
    MoveCaret(target, extend);
}

bool ZTextView::HandleCommandKey(char key)
{
    // Lower-casing makes the shortcuts work with Shift or Caps Lock too.
    switch (std::tolower(uint8(key))) {
    case 'a': SelectAll(); return true;
    case 'c': Copy(z_clipboard); return true;
    case 'x': Cut(z_clipboard); return true;
    case 'v': Paste(z_clipboard); return true;
    }
    return false;
}

void ZTextView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes < 1)
        return;
    ZMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    uint32 modifiers = current != nullptr ? uint32(current->GetInt32("modifiers", 0)) : 0;
    bool extend = (modifiers & Z_SHIFT_KEY) != 0;
    // Shortcuts come first; a command key not handled here carries on as an ordinary key.
    if ((modifiers & Z_COMMAND_KEY) != 0 && numBytes == 1 && HandleCommandKey(bytes[0]))
        return;
    // The first byte is enough to pick out the special keys; characters of several bytes match no
    // case and go on to be typed.
    char key = bytes[0];
    switch (key) {
    case Z_LEFT_ARROW:
    case Z_RIGHT_ARROW:
    case Z_UP_ARROW:
    case Z_DOWN_ARROW:
    case Z_HOME:
    case Z_END:
        if (mSelectable)
            HandleArrow(key, extend);
        return;
    case Z_BACKSPACE:
    case Z_DELETE:
        if (!mEditable)
            return;
        // With no selection, the character before or after the caret is removed. At the start or
        // end of the text both offsets are equal and Delete does nothing.
        if (mSelStart == mSelEnd) {
            int32 from = key == Z_BACKSPACE ? PreviousChar(mSelStart) : mSelStart;
            int32 to = key == Z_BACKSPACE ? mSelStart : NextChar(mSelStart);
            Delete(from, to);
        } else {
            Delete();
        }
        mGoalX = -1;
        ScrollToSelection();
        return;
    case Z_ESCAPE:
    case Z_PAGE_UP:
    case Z_PAGE_DOWN:
    case Z_FUNCTION_KEY:
        ZView::KeyDown(bytes, numBytes);
        return;
    }
    if (!mEditable) {
        ZView::KeyDown(bytes, numBytes);
        return;
    }
    std::string text(bytes, size_t(numBytes));
    if (Filtered(text) == text)  // a refused key types nothing and keeps the selection
        ReplaceSelectionByUser(std::move(text));
}

void ZTextView::MakeFocus(bool focus)
{
    ZView::MakeFocus(focus);
    // The caret depends on the focus, so its lines are redrawn on gain and loss.
    InvalidateSelection();
}

void ZTextView::FrameResized(float, float)
{
    // The text rectangle stays as it is, but the scroll bar's range depends on the view's height.
    Relayout();
    Invalidate();
}

void ZTextView::MessageReceived(ZMessage* message)
{
    // Lets a menu or another sender drive the same editing actions as the keyboard shortcuts.
    switch (message->what) {
    case Z_CUT: Cut(z_clipboard); break;
    case Z_COPY: Copy(z_clipboard); break;
    case Z_PASTE: Paste(z_clipboard); break;
    case Z_SELECT_ALL: SelectAll(); break;
    default: ZView::MessageReceived(message);
    }
}
