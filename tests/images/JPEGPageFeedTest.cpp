// JPEG pictures fed as a page feeds them, in reads of at most 64 KB: whatever follows the
// end of the picture is ignored, and data cut short show the rows decoded instead of
// turning the picture into a placeholder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/MemoryPixels.h"
#include "images/JPEGDecoder.h"
#include "images/JPEGImage.h"
#include "tests/images/JPEGTestSupport.h"
#include "tests/tools/ImageFrames.h"

namespace fs = std::filesystem;

namespace {

constexpr long kRead = 65536;

std::vector<uint8> Fixture(const char* name)
{
    return FileBytes(fs::path("jpeg") / name);
}

std::vector<uint8> Joined(std::vector<uint8> first, const std::vector<uint8>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The bytes of a video file's start: a box header and data that hold every kind of marker
// a JPEG reader could take for its own.
std::vector<uint8> VideoBytes()
{
    std::vector<uint8> bytes = {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'm', 'p', '4', '2', 0, 0, 0, 0};
    uint32 seed = 12345;
    for (int i = 0; i < 3000; i++) {
        seed = seed * 1103515245 + 12345;
        bytes.push_back(uint8(seed >> 16));
        if (i % 97 == 0)
            bytes.insert(bytes.end(), {0xFF, uint8(0xC0 + i % 64)});
    }
    return bytes;
}

struct Shown {
    bool failed = false;
    RGBAFrame frame;
};

// Feeds the reads to a page's JPEG image as its consumer does: each read is offered, with
// what the image left of the reads before, until the image takes all of it or nothing (it
// is offered again with the next read, or once more when the data have ended).
Shown FeedReads(const std::vector<std::vector<uint8>>& reads)
{
    JPEGImage image;
    std::vector<uint8> pending;
    Shown shown;
    for (size_t read = 0; read <= reads.size(); read++) {
        if (read < reads.size())
            pending.insert(pending.end(), reads[read].begin(), reads[read].end());
        for (int refusals = 0; !pending.empty() && refusals < 2;) {
            long used = image.Write(pending.data(), long(pending.size()));
            if (used < 0) {
                shown.failed = true;
                return shown;
            }
            refusals = used == 0 ? refusals + 1 : 0;
            pending.erase(pending.begin(), pending.begin() + used);
        }
    }
    image.SetComplete();
    shown.failed = image.GetError();
    auto* pixels = dynamic_cast<MemoryPixels*>(image.GetPixels());
    ZRect bounds;
    if (!pixels || !image.GetRect(&bounds))
        return shown;
    shown.frame.width = int32(bounds.Width());
    shown.frame.height = int32(bounds.Height());
    for (int32 y = 0; y < shown.frame.height; y++)
        shown.frame.rgba.insert(shown.frame.rgba.end(), pixels->ShownRow(y), pixels->ShownRow(y) + shown.frame.width * 4);
    return shown;
}

// The data in reads of at most 64 KB, the first read ending where the picture does.
std::vector<std::vector<uint8>> Reads(const std::vector<uint8>& picture, const std::vector<uint8>& trailing)
{
    std::vector<std::vector<uint8>> reads = {picture};
    for (size_t start = 0; start < trailing.size(); start += size_t(kRead))
        reads.emplace_back(trailing.begin() + long(start), trailing.begin() + long(std::min(trailing.size(), start + size_t(kRead))));
    return reads;
}

// Rows from the top that equal the reference's.
int32 RowsAsReference(const RGBAFrame& shown, const RGBAFrame& reference)
{
    long row = long(reference.width) * 4;
    int32 y = 0;
    while (y < shown.height && y < reference.height &&
           std::equal(shown.rgba.begin() + y * row, shown.rgba.begin() + (y + 1) * row, reference.rgba.begin() + y * row))
        y++;
    return y;
}

}  // namespace

// Another picture, a video's bytes or a stray start or end marker after the end marker,
// arriving in a later read than the picture's end or in the same one, leave the picture as
// it was.
TEST(JPEGPageFeedTest, DataAfterTheEndAreIgnored)
{
    const struct {
        const char* name;
        std::vector<uint8> trailing;
    } trailers[] = {
        {"another picture", Fixture("restart444.jpg")},
        {"the same picture again", Fixture("restart422.jpg")},
        {"a video's bytes", VideoBytes()},
        {"an end marker", {0xFF, 0xD9}},
        {"a start marker", {0xFF, 0xD8}},
    };
    for (const char* name : {"restart422.jpg", "restart420-progressive.jpg", "separate-scans.jpg"}) {
        std::vector<uint8> picture = Fixture(name);
        ASSERT_FALSE(picture.empty()) << name;
        Shown alone = FeedReads({picture});
        ASSERT_FALSE(alone.failed) << name;
        ASSERT_GT(alone.frame.height, 0) << name;
        for (const auto& trailer : trailers) {
            SCOPED_TRACE(std::string(name) + " + " + trailer.name);
            // In a later read than the picture's end, and in the same read.
            Shown later = FeedReads(Reads(picture, trailer.trailing));
            EXPECT_FALSE(later.failed);
            EXPECT_TRUE(later.frame == alone.frame);
            DecodeOutcome together = DecodeImageData(Joined(picture, trailer.trailing), FrameChoice::First, {kRead});
            ASSERT_TRUE(together.decoded) << together.errorName;
            EXPECT_TRUE(together.frames[0] == alone.frame);
        }
    }
}

// Data that stop in the middle of a scan, closed by an end marker or not closed at all,
// show what the scans gave: the same picture either way, and for a sequential picture the
// top rows as in the whole one.
TEST(JPEGPageFeedTest, DataCutShortShowTheRowsDecoded)
{
    for (const char* name : {"restart422.jpg", "restart444.jpg", "gray-restart.jpg", "restart420-progressive.jpg"}) {
        SCOPED_TRACE(name);
        std::vector<uint8> picture = Fixture(name);
        DecodeOutcome whole = DecodeImageData(picture, FrameChoice::First);
        ASSERT_TRUE(whole.decoded) << whole.errorName;
        // restart444.jpg is cut just after the 0xFF of a restart marker.
        std::vector<uint8> cut(picture.begin(), picture.begin() + long(picture.size() * 6 / 10));
        DecodeOutcome closed = DecodeImageData(Joined(cut, {0xFF, 0xD9}), FrameChoice::First, {kRead});
        DecodeOutcome stopped = DecodeImageData(cut, FrameChoice::First, {kRead});
        ASSERT_TRUE(closed.decoded) << closed.errorName;
        ASSERT_TRUE(stopped.decoded) << stopped.errorName;
        EXPECT_TRUE(closed.frames[0] == stopped.frames[0]);
        EXPECT_EQ(closed.frames[0].width, whole.frames[0].width);
        EXPECT_EQ(closed.frames[0].height, whole.frames[0].height);
        if (std::string(name).find("progressive") == std::string::npos) {
            int32 rows = RowsAsReference(closed.frames[0], whole.frames[0]);
            EXPECT_GT(rows, whole.frames[0].height / 3);
            EXPECT_LT(rows, whole.frames[0].height);
        }
    }
}
