/*
 * Checks the program's string constants against expectations written out by hand. A table ties
 * each format constant to the printf conversions its callers pass; one test parses the text and
 * compares it with its row, so a changed text cannot silently disagree with its arguments. Another
 * test reads the strings header as plain source, so that a constant holding a percent sign cannot
 * be missing from the table. The remaining tests fill a few formats and walk the two lists that
 * end in a null row.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Strings.h"
#include "tests/app/PrintfConversions.h"

namespace {

struct FormatCase {
    const char* name;
    const char* text;
    std::vector<std::string> conversions;  // what the users of the text pass, in order
};

// The name is used twice: #name gives the spelling, which the coverage test looks up in the
// header, and name gives the text itself. FORMAT(kRemainingLabelMins, "%2d", "%02d") becomes
// {"kRemainingLabelMins", kRemainingLabelMins, {"%2d", "%02d"}}.
#define FORMAT(name, ...) FormatCase{#name, name, {__VA_ARGS__}}

const std::vector<FormatCase>& FormatTable()
{
    static const std::vector<FormatCase> table = {
        FORMAT(kCacheFileName, "%Ld"),
        FORMAT(kDefaultBrowserString, "%s"),
        FORMAT(kStatusBeginning, "%s"),
        FORMAT(kStatusDNS, "%s"),
        FORMAT(kStatusConnecting, "%s"),
        FORMAT(kStatusRequestSent, "%s"),
        FORMAT(kBytesPerSecLabel, "%d"),
        FORMAT(kBytesPerSecKBLabel, "%1.1f"),
        FORMAT(kRemainingLabelSecs, "%2d"),
        FORMAT(kRemainingLabelMins, "%2d", "%02d"),
        FORMAT(kRemainingLabelHrs, "%d", "%02d", "%02d"),
        FORMAT(kByteSizeManyBytesLabel, "%d"),
        FORMAT(kByteSizeKBLabel, "%d"),
        FORMAT(kByteSizeMBLabel, "%2.1f"),
        FORMAT(kFSHTMLManyBytesLabel, "%d"),
        FORMAT(kFSHTMLKBLabel, "%d"),
        FORMAT(kFSHTMLMBLabel, "%2.1f"),
        FORMAT(kCantOpenError, "%s"),
        FORMAT(kSaveError, "%s"),
        FORMAT(kSavingFileMessage, "%s", "%s"),
        FORMAT(kDownloadCancelMessage, "%s"),
        FORMAT(kCookieAskMessage, "%s", "%s"),
        FORMAT(kPasswordDialogPrompt, "%s"),
        FORMAT(kPasswordSiteSecure, "%s"),
        FORMAT(kPasswordSiteNotSecure, "%s"),
        FORMAT(kNetErrorUnknownHost, "%s"),
        FORMAT(kNetErrorRefused, "%s"),
        FORMAT(kNetErrorFileNotFound, "%s"),
        FORMAT(kNetErrorGeneric, "%s"),
        FORMAT(kNetErrorTimeout, "%s"),
        FORMAT(kNetErrorUnauthorized, "%s"),
    };
    return table;
}

#undef FORMAT

// The names and literal texts of every constant defined in the strings header.
std::map<std::string, std::string> ReadHeaderTexts(std::vector<std::string>& unreadable)
{
    // The header is opened when the test runs, so the source tree must still be at the path given
    // at build time.
    const std::filesystem::path header = std::filesystem::path(KIRAVO_SOURCE_DIR) / "app/Strings.h";
    std::ifstream in(header);
    EXPECT_TRUE(in.good()) << header;
    // Group 1 is the name and group 2 the raw source between the quotes, so an escape such as \n
    // stays two characters. The delimiter re is needed because the pattern itself contains a
    // parenthesis followed by a quote, which would end a plain raw string.
    const std::regex definition(R"re(^inline constexpr char (k\w+)\[\] = "(.*)";$)re");
    std::map<std::string, std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch match;
        // A definition that does not fit the pattern, such as one whose text starts on the next
        // line, is collected instead of skipped; otherwise its conversions would go unchecked.
        if (std::regex_match(line, match, definition))
            texts[match[1]] = match[2];
        else if (line.find("constexpr char k") != std::string::npos)
            unreadable.push_back(line);
    }
    return texts;
}

TEST(PrintfConversions, ReadsConversionsAndRefusesBrokenOnes)
{
    using Conversions = std::vector<std::string>;
    // No conversions gives an empty list, which differs from the nullopt that a broken text gives.
    EXPECT_EQ(ParsePrintfConversions("plain"), Conversions{});
    EXPECT_EQ(ParsePrintfConversions("100%% sure %s"), Conversions{"%s"});
    // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(ParsePrintfConversions(", %2d:%02d left %-8.3lf %Ld %lld"),
              (Conversions{"%2d", "%02d", "%-8.3lf", "%Ld", "%lld"}));
    // Three ways to be broken: nothing after the sign, a width without a letter, and a letter that
    // is no conversion.
    EXPECT_EQ(ParsePrintfConversions("cut off %"), std::nullopt);
    EXPECT_EQ(ParsePrintfConversions("%2"), std::nullopt);
    EXPECT_EQ(ParsePrintfConversions("%y"), std::nullopt);
}

TEST(Strings, EveryFormatHasTheConversionsItsUsersPass)
{
    for (const FormatCase& format : FormatTable()) {
        SCOPED_TRACE(format.name);
        // A broken text yields nullopt, which equals no vector, not even an empty one, so it fails
        // here as well.
        EXPECT_EQ(ParsePrintfConversions(format.text), format.conversions);
    }
}

TEST(Strings, EveryTextWithAConversionIsInTheFormatTable)
{
    std::vector<std::string> unreadable;
    const std::map<std::string, std::string> texts = ReadHeaderTexts(unreadable);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(unreadable.empty()) << "definitions must stay on one line: " << unreadable.front();
    // Guards against a pattern that no longer fits the header and would leave the loop below with
    // little to check.
    ASSERT_GT(texts.size(), 150u);

    std::set<std::string> tabled;
    for (const FormatCase& format : FormatTable())
        tabled.insert(format.name);
    for (const auto& [name, text] : texts) {
        // An escaped %% counts too: a text with nothing else would need a row without conversions.
        const bool isFormat = text.find('%') != std::string::npos;
        EXPECT_EQ(isFormat, tabled.count(name) == 1) << name << " = \"" << text << "\"";
    }
    // The other direction: a row's constant compiles wherever it is defined, but must be found in
    // this header.
    for (const std::string& name : tabled)
        EXPECT_EQ(texts.count(name), 1u) << name << " is not defined in the header";
}

TEST(Strings, FormatsFillAsTheirUsersExpect)
{
    char buffer[128];
    // %2d pads 5 to two places, which explains the second blank after the comma, and %02d turns 7
    // into 07.
    snprintf(buffer, sizeof buffer, kRemainingLabelMins, 5, 7);
    EXPECT_STREQ(buffer, ",  5:07 remaining");
    snprintf(buffer, sizeof buffer, kRemainingLabelHrs, 1, 2, 3);
    EXPECT_STREQ(buffer, ", 1:02:03 remaining");
    // Standard C gives the L modifier to floating conversions only; this relies on printf reading
    // %Ld as a long long.
    snprintf(buffer, sizeof buffer, kCacheFileName, 1234567890123LL);
    EXPECT_STREQ(buffer, "1234567890123");
    snprintf(buffer, sizeof buffer, kByteSizeMBLabel, 2.5);
    EXPECT_STREQ(buffer, "2.5 MB");
}

// Counts the rows before the one with a null type. Without that row the loop would run past the
// array.
int CountRows(const CanHandleType* rows)
{
    int count = 0;
    while (rows[count].type != nullptr)
        ++count;
    return count;
}

int CountRows(const FontSubstitution* rows)
{
    int count = 0;
    while (rows[count].pageFace != nullptr)
        ++count;
    return count;
}

TEST(Strings, CanHandleListEndsAtItsNullRow)
{
    const CanHandleType* rows = GetCanHandleList();
    // Stops the test on a wrong count, because the indexes below, the null row 12 included, depend
    // on it.
    ASSERT_EQ(CountRows(rows), 12);
    EXPECT_STREQ(rows[0].type, "text/html");
    EXPECT_STREQ(rows[11].type, "image/x-bitmap");
    EXPECT_EQ(rows[12].description, nullptr);
    EXPECT_EQ(rows[12].suffixes, nullptr);
    std::set<std::string> types;
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(types.insert(rows[i].type).second) << rows[i].type;
        EXPECT_NE(rows[i].description, nullptr);
        EXPECT_NE(rows[i].suffixes, nullptr);
    }
}

TEST(Strings, FontSubstitutionListHasTwentyThreeDistinctPairs)
{
    const FontSubstitution* rows = GetFontSubstitutionList();
    ASSERT_EQ(CountRows(rows), 23);
    EXPECT_EQ(rows[23].installedFace, nullptr);
    std::set<std::string> faces;
    for (int i = 0; i < 23; ++i) {
        std::string face = rows[i].pageFace;
        // Faces are compared in lower case, so two rows that differ only in case count as
        // duplicates.
        for (char& c : face)
            c = char(tolower(c));
        EXPECT_TRUE(faces.insert(face).second) << rows[i].pageFace;
        ASSERT_NE(rows[i].installedFace, nullptr);
        EXPECT_GT(strlen(rows[i].installedFace), 0u);
    }
    EXPECT_STREQ(rows[0].pageFace, "Chicago");
    EXPECT_STREQ(rows[22].pageFace, "Verdana");
}

}  // namespace
