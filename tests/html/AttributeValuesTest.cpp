/*
 * Covers the reading of attribute values as colours and as numbers. LookupColorName searches a
 * sorted, lower-case table, and ParseColor accepts names in other cases and the hexadecimal forms
 * as well. ParseNumericValue reports a number together with a flag for relative values such as 50%
 * or +1. The case tables also pin what malformed input gives.
 */
#include "html/AttributeValues.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "html/ColorNames.h"

TEST(ColorNames, TableIsSortedAndEveryNameRoundTrips)
{
    auto names = ColorNames();
    ASSERT_EQ(names.size(), 149u);
    // Strict order also rules out a name listed twice.
    for (size_t i = 1; i < names.size(); i++)
        EXPECT_LT(strcmp(names[i - 1].name, names[i].name), 0) << names[i].name;
    for (const ColorName& entry : names) {
        EXPECT_EQ(LookupColorName(entry.name), int32(entry.color)) << entry.name;
        // With the high byte clear, no table colour can equal -1, the result for a miss.
        EXPECT_EQ(entry.color & 0xFF000000u, 0u) << entry.name;
        std::string upper(entry.name);
        for (char& c : upper)
            c = char(toupper(c));
        EXPECT_EQ(ParseColor(upper.c_str()), int32(entry.color)) << upper;
    }
    EXPECT_EQ(LookupColorName("purplish"), -1);
    EXPECT_EQ(LookupColorName(""), -1);
    EXPECT_EQ(LookupColorName("Red"), -1) << "the table lookup itself takes lower case only";
}

TEST(ParseColor, ReadsEveryForm)
{
    // A hash commits the value to being a number, so failure gives -1; other unknown text gives 0,
    // which is also black. Bare digits count as a number at six or eight, not at three or seven.
    // In #12zz reading stops at the first z and gives 0x12.
    struct Case {
        const char* value;
        int32 color;
    } const cases[] = {
        {"#ff0000", 0xFF0000},
        {"#FF0000", 0xFF0000},
        {"#FFOOOO", 0xFF0000},  // capital letters O read as zeros
        {"ff0000", 0xFF0000},
        {"\"#ff0000\"", 0xFF0000},
        {"FFOOOO", 0xFF0000},
        {"00ff00ff", 0x00FF00FF},  // eight digits are taken whole
        {"#fff", 0x000FFF},  // no short form
        {"#12zz", 0x12},  // digits up to the first that is not one
        {"darkblue", 0x00008B},
        {"bisque", 0xFFE4C4},
        {"Red", 0xFF0000},
        {"mediumgreen", 0x00FA9A},
        {"navyblue", 0x000080},
        {"Olive", 0x808000},  // not numeric, so the O does not matter
        {"#xyz", -1},
        {"#", -1},
        {"#-12", -1},
        {"#123456789", -1},  // beyond 32 bits
        {"purplish", 0},
        {"fff", 0},  // three bare digits are no number and no name
        {"1234567", 0},
        {"", 0},
        {" red", 0},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ParseColor(test.value), test.color) << "'" << test.value << "'";
    EXPECT_EQ(ParseColor(nullptr), 0);
}

TEST(ParseNumericValue, ReadsNumbersAndMarksRelativeOnes)
{
    // #20 is hexadecimal, 2 times 16, so 32. A sign makes a value relative, just as a percent sign
    // does. Numbers too large for int32 are clamped to its limits. A result of -1 alone does not
    // mean failure, since the text -1 parses to it; the return value tells them apart.
    struct Case {
        const char* value;
        bool ok;
        int32 number;
        bool relative;
    } const cases[] = {
        {"50", true, 50, false},
        {"50%", true, 50, true},
        {"50 %", true, 50, true},
        {"+1", true, 1, true},
        {"-1", true, -1, true},
        {"#20", true, 32, false},
        {"ff", false, -1, false},  // a word of hexadecimal letters is no number
        {"abc", false, -1, false},
        {"ABC", false, -1, false},
        {"1a", true, 1, false},  // decimal is tried before hexadecimal
        {"007", true, 7, false},
        {"12 px", true, 12, false},  // only the text before the first blank is checked
        {"12px", false, -1, false},
        {"abx", false, -1, false},
        {"", false, -1, false},
        {"-", false, -1, false},
        {"%", false, -1, false},
        {"#", false, -1, false},
        {"#-5", false, -1, false},
        {"99999999999", true, INT32_MAX, false},
        {"-99999999999", true, INT32_MIN, true},
        {"ffffffffffff", false, -1, false},
        {"#ffffffffffff", true, INT32_MAX, false},
    };
    for (const Case& test : cases) {
        // Both outputs start at values that a failed parse must overwrite with -1 and false.
        int32 number = 1234;
        bool relative = true;
        EXPECT_EQ(ParseNumericValue(test.value, number, relative), test.ok) << test.value;
        EXPECT_EQ(number, test.number) << test.value;
        EXPECT_EQ(relative, test.relative) << test.value;
    }
    int32 number = 0;
    bool relative = true;
    EXPECT_FALSE(ParseNumericValue(nullptr, number, relative));
    EXPECT_EQ(number, -1);
    EXPECT_FALSE(relative);
}
