#include "zel/translation/TranslationUtils.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

namespace {

// What libpng's callbacks reach: the stream and where reading has got to.
struct PngSource {
    ZPositionIO* stream;
    off_t_z position;
};

void ReadFromStream(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    ssize_t got = source->stream->ReadAt(source->position, data, length);
    if (got < 0 || size_t(got) != length)
        png_error(png, "unexpected end of data");
    source->position += got;
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Bad data are an answer (no bitmap), not something to print.
[[noreturn]] void QuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Composes one row of B, G, R, A pixels over white and leaves the alpha byte opaque.
void ComposeOverWhite(uint8* row, int32 width)
{
    for (int32 x = 0; x < width; x++, row += 4) {
        uint32 alpha = row[3];
        if (alpha == 255)
            continue;
        uint32 white = 255 * (255 - alpha);
        for (int c = 0; c < 3; c++)
            row[c] = uint8((row[c] * alpha + white + 127) / 255);
        row[3] = 255;
    }
}

// Expands every colour type and depth to 8-bit B, G, R, A.
void SetTransforms(png_structp png, png_infop info)
{
    png_set_expand(png);
    png_set_scale_16(png);
    int type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

bool SizeAllowed(png_uint_32 width, png_uint_32 height)
{
    return width > 0 && height > 0 && width <= png_uint_32(ZTranslationUtils::kMaxSide) &&
           height <= png_uint_32(ZTranslationUtils::kMaxSide) &&
           int64(width) * int64(height) <= ZTranslationUtils::kMaxPixels;
}

// Decodes into a new bitmap. Only plain values live across the setjmp, so a longjmp out of
// libpng leaves nothing behind but what the caller frees.
bool DecodePng(png_structp png, png_infop info, ZBitmap** out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!SizeAllowed(width, height))
        return false;
    SetTransforms(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;
    *out = new ZBitmap(ZRect(0, 0, float(width - 1), float(height - 1)), Z_RGB32);
    if (!(*out)->IsValid())
        return false;
    auto* bits = static_cast<uint8*>((*out)->Bits());
    int32 rowBytes = (*out)->BytesPerRow();
    int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; pass++)
        for (png_uint_32 y = 0; y < height; y++)
            png_read_row(png, bits + size_t(y) * size_t(rowBytes), nullptr);
    png_read_end(png, nullptr);
    for (png_uint_32 y = 0; y < height; y++)
        ComposeOverWhite(bits + size_t(y) * size_t(rowBytes), int32(width));
    return true;
}

}  // namespace

ZBitmap* ZTranslationUtils::GetBitmap(ZPositionIO* stream, ZTranslatorRoster*)
{
    if (!stream)
        return nullptr;
    png_byte signature[8];
    if (stream->ReadAt(0, signature, sizeof signature) != ssize_t(sizeof signature) ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, IgnoreWarning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PngSource source{stream, 0};
    png_set_read_fn(png, &source, ReadFromStream);
    png_set_user_limits(png, png_uint_32(kMaxSide), png_uint_32(kMaxSide));
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    ZBitmap* bitmap = nullptr;
    bool ok = DecodePng(png, info, &bitmap);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}
