/*
 * Keeps the style and margin changes in a constant table and finds a tag's row by searching it
 * from the top. Row builds entries that leave the margin alone and MarginRow those that move it.
 */
#include "html/TagStyle.h"

#include "html/HTMLTags.h"

namespace {

constexpr Style kNone{};
constexpr Style kFixed{.fixed = 1};
constexpr Style kBold{.bold = 1};
constexpr Style kItalic{.italic = 1};

// Every heading is bold; the table passes sizes from 6 for H1 down to 1 for H6.
constexpr Style Heading(uint16 size)
{
    return Style{.size = size, .bold = 1};
}

constexpr TagStyle Row(int16 tag, Style style)
{
    return TagStyle{uint16(tag), style, false, 0, false, false};
}

constexpr TagStyle MarginRow(int16 tag, Style style, uint16 indent, bool keep, bool noStyle)
{
    return TagStyle{uint16(tag), style, true, indent, keep, noStyle};
}

// The row for tag 0 must stay first, because FindTagStyle returns it when no tag matches.
constexpr TagStyle kRows[] = {
    Row(0, Style{.size = 3}),
    Row(kTagTt, kFixed),
    Row(kTagB, kBold),
    Row(kTagI, kItalic),
    Row(kTagU, Style{.underline = 1}),
    Row(kTagS, Style{.strike = 1}),
    Row(kTagSub, Style{.subscript = 1}),
    Row(kTagSup, Style{.superscript = 1}),
    Row(kTagBlink, Style{.blink = 1}),
    Row(kTagH1, Heading(6)),
    Row(kTagH2, Heading(5)),
    Row(kTagH3, Heading(4)),
    Row(kTagH4, Heading(3)),
    Row(kTagH5, Heading(2)),
    Row(kTagH6, Heading(1)),
    MarginRow(kTagDl, kNone, 0, true, false),
    MarginRow(kTagOl, kNone, 1, true, false),
    MarginRow(kTagUl, kNone, 1, true, false),
    MarginRow(kTagL, kNone, 1, true, false),
    MarginRow(kTagMenu, kNone, 1, true, false),
    MarginRow(kTagDir, kBold, 1, true, false),
    MarginRow(kTagDt, kNone, 0, false, true),
    MarginRow(kTagDd, kNone, 1, false, true),
    TagStyle{uint16(kTagLi), kNone, false, 0, false, true},
    Row(kTagPre, kFixed),
    Row(kTagXmp, kFixed),
    Row(kTagListing, Style{.size = 2, .fixed = 1}),
    MarginRow(kTagAddress, kItalic, 1, true, false),
    MarginRow(kTagBlockquote, kNone, 1, true, true),
    Row(kTagCode, kFixed),
    Row(kTagKbd, kFixed),
    Row(kTagSamp, kFixed),
    Row(kTagEm, kItalic),
    Row(kTagCite, kItalic),
    Row(kTagVar, kItalic),
    Row(kTagStrong, kBold),
    Row(kTagDfn, kNone),
};

}  // namespace

const TagStyle& FindTagStyle(int32 code)
{
    // Widened before it is negated, since the lowest int32 has no positive counterpart in 32 bits.
    // In 64 bits it becomes 2147483648, which no uint16 tag can equal, so it ends at the first
    // row.
    int64 tag = code < 0 ? -int64(code) : code;
    for (const TagStyle& row : kRows) {
        if (row.tag == tag)
            return row;
    }
    return kRows[0];
}
