// JPEG and PNG data as a page's images: sniffed from their first bytes, fed by the consumer
// in pieces, shown, or refused with the decoder's code.

#include <gtest/gtest.h>

#include "draw/MemoryPixels.h"
#include "draw/Pixels.h"
#include "images/ImageServices.h"
#include "images/JPEGImage.h"
#include "images/TranslationKitImage.h"
#include "tests/images/JPEGTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/tools/ImageFrames.h"
#include "zel/translation/TranslationUtils.h"

namespace fs = std::filesystem;

namespace {

const fs::path kImages = fs::path(KIRAVO_TESTDATA) / "images";
const fs::path kFixtures = fs::path(KIRAVO_TEST_SOURCE_DIR) / "jpeg";

class JPEGAndPNGImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kImages))
            GTEST_SKIP() << "the public images are not here";
    }
};

Picture RGBOf(const RGBAFrame& frame)
{
    Picture picture{frame.width, frame.height, {}};
    for (size_t i = 0; i < frame.rgba.size(); i += 4)
        picture.rgb.insert(picture.rgb.end(), frame.rgba.begin() + long(i), frame.rgba.begin() + long(i) + 3);
    return picture;
}

}  // namespace

// The page's image shows what the decoder alone decodes, at the image's own size (not the
// padded one), whether the data arrive at once or in pieces.
TEST_F(JPEGAndPNGImageTest, JPEGImagesShowTheDecodedPicture)
{
    for (const fs::path& file : {kImages / "jpeg" / "ijg-jpeg-6b" / "testorig.jpg",
             kImages / "jpeg" / "ijg-jpeg-6b" / "testprog.jpg", kImages / "jpeg" / "libjpeg-turbo" / "testimgcrop.jpg"}) {
        SCOPED_TRACE(file.filename().string());
        std::vector<uint8> data = FileBytes(file);
        JPEGResult direct = DecodeJPEG(data);
        for (const std::vector<long>& pieces : {std::vector<long>{}, std::vector<long>{100, 7, 3000}}) {
            DecodeOutcome outcome = DecodeImageData(data, FrameChoice::First, pieces);
            ASSERT_TRUE(outcome.decoded) << outcome.errorName;
            ASSERT_EQ(outcome.frames.size(), 1u);
            Picture shown = RGBOf(outcome.frames[0]);
            EXPECT_EQ(shown.width, direct.picture.width);
            EXPECT_EQ(shown.height, direct.picture.height);
            EXPECT_TRUE(shown.rgb == direct.picture.rgb);
        }
    }
}

TEST_F(JPEGAndPNGImageTest, RefusedJPEGsFailWithTheirCodes)
{
    const struct {
        fs::path file;
        int32 code;
    } cases[] = {
        {kImages / "jpeg" / "libjpeg-turbo" / "testimgari.jpg", kJPEGUnsupported},
        {kImages / "jpeg" / "libjpeg-turbo" / "monkey12.jpg", kJPEGBadFrame},
        {kFixtures / "cmyk.jpg", kJPEGBadFrame},
        {kFixtures / "sampled-1x2.jpg", kJPEGUnsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        DecodeOutcome outcome = DecodeImageData(FileBytes(c.file), FrameChoice::First);
        EXPECT_FALSE(outcome.decoded);
        EXPECT_EQ(outcome.errorCode, c.code);
    }
}

// After a write that leaves a progressive image between segments (after its frame header,
// its tables and each scan) it takes nothing once, having drawn what the scans gave, so the
// page can show it; a sequential one never pauses.
TEST_F(JPEGAndPNGImageTest, ProgressiveImagesPauseAfterEachScan)
{
    for (const char* name : {"testprog.jpg", "testorig.jpg"}) {
        SCOPED_TRACE(name);
        std::vector<uint8> data = FileBytes(kImages / "jpeg" / "ijg-jpeg-6b" / name);
        JPEGImage image;
        long position = 0;
        int32 pauses = 0, picturesShown = 0;
        while (position < long(data.size())) {
            long used = image.Write(data.data() + position, long(data.size()) - position);
            ASSERT_GE(used, 0);
            if (used == 0) {
                pauses++;
                picturesShown += image.GetPixels() != nullptr;
                used = image.Write(data.data() + position, long(data.size()) - position);
                ASSERT_GT(used, 0) << "only once";
            }
            position += used;
        }
        ZRect rect;
        ASSERT_TRUE(image.GetRect(&rect));
        EXPECT_EQ(rect, ZRect(0, 0, 227, 149));
        if (std::string(name) == "testprog.jpg") {
            EXPECT_GE(picturesShown, 9) << "one after each scan but the last";
        } else {
            EXPECT_EQ(pauses, 0);
        }
    }
}

// Every file of the PNG suite shows what the translation service makes of it; the damaged
// ones fail.
TEST_F(JPEGAndPNGImageTest, PNGImagesShowTheTranslatedBitmap)
{
    for (const char* name : {"basn2c08.png", "basi6a16.png", "s01n3p01.png", "s01i3p01.png", "tbbn3p08.png",
             "cdhn2c08.png", "cdsn2c08.png"}) {
        SCOPED_TRACE(name);
        std::vector<uint8> data = FileBytes(kImages / "png" / "pngsuite" / "png" / name);
        ZMemoryIO stream(static_cast<const void*>(data.data()), data.size());
        std::unique_ptr<ZBitmap> bitmap(ZTranslationUtils::GetBitmap(&stream));
        ASSERT_TRUE(bitmap);
        DecodeOutcome outcome = DecodeImageData(data, FrameChoice::First, {5, 300});
        ASSERT_TRUE(outcome.decoded) << outcome.errorName;
        const RGBAFrame& frame = outcome.frames[0];
        ASSERT_EQ(frame.width, int32(bitmap->Bounds().Width()) + 1);
        ASSERT_EQ(frame.height, int32(bitmap->Bounds().Height()) + 1);
        for (int32 y = 0; y < frame.height; y++) {
            const uint8* row = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
            for (int32 x = 0; x < frame.width; x++)
                for (int c = 0; c < 3; c++)
                    ASSERT_EQ(frame.rgba[size_t(y * frame.width + x) * 4 + size_t(c)], row[x * 4 + 2 - c]);
        }
    }
    for (const char* name : {"xs1n0g01.png", "xcrn0g04.png", "xhdn0g08.png", "xdtn0g01.png"}) {
        SCOPED_TRACE(name);
        DecodeOutcome outcome = DecodeImageData(FileBytes(kImages / "png" / "pngsuite" / "png" / name), FrameChoice::First);
        EXPECT_FALSE(outcome.decoded);
    }
}

// Nothing shows while the data arrive; all of it at once when the last byte is in. A stream
// of 15 bytes or fewer is never translated, and the image fails.
TEST_F(JPEGAndPNGImageTest, PNGImagesAppearWhenComplete)
{
    std::vector<uint8> data = FileBytes(kImages / "png" / "pngsuite" / "png" / "basn0g08.png");
    TranslationKitImage image;
    ZRect rect;
    EXPECT_EQ(image.Write(data.data(), long(data.size())), long(data.size()));
    EXPECT_FALSE(image.GetRect(&rect));
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_TRUE(image.SetComplete());
    ASSERT_TRUE(image.GetRect(&rect));
    EXPECT_EQ(rect, ZRect(0, 0, 32, 32));
    EXPECT_FALSE(image.GetError());

    TranslationKitImage tiny;
    tiny.Write(data.data(), 15);
    EXPECT_TRUE(tiny.SetComplete());
    EXPECT_EQ(tiny.GetPixels(), nullptr);
    EXPECT_TRUE(tiny.GetError());
}

namespace {

TranslationKitImage* sTranslated = nullptr;
bool sCompleteWhileTranslating = false;

// The platform's wrapping of the translated bitmap, which comes while the image is made
// ready: it notes whether the image already answered complete.
std::unique_ptr<Pixels> WrapNotingComplete(ZBitmap* bitmap)
{
    std::unique_ptr<ZBitmap> owned(bitmap);
    sCompleteWhileTranslating = sTranslated && sTranslated->Complete();
    auto pixels = std::make_unique<MemoryPixels>();
    if (!pixels->Create(int32(owned->Bounds().Width()) + 1, int32(owned->Bounds().Height()) + 1, 32))
        return nullptr;
    return pixels;
}

}  // namespace

// Whatever waits for a picture to be complete lays the page out with its size: a PNG
// answers complete only once translated and sized, never in between.
TEST(PNGImageTest, APNGIsCompleteOnlyOnceSized)
{
    TempDir dir;
    RGBAFrame frame{5, 3, std::vector<uint8>(5 * 3 * 4, 0xC0)};
    ASSERT_TRUE(WritePNG(dir.File("small.png").c_str(), frame));
    std::vector<uint8> data = FileBytes(dir.File("small.png"));
    TranslationKitImage image;
    ASSERT_EQ(image.Write(data.data(), long(data.size())), long(data.size()));
    ImageServices services;
    services.wrapBitmap = WrapNotingComplete;
    InstallImageServices(services);
    sTranslated = &image;
    sCompleteWhileTranslating = true;
    EXPECT_TRUE(image.SetComplete());
    InstallImageServices(ImageServices{});
    sTranslated = nullptr;
    EXPECT_FALSE(sCompleteWhileTranslating);
    ZRect rect;
    EXPECT_TRUE(image.Complete());
    ASSERT_TRUE(image.GetRect(&rect));
    EXPECT_EQ(rect, ZRect(0, 0, 5, 3));
}
