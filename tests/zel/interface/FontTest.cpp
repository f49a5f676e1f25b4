/*
 * Checks how fonts are listed, how family and style names resolve to faces, and how text is
 * measured. Expected widths and heights come from ReferenceFace, which reads the DejaVu files
 * through FreeType without going through ZFont, while MakeFont builds the fonts being tested. The
 * tests therefore need the DejaVu files in the folder named by kDejaVu. Later tests cover sizes,
 * spacing modes, odd names, malformed UTF-8 and measuring from several threads at once. This
 * header has to come first, as it defines the macros that name the FreeType headers below.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "zel/interface/Font.h"

namespace {

// Ends in a slash because file names are appended to it directly.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Advances and metrics read straight from a DejaVu file, to check the kit against.
class ReferenceFace {
public:
    // A file that can't be opened leaves the face null. Check IsLoaded() before calling the
    // measuring methods, since they use the face without testing it.
    explicit ReferenceFace(const std::string& file)
    {
        FT_Init_FreeType(&mLibrary);
        if (FT_New_Face(mLibrary, (kDejaVu + file).c_str(), 0, &mFace) != 0)
            mFace = nullptr;
    }
    ~ReferenceFace()
    {
        // The face goes before the library: closing the library frees its remaining faces, and
        // closing one after that would touch freed memory.
        if (mFace != nullptr)
            FT_Done_Face(mFace);
        FT_Done_FreeType(mLibrary);
    }

    bool IsLoaded() const { return mFace != nullptr; }
    // Pixels per font unit. With 2048 units to the em, size 12 gives 12 / 2048, about 0.00586, so
    // an advance of 1000 units is about 5.86 pixels.
    float Scale(float size) const { return size / float(mFace->units_per_EM); }

    int32 Units(char32_t character) const
    {
        FT_Fixed advance = 0;
        // Without scaling the advance comes back in whole font units, free of hinting or rounding
        // for a size. A character the face lacks maps to glyph 0 and gets that glyph's advance.
        FT_Get_Advance(mFace, FT_Get_Char_Index(mFace, character), FT_LOAD_NO_SCALE, &advance);
        return int32(advance);
    }

    // ASCII text only.
    float Width(const char* text, float size) const
    {
        // Adds whole units and scales once at the end, so no rounding error builds up from
        // character to character.
        int64 units = 0;
        for (const char* p = text; *p != '\0'; p++)
            units += Units(char32_t(*p));
        return float(double(units) * size / mFace->units_per_EM);
    }

    // Rounds each advance to whole pixels before adding, as bitmap spacing does. Two advances of
    // 3.4 give 6 here, where Width() would give 6.8.
    float RoundedWidth(const char* text, float size) const
    {
        float width = 0;
        for (const char* p = text; *p != '\0'; p++)
            width += std::round(Units(char32_t(*p)) * Scale(size));
        return width;
    }

    FT_Face Face() const { return mFace; }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// Defaults to exact character spacing, unlike a plain ZFont, which starts with bitmap spacing.
// Tests that compare widths exactly rely on this.
ZFont MakeFont(const char* family, const char* style, float size, uint8 spacing = Z_CHAR_SPACING)
{
    ZFont font;
    EXPECT_EQ(font.SetFamilyAndStyle(family, style), Z_OK) << family;
    font.SetSize(size);
    font.SetSpacing(spacing);
    return font;
}

std::vector<std::string> FamilyNames()
{
    std::vector<std::string> names;
    for (int32 i = 0; i < count_font_families(); i++) {
        font_family name;
        EXPECT_EQ(get_font_family(i, &name), Z_OK);
        names.push_back(name);
    }
    return names;
}

// Compares with case, although the kit's own lookups ignore it, so the listed spelling is checked
// too.
bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Kept to ASCII because ReferenceFace takes each byte as one character.
const char kSample[] = "The quick brown fox jumps over the lazy dog, 0123456789!";

TEST(FontFamilies, ListTheInstalledFacesAndNotThePageFaces)
{
    std::vector<std::string> names = FamilyNames();
    for (const char* installed : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Dutch801 Rm BT", "Courier10 BT",
                                  "Courier 10 BT", "Swis721 BT", "Monospac821 BT", "NOWGothic Bd BT", "Swiss911 XCm BT",
                                  "SymbolProp BT", "VAG Rounded BT", "CopprplGoth Bd BT", "Humnst777 BT",
                                  "CommercialScript"})
        EXPECT_TRUE(Listed(names, installed)) << installed;
    // These names can still be asked for and resolve to a DejaVu face, as kFaceCases shows; they
    // just aren't offered in the list.
    for (const char* pageFace : {"Arial", "Times", "Helvetica", "Courier", "Monaco", "Verdana", "Geneva"})
        EXPECT_FALSE(Listed(names, pageFace)) << pageFace;
    // The order ignores case, so a plain byte comparison would be the wrong check.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
}

TEST(FontFamilies, MarkMonospacedFamilies)
{
    const std::vector<std::string> names = FamilyNames();
    for (int32 i = 0; i < int32(names.size()); i++) {
        // Starts at a value that neither outcome expects, so a call that leaves the flags
        // unwritten fails. The name may be null when only the flags are wanted.
        uint32 flags = 99;
        ASSERT_EQ(get_font_family(i, nullptr, &flags), Z_OK);
        bool mono = names[size_t(i)] == "DejaVu Sans Mono" || names[size_t(i)] == "Courier10 BT" ||
                    names[size_t(i)] == "Courier 10 BT" || names[size_t(i)] == "Monospac821 BT";
        EXPECT_EQ(flags, mono ? Z_IS_FIXED : 0u) << names[size_t(i)];
    }
}

TEST(FontFamilies, EveryFamilyOffersTheFourStyles)
{
    // The styles are expected in this fixed order for every family, including those that share a
    // DejaVu face.
    for (const std::string& family : FamilyNames()) {
        ASSERT_EQ(count_font_styles(family.c_str()), 4) << family;
        const char* expected[] = {"Regular", "Bold", "Italic", "Bold Italic"};
        for (int32 i = 0; i < 4; i++) {
            font_style style;
            ASSERT_EQ(get_font_style(family.c_str(), i, &style), Z_OK);
            EXPECT_STREQ(style, expected[i]) << family;
        }
    }
    EXPECT_EQ(count_font_styles("dutch801 rm bt"), 4);  // names compare ignoring case
}

TEST(FontFamilies, BadQueriesFailCleanly)
{
    font_family family;
    font_style style;
    EXPECT_EQ(get_font_family(-1, &family), Z_BAD_INDEX);
    // Valid indexes run from 0 to the count less one, so the count itself is the first bad one.
    EXPECT_EQ(get_font_family(count_font_families(), &family), Z_BAD_INDEX);
    EXPECT_EQ(count_font_styles("Arial"), 0);
    EXPECT_EQ(count_font_styles(nullptr), 0);
    // An unlisted family is reported as a missing name even with index 0, while a known family
    // with a wrong index gives a bad index.
    EXPECT_EQ(get_font_style("Arial", 0, &style), Z_NAME_NOT_FOUND);
    EXPECT_EQ(get_font_style(nullptr, 0, &style), Z_NAME_NOT_FOUND);
    EXPECT_EQ(get_font_style("DejaVu Sans", 4, &style), Z_BAD_INDEX);
    EXPECT_EQ(get_font_style("DejaVu Sans", -1, &style), Z_BAD_INDEX);
}

// A family name to ask for and the DejaVu family whose face it must give.
struct FaceCase {
    const char* family;
    const char* dejavu;
};

// Includes names in other cases, names missing from the family list, and one that is entirely
// unknown, which falls back to DejaVu Sans.
const FaceCase kFaceCases[] = {
    {"Dutch801 Rm BT", "DejaVu Serif"}, {"Times", "DejaVu Serif"},         {"new york", "DejaVu Serif"},
    {"Swis721 BT", "DejaVu Sans"},      {"Arial", "DejaVu Sans"},          {"arial", "DejaVu Sans"},
    {"Helvetica", "DejaVu Sans"},       {"NOWGothic Bd BT", "DejaVu Sans"}, {"No Such Face", "DejaVu Sans"},
    {"Courier10 BT", "DejaVu Sans Mono"}, {"Courier 10 BT", "DejaVu Sans Mono"}, {"Courier", "DejaVu Sans Mono"},
    {"Monaco", "DejaVu Sans Mono"},     {"Courier New", "DejaVu Sans Mono"},
};

// googletest finds this by argument type, so it has to stay in the namespace of FaceCase. Failures
// then show the family instead of the raw bytes of the struct.
void PrintTo(const FaceCase& c, std::ostream* out)
{
    *out << c.family;
}

class FontFaces : public testing::TestWithParam<FaceCase> {};

TEST_P(FontFaces, ResolveToTheirDejaVuFace)
{
    const FaceCase& c = GetParam();
    for (const char* style : {"Regular", "Bold", "Italic"}) {
        ZFont font = MakeFont(c.family, style, 12);
        ZFont dejavu = MakeFont(c.dejavu, style, 12);
        // Two null faces would compare equal, so this has to hold before the comparison means
        // anything.
        ASSERT_NE(font.CairoFontFace(), nullptr);
        // Compares pointers: fonts that resolve to the same face must share one Cairo face object,
        // not just look alike.
        EXPECT_EQ(font.CairoFontFace(), dejavu.CairoFontFace()) << c.family << " " << style;
        EXPECT_EQ(font.StringWidth(kSample), dejavu.StringWidth(kSample));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FontFaces, testing::ValuesIn(kFaceCases));

TEST(Font, WidthsAreTheDejaVuAdvances)
{
    struct {
        const char* family;
        const char* style;
        const char* file;
    } cases[] = {
        {"DejaVu Sans", "Regular", "DejaVuSans.ttf"},
        {"Swis721 BT", "Bold", "DejaVuSans-Bold.ttf"},
        {"Dutch801 Rm BT", "Roman", "DejaVuSerif.ttf"},
        {"Dutch801 Rm BT", "Bold", "DejaVuSerif-Bold.ttf"},
        {"Courier10 BT", "Regular", "DejaVuSansMono.ttf"},
    };
    for (const auto& c : cases) {
        ReferenceFace reference(c.file);
        ASSERT_TRUE(reference.IsLoaded()) << c.file;
        // 17.5 covers a size that isn't whole.
        for (float size : {9.0f, 12.0f, 17.5f, 36.0f}) {
            ZFont exact = MakeFont(c.family, c.style, size, Z_CHAR_SPACING);
            ZFont pixels = MakeFont(c.family, c.style, size, Z_BITMAP_SPACING);
            // The same text is measured both ways: exact spacing scales the sum of the advances,
            // bitmap spacing rounds each one first.
            EXPECT_FLOAT_EQ(exact.StringWidth(kSample), reference.Width(kSample, size)) << c.file << " " << size;
            EXPECT_FLOAT_EQ(pixels.StringWidth(kSample), reference.RoundedWidth(kSample, size)) << c.file;
        }
    }
}

TEST(Font, HeightIsTheFacesAscentDescentAndGap)
{
    ReferenceFace reference("DejaVuSerif.ttf");
    ASSERT_TRUE(reference.IsLoaded());
    FT_Face face = reference.Face();
    font_height height;
    MakeFont("Dutch801 Rm BT", "Regular", 20).GetHeight(&height);
    EXPECT_FLOAT_EQ(height.ascent, face->ascender * reference.Scale(20));
    // FreeType gives the descender as a negative number below the baseline, while the kit reports
    // a positive distance.
    EXPECT_FLOAT_EQ(height.descent, -face->descender * reference.Scale(20));
    // The gap is what the line height leaves after ascent and descent. With height 2400, ascender
    // 1900 and descender -400, that is 2400 - 1900 - 400 = 100 units.
    EXPECT_FLOAT_EQ(height.leading, (face->height - face->ascender + face->descender) * reference.Scale(20));
    EXPECT_GT(height.ascent, height.descent);
    EXPECT_GE(height.leading, 0);
}

TEST(Font, WidthIsTheSumOfTheEscapementsInEverySpacingMode)
{
    // The euro sign takes three bytes and the omega two, so this is 34 bytes but 31 characters.
    const char text[] = "Wide and narrow: iiii MMMM \xE2\x82\xAC \xCE\xA9!";
    for (uint8 spacing : {Z_CHAR_SPACING, Z_STRING_SPACING, Z_BITMAP_SPACING, Z_FIXED_SPACING}) {
        ZFont font = MakeFont("Swis721 BT", "Regular", 11, spacing);
        std::vector<float> escapements = font.GetEscapements(text, int32(strlen(text)));
        EXPECT_EQ(escapements.size(), 31u);  // characters, not bytes
        // Summed in double and compared with a tolerance, since the order of float additions may
        // change the last digits.
        double sum = 0;
        for (float e : escapements)
            sum += e;
        EXPECT_NEAR(font.StringWidth(text), sum, 1e-3) << int(spacing);
    }
}

TEST(Font, SpacingModesRoundAsTheyPromise)
{
    ZFont exact = MakeFont("DejaVu Sans", "Regular", 11, Z_CHAR_SPACING);
    ZFont print = MakeFont("DejaVu Sans", "Regular", 11, Z_STRING_SPACING);
    ZFont pixels = MakeFont("DejaVu Sans", "Regular", 11, Z_BITMAP_SPACING);
    ZFont fixed = MakeFont("DejaVu Sans", "Regular", 11, Z_FIXED_SPACING);

    // Makes sure that the sample has a fractional width at this size; otherwise the modes couldn't
    // be told apart.
    EXPECT_NE(exact.StringWidth(kSample), std::round(exact.StringWidth(kSample)));
    EXPECT_EQ(print.StringWidth(kSample), exact.StringWidth(kSample));
    for (float e : pixels.GetEscapements(kSample, int32(strlen(kSample))))
        EXPECT_EQ(e, std::round(e));
    // The narrow i gets the same cell as W and m, and the cell of 0 equals its width in bitmap
    // spacing.
    std::vector<float> cells = fixed.GetEscapements("iWm0", 4);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], cells[1]);
    EXPECT_EQ(cells[1], cells[2]);
    EXPECT_EQ(cells[3], pixels.StringWidth("0"));
}

TEST(Font, BoldIsWiderThanRegularAndItalicKeepsTheWidths)
{
    for (const char* family : {"Swis721 BT", "Dutch801 Rm BT", "Courier10 BT"}) {
        ZFont regular = MakeFont(family, "Regular", 12);
        ZFont bold = MakeFont(family, "Bold", 12);
        ZFont italic = MakeFont(family, "Italic", 12);
        ZFont boldItalic = MakeFont(family, "Bold Italic", 12);
        // The monospaced family is the exception: its bold advances equal the regular ones, so
        // only the face can tell them apart.
        if (strcmp(family, "Courier10 BT") == 0)  // monospaced in every style
            EXPECT_EQ(bold.StringWidth(kSample), regular.StringWidth(kSample));
        else
            EXPECT_GT(bold.StringWidth(kSample), regular.StringWidth(kSample)) << family;
        EXPECT_NE(bold.CairoFontFace(), regular.CairoFontFace()) << family;
        // The italics are the upright faces drawn slanted.
        EXPECT_EQ(italic.StringWidth(kSample), regular.StringWidth(kSample)) << family;
        // Slanting leaves the advances alone, so each italic is compared with the upright of the
        // same weight. The faces must still be different objects.
        EXPECT_EQ(boldItalic.StringWidth(kSample), bold.StringWidth(kSample)) << family;
        EXPECT_NE(italic.CairoFontFace(), regular.CairoFontFace()) << family;
        EXPECT_NE(boldItalic.CairoFontFace(), bold.CairoFontFace()) << family;
    }
}

TEST(Font, WidthGrowsWithSize)
{
    ZFont font = MakeFont("DejaVu Sans", "Regular", 12);
    float at12 = font.StringWidth(kSample);
    font.SetSize(24);
    // Doubling holds because MakeFont chose exact spacing; advances rounded to whole pixels
    // wouldn't double exactly.
    EXPECT_FLOAT_EQ(font.StringWidth(kSample), 2 * at12);
}

TEST(Font, SizeIsClamped)
{
    ZFont font;
    font.SetSize(0);
    EXPECT_EQ(font.Size(), ZFont::kMinSize);
    font.SetSize(-5);
    EXPECT_EQ(font.Size(), ZFont::kMinSize);
    font.SetSize(1e9f);
    EXPECT_EQ(font.Size(), ZFont::kMaxSize);
    // Sets an ordinary size first, so that NaN being ignored can be told from NaN being clamped to
    // either limit. Infinity, in contrast, is clamped to the largest size.
    font.SetSize(14);
    font.SetSize(std::nanf(""));
    EXPECT_EQ(font.Size(), 14);
    font.SetSize(INFINITY);
    EXPECT_EQ(font.Size(), ZFont::kMaxSize);
}

TEST(Font, UnknownSpacingModesAreIgnored)
{
    ZFont font;
    EXPECT_EQ(font.Spacing(), Z_BITMAP_SPACING);
    // Moves away from the default first, so that falling back to the default on a bad mode would
    // be noticed.
    font.SetSpacing(Z_CHAR_SPACING);
    font.SetSpacing(4);
    EXPECT_EQ(font.Spacing(), Z_CHAR_SPACING);
}

TEST(Font, StyleNamesAreReadAndReportedInTheKitsWords)
{
    // Styles come back as one of the four standard names. Roman and Book, an empty or null style,
    // and an unrecognised one such as Condensed all become Regular; Oblique becomes Italic; case
    // is ignored.
    struct {
        const char* given;
        const char* reported;
    } cases[] = {
        {"Regular", "Regular"}, {"Roman", "Regular"}, {"Book", "Regular"},       {"", "Regular"},
        {nullptr, "Regular"},   {"Bold", "Bold"},     {"Italic", "Italic"},      {"Oblique", "Italic"},
        {"bold italic", "Bold Italic"}, {"Bold Oblique", "Bold Italic"}, {"Condensed", "Regular"},
    };
    for (const auto& c : cases) {
        ZFont font;
        ASSERT_EQ(font.SetFamilyAndStyle("Dutch801 Rm BT", c.given), Z_OK);
        font_family family;
        font_style style;
        font.GetFamilyAndStyle(&family, &style);
        // The family comes back as it was given, not as the DejaVu face it resolves to.
        EXPECT_STREQ(family, "Dutch801 Rm BT");
        EXPECT_STREQ(style, c.reported) << (c.given != nullptr ? c.given : "(null)");
    }
}

TEST(Font, AMissingFamilyIsRefusedAndChangesNothing)
{
    // Starts from a family and style other than the defaults, so a refused call that reset the
    // font would show up in the comparison.
    ZFont font = MakeFont("Courier10 BT", "Bold", 12);
    ZFont before = font;
    EXPECT_EQ(font.SetFamilyAndStyle(nullptr, "Regular"), Z_BAD_VALUE);
    EXPECT_EQ(font.SetFamilyAndStyle("", "Regular"), Z_BAD_VALUE);
    EXPECT_EQ(font, before);
}

TEST(Font, LongFamilyNamesAreCutOnACharacterBoundary)
{
    std::string name(62, 'x');
    name += "\xC3\xA9\xC3\xA9";  // the first two-byte character would straddle byte 63
    ZFont font;
    ASSERT_EQ(font.SetFamilyAndStyle(name.c_str(), "Bold"), Z_OK);
    font_family family;
    font.GetFamilyAndStyle(&family, nullptr);
    // Keeping 63 bytes would leave the first half of a two-byte character at the end, so the cut
    // moves back to 62.
    EXPECT_EQ(std::string(family), std::string(62, 'x'));
}

TEST(Font, FamilyNamesFromPagesAreNeverParsed)
{
    ZFont sans = MakeFont("DejaVu Sans", "Regular", 12);
    // These contain characters that have a meaning in fontconfig patterns. Each must be taken
    // whole as one unknown family and so give DejaVu Sans; reading "Times,Courier" as a list, for
    // example, would give a serif face.
    for (const char* name : {"Courier:weight=200", "Times,Courier", "Arial\\-12", "*", "Dutch801 Rm BT:bold"}) {
        ZFont font = MakeFont(name, "Regular", 12);
        EXPECT_EQ(font.CairoFontFace(), sans.CairoFontFace()) << name;
    }
}

TEST(Font, ManyDistinctFamilyNamesStillResolve)
{
    // Built before the flood of names and compared with one built after it, so an ordinary family
    // must come out the same.
    ZFont serif = MakeFont("Dutch801 Rm BT", "Bold", 12);
    for (int i = 0; i < 4500; i++) {
        std::string name = "Page Face " + std::to_string(i);
        ZFont font;
        ASSERT_EQ(font.SetFamilyAndStyle(name.c_str(), "Bold"), Z_OK);
    }
    EXPECT_EQ(MakeFont("Dutch801 Rm BT", "Bold", 12), serif);
}

TEST(Font, MalformedTextCountsOneReplacementPerBadByte)
{
    ZFont font = MakeFont("DejaVu Sans", "Regular", 12);
    float replacement = font.StringWidth("\xEF\xBF\xBD");
    // With a replacement of zero width, the products below would match whatever the count was.
    ASSERT_GT(replacement, 0);
    // In order: a byte that UTF-8 never uses, an overlong slash, a euro sign cut short, a
    // surrogate, a value above U+10FFFF and two stray continuation bytes. The faulty sequence
    // isn't replaced as a whole: F4 90 80 80 counts as four characters.
    struct {
        const char* text;
        int32 bad;
    } cases[] = {
        {"\xFF", 1}, {"\xC0\xAF", 2}, {"\xE2\x82", 2}, {"\xED\xA0\x80", 3}, {"\xF4\x90\x80\x80", 4}, {"\x80\x80", 2},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(font.StringWidth(c.text), c.bad * replacement) << c.bad;
        EXPECT_EQ(font.GetEscapements(c.text, int32(strlen(c.text))).size(), size_t(c.bad));
    }
    // Well-formed sequences of three and four bytes still count as one character each.
    EXPECT_EQ(font.GetEscapements("\xE2\x82\xAC", 3).size(), 1u);
    EXPECT_EQ(font.GetEscapements("\xF0\x9F\x98\x80", 4).size(), 1u);
}

TEST(Font, EmptyAndMissingTextMeasureZero)
{
    ZFont font;
    EXPECT_EQ(font.StringWidth(nullptr), 0);
    EXPECT_EQ(font.StringWidth(""), 0);
    // An explicit length limits how much is measured; zero or less measures nothing instead of
    // meaning the whole string.
    EXPECT_EQ(font.StringWidth("abc", 0), 0);
    EXPECT_EQ(font.StringWidth("abc", -4), 0);
    EXPECT_TRUE(font.GetEscapements(nullptr, 5).empty());
    EXPECT_EQ(font.StringWidth("abc", 2), font.StringWidth("ab"));
}

TEST(Font, SystemFonts)
{
    font_family family;
    font_style style;
    zel_plain_font().GetFamilyAndStyle(&family, &style);
    EXPECT_STREQ(family, "DejaVu Sans");
    EXPECT_STREQ(style, "Regular");
    zel_bold_font().GetFamilyAndStyle(&family, &style);
    EXPECT_STREQ(style, "Bold");
    zel_fixed_font().GetFamilyAndStyle(&family, &style);
    EXPECT_STREQ(family, "DejaVu Sans Mono");
    EXPECT_EQ(zel_plain_font().Size(), 12);
    // A font that nobody has set up is the plain system font, so changing one changes the other.
    EXPECT_EQ(ZFont(), zel_plain_font());
    EXPECT_GT(zel_bold_font().StringWidth(kSample), zel_plain_font().StringWidth(kSample));
    EXPECT_EQ(zel_fixed_font().StringWidth("iiii"), zel_fixed_font().StringWidth("MMMM"));
}

TEST(Font, MeasuresTheSameFromManyThreads)
{
    // Greek and CJK characters take the locked path of the advance cache.
    std::string text = std::string(kSample) + " \xCE\xB1\xCE\xB2\xCE\xB3 \xE6\x97\xA5\xE6\x9C\xAC \xD0\x96";
    // Adds U+0400 to U+04FF as two-byte UTF-8. For 0x416 the lead byte is 0xC0 | 0x10 = 0xD0 and
    // the second 0x80 | 0x16 = 0x96. The many different characters give the threads plenty of
    // cache entries to compete for.
    for (char32_t c = 0x400; c < 0x500; c++) {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
    }
    ZFont font = MakeFont("Dutch801 Rm BT", "Italic", 13);
    // Sized before the threads start, so each writes its own element without a lock and the vector
    // never moves.
    std::vector<float> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); t++) {
        // The index is captured by value, because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([&, t] {
            // Each thread measures with its own font object, so only what the fonts share
            // underneath is used at the same time.
            ZFont copy = font;
            float width = 0;
            for (int i = 0; i < 50; i++)
                width = copy.StringWidth(text.c_str());
            results[t] = width;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Measured after the threads have finished; doing it earlier would fill the cache and spare
    // them the concurrent first lookups this test is after.
    float expected = font.StringWidth(text.c_str());
    EXPECT_GT(expected, 0);
    for (float result : results)
        EXPECT_EQ(result, expected);
}

}  // namespace
