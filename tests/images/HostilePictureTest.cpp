// Hostile pictures, made here in a few hundred bytes each: sizes declared far beyond what
// the data hold. Each picture takes what its size declares from its page's budget before
// allocating it; one that does not fit fails with its own code, the page's other pictures
// go on, and what a picture took is given back when it goes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "images/GIFImage.h"
#include "images/ImageBudget.h"
#include "images/JPEGImage.h"
#include "images/TranslationKitImage.h"
#include "tests/images/GIFWriter.h"
#include "tests/images/JPEGTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/tools/ImageFrames.h"

namespace {

void Segment(std::vector<uint8>& out, uint8 marker, const std::vector<uint8>& body)
{
    out.insert(out.end(), {0xFF, marker, uint8((body.size() + 2) >> 8), uint8(body.size() + 2)});
    out.insert(out.end(), body.begin(), body.end());
}

// A progressive colour JPEG of the given size whose first scan starts and whose data stop
// after a few hundred bytes: every DC difference is the one-bit code for 0.
std::vector<uint8> HostileJPEG(int32 width, int32 height)
{
    std::vector<uint8> out = {0xFF, 0xD8};
    std::vector<uint8> quant = {0};
    quant.insert(quant.end(), 64, 1);
    Segment(out, 0xDB, quant);
    Segment(out, 0xC2, {8, uint8(height >> 8), uint8(height), uint8(width >> 8), uint8(width), 3, 1, 0x22, 0, 2, 0x11, 0,
                           3, 0x11, 0});
    std::vector<uint8> dc = {0x00, 1};
    dc.insert(dc.end(), 15, 0);
    dc.push_back(0);
    Segment(out, 0xC4, dc);
    Segment(out, 0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 0, 0});
    out.insert(out.end(), 200, 0x00);
    return out;
}

// An animation of two tiny frames on a large screen.
std::vector<uint8> HostileGIF(int32 side)
{
    return GIFWriter(side, side, RampTable(2))
        .Loop(0)
        .Control(2, 10)
        .Frame(SolidFrame(0, 0, 1, 1, 1))
        .Control(2, 10)
        .Frame(SolidFrame(0, 0, 1, 1, 0))
        .Trailer()
        .Bytes();
}

// A PNG header declaring the size, and nothing a translator could read after it.
std::vector<uint8> HostilePNG(uint32 side)
{
    std::vector<uint8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (int i = 0; i < 2; i++)
        out.insert(out.end(), {uint8(side >> 24), uint8(side >> 16), uint8(side >> 8), uint8(side)});
    out.insert(out.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    out.insert(out.end(), 60, 0x55);
    return out;
}

long WriteAll(Image& image, const std::vector<uint8>& data)
{
    long position = 0;
    while (position < long(data.size())) {
        long used = image.Write(data.data() + position, long(data.size()) - position);
        if (used <= 0)
            return used;
        position += used;
    }
    return position;
}

}  // namespace

// Each kind of picture declaring more than the page may hold fails with the budget's code
// before allocating; the same picture on a page with room decodes.
TEST(HostilePictureTest, APictureDeclaringMoreThanItsPageMayHoldFails)
{
    const size_t kBudget = size_t(16) << 20;
    const struct {
        const char* name;
        std::function<std::unique_ptr<Image>()> make;
        std::vector<uint8> data;
    } cases[] = {
        {"progressive JPEG of 8000 x 8000", [] { return std::make_unique<JPEGImage>(); }, HostileJPEG(8000, 8000)},
        {"animated GIF of 4096 x 4096", [] { return std::make_unique<GIFImage>(); }, HostileGIF(4096)},
        {"PNG of 8192 x 8192", [] { return std::make_unique<TranslationKitImage>(); }, HostilePNG(8192)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.data.size(), 400u);
        auto budget = std::make_shared<ImageBudget>(kBudget);
        std::unique_ptr<Image> image = c.make();
        image->SetBudget(budget);
        long written = WriteAll(*image, c.data);
        if (written >= 0)
            image->SetComplete();
        EXPECT_TRUE(image->GetError());
        EXPECT_EQ(image->GetDecodeError(), kImageOverBudget) << image->GetDecodeErrorName();
        EXPECT_EQ(budget->Held(), 0u);
        image.reset();
        EXPECT_EQ(budget->Held(), 0u);
    }
}

// Pictures of one page share its budget: the second that does not fit beside the first
// fails, the first goes on, and once the first has gone its bytes are free again.
TEST(HostilePictureTest, OnePagesPicturesShareItsBudget)
{
    // A 1024 x 1024 progressive picture takes 4 MB of pixels and 3 MB of coefficients.
    const size_t kPicture = size_t(1024) * 1024 * 4 + size_t(1024) * 1024 * 3;
    auto budget = std::make_shared<ImageBudget>(kPicture + kPicture / 2);
    std::vector<uint8> data = HostileJPEG(1024, 1024);
    auto first = std::make_unique<JPEGImage>();
    first->SetBudget(budget);
    EXPECT_GE(WriteAll(*first, data), 0);
    EXPECT_FALSE(first->GetError());
    EXPECT_EQ(budget->Held(), kPicture);

    JPEGImage second;
    second.SetBudget(budget);
    EXPECT_LT(WriteAll(second, data), 0);
    EXPECT_EQ(second.GetDecodeError(), kImageOverBudget);
    EXPECT_EQ(budget->Held(), kPicture);

    // A small picture beside them still fits.
    GIFImage small;
    small.SetBudget(budget);
    std::vector<uint8> gif = GIFWriter(3, 2, RampTable(2)).Frame(SolidFrame(0, 0, 3, 2, 1)).Trailer().Bytes();
    EXPECT_GE(WriteAll(small, gif), 0);
    EXPECT_FALSE(small.GetError());
    EXPECT_EQ(budget->Held(), kPicture + 3 * 2 * 4);

    first.reset();
    EXPECT_EQ(budget->Held(), 3u * 2 * 4);
    JPEGImage third;
    third.SetBudget(budget);
    EXPECT_GE(WriteAll(third, data), 0);
    EXPECT_FALSE(third.GetError());
}

// A picture with no page (a tool decoding a file) has no budget and takes what it needs.
TEST(HostilePictureTest, APictureWithoutAPageHasNoBudget)
{
    JPEGImage image;
    EXPECT_GE(WriteAll(image, HostileJPEG(1024, 1024)), 0);
    EXPECT_FALSE(image.GetError());
}
