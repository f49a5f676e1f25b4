/*
 * Feeds random and very long text to the URL functions and checks properties that must hold
 * whatever the input is. Exercise runs one string through parsing, resolving, validating, escaping
 * and cleaning, and the random test calls it 3000 times. The other tests aim at length: huge
 * dot-segment paths, schemes, host names and port numbers.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/URLEscape.h"
#include "foundation/URLParser.h"
#include "foundation/URLValidate.h"

namespace {

// Every entry point that takes outside text, run on one input; the checks are the ones
// that hold for any input.
void Exercise(const std::string& text)
{
    URLParser base;
    base.SetURL("http://h.test/a/b/c.html?q");
    URLParser parser;
    parser.SetURL(text.c_str());
    EXPECT_GE(parser.Scheme(), 0);
    EXPECT_LE(parser.Scheme(), kJavaScriptScheme);
    // -1 means that the URL has no port; otherwise the value has to fit a 16-bit port number.
    EXPECT_GE(parser.HostPort(), -1);
    EXPECT_LE(parser.HostPort(), 65535);
    ZString out;
    parser.WriteURL(out, URLWriteMode::PathOnly);
    parser.BuildURL(out, base);
    // The resolved URL goes back into a fresh parser with no check on the result; it just has to
    // get through.
    URLParser reparsed;
    reparsed.SetURL(out.String());

    ZString typed(text.c_str());
    ValidateURL(typed);
    ZString escaped(text.c_str());
    EscapeURL(escaped);
    // Escaped text may contain nothing but visible ASCII, which is why the bounds 0x20 and 0x7F
    // are themselves excluded.
    for (int32 i = 0; i < escaped.Length(); ++i) {
        uint8 byte = uint8(escaped[i]);
        EXPECT_TRUE(byte > 0x20 && byte < 0x7F) << int(byte);
    }
    ZString cleaned;
    CleanName(escaped.String(), cleaned);
    EXPECT_STREQ(cleaned.String(), text.c_str());
}

TEST(URLHostileInputTest, RandomBytesNeverBreakTheParser)
{
    // The fixed seed makes every run use the same inputs, so a failure can be repeated.
    std::mt19937 random(20240607);
    const std::string alphabet = "/.:;?#@%&=+-_ \t\r\nAZaz09\x7F\x80\xFF";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int length = int(random() % 64);
        for (int i = 0; i < length; ++i) {
            bool fromAlphabet = random() % 4 != 0;
            // Three characters in four come from the URL delimiters and edge bytes, to reach the
            // parser's branches often. The rest are 1 to 255; 0 is left out because it would end
            // the C string early.
            char c = fromAlphabet ? alphabet[random() % alphabet.size()] : char(1 + random() % 255);
            text += c;
        }
        Exercise(text);
    }
}

TEST(URLHostileInputTest, LongPathsOfDotSegmentsResolveInOnePass)
{
    std::string climbing;
    std::string descending;
    for (int i = 0; i < 100000; ++i) {
        // Each "a/../" cancels itself, so 500000 characters shrink to nothing before "end".
        // Rescanning from the start after each removal would make the time grow with the square of
        // the length.
        climbing += "a/../";
        descending += "../";
    }
    ZString out;
    URLParser::BuildAURL(out, "http://h/x/", (climbing + "end").c_str());
    EXPECT_STREQ(out.String(), "http://h/x/end");
    URLParser::BuildAURL(out, "http://h/", (descending + "end").c_str());
    EXPECT_STREQ(out.String(), "http://h/end");
}

TEST(URLHostileInputTest, LongSchemesAndNetLocationsAreHandled)
{
    std::string longScheme(100000, 'a');
    ZString schemeText;
    EXPECT_EQ(URLParser::ParseScheme((longScheme + ":x").c_str(), schemeText), kNoScheme);
    // Fifty nines overflow any integer port, so the default of 80 must apply, and the path after
    // them must still be found.
    std::string longHost = "http://" + std::string(100000, 'h') + ":" + std::string(50, '9') + "/p";
    URLParser parser;
    parser.SetURL(longHost.c_str());
    EXPECT_EQ(parser.HostPort(), 80);
    EXPECT_EQ(parser.HostName()[0], 'h');
    EXPECT_STREQ(parser.Path(), "/p");
}

}  // namespace
