// How a GIF image is drawn: opaque or through its mask, and synchronously while it animates,
// when it needs the page's background behind it.

#include <gtest/gtest.h>

#include "images/GIFImage.h"
#include "tests/draw/RecordingDrawPort.h"
#include "tests/images/GIFWriter.h"

namespace {

struct DrawCase {
    const char* name;
    std::vector<uint8> data;
    bool complete;
    const char* drawn;  // the DrawPixels call, or "" for none
    bool needsBackground;
};

std::vector<uint8> Still(int32 transparentIndex)
{
    GIFWriter writer(3, 2, RampTable(2));
    if (transparentIndex >= 0)
        writer.Control(0, 0, transparentIndex);
    return writer.Frame(SolidFrame(0, 0, 3, 2, 1)).Trailer().Bytes();
}

// The header alone: the screen is known, no row is.
std::vector<uint8> HeaderOnly()
{
    std::vector<uint8> data = Still(-1);
    data.resize(13 + 6);
    return data;
}

std::vector<uint8> LoopingTransparent()
{
    return GIFWriter(3, 2, RampTable(2)).Loop(0).Control(1, 0, 0).Frame(SolidFrame(0, 0, 3, 2, 1)).Trailer().Bytes();
}

TEST(GIFImageTest, DrawsOpaqueOnlyWhenCompleteAndWithoutTransparency)
{
    const DrawCase cases[] = {
        {"still, complete", Still(-1), true, "DrawPixels 0 0 3 2 to 10 10 16 14 opaque", false},
        {"still, loading", Still(-1), false, "DrawPixels 0 0 3 2 to 10 10 16 14 masked", false},
        {"transparent still", Still(0), true, "DrawPixels 0 0 3 2 to 10 10 16 14 masked", false},
        {"transparent loop", LoopingTransparent(), true, "DrawPixels 0 0 3 2 to 10 10 16 14 masked synchronous", true},
        {"nothing decoded", HeaderOnly(), false, "", false},
    };
    for (const DrawCase& c : cases) {
        GIFImage image;
        image.Write(c.data.data(), long(c.data.size()));
        if (c.complete)
            image.SetComplete();
        RecordingDrawPort port;
        ZRect dest(10, 10, 16, 14);
        image.Draw(&port, &dest);
        std::vector<std::string> calls = port.Calls("DrawPixels");
        EXPECT_EQ(c.drawn, calls.empty() ? std::string() : calls[0]) << c.name;
        EXPECT_EQ(c.needsBackground, image.NeedsBackgroundDrawn()) << c.name;
    }
}

// A broken file marks the image failed with the decoder's error.
TEST(GIFImageTest, BrokenDataMarkTheImageFailed)
{
    std::vector<uint8> data = Still(-1);
    data[13 + 6] = 'x';  // the first block after the header and its colour table
    GIFImage image;
    EXPECT_EQ(-1, image.Write(data.data(), long(data.size())));
    EXPECT_TRUE(image.IsDead());
    EXPECT_EQ(CGIF::kBadBlock, image.GetDecodeError());
}

}  // namespace
