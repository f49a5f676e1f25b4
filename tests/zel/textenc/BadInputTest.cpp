/*
 * Feeds malformed, cut-off and random bytes, tight destinations and invalid arguments to
 * convert_to_utf8 and convert_from_utf8 and checks what comes back. The byte tests go through
 * ConvertInPieces, which carries the state and leftover bytes from call to call, so they compare a
 * whole output and the unconsumed tail. Bad bytes are expected to give Z_OK with substitutes in
 * the output, while bad arguments give Z_BAD_VALUE. Tests of lengths and arguments call the
 * converters directly, because the driver hides the in-out lengths. The last test runs conversions
 * on several threads at once.
 */
#include <iconv.h>

#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "tests/zel/textenc/ConversionDriver.h"

namespace {

// kJis is the escape-sequence encoding ISO-2022-JP; the Shift-JIS cases spell out their own
// constant.
constexpr uint32 kJis = Z_ISO_2022_JP_CONVERSION;
constexpr uint32 kUcs2 = Z_UCS2_BE_CONVERSION;
constexpr uint32 kWindows = Z_WINDOWS_1252_CONVERSION;
constexpr uint32 kLatin1 = Z_ISO_8859_1_CONVERSION;

// The random test walks this list, so an encoding left out of it gets no random input.
const uint32 kAllEncodings[] = {
    Z_ISO_8859_1_CONVERSION, Z_ISO_8859_2_CONVERSION, Z_ISO_8859_5_CONVERSION,
    Z_ISO_8859_7_CONVERSION, Z_MAC_ROMAN_CONVERSION, Z_SHIFT_JIS_CONVERSION,
    Z_EUC_JP_CONVERSION, Z_ISO_2022_JP_CONVERSION, Z_WINDOWS_1252_CONVERSION,
    Z_UCS2_BE_CONVERSION, Z_KOI8_R_CONVERSION, Z_WINDOWS_1251_CONVERSION, Z_CP866_CONVERSION,
};

struct MalformedCase {
    const char* what;
    Way way;
    uint32 encoding;
    std::string input;
    std::string output;
    // Tail that more source could still complete. It must be handed back untouched, without a
    // substitute: "a\x93" gives "a" and leaves \x93.
    std::string unconsumed;
};

TEST(MalformedInput, BecomesSubstitutesAndCutOffTailsWait)
{
    // Only bytes that cannot belong to a character are replaced: in "\x81 a" the lead becomes \x1A
    // and the space survives. From UTF-8, a valid but truncated prefix counts once (E3 81 before A
    // gives one substitute), while sequences that can never be valid count per byte (ED A0 80
    // gives three). Literals are split where the next letter is a hex digit, which would otherwise
    // extend the \x escape, and inputs holding NUL bytes pass an explicit length. The ISO-2022-JP
    // case must return to ASCII with ESC ( B before writing the substitute.
    const MalformedCase cases[] = {
        {"Shift-JIS lead without trail", Way::ToUtf8, Z_SHIFT_JIS_CONVERSION, "\x81 a", "\x1A a", ""},
        {"Shift-JIS undefined byte", Way::ToUtf8, Z_SHIFT_JIS_CONVERSION, "\xA0z", "\x1Az", ""},
        {"Shift-JIS lead at the end", Way::ToUtf8, Z_SHIFT_JIS_CONVERSION, "a\x93", "a", "\x93"},
        {"EUC-JP lead before ASCII", Way::ToUtf8, Z_EUC_JP_CONVERSION, "\xA4" "A", "\x1A" "A", ""},
        {"EUC-JP three-byte cut off", Way::ToUtf8, Z_EUC_JP_CONVERSION, "\x8F\xB0", "", "\x8F\xB0"},
        {"UCS-2 surrogate", Way::ToUtf8, kUcs2, std::string("\xD8\x00\0a", 4), "\x1A" "a", ""},
        {"UCS-2 odd byte", Way::ToUtf8, kUcs2, std::string("\0a\0", 3), "a", std::string(1, '\0')},
        {"ISO-8859-7 hole", Way::ToUtf8, Z_ISO_8859_7_CONVERSION, "\xAE", "\x1A", ""},
        {"Windows-1251 hole", Way::ToUtf8, Z_WINDOWS_1251_CONVERSION, "\x98", "\x1A", ""},
        {"stray continuation", Way::FromUtf8, kWindows, "a\x80" "b", "a\x1A" "b", ""},
        {"two-byte lead before ASCII", Way::FromUtf8, kWindows, "\xC3(", "\x1A(", ""},
        {"truncated three-byte", Way::FromUtf8, kWindows, "\xE3\x81" "A", "\x1A" "A", ""},
        {"overlong slash", Way::FromUtf8, kLatin1, "\xC0\xAF", "\x1A\x1A", ""},
        {"encoded surrogate", Way::FromUtf8, kLatin1, "\xED\xA0\x80", "\x1A\x1A\x1A", ""},
        {"beyond U+10FFFF", Way::FromUtf8, kUcs2, "\xF4\x90\x80\x80",
            std::string("\0\x1A\0\x1A\0\x1A\0\x1A", 8), ""},
        {"invalid byte", Way::FromUtf8, Z_SHIFT_JIS_CONVERSION, "\xFF" "a", "\x1A" "a", ""},
        {"cut-off character", Way::FromUtf8, Z_EUC_JP_CONVERSION, "a\xE6\x97", "a", "\xE6\x97"},
        {"JIS invalid UTF-8", Way::FromUtf8, kJis, "日\xFF", "\x1B$BF|\x1B(B\x1A", ""},
    };
    for (const MalformedCase& c : cases) {
        // With the default piece size the first call sees an empty source, and the whole input
        // follows in the next one.
        Conversion result = ConvertInPieces(c.way, c.encoding, c.input);
        EXPECT_EQ(result.status, Z_OK) << c.what;
        EXPECT_EQ(result.output, c.output) << c.what;
        EXPECT_EQ(result.unconsumed, c.unconsumed) << c.what;
    }
}

// Checked by glibc's own UTF-8 decoder, independently of the converters under test.
bool IsValidUtf8(const std::string& text)
{
    iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
    // One input byte yields at most one code point of 4 bytes, so the decoder cannot run out of
    // room; the extra 4 keep the buffer non-empty for empty text.
    std::vector<char> wide(text.size() * 4 + 4);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* out = wide.data();
    size_t outLeft = wide.size();
    // iconv returns size_t(-1) for an invalid sequence and also for an incomplete one at the end,
    // so output that stops in the middle of a character fails too.
    bool valid = iconv(decoder, &in, &inLeft, &out, &outLeft) != size_t(-1);
    iconv_close(decoder);
    return valid;
}

TEST(MalformedInput, RandomBytesNeverBreakTheConverters)
{
    // The fixed seed makes mt19937 produce the same sequence on each run, so a failure can be
    // reproduced. Adding or removing a random() call changes all inputs after it.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; round++) {
        std::string input(random() % 40, '\0');
        for (char& c : input)
            c = char(random());
        // Every step fits in 8 bytes; smaller destinations are tested on their own.
        size_t dstSize = 8 + random() % 12;
        // All encodings and both directions get the same input and destination size within a
        // round; only the piece size is drawn anew.
        for (uint32 encoding : kAllEncodings) {
            for (Way way : {Way::ToUtf8, Way::FromUtf8}) {
                // Piece sizes run from 0 (all at once) to 4, so characters and escape sequences
                // get split between calls. The longest UTF-8 character has 4 bytes, so a cut-off
                // one leaves at most 3 behind.
                Conversion result = ConvertInPieces(way, encoding, input, random() % 5, dstSize, '!');
                ASSERT_EQ(result.status, Z_OK);
                // Only a character cut off by the end of the source may be left over.
                EXPECT_LE(result.unconsumed.size(), 3u) << "encoding " << encoding;
                // Output in the other direction is in the legacy encoding, so the UTF-8 check does
                // not apply to it.
                if (way == Way::ToUtf8) {
                    EXPECT_TRUE(IsValidUtf8(result.output)) << "encoding " << encoding;
                }
            }
        }
    }
}

TEST(MalformedInput, DestinationTooSmallForOneCharacterMakesNoProgress)
{
    // The source character あ needs 3 bytes in UTF-8 and there are only 2. The call must report 0
    // consumed and 0 written, not emit part of the character or drop it.
    char dst[2];
    int32 srcLen = 2;
    int32 dstLen = sizeof(dst);
    int32 state = 0;
    ASSERT_EQ(convert_to_utf8(Z_SHIFT_JIS_CONVERSION, "\x82\xA0", &srcLen, dst, &dstLen, &state), Z_OK);
    EXPECT_EQ(srcLen, 0);
    EXPECT_EQ(dstLen, 0);
    char roomy[4];
    // Both lengths are in-out and came back as 0, so they have to be set again before the next
    // call.
    srcLen = 4;
    dstLen = sizeof(roomy);
    const char* twoCharacters = "\x93\xFA\x96\x7B";
    ASSERT_EQ(convert_to_utf8(Z_SHIFT_JIS_CONVERSION, twoCharacters, &srcLen, roomy, &dstLen, &state),
        Z_OK);
    // 日 fills 3 of the 4 bytes and 本 needs 3 more, so the call stops after the first two source
    // bytes and leaves the rest for the caller.
    EXPECT_EQ(srcLen, 2);
    EXPECT_EQ(std::string(roomy, size_t(dstLen)), "日");
}

TEST(BadArguments, AreRejected)
{
    char dst[8];
    int32 srcLen = 1;
    int32 dstLen = sizeof(dst);
    int32 state = 0;
    // An unknown encoding must be refused in both directions, even though the other arguments are
    // usable.
    for (uint32 unknown : {2u, 3u, 5u, 19u, 256u, 258u}) {
        EXPECT_EQ(convert_to_utf8(unknown, "a", &srcLen, dst, &dstLen, &state), Z_BAD_VALUE);
        EXPECT_EQ(convert_from_utf8(unknown, "a", &srcLen, dst, &dstLen, &state), Z_BAD_VALUE);
    }
    uint32 latin = Z_ISO_8859_1_CONVERSION;
    // From here each call has one bad argument, so a rejection can be tied to that argument.
    EXPECT_EQ(convert_to_utf8(latin, nullptr, &srcLen, dst, &dstLen, &state), Z_BAD_VALUE);
    EXPECT_EQ(convert_to_utf8(latin, "a", nullptr, dst, &dstLen, &state), Z_BAD_VALUE);
    EXPECT_EQ(convert_to_utf8(latin, "a", &srcLen, nullptr, &dstLen, &state), Z_BAD_VALUE);
    EXPECT_EQ(convert_from_utf8(latin, "a", &srcLen, dst, nullptr, &state), Z_BAD_VALUE);
    EXPECT_EQ(convert_from_utf8(latin, "a", &srcLen, dst, &dstLen, nullptr), Z_BAD_VALUE);
    int32 negative = -1;
    EXPECT_EQ(convert_to_utf8(latin, "a", &negative, dst, &dstLen, &state), Z_BAD_VALUE);
    EXPECT_EQ(convert_from_utf8(latin, "a", &srcLen, dst, &negative, &state), Z_BAD_VALUE);
    // ISO-2022-JP is stateful, and state is what a caller passes on from one call to the next. A
    // value the converter could not have produced must be refused.
    for (int32 garbage : {-1, 5, 1000}) {
        state = garbage;
        EXPECT_EQ(convert_to_utf8(kJis, "a", &srcLen, dst, &dstLen, &state), Z_BAD_VALUE);
        EXPECT_EQ(convert_from_utf8(kJis, "a", &srcLen, dst, &dstLen, &state), Z_BAD_VALUE);
    }
}

TEST(Threads, ConvertAtTheSameTime)
{
    struct Job {
        uint32 encoding;
        std::string legacy;
        std::string utf8;
    };
    const Job jobs[] = {
        {Z_SHIFT_JIS_CONVERSION, "\x93\xFA\x96\x7B", "日本"},
        {Z_EUC_JP_CONVERSION, "\xC6\xFC\xCB\xDC", "日本"},
        {Z_ISO_2022_JP_CONVERSION, "\x1B$BF|K\\\x1B(B", "日本"},
        {Z_WINDOWS_1252_CONVERSION, "\x80\x93", "€“"},
        {Z_KOI8_R_CONVERSION, "\xC1\xE1", "аА"},
        {Z_UCS2_BE_CONVERSION, "\x30\x42", "あ"},
    };
    std::vector<std::thread> threads;
    // Two threads per job: with 6 jobs, threads 0 and 6 both convert Shift-JIS. The vector gets
    // its full size before any thread starts and each thread writes only its own element, so no
    // lock is needed.
    std::vector<int> failures(std::size(jobs) * 2, 0);
    for (size_t i = 0; i < failures.size(); i++) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference and has to outlive the threads, which the joins below ensure.
        threads.emplace_back([&, i] {
            const Job& job = jobs[i % std::size(jobs)];
            for (int round = 0; round < 500; round++) {
                // Pieces of 0, 1 and 2 bytes alternate, so multi-byte characters are also resumed
                // across calls while other threads convert.
                Conversion in = ConvertInPieces(Way::ToUtf8, job.encoding, job.legacy, round % 3);
                Conversion out = ConvertInPieces(Way::FromUtf8, job.encoding, job.utf8);
                if (in.output != job.utf8 || out.output != job.legacy)
                    failures[i]++;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The counters are read only after all joins, when no thread can still be writing them.
    for (size_t i = 0; i < failures.size(); i++)
        EXPECT_EQ(failures[i], 0) << "thread " << i;
}

}  // namespace
