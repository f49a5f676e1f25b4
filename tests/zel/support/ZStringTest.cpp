/*
 * Tests a byte string class with 32-bit lengths, mostly through tables of named edits. A case
 * supplies a start text, a lambda that edits it and the expected result; one parameterized test
 * runs the tables for clamping, null text, empty strings, replacing and aliasing. The table for
 * empty strings runs a second time on zero-filled storage, which must behave like a constructed
 * empty string. Separate tests cover searching, comparing, formatting, direct buffer access and
 * ownership transfer. Out-of-range positions and lengths are clamped or ignored, so no edit here
 * expects an error.
 */
#include "zel/support/ZString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace {

// A ZString that was never constructed, only zero-filled, as in a zeroed block of memory.
class ZeroFilledString {
public:
    // No constructor runs: all-zero bytes are the state under test.
    ZeroFilledString() { memset(mStorage, 0, sizeof(mStorage)); }
    // The storage is a plain byte array, so the string's destructor has to be called by hand to
    // release whatever an edit allocated.
    ~ZeroFilledString() { Get().~ZString(); }
    // launder is used because the pointer comes from a byte array rather than from an object
    // created there.
    ZString& Get() { return *std::launder(reinterpret_cast<ZString*>(mStorage)); }

private:
    // Without the alignment, a char array could start at an address unfit for a ZString.
    alignas(ZString) unsigned char mStorage[sizeof(ZString)];
};

std::string Bytes(const ZString& string)
{
    // Built from pointer and length, so bytes after an embedded zero take part in comparisons.
    return std::string(string.String(), size_t(string.Length()));
}

// Turns variable arguments into the va_list that SetToFormatVarArgs takes. A null format can be
// passed through as well.
void FormatVarArgs(ZString& string, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    string.SetToFormatVarArgs(format, args);
    va_end(args);
}

struct EditCase {
    const char* name;
    const char* start;
    // Edits the string in place; the test compares the whole text afterwards, and any return value
    // is dropped.
    std::function<void(ZString&)> edit;
    const char* expected;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of raw bytes.
void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZStringEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(ZStringEditTest, GivesExpectedText)
{
    const EditCase& c = GetParam();
    ZString string(c.start);
    c.edit(string);
    EXPECT_EQ(Bytes(string), c.expected);
    // The stored length and the terminator have to agree. A missing terminator, or a stray zero
    // inside the text, would make them differ.
    EXPECT_EQ(size_t(string.Length()), strlen(string.String()));
}

// Ranges are cut to the text, not shifted: Remove(-2, 4) covers positions -2 to 1, so only "ab"
// goes and "cdef" stays. Remove(INT32_MIN, INT32_MAX) ends before position 0 and removes nothing.
// Insert positions are moved to the nearer end instead. In the three-argument Insert the length
// comes before the position, so Insert("XYZ", 2, 1) puts "XY" at 1. The last two cases use the
// string as its own target.
const EditCase kClampedEdits[] = {
    {"RemoveInside", "abcdef", [](ZString& s) { s.Remove(1, 2); }, "adef"},
    {"RemovePastEnd", "abcdef", [](ZString& s) { s.Remove(4, 100); }, "abcd"},
    {"RemoveHugeLength", "abcdef", [](ZString& s) { s.Remove(2, INT32_MAX); }, "ab"},
    {"RemoveNegativeStart", "abcdef", [](ZString& s) { s.Remove(-2, 4); }, "cdef"},
    {"RemoveStartPastEnd", "abcdef", [](ZString& s) { s.Remove(10, 2); }, "abcdef"},
    {"RemoveNegativeLength", "abcdef", [](ZString& s) { s.Remove(1, -3); }, "abcdef"},
    {"RemoveMinimumStart", "abcdef", [](ZString& s) { s.Remove(INT32_MIN, INT32_MAX); }, "abcdef"},
    {"TruncateShorter", "abcdef", [](ZString& s) { s.Truncate(3); }, "abc"},
    {"TruncateLonger", "abc", [](ZString& s) { s.Truncate(10); }, "abc"},
    {"TruncateNegative", "abc", [](ZString& s) { s.Truncate(-1); }, ""},
    {"InsertNegativePosition", "abc", [](ZString& s) { s.Insert("X", -5); }, "Xabc"},
    {"InsertPastEnd", "abc", [](ZString& s) { s.Insert("X", 99); }, "abcX"},
    {"InsertLength", "abc", [](ZString& s) { s.Insert("XYZ", 2, 1); }, "aXYbc"},
    {"InsertChars", "abc", [](ZString& s) { s.Insert('-', 3, 1); }, "a---bc"},
    {"InsertNegativeCount", "abc", [](ZString& s) { s.Insert('-', -3, 1); }, "abc"},
    {"AppendLength", "ab", [](ZString& s) { s.Append("cdef", 2); }, "abcd"},
    {"AppendLengthBeyondText", "ab", [](ZString& s) { s.Append("cd", 50); }, "abcd"},
    {"AppendNegativeLength", "ab", [](ZString& s) { s.Append("cd", -1); }, "ab"},
    {"AppendStringLength", "ab", [](ZString& s) { s.Append(ZString("cdef"), 3); }, "abcde"},
    {"AppendStringHugeLength", "ab", [](ZString& s) { s.Append(ZString("cd"), INT32_MAX); }, "abcd"},
    {"AppendChars", "ab", [](ZString& s) { s.Append('x', 3); }, "abxxx"},
    {"PrependLength", "ab", [](ZString& s) { s.Prepend("xyz", 2); }, "xyab"},
    {"PrependChars", "ab", [](ZString& s) { s.Prepend('x', 2); }, "xxab"},
    {"SetToMaxLength", "old", [](ZString& s) { s.SetTo("abcdef", 3); }, "abc"},
    {"SetToNegativeMaxLength", "old", [](ZString& s) { s.SetTo("abcdef", -1); }, ""},
    {"SetToChars", "old", [](ZString& s) { s.SetTo('z', 4); }, "zzzz"},
    {"AssignChar", "old", [](ZString& s) { s = 'q'; }, "q"},
    {"MoveIntoSelf", "abcdef", [](ZString& s) { s.MoveInto(s, 1, 3); }, "bcd"},
    {"CopyIntoSelf", "abcdef", [](ZString& s) { s.CopyInto(s, 2, 99); }, "cdef"},
};

// GoogleTest builds test names from this function's result and permits only letters, digits and
// underscores, so case names contain no spaces or dashes. Names need to be unique only within
// their table.
INSTANTIATE_TEST_SUITE_P(Clamped, ZStringEditTest, testing::ValuesIn(kClampedEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// Null text counts as empty. Setting or assigning it clears the string, while appending or
// inserting it changes nothing. A null or empty search text matches nowhere, but a null
// replacement deletes the matches: "abcb" without "b" is "ac".
const EditCase kNullEdits[] = {
    {"ConstructNull", "", [](ZString& s) { s = ZString(nullptr); }, ""},
    {"ConstructNullWithLength", "", [](ZString& s) { s = ZString(nullptr, 5); }, ""},
    {"SetToNull", "abc", [](ZString& s) { s.SetTo(nullptr); }, ""},
    {"AssignNull", "abc", [](ZString& s) { s = static_cast<const char*>(nullptr); }, ""},
    {"AppendNull", "abc", [](ZString& s) { s += static_cast<const char*>(nullptr); }, "abc"},
    {"AppendNullLength", "abc", [](ZString& s) { s.Append(nullptr, 4); }, "abc"},
    {"PrependNull", "abc", [](ZString& s) { s.Prepend(nullptr); }, "abc"},
    {"InsertNull", "abc", [](ZString& s) { s.Insert(nullptr, 1); }, "abc"},
    {"StreamNull", "abc", [](ZString& s) { s << static_cast<const char*>(nullptr); }, "abc"},
    {"RemoveAllNull", "abc", [](ZString& s) { s.RemoveAll(nullptr); }, "abc"},
    {"RemoveFirstEmpty", "abc", [](ZString& s) { s.RemoveFirst(""); }, "abc"},
    {"RemoveSetNull", "abc", [](ZString& s) { s.RemoveSet(nullptr); }, "abc"},
    {"ReplaceAllNullFrom", "abc", [](ZString& s) { s.ReplaceAll(nullptr, "x"); }, "abc"},
    {"ReplaceAllEmptyFrom", "abc", [](ZString& s) { s.ReplaceAll("", "x"); }, "abc"},
    {"ReplaceAllNullTo", "abcb", [](ZString& s) { s.ReplaceAll("b", nullptr); }, "ac"},
    {"ReplaceFirstNullTo", "abcb", [](ZString& s) { s.ReplaceFirst("b", nullptr); }, "acb"},
    {"FormatNull", "abc", [](ZString& s) { FormatVarArgs(s, nullptr); }, ""},
    {"CopyIntoNullBuffer", "abc", [](ZString& s) { s.CopyInto(static_cast<char*>(nullptr), 0, 3); }, "abc"},
};

INSTANTIATE_TEST_SUITE_P(NullText, ZStringEditTest, testing::ValuesIn(kNullEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// Every start text here is empty, since the same lambdas later run on zero-filled storage, which
// has no start text to set. New cases have to keep to that.
const EditCase kEmptyEdits[] = {
    {"Append", "", [](ZString& s) { s << "ab" << 'c'; }, "abc"},
    {"AppendEmpty", "", [](ZString& s) { s += ""; }, ""},
    {"Prepend", "", [](ZString& s) { s.Prepend("ab"); }, "ab"},
    {"Insert", "", [](ZString& s) { s.Insert("ab", 7); }, "ab"},
    {"Remove", "", [](ZString& s) { s.Remove(0, 5); }, ""},
    {"Truncate", "", [](ZString& s) { s.Truncate(0); }, ""},
    {"ReplaceAll", "", [](ZString& s) { s.ReplaceAll("a", "b"); }, ""},
    {"ReplaceChar", "", [](ZString& s) { s.ReplaceAll('a', 'b', 3); }, ""},
    {"RemoveSet", "", [](ZString& s) { s.RemoveSet("abc"); }, ""},
    {"CaseChanges", "", [](ZString& s) { s.ToUpper().ToLower().Capitalize(); }, ""},
    {"Format", "", [](ZString& s) { s.SetToFormat("%d-%s", 7, "x"); }, "7-x"},
    {"MoveIntoOther", "", [](ZString& s) { ZString other("keep"); s.MoveInto(other, 0, 3); }, ""},
    {"AdoptEmpty", "", [](ZString& s) { ZString other; s.Adopt(other); }, ""},
    {"UnlockWithoutLock", "", [](ZString& s) { s.UnlockBuffer(5); }, ""},
};

INSTANTIATE_TEST_SUITE_P(EmptyString, ZStringEditTest, testing::ValuesIn(kEmptyEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZStringTest, EditsWorkOnAZeroFilledString)
{
    for (const EditCase& c : kEmptyEdits) {
        // Fresh storage for each case, so every edit is the first call that string sees.
        ZeroFilledString zero;
        c.edit(zero.Get());
        EXPECT_EQ(Bytes(zero.Get()), c.expected) << c.name;
    }
}

// An offset is where the search begins: in "a-b-c" the dashes are at 1 and 3, so offset 2 changes
// only the second. The search resumes behind the inserted text, so replacing "a" by "aa" ends, and
// "aaaa" holds "aa" twice, at 0 and 2. Case changes affect ASCII letters only and leave UTF-8
// bytes alone. Capitalize raises the first letter and lowers the rest.
const EditCase kReplaceEdits[] = {
    {"First", "a-b-c", [](ZString& s) { s.ReplaceFirst("-", "+"); }, "a+b-c"},
    {"Last", "a-b-c", [](ZString& s) { s.ReplaceLast("-", "+"); }, "a-b+c"},
    {"All", "a-b-c", [](ZString& s) { s.ReplaceAll("-", "::"); }, "a::b::c"},
    {"AllFromOffset", "a-b-c", [](ZString& s) { s.ReplaceAll("-", "+", 2); }, "a-b+c"},
    {"AllNegativeOffset", "a-b", [](ZString& s) { s.ReplaceAll("-", "+", -4); }, "a+b"},
    {"AllOffsetPastEnd", "a-b", [](ZString& s) { s.ReplaceAll("-", "+", 99); }, "a-b"},
    {"AllReplacementHoldsPattern", "aa", [](ZString& s) { s.ReplaceAll("a", "aa"); }, "aaaa"},
    {"AllOverlappingPattern", "aaaa", [](ZString& s) { s.ReplaceAll("aa", "b"); }, "bb"},
    {"AllShrinks", "xxabxxab", [](ZString& s) { s.ReplaceAll("xx", ""); }, "abab"},
    {"AllChar", "a.b.c", [](ZString& s) { s.ReplaceAll('.', '/'); }, "a/b/c"},
    {"AllCharFromOffset", "a.b.c", [](ZString& s) { s.ReplaceAll('.', '/', 2); }, "a.b/c"},
    {"IgnoringCase", "Foo fOO foo", [](ZString& s) { s.IReplaceAll("foo", "x"); }, "x x x"},
    {"Absent", "abc", [](ZString& s) { s.ReplaceAll("z", "y"); }, "abc"},
    {"RemoveFirst", "a-b-c", [](ZString& s) { s.RemoveFirst("-"); }, "ab-c"},
    {"RemoveLast", "a-b-c", [](ZString& s) { s.RemoveLast("-"); }, "a-bc"},
    {"RemoveAll", "a--b--c", [](ZString& s) { s.RemoveAll("--"); }, "abc"},
    {"RemoveSet", "a,b;c d", [](ZString& s) { s.RemoveSet(",; "); }, "abcd"},
    {"ToLower", "MiXeD 1\xC3\x84", [](ZString& s) { s.ToLower(); }, "mixed 1\xC3\x84"},
    {"ToUpper", "MiXeD 1\xC3\xA4", [](ZString& s) { s.ToUpper(); }, "MIXED 1\xC3\xA4"},
    {"Capitalize", "hELLO wORLD", [](ZString& s) { s.Capitalize(); }, "Hello world"},
};

INSTANTIATE_TEST_SUITE_P(Replace, ZStringEditTest, testing::ValuesIn(kReplaceEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// Arguments that point into the string itself must survive the string's buffer moving.
const EditCase kAliasingEdits[] = {
    {"AppendOwnTail", "abcdefghijklmnop", [](ZString& s) { s += s.String() + 10; }, "abcdefghijklmnopklmnop"},
    {"AppendSelf", "abcdefghijklmnop", [](ZString& s) { s += s; }, "abcdefghijklmnopabcdefghijklmnop"},
    {"PrependSelf", "abc", [](ZString& s) { s.Prepend(s.String()); }, "abcabc"},
    {"InsertSelf", "abc", [](ZString& s) { s.Insert(s.String(), 1); }, "aabcbc"},
    {"SetToOwnTail", "abcdef", [](ZString& s) { s.SetTo(s.String() + 2); }, "cdef"},
    {"AssignSelf", "abc", [](ZString& s) { s = *&s; }, "abc"},
    {"ReplaceWithSelf", "a-b", [](ZString& s) { s.ReplaceAll("-", s.String()); }, "aa-bb"},
    {"ReplaceFirstWithSelf", "a-b", [](ZString& s) { s.ReplaceFirst("-", s.String()); }, "aa-bb"},
    {"FormatOwnText", "abc", [](ZString& s) { s.SetToFormat("<%s|%s>", s.String(), s.String()); }, "<abc|abc>"},
    {"AdoptSelf", "abc", [](ZString& s) { s.Adopt(s); }, "abc"},
};

// The arguments must be read as they were before the edit. Replacing the dash of "a-b" by the
// string itself gives "a" + "a-b" + "b", so "aa-bb".
INSTANTIATE_TEST_SUITE_P(Aliasing, ZStringEditTest, testing::ValuesIn(kAliasingEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZStringTest, ZeroFilledStringReadsAsEmpty)
{
    ZeroFilledString zero;
    const ZString& s = zero.Get();
    EXPECT_STREQ(s.String(), "");
    EXPECT_EQ(s.Length(), 0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.CountChars(), 0);
    // Position 0 is already past the end of an empty string, and reading it gives a zero byte.
    EXPECT_EQ(s[0], '\0');
    EXPECT_EQ(s.FindFirst("a"), -1);
    EXPECT_EQ(s.FindLast('a'), -1);
    EXPECT_EQ(s.IFindLast("a"), -1);
    EXPECT_TRUE(s == "");
    EXPECT_TRUE(s == ZString());
    EXPECT_TRUE(s.StartsWith(""));
    EXPECT_FALSE(s.EndsWith("a"));
    // Copying must accept the zero-filled state as a source too.
    ZString copy(s);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(ZStringTest, ZeroFilledStringGivesAWritableBuffer)
{
    ZeroFilledString zero;
    char* buffer = zero.Get().LockBuffer(5);
    ASSERT_NE(buffer, nullptr);
    // Six bytes for a request of 5: the locked buffer has room for the terminator beyond the
    // requested length.
    memcpy(buffer, "hello", 6);
    // Without an argument, the new length is found by looking for the terminator just written.
    zero.Get().UnlockBuffer();
    EXPECT_EQ(Bytes(zero.Get()), "hello");
}

TEST(ZStringTest, IndexingOutOfRangeGivesZero)
{
    ZString s("ab");
    EXPECT_EQ(s[-1], '\0');
    // Index 2 equals the length, so it is the first position past the text.
    EXPECT_EQ(s[2], '\0');
    EXPECT_EQ(s.ByteAt(INT32_MAX), '\0');
    EXPECT_EQ(s.ByteAt(1), 'b');
}

TEST(ZStringTest, CopyIntoBufferCopiesClampedRangeWithoutTerminator)
{
    ZString s("abcdef");
    char buffer[8];
    memset(buffer, '*', sizeof(buffer));
    s.CopyInto(buffer, 4, 10);
    // Only "ef" lies in range. The stars behind it show that no terminator is written, so the
    // caller has to add one.
    EXPECT_EQ(std::string(buffer, 4), "ef**");
    memset(buffer, '*', sizeof(buffer));
    // The range -2 to 0 overlaps the text in one byte, so "a" is copied to the start of the
    // buffer.
    s.CopyInto(buffer, -2, 3);
    EXPECT_EQ(std::string(buffer, 2), "a*");
}

TEST(ZStringTest, MoveIntoTakesTheRangeOut)
{
    ZString source("key=value");
    ZString target("old");
    ZString& result = source.MoveInto(target, 0, 4);
    // The returned reference is the target, not the string the text was taken from.
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(Bytes(target), "key=");
    EXPECT_EQ(Bytes(source), "value");
    // Only "ue" remains from position 3 of "value". The target's former text is replaced, not
    // extended.
    source.MoveInto(target, 3, 99);
    EXPECT_EQ(Bytes(target), "ue");
    EXPECT_EQ(Bytes(source), "val");
}

struct FindCase {
    const char* text;
    std::function<int32(const ZString&)> find;
    // The byte position of the match, or -1 for none.
    int32 expected;
};

TEST(ZStringTest, FindsBytesAndTexts)
{
    // For FindFirst the offset is the first position where a match may start. For FindLast it is
    // the limit where a match must end: "bc" at 4 ends at 6, so offset 6 finds it, but offset 5
    // falls back to the one at 1. Negative offsets act as 0 for FindFirst and leave no room for
    // FindLast. Empty and null patterns give -1.
    const FindCase cases[] = {
        {"abcabc", [](const ZString& s) { return s.FindFirst("bc"); }, 1},
        {"abcabc", [](const ZString& s) { return s.FindFirst("bc", 2); }, 4},
        {"abcabc", [](const ZString& s) { return s.FindFirst("bc", 5); }, -1},
        {"abcabc", [](const ZString& s) { return s.FindFirst("bc", -9); }, 1},
        {"abcabc", [](const ZString& s) { return s.FindFirst("bc", INT32_MAX); }, -1},
        {"abcabc", [](const ZString& s) { return s.FindFirst("abcabcd"); }, -1},
        {"abcabc", [](const ZString& s) { return s.FindFirst(""); }, -1},
        {"abcabc", [](const ZString& s) { return s.FindFirst(static_cast<const char*>(nullptr)); }, -1},
        {"abcabc", [](const ZString& s) { return s.FindFirst('c'); }, 2},
        {"abcabc", [](const ZString& s) { return s.FindFirst('c', 3); }, 5},
        {"abcabc", [](const ZString& s) { return s.FindFirst('c', 6); }, -1},
        {"abcabc", [](const ZString& s) { return s.FindFirst('c', -1); }, 2},
        {"abcabc", [](const ZString& s) { return s.FindLast("bc"); }, 4},
        {"abcabc", [](const ZString& s) { return s.FindLast("bc", 5); }, 1},
        {"abcabc", [](const ZString& s) { return s.FindLast("bc", 6); }, 4},
        {"abcabc", [](const ZString& s) { return s.FindLast("bc", 2); }, -1},
        {"abcabc", [](const ZString& s) { return s.FindLast("bc", 99); }, 4},
        {"abcabc", [](const ZString& s) { return s.FindLast("bc", -1); }, -1},
        {"abcabc", [](const ZString& s) { return s.FindLast('a'); }, 3},
        {"abcabc", [](const ZString& s) { return s.FindLast('a', 3); }, 0},
        {"abcabc", [](const ZString& s) { return s.FindLast('a', 0); }, -1},
        {"abcabc", [](const ZString& s) { return s.FindLast('z'); }, -1},
        {"Content-Type", [](const ZString& s) { return s.IFindFirst("TYPE"); }, 8},
        {"Content-Type", [](const ZString& s) { return s.IFindFirst("content", 1); }, -1},
        {"aXbxc", [](const ZString& s) { return s.IFindLast("X"); }, 3},
        {"aXbxc", [](const ZString& s) { return s.IFindLast(""); }, -1},
    };
    for (const FindCase& c : cases) {
        ZString s(c.text);
        // Many cases share the same text, so the index in the table is what identifies a failure.
        EXPECT_EQ(c.find(s), c.expected) << "in \"" << c.text << "\", case " << (&c - cases);
    }
}

TEST(ZStringTest, FindSeesBytesAfterAnEmbeddedNul)
{
    ZString s("ab");
    // Adds one real zero byte. The contents are then a, b, zero, c, d, which puts "cd" at 3; a
    // search that stopped at the zero would miss it.
    s.Append('\0', 1);
    s += "cd";
    EXPECT_EQ(s.Length(), 5);
    EXPECT_EQ(s.FindFirst("cd"), 3);
    EXPECT_EQ(s.FindFirst('d'), 4);
    EXPECT_EQ(s.FindLast("b"), 1);
}

TEST(ZStringTest, ComparesBytewiseAndIgnoringCase)
{
    struct Case {
        const char* a;
        const char* b;
        int compare;
        int icompare;
    };
    // Bytes compare as unsigned values: 0xC3 is 195 and sorts after "z" at 122, though a signed
    // char would make it negative. Upper case sorts before lower case, so "Zebra" comes before
    // "apple" unless case is ignored. A proper prefix sorts before the longer text.
    const Case cases[] = {
        {"abc", "abc", 0, 0},       {"abc", "abd", -1, -1}, {"abd", "abc", 1, 1},
        {"ab", "abc", -1, -1},      {"abc", "ab", 1, 1},    {"ABC", "abc", -1, 0},
        {"", "", 0, 0},             {"", "a", -1, -1},      {"\xC3\xA4", "z", 1, 1},
        {"Zebra", "apple", -1, 1},
    };
    // Reduces a result to -1, 0 or 1, because only the sign matters in the table.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        ZString a(c.a);
        EXPECT_EQ(sign(a.Compare(c.b)), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(a.Compare(ZString(c.b))), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(a.ICompare(c.b)), c.icompare) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(a.ICompare(ZString(c.b))), c.icompare) << c.a << " vs " << c.b;
    }
    // The length limits how many bytes are compared, so the differing fourth byte is not reached.
    EXPECT_EQ(ZString("abcX").Compare("abcY", 3), 0);
    EXPECT_EQ(ZString("abcX").Compare(ZString("abcY"), 3), 0);
    EXPECT_LT(ZString("abcX").Compare("abcY", 4), 0);
    EXPECT_EQ(ZString("ABCx").ICompare("abcY", 3), 0);
    EXPECT_EQ(ZString("ABCx").ICompare(ZString("abcY"), 3), 0);
    // A negative limit compares nothing and so reports equality.
    EXPECT_EQ(ZString("abc").Compare("xyz", -1), 0);
    EXPECT_EQ(ZString("ab").Compare("abc", 100), -1);
    // Null compares as an empty string: smaller than "abc" and equal to an empty ZString.
    EXPECT_GT(ZString("abc").Compare(nullptr), 0);
    EXPECT_EQ(ZString().Compare(nullptr), 0);
    EXPECT_TRUE(ZString("a") < ZString("b"));
    EXPECT_TRUE(ZString("b") >= ZString("b"));
    EXPECT_TRUE("abc" == ZString("abc"));
    EXPECT_TRUE("abc" != ZString("abd"));
}

TEST(ZStringTest, EmbeddedNulTakesPartInComparison)
{
    ZString withNul("ab");
    withNul.Append('\0', 1);
    // The lengths are 3 and 2. A comparison that stopped at the zero byte would call the strings
    // equal.
    EXPECT_NE(withNul, ZString("ab"));
    EXPECT_GT(withNul.Compare(ZString("ab")), 0);
}

TEST(ZStringTest, TestsPrefixesAndSuffixes)
{
    ZString s("Content-Length");
    EXPECT_TRUE(s.StartsWith("Content"));
    EXPECT_FALSE(s.StartsWith("content"));
    EXPECT_TRUE(s.IStartsWith("CONTENT-"));
    EXPECT_TRUE(s.EndsWith("Length"));
    EXPECT_TRUE(s.IEndsWith("-length"));
    // A suffix longer than the string must fail before anything in front of the text is read.
    EXPECT_FALSE(s.EndsWith("Content-Length!"));
    EXPECT_FALSE(s.IStartsWith("xContent-Length"));
    // Null and empty text count as a prefix or suffix of any string.
    EXPECT_TRUE(s.StartsWith(nullptr));
    EXPECT_TRUE(s.EndsWith(""));
}

TEST(ZStringTest, CountsUtf8Characters)
{
    EXPECT_EQ(ZString("abc").CountChars(), 3);
    // The characters take 2, 3, 4 and 1 bytes, so 10 bytes count as 4 characters.
    EXPECT_EQ(ZString("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80x").CountChars(), 4);
}

TEST(ZStringTest, FormatsNumbersAndLongTexts)
{
    ZString s;
    // The extremes of each integer type show that signs and all digits survive. The float comes
    // out with two decimals, so 1.5 gives "1.50".
    s << int32(INT32_MIN) << ' ' << uint32(UINT32_MAX) << ' ' << int64(INT64_MIN) << ' '
      << uint64(UINT64_MAX) << ' ' << 1.5f;
    EXPECT_EQ(Bytes(s), "-2147483648 4294967295 -9223372036854775808 18446744073709551615 1.50");

    // Long enough to need far more room than the format string suggests.
    std::string longText(10000, 'x');
    s.SetToFormat("[%s]%d", longText.c_str(), 42);
    EXPECT_EQ(Bytes(s), "[" + longText + "]42");
}

TEST(ZStringTest, LockBufferKeepsContentsAndUnlockSetsLength)
{
    ZString s("abc");
    // The 10 is the wanted text length and excludes the terminator, so indexes 0 to 10 may be
    // written. The old text stays in front, and the new bytes are added behind it.
    char* buffer = s.LockBuffer(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "abc");
    memcpy(buffer + 3, "defghij", 7);
    buffer[10] = '\0';
    s.UnlockBuffer();
    EXPECT_EQ(Bytes(s), "abcdefghij");

    // Asking for less than the current 10 bytes is allowed. The explicit length 2 then cuts the
    // text, with no terminator written by the caller.
    buffer = s.LockBuffer(4);
    ASSERT_NE(buffer, nullptr);
    s.UnlockBuffer(2);
    EXPECT_EQ(Bytes(s), "ab");
}

TEST(ZStringTest, UnlockBufferClampsLengthToTheBuffer)
{
    ZString s;
    char* buffer = s.LockBuffer(4);
    ASSERT_NE(buffer, nullptr);
    memset(buffer, 'y', 4);
    s.UnlockBuffer(INT32_MAX);
    // The buffer may be larger than the 4 bytes asked for, so the clamped length is only known to
    // be at least 4. A terminator must follow it in any case.
    EXPECT_GE(s.Length(), 4);
    EXPECT_EQ(s.String()[s.Length()], '\0');
    EXPECT_EQ(std::string(s.String(), 4), "yyyy");
}

TEST(ZStringTest, UnlockWithoutTerminatorStopsAtTheBufferEnd)
{
    ZString s;
    char* buffer = s.LockBuffer(64);
    ASSERT_NE(buffer, nullptr);
    // Fills all the requested bytes and leaves no terminator, so the search in UnlockBuffer has to
    // stop at the end of the buffer by itself.
    memset(buffer, 'z', 64);
    s.UnlockBuffer();
    EXPECT_GE(s.Length(), 64);
    EXPECT_EQ(s.String()[s.Length()], '\0');
}

TEST(ZStringTest, GrowsByManySmallAppends)
{
    ZString s;
    std::string expected;
    // Each append adds one byte, so the buffer has to grow many times without losing or reordering
    // any.
    for (int i = 0; i < 100000; i++) {
        char c = char('a' + i % 26);
        s += c;
        expected += c;
    }
    EXPECT_EQ(Bytes(s), expected);
}

TEST(ZStringTest, CopyMoveAndAdopt)
{
    ZString original("payload");
    ZString copy(original);
    EXPECT_EQ(copy, original);
    // Equal text at a different address: the copy has its own buffer.
    EXPECT_NE(copy.String(), original.String());

    ZString moved(std::move(original));
    EXPECT_EQ(Bytes(moved), "payload");
    EXPECT_STREQ(original.String(), "");  // NOLINT: a moved-from string is empty and usable
    original += "again";
    EXPECT_EQ(Bytes(original), "again");

    ZString target("old");
    // The address is taken before Adopt, because the source gives its buffer away. Finding the
    // same address in the target proves that the text was handed over, not copied.
    const char* buffer = moved.String();
    target.Adopt(moved);
    EXPECT_EQ(target.String(), buffer);
    EXPECT_TRUE(moved.IsEmpty());

    // Move assignment replaces a string that already holds text of its own.
    copy = std::move(target);
    EXPECT_EQ(Bytes(copy), "payload");
}

}  // namespace
