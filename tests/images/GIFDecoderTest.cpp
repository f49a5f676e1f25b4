// The GIF decoder on small files built for each behaviour: sizes and their caps, colour
// tables, blocks it must skip, broken LZW data, interlacing, clipping, and errors.

#include <gtest/gtest.h>

#include "draw/MemoryPixels.h"
#include "images/CGIF.h"
#include "tests/images/GIFWriter.h"
#include "tests/tools/ImageFrames.h"

namespace {

// The RGBA of pixel (x, y).
std::vector<uint8> PixelAt(const RGBAFrame& frame, int32 x, int32 y)
{
    const uint8* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8> Ramp(int32 index)
{
    return {uint8(index), uint8(255 - index), uint8(index / 2), 255};
}

const std::vector<uint8> kTransparent = {0, 0, 0, 0};

GIFFrame Gradient(int32 width, int32 height)
{
    GIFFrame frame;
    frame.width = width, frame.height = height;
    for (int32 i = 0; i < width * height; i++)
        frame.pixels.push_back(uint8(i % 251));
    return frame;
}

// Decodes with the decoder alone, all at once; the answer of Write.
long DecodeAlone(const std::vector<uint8>& bytes, CGIF& decoder, MemoryPixels& pixels)
{
    long total = 0;
    for (int i = 0; i < 100 && total < long(bytes.size()); i++) {
        long used = decoder.Write(bytes.data() + total, long(bytes.size()) - total, &pixels);
        if (used < 0)
            return used;
        total += used;
    }
    return total;
}

TEST(GIFDecoderTest, OnePixelGIF87aDecodesToOnePixel)
{
    auto bytes = GIFWriter(1, 1, RampTable(2), "GIF87a").Frame(SolidFrame(0, 0, 1, 1, 1)).Trailer().Bytes();
    DecodeOutcome outcome = DecodeImageData(bytes, FrameChoice::First);
    ASSERT_TRUE(outcome.decoded);
    EXPECT_EQ(1, outcome.frames[0].width);
    EXPECT_EQ(1, outcome.frames[0].height);
    EXPECT_EQ(Ramp(1), PixelAt(outcome.frames[0], 0, 0));
}

TEST(GIFDecoderTest, GradientSurvivesCodeSizeResetsAndShortSubBlocks)
{
    GIFFrame frame = Gradient(37, 29);
    auto bytes = GIFWriter(37, 29, RampTable(256)).Frame(frame, 7).Trailer().Bytes();
    DecodeOutcome outcome = DecodeImageData(bytes, FrameChoice::First, {3});
    ASSERT_TRUE(outcome.decoded);
    for (int32 i = 0; i < 37 * 29; i += 13)
        EXPECT_EQ(Ramp(frame.pixels[size_t(i)]), PixelAt(outcome.frames[0], i % 37, i / 37)) << i;
}

TEST(GIFDecoderTest, InterlacedPictureEqualsTheSamePictureUninterlaced)
{
    GIFFrame frame = Gradient(11, 19);
    auto plain = GIFWriter(11, 19, RampTable(256)).Frame(frame).Trailer().Bytes();
    frame.interlaced = true;
    auto interlaced = GIFWriter(11, 19, RampTable(256)).Frame(frame).Trailer().Bytes();
    EXPECT_EQ(DecodeImageData(plain, FrameChoice::First).frames, DecodeImageData(interlaced, FrameChoice::First).frames);
}

// A single interlaced picture shows whole after its first pass; the rows it copies for that
// stay inside the frame, so the screen below a small frame stays transparent.
TEST(GIFDecoderTest, InterlacedRowCopiesStayInsideTheFrame)
{
    GIFFrame frame = SolidFrame(2, 1, 4, 5, 3);
    frame.interlaced = true;
    auto bytes = GIFWriter(8, 12, RampTable(4)).Frame(frame, 4).Trailer().Bytes();
    CGIF decoder;
    MemoryPixels pixels;
    // The data up to the first pass of odd rows: frame rows 1 and 3 show only by copies.
    size_t cut = bytes.size() - 12;
    std::vector<uint8> part(bytes.begin(), bytes.begin() + long(cut));
    DecodeAlone(part, decoder, pixels);
    for (int32 y = 0; y < 12; y++) {
        bool inFrame = y >= 1 && y < 6;
        for (int32 x = 0; x < 8; x++) {
            const uint8* p = pixels.ShownRow(y) + x * 4;
            bool outside = !inFrame || x < 2 || x >= 6;
            EXPECT_EQ(outside ? 0 : 255, p[3]) << x << "," << y;
        }
    }
}

TEST(GIFDecoderTest, ZeroScreenTakesTheFirstFrameSize)
{
    auto bytes = GIFWriter(0, 0, RampTable(4)).Frame(SolidFrame(0, 0, 5, 3, 2)).Trailer().Bytes();
    DecodeOutcome outcome = DecodeImageData(bytes, FrameChoice::First);
    ASSERT_TRUE(outcome.decoded);
    EXPECT_EQ(5, outcome.frames[0].width);
    EXPECT_EQ(3, outcome.frames[0].height);
}

// A frame reaching past the screen is clipped to it; the screen keeps its size.
TEST(GIFDecoderTest, FrameLargerThanTheScreenIsClipped)
{
    auto bytes = GIFWriter(4, 4, RampTable(4)).Frame(SolidFrame(2, 2, 300, 200, 1)).Trailer().Bytes();
    DecodeOutcome outcome = DecodeImageData(bytes, FrameChoice::First);
    ASSERT_TRUE(outcome.decoded);
    ASSERT_EQ(4, outcome.frames[0].width);
    EXPECT_EQ(Ramp(1), PixelAt(outcome.frames[0], 3, 3));
    EXPECT_EQ(kTransparent, PixelAt(outcome.frames[0], 1, 1));
}

TEST(GIFDecoderTest, WithoutAnyColourTableIndexesShowAsAGreyRamp)
{
    auto bytes = GIFWriter(2, 1).Frame(SolidFrame(0, 0, 2, 1, 200)).Trailer().Bytes();
    DecodeOutcome outcome = DecodeImageData(bytes, FrameChoice::First);
    ASSERT_TRUE(outcome.decoded);
    EXPECT_EQ((std::vector<uint8>{200, 200, 200, 255}), PixelAt(outcome.frames[0], 1, 0));
}

TEST(GIFDecoderTest, LocalTableColoursOnlyItsOwnFrame)
{
    GIFFrame second = SolidFrame(1, 0, 1, 1, 1);
    second.localTable = {9, 9, 9, 7, 7, 7};
    auto bytes = GIFWriter(2, 1, RampTable(4))
                     .Control(1, 0)
                     .Frame(SolidFrame(0, 0, 2, 1, 1))
                     .Control(1, 0)
                     .Frame(second)
                     .Trailer()
                     .Bytes();
    DecodeOutcome outcome = DecodeImageData(bytes, FrameChoice::All);
    ASSERT_EQ(2u, outcome.frames.size());
    EXPECT_EQ(Ramp(1), PixelAt(outcome.frames[1], 0, 0));
    EXPECT_EQ((std::vector<uint8>{7, 7, 7, 255}), PixelAt(outcome.frames[1], 1, 0));
}

// A graphic control block of another size is skipped whole: its transparency is not taken,
// and the block after it is read in step.
TEST(GIFDecoderTest, GraphicControlOfAnotherSizeIsSkipped)
{
    auto bytes = GIFWriter(1, 1, RampTable(2)).Control(0, 0, 1, 6).Frame(SolidFrame(0, 0, 1, 1, 1)).Trailer().Bytes();
    DecodeOutcome outcome = DecodeImageData(bytes, FrameChoice::First);
    ASSERT_TRUE(outcome.decoded) << outcome.errorName;
    EXPECT_EQ(Ramp(1), PixelAt(outcome.frames[0], 0, 0));
}

// An end code before the last pixel ends the frame; the sub-blocks after it are skipped, so
// the next frame is read in step.
TEST(GIFDecoderTest, EarlyEndCodeSkipsTheRestOfTheFrame)
{
    auto bytes = GIFWriter(4, 4, RampTable(4))
                     .Control(1, 0)
                     .Frame(SolidFrame(0, 0, 4, 4, 1), 3, 6)
                     .Control(1, 0)
                     .Frame(SolidFrame(3, 3, 1, 1, 2))
                     .Trailer()
                     .Bytes();
    DecodeOutcome outcome = DecodeImageData(bytes, FrameChoice::All);
    ASSERT_TRUE(outcome.decoded) << outcome.errorName;
    ASSERT_EQ(2u, outcome.frames.size());
    EXPECT_EQ(Ramp(1), PixelAt(outcome.frames[0], 1, 1));
    EXPECT_EQ(kTransparent, PixelAt(outcome.frames[0], 3, 2));
    EXPECT_EQ(Ramp(2), PixelAt(outcome.frames[1], 3, 3));
}

struct RefusalCase {
    const char* name;
    std::vector<uint8> bytes;
    CGIF::Error error;
};

TEST(GIFDecoderTest, RefusedDataNamesItsError)
{
    std::vector<uint8> notGIF = GIFWriter(1, 1).Bytes();
    notGIF[4] = '8';
    const RefusalCase cases[] = {
        {"bad signature", notGIF, CGIF::kBadSignature},
        {"unknown block", GIFWriter(1, 1).Raw({'x', 0, 0, 0}).Bytes(), CGIF::kBadBlock},
        {"huge screen", GIFWriter(65535, 65535).Frame(SolidFrame(0, 0, 1, 1, 0)).Bytes(), CGIF::kTooLarge},
        {"huge first frame", GIFWriter(0, 0).Frame(SolidFrame(0, 0, 0, 0, 0)).Raw({}).Bytes(), CGIF::kTooLarge},
    };
    for (const RefusalCase& c : cases) {
        DecodeOutcome outcome = DecodeImageData(c.bytes, FrameChoice::First);
        EXPECT_FALSE(outcome.decoded) << c.name;
        EXPECT_EQ(int32(c.error), outcome.errorCode) << c.name;
        EXPECT_EQ(CGIF::ErrorName(c.error), outcome.errorName) << c.name;
    }
}

TEST(GIFDecoderTest, CodeSizeOutsideTheTableEndsTheFrameOnly)
{
    auto bytes = GIFWriter(2, 2, RampTable(2)).Frame(SolidFrame(0, 0, 2, 2, 1)).Trailer().Bytes();
    // The code-size byte follows the 10-byte descriptor.
    size_t descriptor = 13 + 6;
    ASSERT_EQ(',', bytes[descriptor]);
    bytes[descriptor + 10] = 12;
    DecodeOutcome outcome = DecodeImageData(bytes, FrameChoice::First);
    ASSERT_TRUE(outcome.decoded) << outcome.errorName;
    EXPECT_EQ(kTransparent, PixelAt(outcome.frames[0], 0, 0));
}

}  // namespace
