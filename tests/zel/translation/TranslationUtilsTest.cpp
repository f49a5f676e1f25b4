// The translation service against libpng's own decode of the public PNG suites: every valid
// picture must come out pixel for pixel as libpng's high-level reader gives it (composed over
// white), and every damaged file must give no bitmap without crashing.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zel/translation/TranslationUtils.h"

namespace fs = std::filesystem;

namespace {

#ifdef KIRAVO_TESTDATA_IMAGES
const fs::path kPngData = fs::path(KIRAVO_TESTDATA_IMAGES) / "png";
#else
const fs::path kPngData;
#endif

std::vector<uint8> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8>(std::istreambuf_iterator<char>(in), {});
}

struct Decoded {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint8> rgb;  // three bytes a pixel
};

// libpng's high-level reader with its own transforms, composed over white.
bool ReferenceDecode(const fs::path& path, Decoded& out)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_png(png, info,
            PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_SCALE_16 | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
        out.width = int32(png_get_image_width(png, info));
        out.height = int32(png_get_image_height(png, info));
        int channels = png_get_channels(png, info);
        png_bytepp rows = png_get_rows(png, info);
        for (int32 y = 0; y < out.height; y++) {
            for (int32 x = 0; x < out.width; x++) {
                const png_byte* p = rows[y] + x * channels;
                uint32 alpha = channels == 4 ? p[3] : 255;
                for (int c = 0; c < 3; c++)
                    out.rgb.push_back(uint8((p[c] * alpha + 255 * (255 - alpha) + 127) / 255));
            }
        }
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return ok;
}

std::unique_ptr<ZBitmap> Translate(const std::vector<uint8>& bytes)
{
    ZMallocIO stream;
    if (!bytes.empty())
        stream.Write(bytes.data(), bytes.size());
    return std::unique_ptr<ZBitmap>(ZTranslationUtils::GetBitmap(&stream));
}

Decoded FromBitmap(const ZBitmap& bitmap)
{
    Decoded out;
    out.width = int32(bitmap.Bounds().Width()) + 1;
    out.height = int32(bitmap.Bounds().Height()) + 1;
    for (int32 y = 0; y < out.height; y++) {
        const uint8* row = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow();
        for (int32 x = 0; x < out.width; x++)
            for (int c = 2; c >= 0; c--)
                out.rgb.push_back(row[x * 4 + c]);
    }
    return out;
}

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".png")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool IsCorrupt(const fs::path& file)
{
    return file.filename().string()[0] == 'x';
}

}  // namespace

class TranslationUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kPngData))
            GTEST_SKIP() << "the public PNG suites are not here";
    }
};

// Every valid file of both suites (basic, interlaced, odd sizes, transparency, gamma,
// filters, chunk layouts, colour-space variants) decodes exactly as libpng's reader gives it.
TEST_F(TranslationUtilsTest, ValidFilesMatchLibpngPixelForPixel)
{
    std::vector<fs::path> files = FilesIn(kPngData / "pngsuite" / "png");
    std::vector<fs::path> more = FilesIn(kPngData / "libpng-testpngs");
    files.insert(files.end(), more.begin(), more.end());
    int32 compared = 0;
    for (const fs::path& file : files) {
        if (IsCorrupt(file))
            continue;
        SCOPED_TRACE(file.filename().string());
        Decoded expected;
        ASSERT_TRUE(ReferenceDecode(file, expected));
        std::unique_ptr<ZBitmap> bitmap = Translate(ReadFile(file));
        ASSERT_TRUE(bitmap);
        Decoded actual = FromBitmap(*bitmap);
        EXPECT_EQ(actual.width, expected.width);
        EXPECT_EQ(actual.height, expected.height);
        EXPECT_TRUE(actual.rgb == expected.rgb);
        compared++;
    }
    EXPECT_GT(compared, 250);
}

// Sizes the suite is built to catch: 1 x 1 up to 40 x 40, interlaced with empty passes.
TEST_F(TranslationUtilsTest, OddSizesKeepTheirSize)
{
    const struct {
        const char* name;
        int32 side;
    } cases[] = {{"s01n3p01.png", 1}, {"s01i3p01.png", 1}, {"s02i3p01.png", 2}, {"s07n3p02.png", 7},
        {"s09i3p02.png", 9}, {"s40i3p04.png", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZBitmap> bitmap = Translate(ReadFile(kPngData / "pngsuite" / "png" / c.name));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->Bounds(), ZRect(0, 0, float(c.side - 1), float(c.side - 1)));
    }
}

// Damaged signatures, headers, CRCs, missing image data and libpng's crash collection (huge
// chunk lengths, bad checksums) all give no bitmap. (Empty ancillary chunks only lose those
// chunks: that picture is shown, as libpng's reader shows it.)
TEST_F(TranslationUtilsTest, DamagedFilesGiveNoBitmap)
{
    std::vector<fs::path> files;
    for (const fs::path& file : FilesIn(kPngData / "pngsuite" / "png"))
        if (IsCorrupt(file))
            files.push_back(file);
    EXPECT_EQ(files.size(), 14u);
    for (const char* name : {"badadler.png", "bad_iCCP.png", "huge_IDAT.png",
             "huge_juNk_safe_to_copy.png", "huge_juNK_unsafe_to_copy.png"})
        files.push_back(kPngData / "libpng-testpngs" / "crashers" / name);
    for (const fs::path& file : FilesIn(kPngData / "libpng-testpngs" / "crashers"))
        if (file.filename().string().rfind("huge_", 0) == 0)
            files.push_back(file);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_TRUE(fs::exists(file));
        EXPECT_FALSE(Translate(ReadFile(file)));
    }
}

// Whatever else is in the crash collection decodes or not, but never crashes.
TEST_F(TranslationUtilsTest, CrashCollectionNeverCrashes)
{
    for (const fs::path& file : FilesIn(kPngData / "libpng-testpngs" / "crashers")) {
        SCOPED_TRACE(file.filename().string());
        Translate(ReadFile(file));
    }
}

// A file cut anywhere gives no bitmap, as does an empty stream or no stream.
TEST_F(TranslationUtilsTest, TruncatedDataGiveNoBitmap)
{
    std::vector<uint8> whole = ReadFile(kPngData / "pngsuite" / "png" / "basi2c08.png");
    ASSERT_TRUE(Translate(whole));
    for (size_t length : {size_t(0), size_t(7), size_t(8), size_t(33), whole.size() / 2, whole.size() - 13}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(Translate(std::vector<uint8>(whole.begin(), whole.begin() + long(length))));
    }
    EXPECT_EQ(ZTranslationUtils::GetBitmap(nullptr), nullptr);
}

namespace {

uint32 Crc32(const uint8* data, size_t length)
{
    uint32 crc = 0xFFFFFFFF;
    for (size_t i = 0; i < length; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A valid 1 x 1 PNG written by libpng, whose header then claims another size (with a
// correct CRC), so only the size limit can refuse it.
std::vector<uint8> PngClaimingSize(uint32 width, uint32 height)
{
    std::vector<uint8> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t length) {
            auto* out = static_cast<std::vector<uint8>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte pixel = 0;
    png_write_row(png, &pixel);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    auto put32 = [&](size_t at, uint32 value) {
        for (int i = 0; i < 4; i++)
            bytes[at + i] = uint8(value >> (24 - 8 * i));
    };
    put32(16, width);
    put32(20, height);
    put32(29, Crc32(&bytes[12], 17));
    return bytes;
}

}  // namespace

TEST_F(TranslationUtilsTest, SizesBeyondTheLimitsGiveNoBitmap)
{
    ASSERT_TRUE(Translate(PngClaimingSize(1, 1)));
    EXPECT_FALSE(Translate(PngClaimingSize(ZTranslationUtils::kMaxSide + 1, 1)));
    EXPECT_FALSE(Translate(PngClaimingSize(1, ZTranslationUtils::kMaxSide + 1)));
    EXPECT_FALSE(Translate(PngClaimingSize(20000, 20000)));
    EXPECT_FALSE(Translate(PngClaimingSize(0x7fffffff, 0x7fffffff)));
}
