// Every GIF of the shared conformance suite against its reference frames, pixel for pixel,
// fed whole, a byte at a time and in random pieces: the frames must not depend on how the
// data arrive.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/tools/ImageFrames.h"

namespace {

const std::string kSuite = std::string(KIRAVO_TESTDATA) + "/images/gif/peterdn-gif-test-suite/gifs/";

struct SuiteCase {
    const char* name;
    int frames;
};

// The references of the out-of-bounds case leave the screen as it is and show the parts of
// frames that fall outside it nowhere; the decoder clips such frames the same way.
const SuiteCase kCases[] = {
    {"static_nontransparent", 1},
    {"static_transparent", 1},
    {"animated_noloop", 4},
    {"animated_loop", 4},
    {"animated_loop_interlaced", 4},
    {"animated_loop_variable_delay", 4},
    {"animated_transparent_loop", 4},
    {"animated_transparent_restoreprev_loop", 4},
    {"animated_transparent_firstframerestoreprev_loop", 4},
    {"animated_transparent_frame_norestore_loop", 4},
    {"animated_transparent_frame_restorebackground_loop", 4},
    {"animated_transparent_frame_restoreprev_loop", 4},
    {"animated_transparent_loop_frames_out_of_bounds", 4},
};

std::string ReferencePath(const SuiteCase& c, int frame)
{
    if (c.frames == 1)
        return kSuite + "frames/" + c.name + ".png";
    return kSuite + "frames/" + c.name + "-" + std::to_string(frame) + ".png";
}

// Fully transparent pixels are compared on alpha only.
void ExpectSamePixels(const RGBAFrame& expected, const RGBAFrame& actual, const std::string& what)
{
    ASSERT_EQ(expected.width, actual.width) << what;
    ASSERT_EQ(expected.height, actual.height) << what;
    int mismatches = 0;
    for (size_t i = 0; i < expected.rgba.size() && mismatches < 5; i += 4) {
        const uint8* e = &expected.rgba[i];
        const uint8* a = &actual.rgba[i];
        bool same = e[3] == 0 ? a[3] == 0 : memcmp(e, a, 4) == 0;
        if (!same) {
            size_t pixel = i / 4;
            ADD_FAILURE() << what << " pixel (" << pixel % size_t(expected.width) << ", "
                          << pixel / size_t(expected.width) << "): expected " << int(e[0]) << "," << int(e[1])
                          << "," << int(e[2]) << "," << int(e[3]) << " got " << int(a[0]) << "," << int(a[1])
                          << "," << int(a[2]) << "," << int(a[3]);
            mismatches++;
        }
    }
}

class GIFSuiteTest : public testing::TestWithParam<SuiteCase> {
protected:
    void ExpectReferenceFrames(const std::vector<long>& pieces, const char* how)
    {
        const SuiteCase& c = GetParam();
        std::vector<uint8> data;
        ASSERT_TRUE(ReadFileBytes((kSuite + c.name + ".gif").c_str(), data));
        DecodeOutcome outcome = DecodeImageData(data, FrameChoice::All, pieces);
        ASSERT_TRUE(outcome.decoded) << outcome.errorName;
        ASSERT_EQ(size_t(c.frames), outcome.frames.size()) << how;
        for (int i = 0; i < c.frames; i++) {
            RGBAFrame reference;
            ASSERT_TRUE(ReadPNG(ReferencePath(c, i).c_str(), reference));
            ExpectSamePixels(reference, outcome.frames[size_t(i)],
                std::string(c.name) + " frame " + std::to_string(i) + " fed " + how);
        }
    }
};

TEST_P(GIFSuiteTest, MatchesReferenceFramesFedWhole)
{
    ExpectReferenceFrames({}, "whole");
}

TEST_P(GIFSuiteTest, MatchesReferenceFramesFedByteByByte)
{
    ExpectReferenceFrames({1}, "byte by byte");
}

TEST_P(GIFSuiteTest, MatchesReferenceFramesFedInRandomPieces)
{
    std::mt19937 random(19);
    std::vector<long> pieces;
    for (int i = 0; i < 64; i++)
        pieces.push_back(long(random() % 300) + 1);
    ExpectReferenceFrames(pieces, "in random pieces");
}

INSTANTIATE_TEST_SUITE_P(Suite, GIFSuiteTest, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<SuiteCase>& info) { return std::string(info.param.name); });

}  // namespace
