// The JPEG decoder against the public test images and their reference decodes, fixtures made
// for what those lack (restart intervals, other samplings, separate component scans), and
// hand-made headers for every refusal.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "images/JPEGOutput.h"
#include "tests/images/JPEGTestSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path kShared = fs::path(KIRAVO_TESTDATA) / "images" / "jpeg";
const fs::path kIJG = kShared / "ijg-jpeg-6b";
const fs::path kTurbo = kShared / "libjpeg-turbo";
const fs::path kFixtures = fs::path(KIRAVO_TEST_SOURCE_DIR) / "jpeg";

class JPEGFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kShared))
            GTEST_SKIP() << "the public JPEG images are not here";
    }
};

// The decoder has the fast integer transform and replicates chroma, so it is compared with
// each reference within a PSNR (in dB, over all three channels; decodes that differ by one
// level everywhere score 48): the ifast/merged reference is its nearest relative (45 dB
// measured), the islow/fancy one and the encoder's source are further away (39 to 44 dB).
TEST_F(JPEGFilesTest, DecodesCloseToTheReferences)
{
    const struct {
        fs::path file;
        fs::path reference;
        double minPSNR;
    } cases[] = {
        {kIJG / "testorig.jpg", kTurbo / "testimgint.ppm", 43},
        {kIJG / "testorig.jpg", kIJG / "testimg.ppm", 37},
        {kIJG / "testprog.jpg", kIJG / "testimg.ppm", 37},
        {kTurbo / "testimgint.jpg", kTurbo / "testimgari.ppm", 43},
        {kTurbo / "testimgfst100.jpg", kTurbo / "testorig.ppm", 38},
        {kIJG / "testimg.jpg", kTurbo / "testorig.ppm", 37},
        {kFixtures / "restart444.jpg", kTurbo / "testorig.ppm", 41},
        {kFixtures / "restart422.jpg", kTurbo / "testorig.ppm", 39},
        {kFixtures / "restart420-progressive.jpg", kTurbo / "testorig.ppm", 37},
        {kFixtures / "separate-scans.jpg", kTurbo / "testorig.ppm", 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " against " + c.reference.filename().string());
        JPEGResult result = DecodeJPEG(FileBytes(c.file));
        ASSERT_EQ(result.error, kJPEGOk);
        Picture reference = ReadPPM(c.reference);
        ASSERT_EQ(result.picture.width, reference.width);
        ASSERT_EQ(result.picture.height, reference.height);
        EXPECT_GE(PSNR(result.picture, reference), c.minPSNR);
    }
}

// Files with the same coefficients decode to the same pixels, whatever the coding.
TEST_F(JPEGFilesTest, BaselineAndProgressiveGiveTheSamePixels)
{
    const std::pair<fs::path, fs::path> groups[] = {
        {kIJG / "testorig.jpg", kIJG / "testprog.jpg"},
        {kIJG / "testimg.jpg", kIJG / "testimgp.jpg"},
        {kTurbo / "testimgint.jpg", kTurbo / "testimgp.jpg"},
    };
    for (const auto& [baseline, progressive] : groups) {
        SCOPED_TRACE(baseline.filename().string());
        JPEGResult a = DecodeJPEG(FileBytes(baseline));
        JPEGResult b = DecodeJPEG(FileBytes(progressive));
        ASSERT_EQ(a.error, kJPEGOk);
        ASSERT_EQ(b.error, kJPEGOk);
        EXPECT_EQ(a.picture.rgb, b.picture.rgb);
    }
}

TEST_F(JPEGFilesTest, GreyImagesHaveEqualChannelsAndMatchTheLuma)
{
    for (const fs::path& file : {kTurbo / "testimggray.jpg", kFixtures / "gray-restart.jpg"}) {
        SCOPED_TRACE(file.filename().string());
        JPEGResult result = DecodeJPEG(FileBytes(file));
        ASSERT_EQ(result.error, kJPEGOk);
        Picture luma = ReadPPM(kTurbo / "testorig.ppm");
        for (size_t i = 0; i < luma.rgb.size(); i += 3) {
            uint8 y = uint8(std::lround(0.299 * luma.rgb[i] + 0.587 * luma.rgb[i + 1] + 0.114 * luma.rgb[i + 2]));
            luma.rgb[i] = luma.rgb[i + 1] = luma.rgb[i + 2] = y;
        }
        const std::vector<uint8>& rgb = result.picture.rgb;
        for (size_t i = 0; i < rgb.size(); i += 3)
            ASSERT_TRUE(rgb[i] == rgb[i + 1] && rgb[i] == rgb[i + 2]) << "pixel " << i / 3;
        EXPECT_GE(PSNR(result.picture, luma), 33);
    }
}

// A crop whose size is not a multiple of the MCU on either side keeps its exact size, and
// its last, partial band is drawn.
TEST_F(JPEGFilesTest, PartialMCUsKeepTheImageSize)
{
    JPEGResult result = DecodeJPEG(FileBytes(kTurbo / "testimgcrop.jpg"));
    ASSERT_EQ(result.error, kJPEGOk);
    EXPECT_EQ(result.picture.width, 124);
    EXPECT_EQ(result.picture.height, 92);
    EXPECT_EQ(result.bands, (92 + 15) / 16);
}

TEST_F(JPEGFilesTest, UnsupportedCodingsAreRefusedWithTheirCodes)
{
    const struct {
        fs::path file;
        JPEGError error;
    } cases[] = {
        {kTurbo / "testimgari.jpg", kJPEGUnsupported},  // arithmetic coding
        {kTurbo / "monkey12.jpg", kJPEGBadFrame},       // 12-bit
        {kTurbo / "testorig12.jpg", kJPEGBadFrame},
        {kFixtures / "cmyk.jpg", kJPEGBadFrame},          // four components
        {kFixtures / "sampled-1x2.jpg", kJPEGUnsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        JPEGResult result = DecodeJPEG(FileBytes(c.file));
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.bands, 0);
    }
}

// Data arriving in any pieces give the same picture as data arriving at once; every marker
// segment split across writes is handled once all of it is there.
TEST_F(JPEGFilesTest, ChunkedFeedingGivesTheSamePixels)
{
    std::mt19937 random(20);
    const fs::path files[] = {kIJG / "testorig.jpg", kIJG / "testprog.jpg", kTurbo / "testimgcrop.jpg",
        kFixtures / "restart422.jpg", kFixtures / "restart420-progressive.jpg", kFixtures / "separate-scans.jpg",
        kFixtures / "gray-restart.jpg"};
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::vector<uint8> data = FileBytes(file);
        JPEGResult whole = DecodeJPEG(data);
        ASSERT_EQ(whole.error, kJPEGOk);
        for (size_t largest : {size_t(1), size_t(7), size_t(300), size_t(5000)}) {
            SCOPED_TRACE(largest);
            std::uniform_int_distribution<size_t> size(1, largest);
            JPEGResult pieces = DecodeJPEG(data, [&](size_t) { return size(random); });
            EXPECT_EQ(pieces.error, kJPEGOk);
            EXPECT_TRUE(pieces.picture.rgb == whole.picture.rgb);
        }
    }
}

// Each scan of a progressive image (or of a sequential one with separate component scans)
// refines the whole picture: the first is coarse, none is worse than the one before. The
// data arrive a scan at a time (up to and with the next scan's header), and the picture is
// drawn whenever the decoder waits for more.
TEST_F(JPEGFilesTest, ProgressiveImagesImproveScanByScan)
{
    Picture reference = ReadPPM(kIJG / "testimg.ppm");
    for (const fs::path& file : {kIJG / "testprog.jpg", kFixtures / "separate-scans.jpg"}) {
        SCOPED_TRACE(file.filename().string());
        std::vector<uint8> data = FileBytes(file);
        std::vector<size_t> scanStarts;
        for (size_t i = 0; i + 3 < data.size(); i++)
            if (data[i] == 0xFF && data[i + 1] == 0xDA)
                scanStarts.push_back(i + 2 + size_t((data[i + 2] << 8) | data[i + 3]));
        scanStarts.push_back(data.size());
        ASSERT_GE(scanStarts.size(), 4u);
        size_t next = 1;
        int32 pictures = 0;
        double last = 0, first = 0;
        auto untilNextScan = [&](size_t arrived) { return next < scanStarts.size() ? scanStarts[next] - arrived : 1; };
        JPEGResult result = DecodeJPEG(data, untilNextScan, [&](const Picture& picture, size_t offered) {
            if (offered != scanStarts[next])
                return;
            next++;
            ASSERT_EQ(picture.height, reference.height) << "every scan draws the whole picture";
            double quality = PSNR(picture, reference);
            EXPECT_GE(quality, last - 0.1) << "scan " << pictures;
            last = quality;
            if (pictures++ == 0)
                first = quality;
        });
        ASSERT_EQ(result.error, kJPEGOk);
        EXPECT_EQ(pictures, int32(scanStarts.size()) - 2) << "one for each scan but the last";
        double final = PSNR(result.picture, reference);
        EXPECT_GE(final, last - 0.1);
        EXPECT_GE(final, first + 5);
    }
}

// Data that stop in the middle of the entropy-coded data leave the rows done so far and no
// error; the decoder waits for more.
TEST_F(JPEGFilesTest, TruncatedDataWaitWithThePictureSoFar)
{
    std::vector<uint8> data = FileBytes(kIJG / "testorig.jpg");
    JPEGResult whole = DecodeJPEG(data);
    data.resize(data.size() * 2 / 3);
    JPEGResult cut = DecodeJPEG(data);
    EXPECT_EQ(cut.error, kJPEGNoSize);
    ASSERT_GT(cut.picture.height, 16);
    EXPECT_LT(cut.picture.height, whole.picture.height);
    EXPECT_TRUE(std::equal(cut.picture.rgb.begin(), cut.picture.rgb.end(), whole.picture.rgb.begin()));
}

// Damaged files give an answer, never a crash: every byte of the headers and a sample of the
// data overwritten in turn, and the file cut at every length.
TEST_F(JPEGFilesTest, DamagedFilesNeverCrash)
{
    for (const fs::path& file : {kIJG / "testorig.jpg", kIJG / "testprog.jpg"}) {
        std::vector<uint8> data = FileBytes(file);
        std::mt19937 random(7);
        for (size_t i = 0; i < data.size(); i += i < 700 ? 1 : 37) {
            std::vector<uint8> damaged = data;
            damaged[i] = uint8(random());
            DecodeJPEG(damaged);
        }
        for (size_t length = 0; length < data.size(); length += 97)
            DecodeJPEG(std::vector<uint8>(data.begin(), data.begin() + long(length)));
    }
}

// Hand-made streams: SOI, then segments.
std::vector<uint8> Segment(uint8 marker, std::vector<uint8> body)
{
    std::vector<uint8> out = {0xFF, marker, uint8((body.size() + 2) >> 8), uint8(body.size() + 2)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8> Stream(std::initializer_list<std::vector<uint8>> segments)
{
    std::vector<uint8> out = {0xFF, 0xD8};
    for (const auto& s : segments)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

std::vector<uint8> Frame(uint8 marker, uint8 precision, uint16 height, uint16 width, std::vector<uint8> components)
{
    std::vector<uint8> body = {precision, uint8(height >> 8), uint8(height), uint8(width >> 8), uint8(width),
        uint8(components.size() / 3)};
    body.insert(body.end(), components.begin(), components.end());
    return Segment(marker, body);
}

std::vector<uint8> ColorFrame(uint8 marker = 0xC0)
{
    return Frame(marker, 8, 16, 16, {1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
}

std::vector<uint8> SmallHuffman(uint8 classAndNumber)
{
    std::vector<uint8> body = {classAndNumber, 1};  // one code of length 1: symbol 0
    body.resize(17, 0);
    body.push_back(0);
    return Segment(0xC4, body);
}

JPEGError Refusal(const std::vector<uint8>& data)
{
    return DecodeJPEG(data).error;
}

}  // namespace

TEST(JPEGHeaderTest, RefusalsHaveTheirCodes)
{
    std::vector<uint8> tables256 = {0x00};
    tables256.resize(17, 0);
    tables256[8] = 255;
    tables256[9] = 1;  // 256 codes
    tables256.resize(17 + 256, 0);
    std::vector<uint8> oversubscribed = {0x00, 3};  // three codes of length 1
    oversubscribed.resize(17 + 3, 0);
    const auto dht = SmallHuffman(0x00);
    const auto ac = SmallHuffman(0x10);
    const struct {
        const char* what;
        std::vector<uint8> data;
        JPEGError error;
    } cases[] = {
        {"no start-of-image", {0x00, 0xFF, 0xD9, 0, 0, 0, 0, 0, 0, 0}, kJPEGNotJPEG},
        {"starts with another marker", {0xFF, 0xC0, 0, 2, 0, 0, 0, 0, 0, 0}, kJPEGNotJPEG},
        {"12-bit", Stream({Frame(0xC1, 12, 16, 16, {1, 0x11, 0})}), kJPEGBadFrame},
        {"four components", Stream({Frame(0xC0, 8, 16, 16, {1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 4, 0x11, 0})}), kJPEGBadFrame},
        {"two components", Stream({Frame(0xC0, 8, 16, 16, {1, 0x11, 0, 2, 0x11, 0})}), kJPEGBadFrame},
        {"quantisation table 4", Stream({Frame(0xC0, 8, 16, 16, {1, 0x11, 4})}), kJPEGBadFrame},
        {"duplicate component ids", Stream({Frame(0xC0, 8, 16, 16, {1, 0x11, 0, 1, 0x11, 0, 3, 0x11, 0})}), kJPEGBadFrame},
        {"height 0", Stream({Frame(0xC0, 8, 0, 16, {1, 0x11, 0})}), kJPEGBadFrame},
        {"frame length wrong", Stream({Segment(0xC0, {8, 0, 16, 0, 16, 1, 1, 0x11})}), kJPEGBadFrame},
        {"second frame header", Stream({ColorFrame(), ColorFrame()}), kJPEGBadFrame},
        {"arithmetic coding", Stream({ColorFrame(0xC9)}), kJPEGUnsupported},
        {"lossless", Stream({ColorFrame(0xC3)}), kJPEGUnsupported},
        {"hierarchical", Stream({ColorFrame(0xC5)}), kJPEGUnsupported},
        {"luma 1x2", Stream({Frame(0xC0, 8, 16, 16, {1, 0x12, 0, 2, 0x11, 0, 3, 0x11, 0})}), kJPEGUnsupported},
        {"12 blocks an MCU", Stream({Frame(0xC0, 8, 16, 16, {1, 0x22, 0, 2, 0x22, 0, 3, 0x22, 0})}), kJPEGUnsupported},
        {"chroma 2x1", Stream({Frame(0xC0, 8, 16, 16, {1, 0x22, 0, 2, 0x21, 0, 3, 0x11, 0})}), kJPEGUnsupported},
        {"sampling 3", Stream({Frame(0xC0, 8, 16, 16, {1, 0x31, 0, 2, 0x11, 0, 3, 0x11, 0})}), kJPEGUnsupported},
        {"larger than the decoder holds", Stream({Frame(0xC0, 8, 30000, 30000, {1, 0x11, 0})}), kJPEGNoMemory},
        {"DQT table 4", Stream({Segment(0xDB, std::vector<uint8>(65, 4))}), kJPEGUnsupported},
        {"DQT precision 2", Stream({Segment(0xDB, std::vector<uint8>(65, 0x20))}), kJPEGUnsupported},
        {"DQT cut short", Stream({Segment(0xDB, std::vector<uint8>(40, 0))}), kJPEGUnsupported},
        {"DHT with 256 codes", Stream({Segment(0xC4, tables256)}), kJPEGUnsupported},
        {"DHT over-subscribed", Stream({Segment(0xC4, oversubscribed)}), kJPEGUnsupported},
        {"DHT table 2 in a sequential image", Stream({SmallHuffman(0x02)}), kJPEGUnsupported},
        {"DHT class 2", Stream({SmallHuffman(0x20)}), kJPEGUnsupported},
        {"scan before frame", Stream({dht, ac, Segment(0xDA, {1, 1, 0x00, 0, 63, 0})}), kJPEGBadScan},
        {"scan names no component", Stream({ColorFrame(), dht, ac, Segment(0xDA, {1, 9, 0x00, 0, 63, 0})}), kJPEGBadScan},
        {"scan names a component twice", Stream({ColorFrame(), dht, ac, Segment(0xDA, {2, 1, 0, 1, 0, 0, 63, 0})}), kJPEGBadScan},
        {"scan AC table 4", Stream({ColorFrame(), dht, ac, Segment(0xDA, {1, 1, 0x04, 0, 63, 0})}), kJPEGBadScan},
        {"scan with an undefined table", Stream({ColorFrame(), Segment(0xDA, {1, 1, 0x11, 0, 63, 0})}), kJPEGBadScan},
        {"scan header too long", Stream({ColorFrame(), dht, ac, Segment(0xDA, {1, 1, 0, 0, 63, 0, 0})}), kJPEGBadScan},
        {"progressive Ss > Se", Stream({ColorFrame(0xC2), dht, ac, Segment(0xDA, {1, 1, 0, 5, 4, 0})}), kJPEGBadScan},
        {"progressive Se > 63", Stream({ColorFrame(0xC2), dht, ac, Segment(0xDA, {1, 1, 0, 1, 64, 0})}), kJPEGBadScan},
        {"progressive DC scan with Se", Stream({ColorFrame(0xC2), dht, ac, Segment(0xDA, {1, 1, 0, 0, 5, 0})}), kJPEGBadScan},
        {"progressive AC scan of two", Stream({ColorFrame(0xC2), dht, ac, Segment(0xDA, {2, 1, 0, 2, 0, 1, 5, 0})}), kJPEGBadScan},
        {"progressive Al 14", Stream({ColorFrame(0xC2), dht, ac, Segment(0xDA, {1, 1, 0, 0, 0, 0x0E})}), kJPEGBadScan},
        {"marker without length in the headers", Stream({{0xFF, 0xD8}}), kJPEGBadData},
        {"segment length 1", Stream({{0xFF, 0xFE, 0, 1, 0, 0, 0, 0}}), kJPEGBadData},
        {"unknown marker", Stream({Segment(0xC8, {0, 0})}), kJPEGUnsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8> data = c.data;
        data.resize(data.size() + 16, 0);  // nothing below waits for more
        EXPECT_EQ(Refusal(data), c.error);
    }
}

TEST(JPEGHeaderTest, SixteenBitQuantisersAreCappedAt255)
{
    std::vector<uint8> wide = {0x10}, narrow = {0x00};
    for (int i = 0; i < 64; i++) {
        wide.push_back(uint8(i & 1 ? 0x12 : 0x00));
        wide.push_back(uint8(i));
        narrow.push_back(uint8(i & 1 ? 255 : i));
    }
    JPEGDecoder* a = NewJPEGDecoder(nullptr, 0, nullptr, nullptr);
    JPEGDecoder* b = NewJPEGDecoder(nullptr, 0, nullptr, nullptr);
    std::vector<uint8> one = Stream({Segment(0xDB, wide)}), other = Stream({Segment(0xDB, narrow)});
    for (auto [decoder, data] : {std::pair{a, &one}, std::pair{b, &other}}) {
        EXPECT_EQ(JPEGWrite(decoder, data->data(), 2), 2);
        EXPECT_EQ(JPEGWrite(decoder, data->data() + 2, int32(data->size() - 2)), int32(data->size() - 2));
    }
    EXPECT_TRUE(std::equal(a->quant[0], a->quant[0] + 64, b->quant[0]));
    EXPECT_GT(a->quant[0][1], a->quant[0][2]);
    DisposeJPEGDecoder(a);
    DisposeJPEGDecoder(b);
}

// A segment that has not wholly arrived is not taken: the bytes before it are answered, and
// until more than the segment's length is offered, 0.
TEST(JPEGHeaderTest, SplitSegmentsWaitForTheirWholeLength)
{
    std::vector<uint8> data = Stream({Segment(0xFE, std::vector<uint8>(100, 'c')), ColorFrame()});
    JPEGDecoder* d = NewJPEGDecoder(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(JPEGWrite(d, data.data(), 2), 2);
    EXPECT_EQ(JPEGWrite(d, data.data() + 2, 50), 0);
    EXPECT_EQ(JPEGWrite(d, data.data() + 2, 103), 0);
    EXPECT_EQ(JPEGWrite(d, data.data() + 2, 104), 104);
    EXPECT_EQ(d->state, 1);
    EXPECT_EQ(JPEGWrite(d, data.data() + 106, int32(data.size() - 106)), int32(data.size() - 106));
    EXPECT_EQ(d->width, 16);
    DisposeJPEGDecoder(d);

    ZRect rect;
    EXPECT_EQ(JPEGBounds(data.data(), int32(data.size()), &rect), kJPEGOk);
    EXPECT_EQ(rect, ZRect(0, 0, 16, 16));
    EXPECT_EQ(JPEGBounds(data.data(), 50, &rect), kJPEGNoSize);
}

TEST(JPEGTransformTest, FlatBlocksAndStrongEdges)
{
    const struct {
        int16 dc;
        uint8 sample;
    } flats[] = {{0, 128}, {64 * 10, 138}, {-64 * 200, 0}, {32767, 255}, {-32768, 0}};
    for (const auto& c : flats) {
        int16 block[64] = {c.dc};
        uint8 out[64];
        TransformBlock(block, out, 8);
        for (uint8 sample : out)
            ASSERT_EQ(sample, c.sample) << c.dc;
    }
    // Saturated coefficients make the strongest edges there are (exact values far beyond the
    // sample range in both directions): the samples clamp instead of wrapping round.
    int16 edge[64] = {};
    edge[0] = 32767;
    edge[1] = 32767;
    edge[8] = 32767;
    uint8 out[64];
    TransformBlock(edge, out, 8);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[7], 255);
    EXPECT_EQ(out[56], 255);
    EXPECT_EQ(out[63], 0);
}

// Against a floating-point inverse DCT of coefficients scaled as the quantiser tables scale
// them, within 2 levels.
TEST(JPEGTransformTest, MatchesTheExactTransform)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> value(-60, 60);
    auto s = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
    for (int trial = 0; trial < 200; trial++) {
        double coefficients[64] = {};
        int16 block[64];
        for (int i = 0; i < 64; i++) {
            coefficients[i] = i < 12 || trial % 3 == 0 ? value(random) : 0;
            block[i] = int16(std::lround(coefficients[i] * 8 * s(i / 8) * s(i % 8)));
        }
        uint8 out[64];
        TransformBlock(block, out, 8);
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                double sum = 0;
                for (int v = 0; v < 8; v++)
                    for (int u = 0; u < 8; u++)
                        sum += (u ? 1 : M_SQRT1_2) * (v ? 1 : M_SQRT1_2) * coefficients[v * 8 + u] *
                               std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
                double expected = std::clamp(sum / 4 + 128, 0.0, 255.0);
                ASSERT_NEAR(out[y * 8 + x], expected, 2.0) << "trial " << trial << " at " << x << "," << y;
            }
        }
    }
}
