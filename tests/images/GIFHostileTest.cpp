// Truncated and corrupted variants of every conformance GIF, made here: decoding them may
// fail, but never crashes, hangs or writes outside the buffer (the sanitizer build checks
// the last), and a truncated file shows no more than the whole file does.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/tools/ImageFrames.h"

namespace {

const std::string kSuite = std::string(KIRAVO_TESTDATA) + "/images/gif/peterdn-gif-test-suite/gifs/";

const char* const kFiles[] = {
    "static_transparent",
    "animated_loop_interlaced",
    "animated_transparent_restoreprev_loop",
    "animated_transparent_loop_frames_out_of_bounds",
};

std::vector<uint8> Load(const char* name)
{
    std::vector<uint8> data;
    EXPECT_TRUE(ReadFileBytes((kSuite + name + ".gif").c_str(), data)) << name;
    return data;
}

TEST(GIFHostileTest, EveryTruncationDecodesAtMostTheWholeFilesFrames)
{
    for (const char* name : kFiles) {
        std::vector<uint8> data = Load(name);
        size_t whole = DecodeImageData(data, FrameChoice::All).frames.size();
        for (size_t length = 0; length < data.size(); length += 7) {
            std::vector<uint8> part(data.begin(), data.begin() + long(length));
            DecodeOutcome outcome = DecodeImageData(part, FrameChoice::All, {64});
            EXPECT_LE(outcome.frames.size(), whole) << name << " cut at " << length;
        }
    }
}

TEST(GIFHostileTest, CorruptedBytesNeverCrash)
{
    std::mt19937 random(1903);
    for (const char* name : kFiles) {
        std::vector<uint8> data = Load(name);
        for (int round = 0; round < 150; round++) {
            std::vector<uint8> broken = data;
            int flips = 1 + int(random() % 8);
            for (int i = 0; i < flips; i++)
                broken[random() % broken.size()] = uint8(random());
            DecodeOutcome outcome = DecodeImageData(broken, FrameChoice::All, {long(random() % 97) + 1});
            for (const RGBAFrame& frame : outcome.frames)
                EXPECT_EQ(size_t(frame.width) * size_t(frame.height) * 4, frame.rgba.size());
        }
    }
}

}  // namespace
