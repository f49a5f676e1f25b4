// Form controls as glyphs: their attributes, the values they decode, the parts of a
// submission they encode, their options, and what they save for history.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/DocumentEncoding.h"
#include "html/HTMLTags.h"
#include "layout/ImageGlyph.h"
#include "layout/InputForm.h"
#include "layout/InputGlyph.h"
#include "layout/InputImage.h"
#include "layout/InputValueItem.h"
#include "layout/Option.h"
#include "layout/StandInControl.h"

namespace {

// Returns a copy of the encoded text, so the result outlives the local ZString. Cropping is on by
// default, as in most of the cases below.
std::string Encoded(uint32 encoding, const char* in, bool crop = true)
{
    ZString out;
    InputGlyph::Encode(encoding, ZString(in), out, crop);
    return out.String();
}

// The input is UTF-8 whatever the encoding, which only decides the bytes that are sent.
struct EncodeCase {
    const char* name;
    uint32 encoding;
    const char* in;
    const char* out;
};

// Characters are converted to the target encoding first and escaped byte by byte afterwards. The
// letter C3 A9 becomes the single byte E9 by default and is sent as %E9, while UTF-8 sends %C3%A9.
// A lone line feed grows to %0D%0A, but one that already follows a carriage return is not doubled.
TEST(InputGlyphEncode, EscapesAsFormsAreSent)
{
    const EncodeCase cases[] = {
        {"BlankIsPlus", kEncodingDefault, "a b", "a+b"},
        {"PlusIsEscaped", kEncodingDefault, "a+b", "a%2Bb"},
        {"ReservedCharacters", kEncodingDefault, "%&=#;/?:$!,'()", "%25%26%3D%23%3B%2F%3F%3A%24%21%2C%27%28%29"},
        {"UnreservedStay", kEncodingDefault, "~*.-_aZ09", "~*.-_aZ09"},
        {"LineFeedIsCRLF", kEncodingDefault, "a\nb", "a%0D%0Ab"},
        {"CRLFIsSentOnce", kEncodingDefault, "a\r\nb", "a%0D%0Ab"},
        {"LoneCR", kEncodingDefault, "a\rb", "a%0Db"},
        {"LatinLetterIsOneByte", kEncodingDefault, "caf\xC3\xA9", "caf%E9"},
        {"UTF8KeepsItsBytes", kEncodingUTF8, "caf\xC3\xA9", "caf%C3%A9"},
        {"JapaneseDetectCountsAsLatin", kEncodingJapaneseDetect, "\xC3\xA9", "%E9"},
        {"TrailingBlanksCropped", kEncodingDefault, "a b  \t", "a+b"},
        {"Empty", kEncodingDefault, "", ""},
        {"DeleteAndControls", kEncodingDefault, "\x7F\x01", "%7F%01"},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(Encoded(c.encoding, c.in), c.out) << c.name;
    // Without cropping, both trailing blanks are sent, each as a plus.
    EXPECT_EQ(Encoded(kEncodingDefault, "a  ", false), "a++");
}

// A text longer than one conversion piece keeps every character.
TEST(InputGlyphEncode, LongTextsConvertWhole)
{
    // That is 600 bytes of two-byte characters, so a piece that ended between C3 and A9 would
    // spoil a letter.
    std::string in;
    for (int i = 0; i < 300; i++)
        in += "\xC3\xA9";
    std::string expected;
    for (int i = 0; i < 300; i++)
        expected += "%E9";
    EXPECT_EQ(Encoded(kEncodingDefault, in.c_str()), expected);
}

TEST(InputGlyphEncode, NeedsEncodeCoversHighBytes)
{
    // Where char is signed, 0x80 and 0xFF are negative numbers, so a plain comparison with an
    // upper limit would miss them.
    EXPECT_TRUE(NeedsEncode(char(0x80)));
    EXPECT_TRUE(NeedsEncode(char(0xFF)));
    EXPECT_TRUE(NeedsEncode('\x1F'));
    EXPECT_FALSE(NeedsEncode('a'));
    // A blank counts as needing no escape, although Encode still turns it into a plus.
    EXPECT_FALSE(NeedsEncode(' '));
}

// The closing semicolon is optional, so "a&lt" gives "a<" and "&amp b" gives "& b". A name that is
// not known stays in the text exactly as written, and so does a bare ampersand. Numbers become
// UTF-8: 8364 is 0x20AC, which takes the three bytes E2 82 AC.
TEST(InputGlyphValue, CharacterReferencesDecode)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a&amp;b", "a&b"},
        {"a&zzz;b", "a&zzz;b"},
        {"a&lt", "a<"},
        {"&", "&"},
        {"a&", "a&"},
        {"&;", "&;"},
        {"&eacute;t&eacute;", "\xC3\xA9t\xC3\xA9"},
        {"&#233;", "\xC3\xA9"},
        {"&#8364;", "\xE2\x82\xAC"},
        {"&amp b", "& b"},
        {"x&averylongname;", "x&averylongname;"},
    };
    InputGlyph input(nullptr, nullptr, InputKind::Shown);
    for (const auto& [in, expected] : cases) {
        ZString out;
        input.ParseValue(in, out);
        EXPECT_STREQ(out.String(), expected) << in;
    }
}

// A reference of 0x80 or more submits as its own character, not a cut byte.
TEST(InputGlyphValue, HighReferencesSubmitAsTheirCharacter)
{
    InputGlyph input(nullptr, nullptr, InputKind::Shown);
    input.SetAttributeStr(kAttrName, "q");
    input.SetAttributeStr(kAttrValue, "&eacute;&euro;");
    ZString part;
    input.Submit(kEncodingDefault, part);
    // The default encoding has a single byte for each of the two characters, E9 for the letter and
    // 80 for the euro sign, as in windows-1252.
    EXPECT_STREQ(part.String(), "q=%E9%80");
    // The same string is used again, so this also shows that Submit replaces its contents and does
    // not append.
    input.Submit(kEncodingUTF8, part);
    EXPECT_STREQ(part.String(), "q=%C3%A9%E2%82%AC");
}

TEST(InputGlyphSubmit, CropsTrailingBlanksExceptOfHiddenControls)
{
    InputGlyph text(nullptr, nullptr, InputKind::Shown);
    text.SetAttributeStr(kAttrName, "q ");
    text.SetAttributeStr(kAttrValue, "a b  ");
    ZString part;
    text.Submit(kEncodingDefault, part);
    EXPECT_STREQ(part.String(), "q=a+b");
    // The getters return the cropped texts as well, so the blanks are missing from more than the
    // encoded output.
    EXPECT_STREQ(text.GetValue(), "a b");
    EXPECT_STREQ(text.GetName(), "q");

    InputGlyph hidden(nullptr, nullptr, InputKind::Hidden);
    hidden.SetAttributeStr(kAttrName, "q");
    hidden.SetAttributeStr(kAttrValue, "a b  ");
    hidden.Submit(kEncodingDefault, part);
    // A hidden control sends the page's value unchanged, including the two trailing blanks.
    EXPECT_STREQ(part.String(), "q=a+b++");
}

TEST(InputGlyphSubmit, ControlWithoutNameContributesNothing)
{
    InputGlyph input(nullptr, nullptr, InputKind::Shown);
    input.SetAttributeStr(kAttrValue, "x");
    // Starts with old text to show that Submit clears the string even when it has nothing to
    // contribute.
    ZString part("stale");
    input.Submit(kEncodingDefault, part);
    EXPECT_TRUE(part.IsEmpty());
}

TEST(InputGlyphSubmit, StandInCheckBoxesSubmitOnlyWhenChecked)
{
    StandInControl box(nullptr, nullptr);
    box.SetType(int16(kValueCheckbox));
    box.SetAttributeStr(kAttrName, "c");
    ZString part;
    box.Submit(kEncodingDefault, part);
    EXPECT_TRUE(part.IsEmpty());
    box.SetCheck(true, nullptr);
    box.Submit(kEncodingDefault, part);
    // A checked box without a VALUE submits "on".
    EXPECT_STREQ(part.String(), "c=on");
    // The 0 does not mean unchecked. The presence of CHECKED is what counts, and it makes checked
    // the state that Reset returns to.
    box.SetAttribute(kAttrChecked, 0, false);
    box.Reset(nullptr);
    EXPECT_TRUE(box.GetCheck());
}

// One attribute has two meanings, chosen by the type the control has when the attribute arrives.
// SetType must therefore come before SIZE for a list, or the number would end up in the columns.
TEST(InputGlyphAttributes, SizeGoesToColsOrToTheListSize)
{
    InputGlyph text(nullptr, nullptr, InputKind::Shown);
    text.SetAttribute(kAttrSize, 5, false);
    EXPECT_EQ(text.Cols(), 5);
    EXPECT_EQ(text.Size(), 1);

    InputGlyph select(nullptr, nullptr, InputKind::Shown);
    select.SetType(InputGlyph::kTypeSelect);
    select.SetAttribute(kAttrSize, 5, false);
    EXPECT_EQ(select.Size(), 5);
    EXPECT_EQ(select.Cols(), InputGlyph::kDefaultCols);
    EXPECT_TRUE(select.IsSelect());
}

// A list stays a list whatever TYPE its tag carries; a control is no list by its type.
TEST(InputGlyphAttributes, AListIsKnownByWhatItWasMadeAs)
{
    InputGlyph select(nullptr, nullptr, InputKind::Shown);
    select.SetType(InputGlyph::kTypeSelect);
    select.SetAttribute(kAttrType, kValueHidden, false);
    EXPECT_TRUE(select.IsSelect());

    InputGlyph hidden(nullptr, nullptr, InputKind::Hidden);
    hidden.SetType(int16(kValueHidden));
    EXPECT_FALSE(hidden.IsSelect());
    EXPECT_TRUE(hidden.IsHidden());
}

TEST(InputGlyphAttributes, UnknownTypeIsATextField)
{
    InputGlyph input(nullptr, nullptr, InputKind::Shown);
    // A TYPE value of 0 names no known kind and falls back to a text field. A later TYPE replaces
    // it.
    input.SetAttribute(kAttrType, 0, false);
    EXPECT_TRUE(input.IsTextField());
    input.SetAttribute(kAttrType, kValueRadio, false);
    EXPECT_TRUE(input.IsRadio());
    EXPECT_EQ(input.GetAlign(), kValueAbsMiddle);
}

// Writes each option as its text, a "*" if it is selected, then "@" and its group, so "b*@g" is a
// selected option b in group g and "a@" is an unselected one outside any group. The list must hold
// nothing but Option items, because the cast is not checked.
std::vector<std::string> Labels(const CLinkedList& options)
{
    std::vector<std::string> labels;
    for (auto* option = static_cast<Option*>(options.First()); option; option = option->NextOption())
        labels.push_back(std::string(option->Text()) + (option->IsSelected() ? "*" : "") + "@" + option->Group());
    return labels;
}

TEST(InputGlyphOptions, ResetRestoresThePageOptionsInOrder)
{
    InputGlyph select(nullptr, nullptr, InputKind::Shown);
    select.SetType(InputGlyph::kTypeSelect);
    select.AddOption("a", false, "", false);
    // Options added between opening and closing take the group's name. The last argument of
    // AddOption is the selected flag, so b is the page's choice.
    select.OpenOptGroup("g");
    select.AddOption("b", true, "vb", true);
    select.CloseOptGroup();
    select.AddOption("c", false, "", false);
    // Moves the selection from b to a, the way a user would, so that Reset has something to undo.
    static_cast<Option*>(select.Options().First())->SetSelected(true);
    static_cast<Option*>(select.Options().First()->Next())->SetSelected(false);
    select.Reset(nullptr);
    EXPECT_EQ(Labels(select.Options()), (std::vector<std::string>{"a@", "b*@g", "c@"}));
    // The page's SELECTED is the selection; the default-selected flag is not the glyph's to set.
    for (auto* option = static_cast<Option*>(select.InitialOptions().First()); option; option = option->NextOption())
        EXPECT_FALSE(option->IsDefaultSelected()) << option->Text();
}

TEST(InputGlyphOptions, RestoredValuesKeepTheirOptions)
{
    CLinkedList saved;
    auto* option = new Option;
    option->Set("x", false, "", true, "");
    saved.Add(option);
    InputGlyph select(nullptr, nullptr, InputKind::Shown);
    // The saved options arrive before the page adds its own. From then on AddOption fills only the
    // initial list, and the current one keeps what was restored.
    select.SetUserValues("v", true, &saved);
    select.AddOption("a", false, "", false);
    EXPECT_EQ(Labels(select.Options()), (std::vector<std::string>{"x*@"}));
    EXPECT_EQ(Labels(select.InitialOptions()), (std::vector<std::string>{"a@"}));
    EXPECT_TRUE(select.UserValuesRestored());
    EXPECT_STREQ(select.GetValue(), "v");
}

TEST(InputGlyphHistory, HiddenControlsAreNeverRestored)
{
    InputGlyph hidden(nullptr, nullptr, InputKind::Hidden);
    hidden.SetAttributeStr(kAttrValue, "page");
    // Neither the value nor the restored flag changes, so a hidden control keeps what the page
    // gave it.
    hidden.SetUserValues("saved", true, nullptr);
    EXPECT_STREQ(hidden.GetValue(), "page");
    EXPECT_FALSE(hidden.UserValuesRestored());
}

TEST(InputGlyphHistory, SnapshotsTheCurrentState)
{
    InputGlyph text(nullptr, nullptr, InputKind::Shown);
    text.SetValue("typed", false);
    // The caller owns the item that UserValues returns.
    std::unique_ptr<InputValueItem> plain(text.UserValues());
    EXPECT_STREQ(plain->Value().String(), "typed");
    EXPECT_EQ(plain->Nested(), nullptr);

    InputGlyph select(nullptr, nullptr, InputKind::Shown);
    select.AddOption("a", false, "", true);
    std::unique_ptr<InputValueItem> withOptions(select.UserValues());
    // Stops the test here if there is no nested list, since the next line dereferences it.
    ASSERT_NE(withOptions->Nested(), nullptr);
    EXPECT_EQ(Labels(*withOptions->Nested()), (std::vector<std::string>{"a*@"}));

    // The snapshot keeps the check state itself, also of a control that answers no check.
    InputGlyph hidden(nullptr, nullptr, InputKind::Hidden);
    hidden.SetAttribute(kAttrChecked, 0, false);
    std::unique_ptr<InputValueItem> checked(hidden.UserValues());
    EXPECT_TRUE(checked->IsSelected());
}

// A text area's text arrives after a value restored from history, which wins.
TEST(InputGlyphHistory, PageValueArrivingLateKeepsTheRestoredOne)
{
    InputGlyph area(nullptr, nullptr, InputKind::Shown);
    area.SetUserValues("saved", false, nullptr);
    area.SetAttributeStr(kAttrValue, "page");
    EXPECT_STREQ(area.GetValue(), "saved");
    // The page's text is still stored as the original value, even though it does not replace the
    // current one.
    EXPECT_STREQ(area.GetOrigValue(), "page");
}

TEST(InputImageTest, SubmitsTheClickRoundedWhateverItsName)
{
    InputImage image(nullptr, ImageCacheFlag::Normal, nullptr, nullptr, nullptr);
    auto* picture = static_cast<ImageGlyph*>(image.GetImage());
    // The test takes over the picture here and deletes it at the end.
    std::unique_ptr<Glyph> owner(picture);
    picture->SetAttribute(kAttrWidth, 40, false);
    picture->SetAttribute(kAttrHeight, 40, false);
    // With no border or space around it, the picture starts right at (0, 0), so click coordinates
    // need no correction.
    picture->SetAttribute(kAttrBorder, 0, false);
    picture->SetAttribute(kAttrHSpace, 0, false);
    picture->SetAttribute(kAttrVSpace, 0, false);
    picture->SetLeft(0);
    picture->SetTop(0);
    image.Clicked(12.4f, 7.6f);
    ZString part;
    image.Submit(kEncodingDefault, part);
    // Coordinates are rounded to the nearest whole number, not cut off: 12.4 gives 12 and 7.6
    // gives 8. Without a name, the parts start at the dot.
    EXPECT_STREQ(part.String(), ".x=12&.y=8");

    std::string longName(500, 'n');
    image.SetAttributeStr(kAttrName, (longName + " &").c_str());
    image.Submit(kEncodingDefault, part);
    // The name is encoded and written twice, once for each coordinate, so the result is over 1000
    // characters long and must not be cut. The dot is added after encoding, and the earlier click
    // is still remembered.
    EXPECT_EQ(std::string(part.String()), longName + "+%26.x=12&" + longName + "+%26.y=8");
    EXPECT_TRUE(image.IsSubmit());
    EXPECT_TRUE(image.IsImage());
}

}  // namespace
