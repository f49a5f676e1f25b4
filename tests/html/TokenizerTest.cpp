/*
 * Runs a table of short documents through the tokenizer and compares the calls it makes on its
 * builder, written as one line of text, with the expected line. Each case runs once in one piece,
 * then split in two at each offset, and then byte by byte, and the split runs must give the same
 * line as the unsplit one. A case can also choose an encoding or have its input read as plain
 * text. A new case needs only a row in the table, as both tests pick it up from there.
 */
#include "html/Tokenizer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/DocumentEncoding.h"
#include "tests/html/RecordingBuilder.h"

namespace {

// PlainText makes the tokenizer ignore tags, so "<c>" arrives as text. The builder then sees a PRE
// tag and a fixed, preformatted style before the first text.
enum class Mode { Markup, PlainText };

struct Case {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    std::string input;
    // Leaves out the entry for the encoding set by the case, which Expected puts in front. An
    // encoding found by detection is logged later and has to be spelled out here.
    std::string expected;
    uint32 encoding = kEncodingDefault;
    Mode mode = Mode::Markup;
};

// Lets the test framework print a failing case by its name instead of dumping its bytes. It has to
// be in the namespace of Case to be found.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

// Tokenizes the input in blocks that end at the given offsets, and then to its end.
std::string Tokenize(const Case& c, const std::vector<size_t>& cuts = {})
{
    // The log is shared with the builder, while the builder itself lives on the stack and must be
    // declared before the tokenizer that points to it.
    auto log = std::make_shared<BuilderLog>();
    RecordingBuilder builder(log);
    Tokenizer tokenizer(&builder);
    if (c.encoding != kEncodingDefault)
        tokenizer.SetEncoding(c.encoding);
    // The encoding and the mode are both set before the first block is written.
    if (c.mode == Mode::PlainText)
        tokenizer.IgnoreTags();
    auto* bytes = reinterpret_cast<const uint8*>(c.input.data());
    size_t start = 0;
    for (size_t cut : cuts) {
        // A cut is the offset just past its block, so the offsets must rise. Cuts {2, 5} on eight
        // bytes give blocks of 2, 3 and 3 bytes, the last one written after the loop.
        tokenizer.Write(bytes + start, int32(cut - start));
        start = cut;
    }
    tokenizer.Write(bytes + start, int32(c.input.size() - start));
    // Delivers what is still held back at the end of the input: in "x&amp" the reference could go
    // on, so "&" comes out only here.
    tokenizer.Finish();
    return log->Joined();
}

// ESC $ B switches to two-byte characters, the bytes $ and \" form the character, and ESC ( B
// switches back to ASCII. The table below uses this string, so it has to be defined first.
const std::string kJisA = "\x1b$B$\"\x1b(B";  // HIRAGANA A in JIS

// The expected text is UTF-8, with quotes and control bytes escaped as the recording builder
// writes them. Texts stay separate entries wherever the tokenizer hands them on separately, so
// "a&ltb" gives three. A tab in PRE fills up to the next multiple of eight columns: seven blanks
// after "a", but eight after "abcdefgh". In "&#x110000;" the last zero would pass the end of
// Unicode, so U+11000 is delivered, the zero becomes text and the semicolon is dropped.
const Case kCases[] = {
    // Character references.
    {"NamedWithoutSemicolon", "a&ltb", R"("a" "<" "b")"},
    {"SemicolonAfterReferenceDropped", "a&amp;;", R"("a" "&")"},
    {"NumericEnded", "&#65;", R"("A")"},
    {"NumericCutByLetter", "&#65x", R"("A" "x")"},
    {"NumericCutByLetterKeepsSemicolon", "&#65x;", R"("A" "x;")"},
    {"NumericNeedsTwoDigits", "&#9;x", R"("&#9x")"},
    {"IncompleteNameLosesSemicolon", "&am; x", R"("&am x")"},
    {"UnknownName", "&foo;", R"("&foo;")"},
    {"AmpersandAlone", "a & b", R"("a & b")"},
    {"AmpersandSemicolon", "&;", R"("&;")"},
    {"LongestMatchWins", "&sup2; &notin; &para;", R"("²" " " "∉" " " "¶")"},
    {"NumericInDocumentEncoding", "&#150;", R"("–")"},
    {"NumericUnicode", "&#8212;&#x2014;&#X41;", R"("—" "—" "A")"},
    {"NumericBeyondUnicode", "&#x110000;", R"("𑀀" "0")"},
    {"ReferenceBetweenTexts", "x&eacute;y", R"("x" "é" "y")"},
    {"ReferenceAtEnd", "x&amp", R"("x" "&")"},
    {"PartialReferenceAtEnd", "x&am", R"("x&am")"},
    {"ReferenceInValue", "<img alt=\"&eacute;&#8212;&#150;\">", R"(<IMG ALT="é—–">)"},
    {"ReferenceInValueShiftJIS", "<img alt=\"&eacute;\x82\xa0\">", R"(<IMG ALT="éあ">)",
        Z_SHIFT_JIS_CONVERSION},
    {"QuotInDoubleQuotesStays", "<img alt=\"a&quot;b\" title=x>", R"(<IMG ALT="a&quot;b" TITLE="x">)"},
    {"QuotInSingleQuotesDecoded", "<img alt='a&quot;b'>", R"(<IMG ALT="a\"b">)"},
    {"DoubleQuotesNeedEndedReference", "<a href=\"?a=1&copy=2\">", R"(<A HREF="?a=1&copy=2">)"},
    {"UnquotedValueTakesShorterName", "<img alt=a&copyb>", R"(<IMG ALT="a©b">)"},
    {"NoReferencesInPlainText", "a&amp;b", R"(<PRE> {style+ fixed pre} "a&amp;b")", kEncodingDefault,
        Mode::PlainText},

    // Comments.
    {"LongCommentHoldsGreater", "a<!-- x > y -->b", R"("a" "b")"},
    {"ShortCommentEndsAtGreater", "<! a > b", R"("b")"},
    {"ShortestLongComment", "<!-->x<!--->y", R"("x" "y")"},
    {"UnendedCommentShowsTextAfterGreater", "a<!-- x > y", R"("a" " y")"},
    {"UnendedCommentWithoutGreater", "a<!-- x", R"("a")"},
    {"UnendedCommentsNested", "<!-- a > <!-- b > c", R"("c")"},
    {"CommentInsideTextArea", "<textarea><!x></textarea>", R"(<TEXTAREA> "<!x>" </TEXTAREA>)"},

    // SCRIPT.
    {"ScriptLessThan", "<script>a<b</script>", R"(<SCRIPT> "a" "<b" </SCRIPT>)"},
    {"ScriptCommentOpener", "<script><!--\r\nx()\n//--></script>", R"(<SCRIPT> "//<!--\n\nx()\n//-->" </SCRIPT>)"},
    {"ScriptEndAnyCase", "<script>x</ScRiPt>y", R"(<SCRIPT> "x" </SCRIPT> "y")"},
    {"ScriptEndWithBlank", "<script>x</SCRIPT >y", R"(<SCRIPT> "x" </SCRIPT> "y")"},
    {"ScriptEndWithMoreIsText", "<script>x</script x>y", R"(<SCRIPT> "x" "</script x>y")"},
    {"ScriptKeepsAmpersands", "<script>a&&b&amp;</script>", R"(<SCRIPT> "a&&b&amp;" </SCRIPT>)"},
    {"ScriptTagPrefixKeptAsText", "<script>a</>b</script>", R"(<SCRIPT> "a" "</>" "b" </SCRIPT>)"},
    {"ScriptLineEndInsideTag", "<script>a</\nb</script>", R"(<SCRIPT> "a" "</\nb" </SCRIPT>)"},
    {"ScriptBlanksCollapse", "<script>a  \tb</script>  c", R"(<SCRIPT> "a b" </SCRIPT> "c")"},

    // STYLE and TEXTAREA.
    {"StyleTagsAreEmptyText", "<style>a<b>c</style>", R"(<STYLE> "a" "<>" "c" </STYLE>)"},
    {"TextAreaTagsAreText", "<textarea><b>x</b></textarea>", R"(<TEXTAREA> "<b>" "x" "</b>" </TEXTAREA>)"},
    {"TextAreaKeepsLineEnds", "<textarea>a\r\n b\n</textarea>", R"(<TEXTAREA> "a\r\n b\n" </TEXTAREA>)"},
    {"TextAreaReferences", "<textarea>&lt;b&gt;</textarea>", R"(<TEXTAREA> "<" "b" ">" </TEXTAREA>)"},
    {"TextAreaTagReference", "<textarea><b title=&eacute;></textarea>", R"(<TEXTAREA> "<b title=é>" </TEXTAREA>)"},

    // PRE: tabs and line ends.
    {"PreTabAfterOneCharacter", "<pre>a\tb</pre>", R"(<PRE> "a       b" </PRE>)"},
    {"PreTabAtStart", "<pre>\tb</pre>", R"(<PRE> "        b" </PRE>)"},
    {"PreTabAfterEight", "<pre>abcdefgh\tb</pre>", R"(<PRE> "abcdefgh        b" </PRE>)"},
    {"PreLineEnds", "<pre>a\r\nb\n\nc</pre>", R"(<PRE> "a " <BR> "b " <BR> <BR> "c" </PRE>)"},
    {"PreLoneCarriageReturns", "<pre>a\r\rb</pre>", R"(<PRE> "a " <BR> <BR> "b" </PRE>)"},
    {"PreLineEndInsideTag", "<pre><a\nhref=x>y</a></pre>", R"(<PRE> <A HREF="x"> "y" </A> </PRE>)"},
    {"PreInsideSelectIsNotPreformatted", "<pre><select>a\n b</select></pre>",
        R"(<PRE> <SELECT> "a b" </SELECT> </PRE>)"},
    {"OptionLineEnd", "<pre><option>\nx</pre>", R"(<PRE> <OPTION> "x" </PRE>)"},
    {"PlainTextSkipsLeadingWhiteSpace", "  a\n b<c>", R"(<PRE> {style+ fixed pre} "a " <BR> " b" "<c>")",
        kEncodingDefault, Mode::PlainText},

    // White space outside preformatted text.
    {"BlanksCollapse", "  a \r\n\t b  ", R"("a b ")"},
    {"BlockTagsEndBlanks", "a <p> b", R"("a " <P> "b")"},
    {"InlineTagsKeepBlanks", "a <b> c", R"("a " <B> " c")"},

    // Tags.
    {"UnknownTagDropped", "a<foo>b", R"("a" "b")"},
    {"LessThanInText", "a < b <i>", R"("a " "< b " <I>)"},
    {"UnterminatedTagDispatchedAtEnd", "<img alt=\"x", R"(<IMG ALT="x">)"},
    {"GreaterInQuotes", "<img alt=\"a>b\">", R"(<IMG ALT="a>b">)"},
    {"QuoteOpensOnlyAfterEquals", "<a title=x\"y>z", R"(<A TITLE="x\"y"> "z")"},
    {"ClosingTag", "<B></b></foo>", R"(<B> </B>)"},
    {"ControlBytesDropped", "a\x01\x02<b\x03>", R"("a" <B>)"},

    // NOSCRIPT.
    {"NoScriptSkipped", "a<noscript>b<i>c</i></NoScript>d", R"("a" <NOSCRIPT> "d")"},
    {"NoScriptEndAfterLessThan", "<noscript><</noscript>c", R"(<NOSCRIPT> "c")"},

    // Japanese.
    {"JisTwoByteLessThan", "\x1b$B<>\x1b(B<b>x", R"("湿" <B> "x")", Z_ISO_2022_JP_CONVERSION},
    {"JisAcrossTexts", "a" + kJisA + "<b>" + kJisA, R"("aあ" <B> "あ")", Z_ISO_2022_JP_CONVERSION},
    {"EscapeAtEndDropped", "a\x1b", R"("a")", Z_ISO_2022_JP_CONVERSION},
    {"DetectShiftJIS", "\x82\xa0<b>\x82\xa0", R"({encoding 11} "あ" <B> "あ")", kEncodingJapaneseDetect},
    {"DetectJIS", kJisA, R"({encoding 13} "あ")", kEncodingJapaneseDetect},
    {"UndecidedReadAsShiftJIS", "\xb1", R"("ｱ")", kEncodingJapaneseDetect},
    {"UTF8TakenAsIs", "\xc3\xa9&eacute;", R"("é" "é")", kEncodingUTF8},
};

// The expected encoding switch of a case that sets one is logged first.
std::string Expected(const Case& c)
{
    std::string prefix;
    // Must be the same condition as in Tokenize, which sets no encoding for a default case, so the
    // builder logs none. A detection case thus starts with the entry for the detecting mode,
    // followed by the one for the encoding found.
    if (c.encoding != kEncodingDefault)
        prefix = "{encoding " + std::to_string(c.encoding) + "} ";
    return prefix + c.expected;
}

class TokenizerCases : public testing::TestWithParam<Case> {};

TEST_P(TokenizerCases, GiveTheirTokenStream)
{
    EXPECT_EQ(Tokenize(GetParam()), Expected(GetParam()));
}

// The stream does not depend on where the network splits the data.
TEST_P(TokenizerCases, GiveTheSameStreamSplitAnywhere)
{
    const Case& c = GetParam();
    // Compares with the unsplit run rather than the expected text, so a failure here points at
    // state lost between two blocks and not at a wrong row.
    std::string whole = Tokenize(c);
    // The cuts also fall inside tags, references, escape sequences, multi-byte characters and
    // between \\r and \\n. An input of one byte has no inner offset, so the loop does nothing.
    for (size_t cut = 1; cut < c.input.size(); cut++)
        EXPECT_EQ(Tokenize(c, {cut}), whole) << "split at " << cut;
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < c.input.size(); cut++)
        everyByte.push_back(cut);
    // Here each state has to survive several block ends in a row, which a single cut cannot show.
    EXPECT_EQ(Tokenize(c, everyByte), whole) << "one byte at a time";
}

// Names each test after its case instead of its index, so adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Table, TokenizerCases, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
