/*
 * Checks how a text style is packed, compared, merged and saved. Small helpers build the styles
 * that the tests start from, and one reads the flag bits back as a single number, so a whole set
 * of flags is compared at once. The first tests work on styles alone, then the style rows of tags
 * are looked up, and such rows are pushed on a stack that saves the current style on a push and
 * brings it back on a pop. Each test makes its own objects, so they can run in any order.
 */
#include "html/Style.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "html/HTMLTags.h"
#include "html/StyleStack.h"
#include "html/TagStyle.h"

namespace {

uint16 FlagBytes(const Style& style)
{
    // Reads the raw bytes, so the result depends on how the bit-fields are laid out in memory. The
    // first byte gives the low half: bold is 0x20 in byte 0, while strike is bit 0 of byte 1 and
    // comes out as 0x0100.
    uint8 bytes[2];
    memcpy(bytes, &style, 2);
    return uint16(bytes[0] | (bytes[1] << 8));
}

Style Sized(uint16 size)
{
    Style style;
    style.size = size;
    return style;
}

Style Red()
{
    Style style;
    style.colored = 1;
    style.color = 0xFF0000;
    return style;
}

}  // namespace

TEST(Style, FlagsFillTheFirstTwoBytesInTheirDocumentedOrder)
{
    EXPECT_EQ(sizeof(Style), 72u);
    EXPECT_EQ(FlagBytes(gDefaultStyle), 0);
    const Style all = gDefaultStyle;
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing. The last case
        // sets a colour without the colored bit and expects no flag bits at all, so the two must
        // be set separately.
        void (*set)(Style&);
        uint16 bits;
    } const cases[] = {
        {[](Style& s) { s.size = 7; }, 0x0007},
        {[](Style& s) { s.fixed = 1; }, 0x0010},
        {[](Style& s) { s.bold = 1; }, 0x0020},
        {[](Style& s) { s.italic = 1; }, 0x0040},
        {[](Style& s) { s.underline = 1; }, 0x0080},
        {[](Style& s) { s.strike = 1; }, 0x0100},
        {[](Style& s) { s.subscript = 1; }, 0x0200},
        {[](Style& s) { s.superscript = 1; }, 0x0400},
        {[](Style& s) { s.blink = 1; }, 0x0800},
        {[](Style& s) { s.preformatted = 1; }, 0x1000},
        {[](Style& s) { s.link = 1; }, 0x2000},
        {[](Style& s) { s.visited = 1; }, 0x4000},
        {[](Style& s) { s.colored = 1; }, 0x8000},
        {[](Style& s) { s.color = 0xFFFFFF; }, 0x0000},
    };
    for (const Case& test : cases) {
        // Starts from a fresh copy each time, so a bit set by one case cannot show up in the next.
        Style style = all;
        test.set(style);
        EXPECT_EQ(FlagBytes(style), test.bits);
    }
}

TEST(Style, FaceIsCutToSixtyThreeBytes)
{
    Style style;
    std::string longName(100, 'f');
    style.SetFace(longName.c_str());
    EXPECT_EQ(strlen(style.face), 63u);
    style.SetFace("Serif");
    EXPECT_STREQ(style.face, "Serif");
    // "Serif" and its terminator fill bytes 0 to 5. Byte 10 would still hold an 'f' of the long
    // name if the rest of the array were not cleared.
    EXPECT_EQ(style.face[10], 0) << "no tail of the longer name is left behind";
    style.SetFace(nullptr);
    EXPECT_TRUE(style == gDefaultStyle);
}

TEST(Style, EqualityLooksAtEveryField)
{
    Style a;
    a.SetFace("Mono");
    Style b = a;
    EXPECT_TRUE(a == b);
    b.color = 1;
    EXPECT_FALSE(a == b);
    // Going back to a copy of a before each change makes sure that a single field accounts for the
    // difference.
    b = a;
    b.visited = 1;
    EXPECT_FALSE(a == b);
    b = a;
    b.SetFace("Mona");
    EXPECT_FALSE(a == b);
}

TEST(Style, MergeAddsATagsFontBitsOnly)
{
    // The current style has what a heading lacks: italic, a colour, a face and another size. After
    // the merge size 2 has become 6 and bold is added, while the rest must stay.
    Style current = Red();
    current.italic = 1;
    current.size = 2;
    current.SetFace("Serif");

    Style heading;
    heading.size = 6;
    heading.bold = 1;
    Style merged = current;
    merged.Merge(heading);
    EXPECT_EQ(merged.size, 6);
    EXPECT_TRUE(merged.bold);
    EXPECT_TRUE(merged.italic) << "bits are never cleared";
    EXPECT_TRUE(merged.colored) << "an explicit colour survives a heading";
    EXPECT_EQ(merged.color, 0xFF0000u);
    EXPECT_STREQ(merged.face, "Serif");

    Style everything;
    // Sets each flag, the colour and the face at once, to see which of them Merge takes over. The
    // last face byte is then zeroed so that the face stays a terminated string.
    memset(static_cast<void*>(&everything), 0xFF, sizeof(everything));
    everything.face[Style::kFaceSize - 1] = 0;
    merged = gDefaultStyle;
    merged.Merge(everything);
    // 0x1E00 is subscript, superscript, blink and preformatted, 0x00F0 is fixed, bold, italic and
    // underline, and 0x000F is the size field with its four bits set.
    EXPECT_EQ(FlagBytes(merged), 0x1E00 | 0x00F0 | 0x000F)
        << "strike, link, visited and colored are not taken over";
    EXPECT_EQ(merged.color, 0u);
    EXPECT_STREQ(merged.face, "");

    merged = current;
    merged.Merge(gDefaultStyle);
    EXPECT_EQ(merged.size, 2) << "a tag without a size keeps the current one";
}

TEST(TagStyle, RowsOfTheStyleTags)
{
    struct Case {
        int16 tag;
        // Size sits in the low four bits: 0x0026 for H1 is bold (0x20) with size 6, and 0x0012 for
        // LISTING is fixed (0x10) with size 2.
        uint16 bits;  // the row's flag bytes
        bool margin;
        uint16 indent;
        bool keep;
        bool noStyle;
    } const cases[] = {
        {kTagTt, 0x0010, false, 0, false, false},
        {kTagB, 0x0020, false, 0, false, false},
        {kTagS, 0x0100, false, 0, false, false},
        {kTagSup, 0x0400, false, 0, false, false},
        {kTagH1, 0x0026, false, 0, false, false},
        {kTagH6, 0x0021, false, 0, false, false},
        {kTagDl, 0x0000, true, 0, true, false},
        {kTagMenu, 0x0000, true, 1, true, false},
        {kTagDir, 0x0020, true, 1, true, false},
        {kTagDt, 0x0000, true, 0, false, true},
        {kTagDd, 0x0000, true, 1, false, true},
        {kTagLi, 0x0000, false, 0, false, true},
        {kTagXmp, 0x0010, false, 0, false, false},
        {kTagListing, 0x0012, false, 0, false, false},
        {kTagAddress, 0x0040, true, 1, true, false},
        {kTagBlockquote, 0x0000, true, 1, true, true},
        {kTagVar, 0x0040, false, 0, false, false},
        {kTagDfn, 0x0000, false, 0, false, false},
        {kTagP, 0x0003, false, 0, false, false},  // no row: the first row, size 3
        {0, 0x0003, false, 0, false, false},
    };
    for (const Case& test : cases) {
        // A closing tag has the negated code of its opening tag and must find the same row.
        for (int32 code : {int32(test.tag), -int32(test.tag)}) {
            const TagStyle& row = FindTagStyle(code);
            SCOPED_TRACE(TagName(code));
            EXPECT_EQ(FlagBytes(row.style), test.bits);
            EXPECT_EQ(row.margin, test.margin);
            EXPECT_EQ(row.indent, test.indent);
            EXPECT_EQ(row.keep, test.keep);
            EXPECT_EQ(row.noStyle, test.noStyle);
            EXPECT_FALSE(row.style.colored);
        }
    }
    // INT32_MIN has no positive counterpart in 32 bits, so a lookup that simply negates the code
    // would overflow. It must end at the very row that code 0 gets, hence the comparison of
    // addresses.
    EXPECT_EQ(&FindTagStyle(INT32_MIN), &FindTagStyle(0));
}

TEST(StyleStack, PopRestoresEachSavedStyleBeyondTheInlineSlots)
{
    StyleStack stack;
    for (uint16 i = 0; i < 80; i++) {
        // Gives each saved style its own colour, so the pops below show that the slots come back
        // in reverse order, from 79 down to 0.
        stack.Current().color = i;
        stack.Push();
    }
    EXPECT_EQ(stack.Depth(), 80);
    for (int32 i = 79; i >= 0; i--) {
        stack.Pop(0);
        EXPECT_EQ(stack.Current().color, uint32(i));
    }
    EXPECT_EQ(stack.Depth(), 0);
    stack.Current() = Red();
    stack.Pop(0);
    EXPECT_TRUE(stack.Current() == Red()) << "nothing to pop leaves the style alone";
}

TEST(StyleStack, AtMostAHundredStylesAreSaved)
{
    StyleStack stack;
    for (int i = 0; i < 101; i++) {
        // Push number i, counted from 0, saves a style of colour i, as the colour is set after the
        // push. The hundredth push therefore saves colour 99, and the one after it finds no slot
        // left.
        stack.PushMerged(FindTagStyle(kTagB).style);
        stack.Current().color = uint32(i + 1);
    }
    EXPECT_EQ(stack.Depth(), 101) << "the last push is counted";
    stack.Pop(0);
    EXPECT_TRUE(stack.Current() == gDefaultStyle) << "but its slot was never saved";
    stack.Pop(0);
    EXPECT_EQ(stack.Current().color, 99u);
    EXPECT_TRUE(stack.Current().bold);
}

TEST(StyleStack, AContainerFloorKeepsOutsideStyles)
{
    StyleStack stack;
    stack.Current() = Red();
    stack.PushMerged(FindTagStyle(kTagI).style);
    // The depth on entering the cell is its floor: Pop with this value must not go below it, so
    // the italic opened outside stays in force.
    int32 cellFloor = stack.Depth();
    stack.Pop(cellFloor);
    EXPECT_TRUE(stack.Current().italic) << "a stray closing tag in the cell pops nothing";
    EXPECT_EQ(stack.Depth(), cellFloor);

    stack.PushMerged(FindTagStyle(kTagB).style);
    stack.PushMerged(FindTagStyle(kTagTt).style);
    // Drops the two styles left open in the cell and brings the depth back to 1. The next Pop then
    // takes the slot that holds the red style saved before the italic one.
    stack.RestoreDepth(cellFloor);
    stack.Pop(0);
    EXPECT_TRUE(stack.Current() == Red()) << "closing the cell goes back past its styles";
}

TEST(StyleStack, AColourSurvivesStylesOpenedInsideIt)
{
    StyleStack stack;
    // Saves the style first and then edits the current one in place, which is needed for a colour
    // because Merge does not take colours over.
    stack.Push();
    stack.Current().Merge(Sized(4));
    stack.Current().colored = 1;
    stack.Current().color = 0x00FF00;
    Style font = stack.Current();

    stack.PushMerged(FindTagStyle(kTagH1).style);
    EXPECT_TRUE(stack.Current().colored);
    EXPECT_EQ(stack.Current().color, 0x00FF00u);
    stack.Pop(0);

    stack.Push();
    // The link changes only the current style. The copy saved by the Push above still has its
    // colour, and Pop brings that copy back whole.
    stack.Current().colored = 0;
    stack.Current().link = 1;
    stack.Pop(0);
    EXPECT_TRUE(stack.Current() == font) << "the colour is back after a link that cleared it";
    stack.Pop(0);
    EXPECT_TRUE(stack.Current() == gDefaultStyle);
}

TEST(StyleStack, DeepCountsDoNotGrowMemory)
{
    StyleStack stack;
    // Raises the count without a push, so no slot stands behind it. Pop still counts down by one,
    // gives the default style for the missing slot, and a negative depth is taken as 0.
    stack.RestoreDepth(1 << 30);
    stack.Pop(0);
    EXPECT_EQ(stack.Depth(), (1 << 30) - 1);
    EXPECT_TRUE(stack.Current() == gDefaultStyle);
    stack.RestoreDepth(-5);
    EXPECT_EQ(stack.Depth(), 0);
}
