/*
 * Checks the three sorted name tables for tags, attributes and attribute values, where the code of
 * a name is its index. The Table record gives them one shape, so the same loops test order, round
 * trips and misses. Further tests pin codes by number, codes out of range, the set of numeric
 * attributes, and SearchToken on a small table of its own.
 */
#include "html/HTMLTags.h"

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Table {
    const char* what;
    const char* const* names;
    int32 count;
    int32 (*lookup)(ZString);
    const char* (*name)(int32);
};

// Gives LookupTag the exact signature of the lookup field, since a function pointer allows no
// conversion of parameters or result.
int32 LookupTagCode(ZString name)
{
    return LookupTag(name);
}

const Table kTables[] = {
    {"tags", gTags, kTagCount, LookupTagCode, [](int32 code) { return TagName(code); }},
    {"attributes", gAttributes, kAttributeCount, LookupAttribute,
     [](int32 code) { return AttributeName(uint32(code)); }},
    {"values", gAttributeValues, kAttributeValueCount, LookupAttributeValue,
     [](int32 code) { return AttributeValueName(uint32(code)); }},
};

ZString Lower(const char* name)
{
    ZString lower(name);
    lower.ToLower();
    return lower;
}

}  // namespace

TEST(HTMLTags, TablesAreSortedByByteValueAndFramed)
{
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.what);
        EXPECT_STREQ(table.names[0], "BAD");
        EXPECT_EQ(table.names[table.count + 1], nullptr);
        // Starts at 2 because BAD at index 0 stands for no match and takes no part in the order.
        // Strict order also means that no name has two codes.
        for (int32 i = 2; i <= table.count; i++)
            EXPECT_LT(strcmp(table.names[i - 1], table.names[i]), 0) << table.names[i];
    }
}

TEST(HTMLTags, EveryNameRoundTripsInAnyCase)
{
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.what);
        for (int32 code = 1; code <= table.count; code++) {
            const char* name = table.name(code);
            EXPECT_EQ(table.lookup(name), code) << name;
            EXPECT_EQ(table.lookup(Lower(name)), code) << name;
        }
    }
}

TEST(HTMLTags, NamesNotInATableGiveZero)
{
    // BAD is in the tables, but at index 0, so it gives 0 as well. HRE and HREFX are a prefix and
    // an extension of HREF, and the blanks beside A must not be trimmed.
    const char* misses[] = {"", "BAD", "HRE", "HREFX", "A ", " A", "ZZZ", "\xC3\xA9", "0"};
    for (const Table& table : kTables) {
        for (const char* miss : misses)
            EXPECT_EQ(table.lookup(miss), 0) << table.what << " '" << miss << "'";
    }
}

TEST(HTMLTags, CodesTheRestOfTheProgramReliesOn)
{
    // Codes are table positions, so a name inserted before HREF would move it from 29 to 30 and
    // shift what follows.
    EXPECT_EQ(LookupAttribute("href"), 29);
    EXPECT_EQ(LookupAttribute("Href"), 29);
    EXPECT_EQ(kAttrHref, 29);
    EXPECT_EQ(kTagUnknown, 83);
    EXPECT_EQ(kTagPre, 64);
    EXPECT_EQ(kTagBr, 13);
    EXPECT_EQ(kValueSubmit, 36);
    EXPECT_EQ(kValuePost, 29);
    EXPECT_EQ(kAttrOnAbort, 49);
    EXPECT_EQ(kAttrOnUnload, 70);
    for (int32 code = kAttrOnAbort; code <= kAttrOnUnload; code++)
        EXPECT_EQ(strncmp(AttributeName(uint32(code)), "ON", 2), 0) << code;
    EXPECT_STRNE(AttributeName(uint32(kAttrOnAbort - 1)), "ON");
}

TEST(HTMLTags, NamesOfCodes)
{
    // A negative tag code names the same tag as its positive twin. INT32_MIN has no such twin in
    // 32 bits and must still come out as out of range.
    EXPECT_STREQ(TagName(-12), "BODY");
    EXPECT_STREQ(TagName(0), "BAD");
    EXPECT_STREQ(TagName(85), "XMP");
    EXPECT_STREQ(TagName(86), "BAD TAG (Out of range)");
    EXPECT_STREQ(TagName(-86), "BAD TAG (Out of range)");
    EXPECT_STREQ(TagName(INT32_MIN), "BAD TAG (Out of range)");
    EXPECT_STREQ(AttributeName(100), "WRAP");
    EXPECT_STREQ(AttributeName(101), "BAD ATTRIBUTE (Out of range)");
    EXPECT_STREQ(AttributeName(UINT32_MAX), "BAD ATTRIBUTE (Out of range)");
    EXPECT_STREQ(AttributeValueName(41), "YES");
    EXPECT_STREQ(AttributeValueName(42), "BAD ATTRIBUTE (Out of range)");
}

TEST(HTMLTags, ExactlyTheThirtyFiveNumericAttributes)
{
    const std::set<std::string> expected = {
        "ALINK", "BGCOLOR", "BORDER", "CELLBORDER", "CELLPADDING", "CELLSPACING", "CHECKED",
        "COLOR", "COLS", "COLSPAN", "DOWNLOAD", "HEIGHT", "HSPACE", "ISMAP", "LEFTMARGIN",
        "LINK", "LOOP", "MARGINHEIGHT", "MARGINWIDTH", "MAXLENGTH", "MULTIPLE", "NOSHADE",
        "NOWRAP", "ROWS", "ROWSPAN", "SELECTED", "SIZE", "START", "TABINDEX", "TEXT",
        "TOPMARGIN", "VALUETYPE", "VLINK", "VSPACE", "WIDTH"};
    std::set<std::string> numeric;
    // The loop runs past both ends of the table. A stray hit there would add BAD or the
    // out-of-range text to the set and fail the comparison.
    for (int16 code = -5; code <= kAttributeCount + 5; code++) {
        if (HasNumericValue(code))
            numeric.insert(AttributeName(uint32(code)));
    }
    EXPECT_EQ(numeric, expected);
    EXPECT_FALSE(HasNumericValue(INT16_MIN));
    EXPECT_FALSE(HasNumericValue(INT16_MAX));
}

TEST(HTMLTags, SearchTokenFindsEachEntryOfAnySortedRange)
{
    const char* table[] = {"BAD", "B", "D", "F", "H", nullptr};
    for (int32 count = 0; count <= 4; count++) {
        // Names past count must be missed although they are in the array: with count 2, D gives 2
        // and F gives 0.
        for (int32 i = 1; i <= 4; i++)
            EXPECT_EQ(SearchToken(table[i], table, count), i <= count ? i : 0);
        // These fall before, between and after the entries, so a search has to end without a match
        // at each gap.
        for (const char* miss : {"A", "C", "E", "G", "I"})
            EXPECT_EQ(SearchToken(miss, table, count), 0);
    }
}
