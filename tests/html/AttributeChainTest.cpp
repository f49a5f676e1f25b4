/*
 * Exercises the path from the raw text of a tag to its chain of attribute records. NextAttrStrs
 * cuts the text into names and values, BuildTag types the values by tag and attribute and links
 * them as Tag records, and marked characters from MarkReference pass through both steps. SplitAll
 * and the BuildTagTest fixture wrap the two entry points and give them writable text.
 */
#include "html/AttributeChain.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/HTMLTags.h"

namespace {

// A document in ISO-8859-1: every byte is the character of the same number.
class Latin1Converter : public TextConverter {
public:
    void ConvertTextToUTF8(const char* text, int32 length, ZString& out) override
    {
        mCalls++;
        for (int32 i = 0; i < length; i++) {
            // The cast matters where char is signed: 0xE9 would be negative and pass as ASCII. As
            // 233 it takes the second branch and becomes 0xC3 0xA9.
            uint8 byte = uint8(text[i]);
            if (byte < 0x80) {
                out += char(byte);
            } else {
                out += char(0xC0 | (byte >> 6));
                out += char(0x80 | (byte & 0x3F));
            }
        }
    }

    int mCalls = 0;
};

std::string Marked(uint32 code)
{
    char bytes[kMarkedReferenceMax];
    return std::string(bytes, size_t(MarkReference(code, bytes)));
}

struct Split {
    int32 code;
    // No value at all means the name had no equals sign; an empty string means there was one with
    // nothing after it. So checked and value= compare as different.
    std::optional<std::string> value;
    bool operator==(const Split&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Split& split)
{
    return out << "{" << split.code << ", " << (split.value ? *split.value : "(none)") << "}";
}

// Takes the text by value because NextAttrStrs wants a writable buffer. The returned cursor feeds
// the next call and a null one ends the loop; values are copied out before the splitter runs
// again.
std::vector<Split> SplitAll(std::string text)
{
    std::vector<Split> splits;
    char* cursor = text.data();
    int32 code = 0;
    char* value = nullptr;
    while ((cursor = NextAttrStrs(cursor, &code, &value)))
        splits.push_back({code, value ? std::optional<std::string>(value) : std::nullopt});
    return splits;
}

// Releases a chain through its head, so pointers got from Find must not be used once the Chain is
// gone or reassigned.
struct ChainDeleter {
    void operator()(Tag* chain) const
    {
        if (chain)
            chain->DeleteAll();
    }
};
using Chain = std::unique_ptr<Tag, ChainDeleter>;

class BuildTagTest : public testing::Test {
protected:
    Chain Build(std::string text, int16 tagCode)
    {
        // The text is held in a member so that the buffer handed to BuildTag outlasts the call;
        // the next Build replaces it. mOptions carries over between calls in the same test.
        mText = std::move(text);
        return Chain(BuildTag(mText.data(), tagCode, mConverter, mOptions));
    }

    Latin1Converter mConverter;
    AttributeOptions mOptions;
    std::string mText;
};

}  // namespace

TEST(NextAttrStrs, SplitsNamesAndValues)
{
    // Brackets quote a value too, and an unclosed quote runs to the end of the text. Line breaks
    // inside quotes are dropped. In ALT='it''s' the second quote ends the value, so the leftover
    // 's' is read as an unknown name, code 0 without a value.
    struct Case {
        const char* text;
        std::vector<Split> splits;
    } const cases[] = {
        {"", {}},
        {" \t\r\n ", {}},
        {"width=1 checked alt = \"x y\" name='q' title=[a b] value=",
         {{kAttrWidth, "1"}, {kAttrChecked, {}}, {kAttrAlt, "x y"}, {kAttrName, "q"},
          {kAttrTitle, "a b"}, {kAttrValue, ""}}},
        {"ALT='it''s'", {{kAttrAlt, "it"}, {0, {}}}},
        {"alt=\"a\r\nb\"", {{kAttrAlt, "ab"}}},
        {"alt=\"never closed", {{kAttrAlt, "never closed"}}},
        {"alt=\"it's\" title='say \"hi\"'", {{kAttrAlt, "it's"}, {kAttrTitle, "say \"hi\""}}},
        {"alt=a\"b c", {{kAttrAlt, "a\"b"}, {0, {}}}},
        {"=x", {{0, "x"}}},
        {"bogus=1 HrEf=x", {{0, "1"}, {kAttrHref, "x"}}},
        {"alt\n=\ny", {{kAttrAlt, "y"}}},
        {"checked  alt", {{kAttrChecked, {}}, {kAttrAlt, {}}}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(SplitAll(test.text), test.splits) << "'" << test.text << "'";
}

// Marked quotes, blanks and equals signs delimit nothing. The ALT value starts with a marked
// quote, yet it is read as unquoted and runs past the marked blank to the plain one. The marks are
// still in the split value; BuildTag removes them.
TEST(NextAttrStrs, AReferenceIsNeverMarkup)
{
    std::string quote = Marked('"');
    std::string text = "alt=" + quote + "a" + Marked(' ') + "b" + quote + " name=" + Marked('=');
    std::vector<Split> splits = SplitAll(text);
    ASSERT_EQ(splits.size(), 2u);
    EXPECT_EQ(splits[0].code, kAttrAlt);
    EXPECT_EQ(*splits[0].value, quote + "a" + Marked(' ') + "b" + quote);
    EXPECT_EQ(*splits[1].value, Marked('='));
}

TEST_F(BuildTagTest, TypesValuesByAttribute)
{
    Chain chain = Build("IMG SRC=\"a.gif\" WIDTH=50% HEIGHT=12px ALIGN=left ISMAP bogus=1 VSPACE", kTagImg);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->Count(), 7);

    Tag* src = chain->Find(kAttrSrc);
    ASSERT_TRUE(src);
    EXPECT_FALSE(src->IsNumeric());
    EXPECT_STREQ(src->String(), "a.gif");

    Tag* width = chain->Find(kAttrWidth);
    EXPECT_TRUE(width->IsNumeric());
    EXPECT_EQ(width->Value(), 50);
    EXPECT_TRUE(width->IsRelative());

    EXPECT_EQ(chain->Find(kAttrHeight)->Value(), -1);
    EXPECT_EQ(chain->Find(kAttrAlign)->Value(), kValueLeft);
    EXPECT_EQ(chain->Find(kAttrIsMap)->Value(), -1) << "present without a value";
    EXPECT_EQ(chain->Find(kAttrVSpace)->Value(), -1);

    Tag* bogus = chain->Find(0);
    ASSERT_TRUE(bogus);
    EXPECT_STREQ(bogus->String(), "1");

    std::vector<int32> order;
    for (Tag* tag = chain.get(); tag; tag = tag->Next())
        order.push_back(tag->Code());
    EXPECT_EQ(order, (std::vector<int32>{kAttrSrc, kAttrWidth, kAttrHeight, kAttrAlign, kAttrIsMap,
                                         0, kAttrVSpace}));
}

TEST_F(BuildTagTest, TagsWithoutAttributesHaveNoChain)
{
    EXPECT_FALSE(Build("B", kTagB));
    EXPECT_FALSE(Build("IMG  \t ", kTagImg));
    EXPECT_FALSE(Build("", kTagImg));
    // The name in the text is not checked against the tag code. Skipping just the one letter of B
    // would turn LOCKQUOTE into an attribute.
    EXPECT_FALSE(Build("BLOCKQUOTE", kTagB)) << "the name is skipped up to the first blank";
}

// Words match regardless of case. An unknown or absent one gives 0 here, not the -1 of a plain
// numeric attribute, and the record is still numeric.
TEST_F(BuildTagTest, EnumeratedValues)
{
    struct Case {
        const char* text;
        int16 tagCode;
        int32 attribute;
        int32 value;
    } const cases[] = {
        {"INPUT TYPE=submit", kTagInput, kAttrType, kValueSubmit},
        {"INPUT TYPE=Password", kTagInput, kAttrType, kValuePassword},
        {"FORM METHOD=POST", kTagForm, kAttrMethod, kValuePost},
        {"FORM METHOD=bogus", kTagForm, kAttrMethod, 0},
        {"P ALIGN", kTagP, kAttrAlign, 0},
        {"BR CLEAR=all", kTagBr, kAttrClear, kValueAll},
        {"AREA SHAPE=poly", kTagArea, kAttrShape, kValuePoly},
        {"FRAME SCROLLING=no", kTagFrame, kAttrScrolling, kValueNo},
        {"TD VALIGN=top", kTagTd, kAttrVAlign, kValueTop},
        {"TEXTAREA WRAP=virtual", kTagTextArea, kAttrWrap, kValueVirtual},
        {"PARAM VALUETYPE=ref", kTagParam, kAttrValueType, kValueRef},
    };
    for (const Case& test : cases) {
        Chain chain = Build(test.text, test.tagCode);
        ASSERT_TRUE(chain) << test.text;
        EXPECT_EQ(chain->Code(), test.attribute) << test.text;
        EXPECT_TRUE(chain->IsNumeric()) << test.text;
        EXPECT_EQ(chain->Value(), test.value) << test.text;
    }
}

TEST_F(BuildTagTest, ListTypesStayText)
{
    for (int16 tagCode : {kTagDl, kTagEmbed, kTagLi, kTagObject, kTagOl, kTagUl}) {
        std::string text = std::string(TagName(tagCode)) + " TYPE=a";
        Chain chain = Build(text, tagCode);
        ASSERT_TRUE(chain) << text;
        EXPECT_FALSE(chain->IsNumeric()) << text;
        EXPECT_STREQ(chain->String(), "a") << text;
    }
    EXPECT_STREQ(Build("UL TYPE", kTagUl)->String(), "");
}

TEST_F(BuildTagTest, ColoursFollowThePreferences)
{
    const char* body = "BODY BGCOLOR=red TEXT=white LINK=#0000ff VLINK=purple ALINK=\"\"";
    Chain chain = Build(body, kTagBody);
    EXPECT_EQ(chain->Find(kAttrBgColor)->Value(), 0xFF0000);
    EXPECT_EQ(chain->Find(kAttrText)->Value(), 0xFFFFFF);
    EXPECT_EQ(chain->Find(kAttrLink)->Value(), 0x0000FF);
    EXPECT_EQ(chain->Find(kAttrVLink)->Value(), 0x800080);
    EXPECT_EQ(chain->Find(kAttrALink), nullptr) << "an empty colour is no colour";

    mOptions.useBGColors = false;
    chain = Build(body, kTagBody);
    // The suppressed BGCOLOR still has a record but cannot be found under its own code, just like
    // the empty ALINK.
    EXPECT_EQ(chain->Count(), 5) << "every attribute keeps its record";
    EXPECT_EQ(chain->Find(kAttrBgColor), nullptr);
    EXPECT_NE(chain->Find(kAttrText), nullptr);

    mOptions = {true, false};
    chain = Build("FONT COLOR=#FFOOOO", kTagFont);
    EXPECT_EQ(chain->Find(kAttrColor), nullptr);
    chain = Build(body, kTagBody);
    EXPECT_EQ(chain->Find(kAttrText), nullptr);
    EXPECT_EQ(chain->Find(kAttrLink)->Value(), 0x0000FF) << "link colours are not gated";

    // With the defaults back the same FONT tag yields a colour, so the earlier miss came from the
    // option and not from the letters O. A colour that cannot be parsed is found with -1, unlike
    // an empty one.
    mOptions = {};
    chain = Build("FONT COLOR=#FFOOOO", kTagFont);
    EXPECT_EQ(chain->Find(kAttrColor)->Value(), 0xFF0000);
    chain = Build("FONT COLOR=#xyz", kTagFont);
    EXPECT_EQ(chain->Find(kAttrColor)->Value(), -1);
}

TEST_F(BuildTagTest, SizesAndFramesetLists)
{
    Chain chain = Build("FONT SIZE=3,2", kTagFont);
    EXPECT_EQ(chain->Value(), 3);
    EXPECT_FALSE(chain->IsRelative());

    chain = Build("FONT SIZE=+2", kTagFont);
    EXPECT_EQ(chain->Value(), 2);
    EXPECT_TRUE(chain->IsRelative());

    // FRAMESET keeps ROWS and COLS as text, because a list such as 50%,* does not fit in one
    // number; TEXTAREA reads them as numbers.
    chain = Build("FRAMESET ROWS=50%,* COLS=\"*,2*\"", kTagFrameset);
    EXPECT_STREQ(chain->Find(kAttrRows)->String(), "50%,*");
    EXPECT_STREQ(chain->Find(kAttrCols)->String(), "*,2*");

    chain = Build("TEXTAREA ROWS=5 COLS=40", kTagTextArea);
    EXPECT_EQ(chain->Find(kAttrRows)->Value(), 5);
    EXPECT_EQ(chain->Find(kAttrCols)->Value(), 40);
}

// A double quote with more text directly behind it does not close a double-quoted URL but becomes
// %22, so "a"b" gives a%22b. A single-quoted URL has no such rule, and 'a'b leaves b as a second
// record. Line breaks are dropped, and the raw byte 0xE9 is not converted.
TEST_F(BuildTagTest, HrefIsKeptAsWritten)
{
    struct Case {
        const char* text;
        const char* href;
        const char* target;  // null when there is no TARGET record
    } const cases[] = {
        {"A HREF=\"a\nb\"", "ab", nullptr},
        {"A HREF=\"a\"b\"", "a%22b", nullptr},
        {"A HREF=\"a\"b\"c\" TARGET=t", "a%22b%22c", "t"},
        {"A HREF=\"a\"b", "a%22b", nullptr},
        {"A HREF=a TARGET=\"x\"", "a", "x"},
        {"A HREF=\"a\" TARGET=x", "a", "x"},
        {"A HREF=\"\"", "", nullptr},
        {"A HREF", "", nullptr},
        {"A HREF=caf\xE9", "caf\xE9", nullptr},
    };
    for (const Case& test : cases) {
        Chain chain = Build(test.text, kTagA);
        ASSERT_TRUE(chain) << test.text;
        Tag* href = chain->Find(kAttrHref);
        ASSERT_TRUE(href) << test.text;
        EXPECT_STREQ(href->String(), test.href) << test.text;
        Tag* target = chain->Find(kAttrTarget);
        if (test.target)
            EXPECT_STREQ(target ? target->String() : "(none)", test.target) << test.text;
        else
            EXPECT_EQ(target, nullptr) << test.text;
    }
    Chain single = Build("A HREF='a'b", kTagA);
    EXPECT_STREQ(single->String(), "a") << "only a double quote continues a URL";
    EXPECT_EQ(single->Count(), 2);
}

TEST_F(BuildTagTest, TextValuesAreConvertedToUTF8)
{
    Chain chain = Build("IMG ALT=\"caf\xE9\" NAME=x", kTagImg);
    EXPECT_STREQ(chain->Find(kAttrAlt)->String(), "caf\xC3\xA9");
    EXPECT_STREQ(chain->Find(kAttrName)->String(), "x");
    EXPECT_STREQ(Build("IMG ALT", kTagImg)->String(), "");
}

TEST_F(BuildTagTest, ReferencesBecomeTheirCharacters)
{
    Chain chain = Build("A HREF=\"a?x=1" + Marked('&') + "y=" + Marked(0xE9) + "\" TITLE=" +
                            Marked(0x2013) + "caf\xE9" + Marked('"'),
                        kTagA);
    // The mark goes and its UTF-8 stays, even in a URL, whose raw bytes are otherwise left alone.
    EXPECT_STREQ(chain->Find(kAttrHref)->String(), "a?x=1&y=\xC3\xA9");
    // The literal is split because c, a and f are hexadecimal digits and would be swallowed by the
    // escape before them.
    EXPECT_STREQ(chain->Find(kAttrTitle)->String(), "\xE2\x80\x93" "caf\xC3\xA9\"");

    // Number and colour parsing sees the marked percent sign and hash as plain ones.
    chain = Build("TD WIDTH=50" + Marked('%') + " BGCOLOR=" + Marked('#') + "ff0000", kTagTd);
    EXPECT_EQ(chain->Find(kAttrWidth)->Value(), 50);
    EXPECT_TRUE(chain->Find(kAttrWidth)->IsRelative());
    EXPECT_EQ(chain->Find(kAttrBgColor)->Value(), 0xFF0000);

    chain = Build("A HREF=\"a\"b" + Marked('"') + "c\"", kTagA);
    EXPECT_STREQ(chain->String(), "a%22b\"c") << "a quote from a reference does not end the URL";
}

TEST_F(BuildTagTest, BrokenMarksAreBoundedByTheText)
{
    Chain chain = Build("IMG ALT=ab\x01", kTagImg);
    EXPECT_STREQ(chain->String(), "ab");
    // 0xE2 announces a sequence of three bytes, but a blank follows. Skipping three bytes
    // regardless would consume the blank and the N of NAME, and that attribute would be lost.
    chain = Build("IMG ALT=ab\x01\xE2 NAME=n", kTagImg);
    Tag* name = chain->Find(kAttrName);
    ASSERT_TRUE(name) << "a cut marked character does not swallow what follows";
    EXPECT_STREQ(name->String(), "n");
}

// Repeated attributes are not merged: 100000 ismap words and one ALT give 100001 records. Lookup
// and release run over the same long chain.
TEST_F(BuildTagTest, HugeTagsAreBuiltInOnePass)
{
    std::string text = "IMG";
    for (int i = 0; i < 100000; i++)
        text += " ismap";
    text += " ALT=\"" + std::string(1 << 20, 'x') + "\"";
    Chain chain = Build(text, kTagImg);
    EXPECT_EQ(chain->Count(), 100001);
    EXPECT_EQ(strlen(chain->Find(kAttrAlt)->String()), size_t(1) << 20);
}

TEST(TagText, MarkedReferencesCarryUTF8)
{
    // Code 0, a surrogate such as 0xD800 and a code past 0x10FFFF become U+FFFD, whose UTF-8 is EF
    // BF BD.
    struct Case {
        uint32 code;
        const char* utf8;
    } const cases[] = {
        {'&', "&"},
        {0xE9, "\xC3\xA9"},
        {0x2013, "\xE2\x80\x93"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0, "\xEF\xBF\xBD"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& test : cases) {
        std::string marked = Marked(test.code);
        EXPECT_EQ(marked, std::string(1, kReferenceMark) + test.utf8) << test.code;
        // For 0x2013 the length is 4, the mark and three bytes. With one byte available the answer
        // is 1, so it stays within the limit.
        EXPECT_EQ(MarkedReferenceLength(marked.c_str(), int32(marked.size())), int32(marked.size()));
        EXPECT_EQ(MarkedReferenceLength(marked.c_str(), 1), 1);
    }
}

TEST(TagText, ConversionLeavesMarkedCharactersAlone)
{
    Latin1Converter converter;
    std::string text = "\xE9" + Marked(0xE9) + Marked(0x2013) + "x";
    ZString out;
    ConvertTagText(text.data(), int32(text.size()), converter, out);
    EXPECT_EQ(out, "\xC3\xA9\xC3\xA9\xE2\x80\x93x");
    // One call converts the leading 0xE9 and one the closing x. Sending the marked bytes through
    // as well would encode them twice.
    EXPECT_EQ(converter.mCalls, 2);

    ZString cut;
    // Three bytes cover 0xE9, the mark and 0xC3; the 0xA9 behind them lies beyond the length and
    // must not appear.
    ConvertTagText(text.data(), 3, converter, cut);
    EXPECT_EQ(cut, "\xC3\xA9\xC3") << "a marked character cut by the length stays inside it";
}
