/*
 * Checks how a run of text in a shared byte pool is measured, wrapped, split, rejoined and drawn,
 * and how the scanner beneath finds the places where a line may break. The expected numbers rest
 * on the fixture's port, where a byte is 8 pixels wide in the plain style and 10 in bold, so
 * widths can be worked out by hand. A glyph holds only an offset and a count into the pool, which
 * means the order in which a test makes its glyphs decides their offsets and neighbours. Tests lay
 * a glyph out before reading its width, height or top.
 */
#include <gtest/gtest.h>

#include "layout/WordScan.h"
#include "tests/layout/LayoutTestSupport.h"

namespace {

// UTF-8 of some ideographs and CJK punctuation (each three bytes).
const std::string kIdeo1 = "\xE4\xB8\x80";       // U+4E00
const std::string kIdeo2 = "\xE4\xBA\x8C";       // U+4E8C
const std::string kIdeo3 = "\xE4\xB8\x89";       // U+4E09
const std::string kFullStop = "\xE3\x80\x82";    // U+3002, closing
const std::string kOpenQuote = "\xE3\x80\x8C";   // U+300C, opening

class TextGlyphTest : public LayoutFixture {
protected:
    // Appends the text to the fixture's pool and hands the glyph to the caller, for tests that
    // need no page around it. Successive calls give adjoining slices: after "abc" at offset 0, the
    // next text starts at 3.
    std::unique_ptr<TextGlyph> Text(const std::string& text, Style style = Style())
    {
        return std::unique_ptr<TextGlyph>(MakeText(text, Glyph::kBreakNone, style));
    }
};

TEST_F(TextGlyphTest, BreakTextTable)
{
    struct Case {
        const char* name;
        std::string text;
        float width;
        // Refused makes BreakText give at least one character even when it is too wide, so that
        // wrapping moves forward on an empty line. Allowed lets it answer 0, and the word can go
        // to the next line whole.
        ZeroFit zeroFit;
        // Counted in bytes, not characters: two ideographs that fit give 6.
        int32 fits;
    };
    // A chunk fits only while the sum stays below the width. "hello " is 6 * 8 = 48, which fits in
    // 50 but not in 48, where the space is left out and the answer is 5. An ideograph is 24 wide,
    // so two take 48 of 50. With a full stop after the second, those two form one chunk of 48, and
    // 24 + 48 is too much, which leaves 3 bytes.
    const Case cases[] = {
        {"a word keeps its trailing space", "hello world", 50, ZeroFit::Refused, 6},
        {"break after a hyphen", "foo-bar", 40, ZeroFit::Refused, 4},
        {"break before a hyphen", "foo-bar", 32, ZeroFit::Refused, 3},
        {"chunks summing exactly to the width do not fit", "hello world", 48, ZeroFit::Refused, 5},
        {"a long word on an empty line breaks by characters", "abcdefghij", 30, ZeroFit::Refused, 3},
        {"at least one character always fits", "abcdefghij", 5, ZeroFit::Refused, 1},
        {"a long word on a line with content fits nothing", "abcdefghij", 30, ZeroFit::Allowed, 0},
        {"every break character stands alone", "a/b+c", 24, ZeroFit::Refused, 2},
        {"TAB never joins a word", "ab\tcd", 24, ZeroFit::Refused, 2},
        {"LF never joins a word", "ab\ncd", 24, ZeroFit::Refused, 2},
        {"ideographs break between characters", kIdeo1 + kIdeo2 + kIdeo3, 50, ZeroFit::Refused, 6},
        {"no break before a closing character", kIdeo1 + kIdeo2 + kFullStop, 50, ZeroFit::Refused, 3},
        {"no break after an opening character", kIdeo1 + kOpenQuote + kIdeo2 + kIdeo3, 50,
            ZeroFit::Refused, 3},
        {"characters are never cut", kIdeo1 + kIdeo2, 20, ZeroFit::Refused, 3},
        {"a cut-short character at the end", "ab\xE4\xB8", 20, ZeroFit::Refused, 2},
        {"only a cut-short character", "\xE4\xB8", 20, ZeroFit::Refused, 2},
    };
    for (const Case& c : cases) {
        auto glyph = Text(c.text);
        EXPECT_EQ(glyph->BreakText(c.width, c.zeroFit, &mPort), c.fits) << c.name;
    }
}

TEST_F(TextGlyphTest, PreformattedTextIsNeverBroken)
{
    Style pre;
    pre.preformatted = 1;
    auto glyph = Text("hello world", pre);
    // The answer is the whole length, 11 bytes or 88 pixels, although the width is 10 and not even
    // two characters would fit.
    EXPECT_EQ(glyph->BreakText(10, ZeroFit::Refused, &mPort), 11);
    EXPECT_FALSE(glyph->Separable());
}

TEST_F(TextGlyphTest, BreakTextMeasuresInTheGlyphsStyle)
{
    Style bold;
    bold.bold = 1;
    auto glyph = Text("hello world", bold);
    // Leaves the port in the plain style, so BreakText has to set the glyph's own. Measured in
    // plain, "hello " would be 48 wide and the call with 55 would answer 6 instead of 5.
    mPort.SetStyle(Style());
    // Bold is 10 pixels a byte: "hello " is 60 wide.
    EXPECT_EQ(glyph->BreakText(55, ZeroFit::Refused, &mPort), 5);
    EXPECT_EQ(glyph->BreakText(61, ZeroFit::Refused, &mPort), 6);
}

TEST(WordScanTest, ScanStopsWithinTheSlice)
{
    struct Case {
        const char* name;
        std::string text;
        int32 start;
        // The stop has two meanings. At a break character or at the end of the text it is the
        // index just past the word, as 2 in "ab cd" and 4 in "abcd". After an ideograph it is the
        // index of the last byte of the chunk, as 2 for the first of two ideographs, so a caller
        // has to tell the cases apart before it counts bytes.
        int32 stop;
    };
    const Case cases[] = {
        {"before a break character", "ab cd", 0, 2},
        {"at a break character", "ab cd", 2, 2},
        {"at the end", "abcd", 0, 4},
        {"at an ideograph's last byte", kIdeo1 + kIdeo2, 0, 2},
        {"past a closing character's ideograph", kIdeo1 + kFullStop + "a", 0, 5},
        {"past an opening character", kOpenQuote + kIdeo1, 0, 5},
        {"at the last byte when a character is cut short", "ab\xE4\xB8", 0, 3},
        {"when a cut-short character follows", kIdeo1 + "\xE4", 0, 2},
        {"a lone lead byte at the end", "ab\xE4", 0, 2},
        {"over stray continuation bytes", "a\x80\x80 b", 0, 3},
        {"a malformed sequence is no ideograph", "\xE4\x41\x42 c", 0, 3},
    };
    for (const Case& c : cases) {
        int32 stop = WordScan::Scan(c.text.data(), int32(c.text.size()), c.start);
        EXPECT_EQ(stop, c.stop) << c.name;
        // Texts that end inside a character must not push the stop beyond the slice, or a caller
        // would read past its bytes.
        EXPECT_LE(stop, int32(c.text.size())) << c.name;
    }
}

TEST_F(TextGlyphTest, MinimumWidthIsTheWidestWord)
{
    struct Case {
        std::string text;
        bool preformatted;
        // The widest chunk that cannot be broken, at 8 pixels a byte: "foo-barbaz" gives 6 * 8 =
        // 48 for "barbaz", since the hyphen allows a break. Preformatted text has no breaks, so "a
        // bb ccc" counts in full as 64. An ideograph with its full stop stays together and needs
        // 48.
        float width;
    };
    const Case cases[] = {
        {"a bb ccc", false, 24},
        {"ccc bb a", false, 24},
        {"foo-barbaz", false, 48},
        {"-verylong", false, 64},
        {"a bb ccc", true, 64},
        {kIdeo1 + kIdeo2 + kIdeo3, false, 24},
        {kIdeo1 + kIdeo2 + kFullStop, false, 48},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        Style style;
        style.preformatted = c.preformatted;
        auto glyph = Text(c.text, style);
        EXPECT_EQ(glyph->GetMinUsedWidth(&mPort), c.width) << c.text;
        // The maximum is the whole text on one line, whatever breaks it contains.
        EXPECT_EQ(glyph->GetMaxUsedWidth(&mPort), 8.0f * float(c.text.size())) << c.text;
    }
}

TEST_F(TextGlyphTest, LayoutMeasuresOnceUntilSpacingChanges)
{
    auto glyph = Text("abc");
    glyph->Layout(&mPort);
    EXPECT_EQ(glyph->GetWidth(), 24);
    EXPECT_EQ(glyph->GetHeight(), 12);
    EXPECT_EQ(glyph->GetTop(), -9) << "the top is relative to the baseline";

    Style big;
    big.size = 6;
    big.bold = 1;
    glyph->SetStyle(big);
    glyph->Layout(&mPort);
    EXPECT_EQ(glyph->GetWidth(), 24) << "measurements are cached";
    // The top follows the new style at once, while the width waits for SpacingChanged.
    EXPECT_EQ(glyph->GetTop(), -18);
    glyph->SpacingChanged();
    glyph->Layout(&mPort);
    // Three bytes at 10 pixels, now that the cached measurements have been dropped.
    EXPECT_EQ(glyph->GetWidth(), 30);
    EXPECT_EQ(glyph->GetHeight(), 24);
}

TEST_F(TextGlyphTest, PoolOffsetsAndIndexes)
{
    auto first = Text("abc");
    auto second = Text("defgh");
    // The second slice covers pool offsets 3 to 7. Offsets 2 and 8 lie just outside on either side
    // and give -1.
    EXPECT_EQ(second->PoolToIndex(3), 0);
    EXPECT_EQ(second->PoolToIndex(7), 4);
    EXPECT_EQ(second->PoolToIndex(8), -1);
    EXPECT_EQ(second->PoolToIndex(2), -1);
    EXPECT_EQ(second->IndexToPool(2), 5);
    // The length is passed because the slice lies in the middle of the pool and its end is given
    // by the count.
    EXPECT_EQ(std::string(second->GetText(), 5), "defgh");
    // A glyph that was never given a slice has no pool to point into.
    EXPECT_EQ(TextGlyph(nullptr).GetText(), nullptr);
}

TEST_F(TextGlyphTest, PixelsAndIndexes)
{
    auto glyph = Text("abcd");
    glyph->Layout(&mPort);
    glyph->SetLeft(100);
    EXPECT_EQ(glyph->IndexToPixel(3, &mPort), 124);
    struct Case {
        float x;
        // The index of the character boundary nearest to x. The first character covers 100 to 108:
        // its middle, 104, still gives 0 and 105 gives 1. Positions left of the glyph give 0 and
        // those beyond its end give the count, 4.
        int32 index;
    };
    const Case cases[] = {
        {90, 0}, {100, 0}, {103, 0}, {104, 0}, {105, 1}, {112, 1}, {131, 4}, {132, 4}, {200, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glyph->PixelToIndex(c.x, &mPort), c.index) << c.x;

    auto cut = Text("a\xE4\xB8");
    cut->Layout(&mPort);
    EXPECT_EQ(cut->PixelToIndex(20, &mPort), -1) << "a cut-short character before x";
    // The whole character before the damaged one can still be found, as x = 3 is reached before
    // the scan gets to the cut bytes.
    EXPECT_EQ(cut->PixelToIndex(3, &mPort), 0);
}

TEST_F(TextGlyphTest, SeparableTable)
{
    PageGlyph page(nullptr);
    // Puts a byte that is no space before the first glyph, so that its answer does not come from
    // the start of the pool.
    mPool.AddData("x", 1);
    TextGlyph* first = MakeText("ab");
    TextGlyph* glued = MakeText("cd");
    TextGlyph* spaced = MakeText(" ef");
    auto* box = new BoxGlyph(5, 5);
    TextGlyph* afterBox = MakeText("gh");
    TextGlyph* afterSpace = MakeText("ij");
    TextGlyph* broken = MakeText("kl", Glyph::kBreakBlock);
    // This space belongs to no glyph. It lies only in the pool, between "kl" and "mn", and is what
    // makes the last glyph separable.
    mPool.AddData(" ", 1);
    TextGlyph* poolSpace = MakeText("mn");
    // The order on the page matters as much as the order in the pool, because the glyph after the
    // box is separable on account of its neighbour and not of its text.
    for (Glyph* glyph : std::initializer_list<Glyph*>{first, glued, spaced, box, afterBox, afterSpace,
             broken, poolSpace})
        page.AddChild(glyph);
    EXPECT_FALSE(first->Separable()) << "a first glyph with no space before it";
    EXPECT_FALSE(glued->Separable());
    EXPECT_TRUE(spaced->Separable());
    EXPECT_TRUE(afterBox->Separable());
    EXPECT_FALSE(afterSpace->Separable()) << "follows text in the pool that does not end in a space";
    EXPECT_TRUE(broken->Separable());
    EXPECT_TRUE(poolSpace->Separable()) << "the pool byte before the slice is a space";
}

TEST_F(TextGlyphTest, SplittingAndJoiningKeepTheSlice)
{
    auto glyph = Text("hello world");
    glyph->Layout(&mPort);
    // The new glyph belongs to the caller. Rejoining takes back its bytes but does not delete it,
    // so the unique_ptr still has to.
    std::unique_ptr<TextGlyph> rest(glyph->InsertSoftBreak(6, &mPort));
    EXPECT_EQ(rest->GetBreakType(), Glyph::kBreakSoft);
    EXPECT_EQ(std::string(glyph->GetText(), size_t(glyph->GetTextCount())), "hello ");
    EXPECT_EQ(std::string(rest->GetText(), size_t(rest->GetTextCount())), "world");
    // Both halves have their widths right after the split without another Layout: 6 * 8 = 48 and 5
    // * 8 = 40.
    EXPECT_EQ(glyph->GetWidth(), 48);
    EXPECT_EQ(rest->GetWidth(), 40);
    EXPECT_EQ(rest->GetHeight(), 12);
    EXPECT_EQ(rest->GetTop(), -9);

    EXPECT_TRUE(glyph->RemoveSoftBreak(rest.get()));
    EXPECT_EQ(glyph->GetTextCount(), 11);
    glyph->Layout(&mPort);
    EXPECT_EQ(glyph->GetWidth(), 88);
}

TEST_F(TextGlyphTest, NeverJoinsOtherStylesOrSlices)
{
    Style bold;
    bold.bold = 1;
    auto plain = Text("abc");
    auto boldNext = Text("def", bold);
    EXPECT_FALSE(plain->RemoveSoftBreak(boldNext.get()));
    auto gap = Text("x");
    auto distant = Text("ghi");
    EXPECT_FALSE(boldNext->RemoveSoftBreak(distant.get())) << "slices that are not contiguous";
    EXPECT_FALSE(plain->RemoveSoftBreak(nullptr));
    EXPECT_EQ(plain->GetTextCount(), 3);

    // Two runs of one style, one after the other in the pool, that the page was built with:
    // a wrap before the second moved it whole, and taking the wrap away keeps them apart.
    auto built = Text("mno");
    auto after = Text("pqr");
    // Same style, adjoining slices and a soft break are not enough to join; the second glyph must
    // also have come from a split.
    after->SetBreakType(Glyph::kBreakSoft);
    EXPECT_FALSE(built->RemoveSoftBreak(after.get())) << "runs that were never one glyph";
    EXPECT_EQ(built->GetTextCount(), 3);
}

TEST_F(TextGlyphTest, BlinkingTextJoinsTheDocumentsListUnderItsLock)
{
    // Declared before the glyphs that refer to it, so it is destroyed after them.
    FakeDocument document;
    Style blink;
    blink.blink = 1;
    std::unique_ptr<TextGlyph> glyph(MakeText("blink here", Glyph::kBreakNone, blink, &document));
    ASSERT_EQ(document.mBlinking.size(), 1u);

    glyph->Layout(&mPort);
    std::unique_ptr<TextGlyph> rest(glyph->InsertSoftBreak(6, &mPort));
    EXPECT_EQ(document.mBlinking.size(), 2u);
    EXPECT_EQ(document.mLocks, 1) << "the lock was taken for the new glyph";
    EXPECT_FALSE(document.mLocked) << "and released";
    EXPECT_TRUE(document.mAddedUnderLock.back());

    // Rejoining takes the second glyph off the blinking list, which needs the lock. The test holds
    // it here, so the count of 2 below includes this call.
    document.Lock();
    EXPECT_TRUE(glyph->RemoveSoftBreak(rest.get()));
    EXPECT_EQ(document.mLocks, 2) << "a lock already held is not taken again";
    EXPECT_TRUE(document.mLocked) << "nor released";
    EXPECT_EQ(document.mBlinking, std::vector<TextGlyph*>{glyph.get()});
}

TEST_F(TextGlyphTest, ASliceIsReadOnlyAsFarAsThePoolHoldsBytes)
{
    // The document gives a glyph its slice before it appends the bytes.
    auto* early = new TextGlyph(nullptr);
    std::unique_ptr<TextGlyph> owner(early);
    early->SetText(&mPool, 0, 5, Style());
    early->Layout(&mPort);
    EXPECT_EQ(early->GetWidth(), 0);
    EXPECT_EQ(early->GetMinUsedWidth(&mPort), 0);
    // Even with Refused the answer is 0, since there is no character to give.
    EXPECT_EQ(early->BreakText(3, ZeroFit::Refused, &mPort), 0);
    EXPECT_FALSE(early->Separable());

    mPool.AddData("ab", 2);
    // The width of 0 is cached from the first Layout, so the new bytes would not be measured
    // without this call.
    early->SpacingChanged();
    early->Layout(&mPort);
    EXPECT_EQ(early->GetWidth(), 16) << "two of the five bytes have arrived";
    mPool.AddData("cde", 3);
    early->SpacingChanged();
    early->Layout(&mPort);
    EXPECT_EQ(early->GetWidth(), 40);

    TextGlyph beyond(nullptr);
    beyond.SetText(&mPool, 1000, 10, Style());
    beyond.Layout(&mPort);
    EXPECT_EQ(beyond.GetWidth(), 0);
    // The index comes from the count the glyph was given, 10, although none of those bytes can be
    // read.
    EXPECT_EQ(beyond.PixelToIndex(5, &mPort), 10);
    beyond.Draw(&mPort);
    EXPECT_EQ(mPort.Calls("DrawText"), std::vector<std::string>{"DrawText 0 -9 '' 0"});

    TextGlyph negative(nullptr);
    negative.SetText(&mPool, -4, 3, Style());
    // A negative offset is turned into an empty slice.
    EXPECT_EQ(negative.GetTextCount(), 0);
}

TEST_F(TextGlyphTest, DrawingOverACellOrABackgroundImage)
{
    struct Case {
        const char* name;
        BackdropPage::Kind kind;
        // As 0xRRGGBB, so 0x112233 is logged as 17 34 51; -1 stands for no colour.
        int32 color;
        bool image;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"a coloured cell paints behind the text", BackdropPage::kCell, 0x112233, false,
            {"SetBackColor 17 34 51", "DrawText 4 -9 'abc' 24", "SetBackColor 255 255 255"}},
        {"a cell without colour changes nothing", BackdropPage::kCell, -1, false,
            {"DrawText 4 -9 'abc' 24"}},
        {"over a background image the text is transparent", BackdropPage::kRoot, 0xFFFFFF, true,
            {"DrawText 4 -9 'abc' 24 transparent"}},
        {"a root without image changes nothing", BackdropPage::kRoot, 0xFFFFFF, false,
            {"DrawText 4 -9 'abc' 24"}},
    };
    for (const Case& c : cases) {
        BackdropPage backdrop(c.kind, c.color, c.image);
        // A plain page between the text and the backdrop, so the search for a background has to go
        // up past the nearest parent.
        auto* inner = new PageGlyph(nullptr);
        backdrop.AddChild(inner);
        TextGlyph* glyph = MakeText("abc");
        inner->AddChild(glyph);
        glyph->Layout(&mPort);
        glyph->SetLeft(4);
        // Drops what Layout logged, leaving only the calls made by Draw. In the coloured case
        // these must end by setting the back colour to white again.
        mPort.Clear();
        glyph->Draw(&mPort);
        EXPECT_EQ(mPort.Drawing(), c.log) << c.name;
    }
}

TEST_F(TextGlyphTest, VisitedSetsTheStyleBit)
{
    auto glyph = Text("link");
    glyph->SetVisited(true);
    EXPECT_TRUE(glyph->GetStyle()->visited);
    glyph->SetVisited(false);
    EXPECT_FALSE(glyph->GetStyle()->visited);
}

}  // namespace
