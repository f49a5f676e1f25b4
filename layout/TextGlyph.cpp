/*
 * Measures, wraps, draws and hit-tests one slice of the page's text pool. Widths are kept between
 * passes under flag bits: a change of slice marks them stale, Layout measures again when the full
 * width is stale, and the narrowest width is worked out when asked for. Wrapping takes two steps:
 * BreakText answers a byte index and InsertSoftBreak cuts there, while RemoveSoftBreak undoes the
 * cut. Measuring depends on the port's current style, so the glyph's own style is set on the port
 * first.
 */
#include "layout/TextGlyph.h"

#include <algorithm>

#include "foundation/Bucket.h"
#include "draw/DrawPort.h"
#include "layout/LayoutDocument.h"
#include "layout/PageGlyph.h"
#include "layout/WordScan.h"

namespace {

const char kNoText[] = "";

// A page has thousands of text glyphs: keep the size that the order of the fields achieves.
static_assert(sizeof(void*) != 8 || sizeof(TextGlyph) <= 72, "text glyphs grew");

// White space as the C library's test has it in the "C" locale, whatever the locale.
bool IsWhiteSpace(char c)
{
    // Bytes of 0x80 and up match neither test, whether char is signed or not, so no part of a
    // multi-byte character counts as white space.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The nearest backdrop that decides how text draws: a root page showing a background image,
// or a cell with a colour; null when neither is met.
PageGlyph* DecidingBackdrop(Glyph* parent)
{
    for (Glyph* ancestor = parent; ancestor; ancestor = ancestor->GetParent()) {
        // The cast below needs a page; pages that are neither the root nor a cell are passed over.
        if (!ancestor->IsPage() || (!ancestor->IsDocument() && !ancestor->IsCell()))
            continue;
        auto* backdrop = static_cast<PageGlyph*>(ancestor);
        // A cell without a colour does not end the climb: text in a plain cell nested in a
        // coloured one gets the outer cell's colour.
        if (ancestor->IsDocument() ? backdrop->HasBGImage() : backdrop->GetBGColor() != -1)
            return backdrop;
    }
    return nullptr;
}

}  // namespace

TextGlyph::TextGlyph(LayoutDocument* document) : SpatialGlyph(document)
{
    SetHasBounds();
    SetDoesDrawing();
    mClassFlags = kAllStale;
}

void TextGlyph::SetText(CBucket* pool, int32 offset, int32 length, const Style& style)
{
    ShareStyle(style, pool);
    SetSlice(offset, length);
    if (style.blink && GetDocument())
        GetDocument()->AddBlinkGlyph(this);
}

// A negative offset gives an empty slice: offset -3 with length 10 stores 0 and 0. The pool's size
// is not checked here but in AvailableLength, on reading.
void TextGlyph::SetSlice(int32 offset, int32 length)
{
    mOffset = std::max(offset, 0);
    mLength = offset < 0 ? 0 : std::max(length, 0);
    mClassFlags |= kAllStale;
}

const char* TextGlyph::GetText() const
{
    CBucket* pool = GetPool();
    if (!pool || !pool->GetData())
        return nullptr;
    // An offset past the end yields the end pointer: offset 50 in a pool of 40 bytes points at
    // byte 40, where AvailableLength answers 0.
    return pool->GetData() + std::min(mOffset, pool->GetCount());
}

int32 TextGlyph::AvailableLength() const
{
    CBucket* pool = GetPool();
    if (!pool || !pool->GetData() || mOffset >= pool->GetCount())
        return 0;
    return std::min(mLength, pool->GetCount() - mOffset);
}

int32 TextGlyph::PoolToIndex(int32 poolOffset) const
{
    // Both offsets are non-negative once the first test passes, so the subtraction cannot
    // overflow. With offset 10 and length 5, 14 gives 4 and 15 gives -1.
    if (poolOffset >= mOffset && poolOffset - mOffset < mLength)
        return poolOffset - mOffset;
    return -1;
}

float TextGlyph::IndexToPixel(int32 index, DrawPort* port)
{
    port->SetStyle(GetOwnStyle());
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
    port->SetStyle(GetOwnStyle());
    const char* text = GetText();
    int32 length = AvailableLength();
    float previous = 0;
    for (int32 position = 0; position < length;) {
        int32 next = position + WordScan::SequenceLength(uint8(text[position]));
        if (next > length)
            return -1;
        float width = port->TextWidth(text, next);
        // Widths are those of the whole prefix. With 8-pixel characters and x = 13, the prefixes
        // measure 8 and 16; 13 - 8 = 5 exceeds 16 - 13 = 3, so the answer is 2. At x = 12 both
        // sides are 4 and it is 1.
        if (width >= x)
            return x - previous > width - x ? next : position;
        previous = width;
        position = next;
    }
    // Reached when mWidth exceeds what the bytes measure, as it may after SetWidth, and x lies
    // beyond the text.
    return length;
}

void TextGlyph::SetVisited(bool visited)
{
    // The style record may be shared with the other half of a split, so a changed copy is shared
    // anew instead of being altered in place.
    Style style = GetOwnStyle();
    style.visited = visited;
    ShareStyle(style, GetPool());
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
    mClassFlags |= kAllStale;
}

void TextGlyph::SetWidth(float width)
{
    SpatialGlyph::SetWidth(width);
    // Layout does not test this bit, so the width set here stands until the text goes stale;
    // GetMaxUsedWidth measures afresh meanwhile.
    mClassFlags |= kWidthInexact;
}

void TextGlyph::Measure(DrawPort* port)
{
    const char* text = GetText();
    mWidth = port->TextWidth(text ? text : kNoText, AvailableLength());
    mHeight = port->GetFontAscent() + port->GetFontDescent();
    mClassFlags &= ~(kWidthStale | kWidthInexact);
}

void TextGlyph::Layout(DrawPort* port)
{
    port->SetStyle(GetOwnStyle());
    if (mClassFlags & kWidthStale)
        Measure(port);
    mTop = -port->GetFontAscent();
}

float TextGlyph::GetMaxUsedWidth(DrawPort* port)
{
    if (!(mClassFlags & (kWidthStale | kWidthInexact)))
        return mWidth;
    port->SetStyle(GetOwnStyle());
    if (mClassFlags & kWidthStale) {
        Measure(port);
        return mWidth;
    }
    // The width is inexact but not stale: the measured value is returned without being stored, so
    // that the width in use for the line survives.
    const char* text = GetText();
    return port->TextWidth(text ? text : kNoText, AvailableLength());
}

float TextGlyph::GetMinUsedWidth(DrawPort* port)
{
    if (mClassFlags & kMinWidthStale) {
        port->SetStyle(GetOwnStyle());
        mMinWidth = WidestWord(port);
        mClassFlags &= ~kMinWidthStale;
    }
    return mMinWidth;
}

// Measures the pieces between break opportunities. "a--b" gives "a", "-" and "b": the break
// character that ends a word is skipped, and one met at the start of a piece is measured alone.
// Each turn moves on by at least one byte, which ends the loop.
float TextGlyph::WidestWord(DrawPort* port)
{
    const char* text = GetText();
    int32 length = AvailableLength();
    if (!text || length == 0)
        return port->TextWidth(kNoText, 0);
    if (GetOwnStyle().preformatted)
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
    if (GetOwnStyle().preformatted)
        return false;
    if (AvailableLength() > 0 && IsWhiteSpace(*GetText()))
        return true;
    // This byte may belong to another glyph. The offset tests keep the read inside the pool.
    CBucket* pool = GetPool();
    if (pool && mOffset > 0 && mOffset <= pool->GetCount() && IsWhiteSpace(pool->GetData()[mOffset - 1]))
        return true;
    // With no white space on either side, a text neighbour means that one word runs on across both
    // glyphs.
    Glyph* previous = PreviousSibling();
    return previous ? !previous->IsText() : PageGlyph::FollowsLeadingBreak(this);
}

void TextGlyph::SetParent(Glyph* parent)
{
    Glyph::SetParent(parent);
    // At most one of the two bits is set afterwards. They record which kind of backdrop decides,
    // not its colour, so Draw looks for a colour just when a cell decides and picks up one changed
    // since.
    mClassFlags &= ~(kCellColorKnown | kOverBackgroundImage);
    if (PageGlyph* backdrop = DecidingBackdrop(parent))
        mClassFlags |= backdrop->IsDocument() ? kOverBackgroundImage : kCellColorKnown;
}

int32 TextGlyph::CellColor() const
{
    PageGlyph* backdrop = DecidingBackdrop(GetParent());
    return backdrop && backdrop->IsCell() ? backdrop->GetBGColor() : -1;
}

void TextGlyph::Draw(DrawPort* port)
{
    int32 background = port->GetBackColor();
    int32 color = (mClassFlags & (kCellColorKnown | kOverBackgroundImage)) == kCellColorKnown ? CellColor() : -1;
    bool cellColor = color != -1;
    if (cellColor)
        port->SetBackColor(color);
    port->SetStyle(GetOwnStyle());
    const char* text = GetText();
    port->DrawText(mLeft, mTop, text ? text : kNoText, AvailableLength(), mWidth,
        mClassFlags & kOverBackgroundImage ? TextBackground::Transparent : TextBackground::Painted);
    // The port goes on to draw other glyphs, which must find the background colour as it was.
    if (cellColor)
        port->SetBackColor(background);
}

// A piece must end short of the width, not at it. With 8-pixel characters, "to be or" has the
// pieces "to " and "be " of 24 pixels each: a width of 48 gives 3 bytes, and 49 gives 6.
int32 TextGlyph::BreakText(float width, ZeroFit zeroFit, DrawPort* port)
{
    int32 length = AvailableLength();
    if (GetOwnStyle().preformatted)
        return length;
    port->SetStyle(GetOwnStyle());
    const char* text = GetText();
    float total = 0;
    int32 position = 0;
    while (position < length) {
        int32 end = WordScan::Scan(text, length, position);
        // Scan stops on the last byte of an ideograph, so this steps past the character as well as
        // past trailing spaces.
        while (end < length && (WordScan::IsContinuation(uint8(text[end])) || text[end] == ' '))
            end++;
        // Scan answers position itself for a break character such as '-'; without this minimum the
        // loop would not advance.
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
    // One character is taken even when it is wider than the line, so that the caller makes
    // progress; an empty slice still gives 0.
    if (position == 0 && length > 0)
        position = WordScan::SequenceLength(uint8(text[0]));
    return std::min(position, length);
}

// Cutting offset 100, length 20 at index 8 leaves 100 and 8 here and gives the new glyph 108 and
// 12. Both share one style record, but the new half needs its own entry in the blinking list.
TextGlyph* TextGlyph::InsertSoftBreak(int32 index, DrawPort* port)
{
    index = std::clamp(index, 0, mLength);
    auto* next = new TextGlyph(GetDocument());
    next->SetBreakType(kBreakSoft);
    next->mClassFlags |= kSplitHalf;
    next->mShared = mShared;
    next->SetSlice(mOffset + index, mLength - index);
    if (GetOwnStyle().blink)
        ChangeBlinking(next, true);

    // The second half's width is what the first half leaves of the whole, so that splitting
    // a long run line by line measures each line once rather than the whole rest each time.
    port->SetStyle(GetOwnStyle());
    const char* text = GetText();
    float firstWidth = port->TextWidth(text ? text : kNoText, std::min(index, AvailableLength()));
    // This must come before mWidth and the flags change below. A stale width cannot be divided, so
    // the new half then stays stale and its Layout measures it.
    if (!(mClassFlags & kWidthStale)) {
        next->mWidth = mWidth - firstWidth;
        next->mHeight = port->GetFontAscent() + port->GetFontDescent();
        next->mClassFlags &= ~kWidthStale;
        next->mClassFlags |= kWidthInexact;
    }
    next->Layout(port);
    mLength = index;
    mWidth = firstWidth;
    mClassFlags |= kAllStale;
    return next;
}

// Joining works from the front: after slices 100/8 and 108/5 become 100/13, a third half at 113
// continues this one in turn. The blinking entry is removed before the caller deletes the glyph,
// as the list would otherwise keep a dead pointer.
bool TextGlyph::RemoveSoftBreak(TextGlyph* next)
{
    if (!next || !(next->mClassFlags & kSplitHalf) || next->GetPool() != GetPool() || next->mOffset != mOffset + mLength ||
        !(next->GetOwnStyle() == GetOwnStyle()))
        return false;
    if (next->GetOwnStyle().blink)
        ChangeBlinking(next, false);
    mLength += next->mLength;
    mClassFlags |= kAllStale;
    return true;
}

void TextGlyph::ChangeBlinking(TextGlyph* glyph, bool blinking)
{
    LayoutDocument* document = GetDocument();
    if (!document)
        return;
    // A lock that was already held is left held; just the one taken here is released.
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
