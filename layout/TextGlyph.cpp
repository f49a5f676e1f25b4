#include "layout/TextGlyph.h"

#include <algorithm>

#include "foundation/Bucket.h"
#include "layout/Backdrop.h"
#include "layout/DrawPort.h"
#include "layout/LayoutDocument.h"
#include "layout/WordScan.h"

namespace {

const char kNoText[] = "";

// White space as the C library's test has it in the "C" locale, whatever the locale.
bool IsWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

TextGlyph::TextGlyph(LayoutDocument* document) : SpatialGlyph(document)
{
    SetHasBounds();
    SetDoesDrawing();
}

void TextGlyph::SetText(CBucket* pool, int32 offset, int32 length, const Style& style)
{
    SetSlice(pool, offset, length);
    mStyle = style;
    if (mStyle.blink && GetDocument())
        GetDocument()->AddBlinkGlyph(this);
}

void TextGlyph::SetSlice(CBucket* pool, int32 offset, int32 length)
{
    mPool = pool;
    mOffset = std::max(offset, 0);
    mLength = offset < 0 ? 0 : std::max(length, 0);
    mTextFlags |= kAllStale;
}

const char* TextGlyph::GetText() const
{
    if (!mPool || !mPool->GetData())
        return nullptr;
    return mPool->GetData() + std::min(mOffset, mPool->GetCount());
}

int32 TextGlyph::AvailableLength() const
{
    if (!mPool || !mPool->GetData() || mOffset >= mPool->GetCount())
        return 0;
    return std::min(mLength, mPool->GetCount() - mOffset);
}

int32 TextGlyph::PoolToIndex(int32 poolOffset) const
{
    if (poolOffset >= mOffset && poolOffset - mOffset < mLength)
        return poolOffset - mOffset;
    return -1;
}

float TextGlyph::IndexToPixel(int32 index, DrawPort* port)
{
    port->SetStyle(mStyle);
    const char* text = GetText();
    int32 bytes = std::clamp(index, 0, AvailableLength());
    return mLeft + port->TextWidth(text ? text : kNoText, bytes);
}

int32 TextGlyph::PixelToIndex(float x, DrawPort* port)
{
    x -= mLeft;
    if (x < 0)
        return 0;
    if (x >= mWidth)
        return mLength;
    port->SetStyle(mStyle);
    const char* text = GetText();
    int32 length = AvailableLength();
    float previous = 0;
    for (int32 position = 0; position < length;) {
        int32 next = position + WordScan::SequenceLength(uint8(text[position]));
        if (next > length)
            return -1;
        float width = port->TextWidth(text, next);
        if (width >= x)
            return x - previous > width - x ? next : position;
        previous = width;
        position = next;
    }
    return length;
}

void TextGlyph::SetVisited(bool visited)
{
    mStyle.visited = visited;
}

int16 TextGlyph::GetAlign() const
{
    return 0;
}

bool TextGlyph::IsText() const
{
    return true;
}

void TextGlyph::SpacingChanged()
{
    mTextFlags |= kAllStale;
}

void TextGlyph::Layout(DrawPort* port)
{
    port->SetStyle(mStyle);
    if (mTextFlags & kWidthStale) {
        const char* text = GetText();
        mWidth = port->TextWidth(text ? text : kNoText, AvailableLength());
        mHeight = port->GetFontAscent() + port->GetFontDescent();
        mTextFlags &= ~kWidthStale;
    }
    mTop = -port->GetFontAscent();
}

float TextGlyph::GetMaxUsedWidth(DrawPort* port)
{
    if (mTextFlags & kMaxWidthStale) {
        port->SetStyle(mStyle);
        const char* text = GetText();
        mMaxWidth = port->TextWidth(text ? text : kNoText, AvailableLength());
        mTextFlags &= ~kMaxWidthStale;
    }
    return mMaxWidth;
}

float TextGlyph::GetMinUsedWidth(DrawPort* port)
{
    if (mTextFlags & kMinWidthStale) {
        port->SetStyle(mStyle);
        mMinWidth = WidestWord(port);
        mTextFlags &= ~kMinWidthStale;
    }
    return mMinWidth;
}

float TextGlyph::WidestWord(DrawPort* port)
{
    const char* text = GetText();
    int32 length = AvailableLength();
    if (!text || length == 0)
        return port->TextWidth(kNoText, 0);
    if (mStyle.preformatted)
        return port->TextWidth(text, length);
    float widest = 0;
    for (int32 position = 0; position < length;) {
        int32 stop = WordScan::Scan(text, length, position);
        int32 end = stop;
        int32 next = stop + 1;
        if (stop == length) {
            next = length;
        } else if (WordScan::IsContinuation(uint8(text[stop]))) {
            // Stopped at the last byte of an ideograph: the character belongs to the word.
            end = stop + 1;
        } else if (stop == position) {
            // A break character on its own.
            end = position + 1;
            next = end;
        }
        widest = std::max(widest, port->TextWidth(text + position, end - position));
        position = next;
    }
    return widest;
}

bool TextGlyph::Separable() const
{
    BreakType type = StoredBreakType();
    if (type >= kBreakSoft && type <= kBreakBlock)
        return true;
    if (mStyle.preformatted)
        return false;
    if (AvailableLength() > 0 && IsWhiteSpace(*GetText()))
        return true;
    if (mPool && mOffset > 0 && mOffset <= mPool->GetCount() &&
        IsWhiteSpace(mPool->GetData()[mOffset - 1]))
        return true;
    Glyph* previous = PreviousSibling();
    return previous && !previous->IsText();
}

void TextGlyph::SetParent(Glyph* parent)
{
    Glyph::SetParent(parent);
    mTextFlags &= ~(kCellColorKnown | kOverBackgroundImage);
    for (Glyph* ancestor = parent; ancestor; ancestor = ancestor->GetParent()) {
        if (!ancestor->IsDocument() && !ancestor->IsCell())
            continue;
        auto* backdrop = dynamic_cast<Backdrop*>(ancestor);
        if (!backdrop)
            continue;
        if (ancestor->IsDocument() && backdrop->HasBGImage()) {
            mTextFlags |= kOverBackgroundImage;
            return;
        }
        if (ancestor->IsCell() && backdrop->GetBGColor() != -1) {
            mCellColor = backdrop->GetBGColor();
            mTextFlags |= kCellColorKnown;
            return;
        }
    }
}

void TextGlyph::Draw(DrawPort* port)
{
    int32 background = port->GetBackColor();
    bool cellColor = (mTextFlags & (kCellColorKnown | kOverBackgroundImage)) == kCellColorKnown;
    if (cellColor)
        port->SetBackColor(mCellColor);
    port->SetStyle(mStyle);
    const char* text = GetText();
    port->DrawText(mLeft, mTop, text ? text : kNoText, AvailableLength(), mWidth,
        mTextFlags & kOverBackgroundImage ? TextBackground::Transparent : TextBackground::Painted);
    if (cellColor)
        port->SetBackColor(background);
}

int32 TextGlyph::BreakText(float width, ZeroFit zeroFit, DrawPort* port)
{
    int32 length = AvailableLength();
    if (mStyle.preformatted)
        return length;
    port->SetStyle(mStyle);
    const char* text = GetText();
    float total = 0;
    int32 position = 0;
    while (position < length) {
        int32 end = WordScan::Scan(text, length, position);
        while (end < length && (WordScan::IsContinuation(uint8(text[end])) || text[end] == ' '))
            end++;
        end = std::max(end, position + 1);
        total += port->TextWidth(text + position, end - position);
        if (total >= width)
            break;
        position = end;
    }
    if (position > 0)
        return std::min(position, length);
    if (zeroFit == ZeroFit::Allowed)
        return 0;
    return CharactersThatFit(width, port);
}

int32 TextGlyph::CharactersThatFit(float width, DrawPort* port)
{
    const char* text = GetText();
    int32 length = AvailableLength();
    float total = 0;
    int32 position = 0;
    while (position < length) {
        int32 bytes = std::min(WordScan::SequenceLength(uint8(text[position])), length - position);
        total += port->TextWidth(text + position, bytes);
        if (total >= width)
            break;
        position += bytes;
    }
    if (position == 0 && length > 0)
        position = WordScan::SequenceLength(uint8(text[0]));
    return std::min(position, length);
}

TextGlyph* TextGlyph::InsertSoftBreak(int32 index, DrawPort* port)
{
    index = std::clamp(index, 0, mLength);
    auto* next = new TextGlyph(GetDocument());
    next->SetBreakType(kBreakSoft);
    next->SetSlice(mPool, mOffset + index, mLength - index);
    next->mStyle = mStyle;
    if (mStyle.blink)
        ChangeBlinking(next, true);

    // The second half's width is what the first half leaves of the whole, so that splitting
    // a long run line by line measures each line once rather than the whole rest each time.
    port->SetStyle(mStyle);
    const char* text = GetText();
    float firstWidth = port->TextWidth(text ? text : kNoText, std::min(index, AvailableLength()));
    if (!(mTextFlags & kWidthStale)) {
        next->mWidth = mWidth - firstWidth;
        next->mHeight = port->GetFontAscent() + port->GetFontDescent();
        next->mTextFlags &= ~kWidthStale;
    }
    next->Layout(port);
    mLength = index;
    mWidth = firstWidth;
    mTextFlags |= kAllStale;
    return next;
}

bool TextGlyph::RemoveSoftBreak(TextGlyph* next)
{
    if (!next || next->mPool != mPool || next->mOffset != mOffset + mLength ||
        !(next->mStyle == mStyle))
        return false;
    if (next->mStyle.blink)
        ChangeBlinking(next, false);
    mLength += next->mLength;
    mTextFlags |= kAllStale;
    return true;
}

void TextGlyph::ChangeBlinking(TextGlyph* glyph, bool blinking)
{
    LayoutDocument* document = GetDocument();
    if (!document)
        return;
    bool locked = document->IsLocked();
    if (!locked && !document->Lock())
        return;
    if (blinking)
        document->AddBlinkGlyph(glyph);
    else
        document->RemoveBlinkGlyph(glyph);
    if (!locked)
        document->Unlock();
}
