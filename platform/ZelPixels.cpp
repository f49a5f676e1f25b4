/*
 * Holds an image in a platform bitmap, either 8-bit palette or 32-bit. A caller creates the
 * buffer, writes a line at GetLineAddr and calls EndLine, which converts or dithers that staged
 * line into a bitmap row within the current clip. Dithering carries errors from one line to the
 * next, so lines should come in order. Erasing, saving, restoring and pattern filling work
 * directly on the stored bitmap pixels. The base class holds the address and size, while this
 * class owns the bitmap behind them.
 */
#include "platform/ZelPixels.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "zel/interface/SystemColors.h"

namespace {

// A component of an accumulated colour rounded to the 5 bits the inverse table holds.
inline int32 Quantize(int32 value)
{
    // Rounds to the nearest multiple of 8 and clamps, since accumulated error can leave the 0 to
    // 255 range: 131 gives 128, 132 gives 136, and 300 gives 248.
    return value < 0 ? 0 : value > 248 ? 248 : (value + 4) & 0xF8;
}

inline uint8 PaletteIndex(int32 red, int32 green, int32 blue)
{
    // The table index has 15 bits, five each for red, green and blue from the top. Quantized
    // values have their low three bits clear, so the shifted fields do not overlap.
    return system_colors()->index_map[(Quantize(red) << 7) | (Quantize(green) << 2) | (Quantize(blue) >> 3)];
}

}  // namespace

ZelPixels::ZelPixels(Dither dither) : mDither(dither == Dither::Yes) {}

// Takes ownership of the bitmap. No staging lines are made, so EndLine does nothing on a wrapped
// bitmap; the stored depth of 0 tells it from a created buffer.
ZelPixels::ZelPixels(ZBitmap* bitmap) : mBitmap(bitmap), mDither(false)
{
    if (!mBitmap || !mBitmap->IsValid())
        return;
    mSourceDepth = mBitmap->ColorSpace() == Z_CMAP8 ? 8 : 32;
    mDither = mSourceDepth == 8;
    ZRect bounds = mBitmap->Bounds();
    // Bounds include the last column and row, so 0 to 99 means 100 pixels.
    int32 width = int32(bounds.Width()) + 1, height = int32(bounds.Height()) + 1;
    SetStorage(static_cast<uint8*>(mBitmap->Bits()), mBitmap->BytesPerRow(), width, height, 0);
    mClipRight = width;
}

ZelPixels::~ZelPixels()
{
    ReleaseStorage();
}

void ZelPixels::ReleaseStorage()
{
    SetStorage(nullptr, 0, 0, 0, 0);
}

bool ZelPixels::Create(int32 width, int32 height, int16 depth)
{
    // The base class must drop its address before the bitmap that owns the memory is freed.
    ReleaseStorage();
    mBitmap.reset();
    mSourceDepth = depth;
    if (width <= 0 || height <= 0 || width > ZBitmap::kMaxSide || height > ZBitmap::kMaxSide)
        return false;
    mBitmap = std::make_unique<ZBitmap>(ZRect(0, 0, float(width - 1), float(height - 1)), mDither ? Z_CMAP8 : Z_RGB32);
    if (!mBitmap->IsValid())
        return false;
    // Four bytes a pixel is enough for either source depth. On a failure from here on the storage
    // is still unset, so EndLine and Erase find no address and do nothing.
    mStaging[0].reset(new (std::nothrow) uint8[size_t(width) * 4]());
    mStaging[1].reset(new (std::nothrow) uint8[size_t(width) * 4]());
    if (mDither) {
        // Three components a pixel, with a spare column at each end so that the dither can write
        // one step past the row. The zeros matter, as the first line reads its errors before a
        // line has written them.
        mErrors[0].reset(new (std::nothrow) int16[size_t(width + 2) * 3]());
        mErrors[1].reset(new (std::nothrow) int16[size_t(width + 2) * 3]());
    }
    if (!mStaging[0] || !mStaging[1] || (mDither && (!mErrors[0] || !mErrors[1])))
        return false;
    SetStorage(static_cast<uint8*>(mBitmap->Bits()), mBitmap->BytesPerRow(), width, height, mDither ? 8 : 32);
    mClipLeft = 0;
    mClipRight = width;
    return GetBaseAddr() != nullptr;
}

uint8* ZelPixels::GetLineAddr(int32 y)
{
    // Two lines take turns by parity, so the contents of line y last until line y + 2 is written.
    return mStaging[y & 1].get();
}

void ZelPixels::ClipLine(int32 left, int32 right)
{
    mClipLeft = std::clamp(left, 0, GetWidth());
    // The right edge is held at or beyond the left, so a reversed range becomes empty: 60 to 40
    // gives 60 to 60.
    mClipRight = std::clamp(right, mClipLeft, GetWidth());
}

void ZelPixels::SetTransparencyIndex(int16 index)
{
    SetTransparencyOnly(index);
}

void ZelPixels::EndLine(int32 y, int32 row)
{
    if (row == -1)
        row = y;
    const uint8* staged = mStaging[y & 1].get();
    if (!GetBaseAddr() || !staged || row < 0 || row >= GetHeight())
        return;
    Invalidate(ZRect(float(mClipLeft), float(row), float(mClipRight), float(row + 1)));
    uint8* out = GetBaseAddr() + size_t(row) * size_t(GetRowBytes());
    if (GetDepth() == 8)
        DitherRow(y, staged, out);
    else
        ConvertRow(staged, out);
}

bool ZelPixels::SourceColor(const uint8* staged, int32 x, int32 rgb[3])
{
    if (mSourceDepth == 32) {
        const uint8* p = staged + 4 * x;
        rgb[0] = p[1], rgb[1] = p[2], rgb[2] = p[3];
        return true;
    }
    // False marks a transparent pixel, whose place in the bitmap is to be left as it is. Without a
    // colour table a pixel counts as black.
    if (HasTransparency() && staged[x] == TransparencyIndex())
        return false;
    const uint8* table = GetColorTable();
    for (int c = 0; c < 3; c++)
        rgb[c] = table ? table[staged[x] * 3 + c] : 0;
    return true;
}

void ZelPixels::ConvertRow(const uint8* staged, uint8* out)
{
    if (mSourceDepth == 32) {
        for (int32 i = 0; i < mClipRight - mClipLeft; i++) {
            const uint8* p = staged + 4 * i;
            uint8* q = out + 4 * (mClipLeft + i);
            // Staged pixels hold red, green and blue in bytes 1 to 3 and the bitmap wants blue
            // first, so the four bytes are reversed.
            q[0] = p[3], q[1] = p[2], q[2] = p[1], q[3] = p[0];
        }
        return;
    }
    for (int32 x = mClipLeft; x < mClipRight; x++) {
        int32 rgb[3];
        if (!SourceColor(staged, x, rgb))
            continue;
        uint8* q = out + 4 * x;
        q[0] = uint8(rgb[2]), q[1] = uint8(rgb[1]), q[2] = uint8(rgb[0]), q[3] = 0;
    }
}

// Serpentine error diffusion: even rows run rightward, odd rows leftward. Of each pixel's
// error a quarter goes to the pixel ahead in the next row, three eighths to the one below
// and the rest to the next pixel in this row.
void ZelPixels::DitherRow(int32 y, const uint8* staged, uint8* out)
{
    if (mClipLeft >= mClipRight)
        return;
    const color_map* colors = system_colors();
    int16* current = mErrors[y & 1].get() + 3;  // column 0; column -1 is the spare
    int16* next = mErrors[(y + 1) & 1].get() + 3;
    int32 step = (y & 1) ? -1 : 1;
    int32 x = step > 0 ? mClipLeft : mClipRight - 1;
    int32 carried[3] = {0, 0, 0};
    // The next row's errors need no full clearing: this first column is zeroed, and each later one
    // is overwritten through ahead before it is added to. The current row's errors are only read,
    // so repeating a line gives the same pixels.
    std::fill(next + 3 * x, next + 3 * x + 3, int16(0));
    for (; x >= mClipLeft && x < mClipRight; x += step) {
        int32 rgb[3];
        int16* ahead = next + 3 * (x + step);
        if (!SourceColor(staged, x, rgb)) {
            // Error does not cross a transparent pixel, neither along the row nor into the column
            // ahead.
            std::fill(carried, carried + 3, 0);
            std::fill(ahead, ahead + 3, int16(0));
            continue;
        }
        int32 v[3];
        for (int c = 0; c < 3; c++)
            v[c] = carried[c] + current[3 * x + c] + rgb[c];
        uint8 index = PaletteIndex(v[0], v[1], v[2]);
        out[x] = index;
        const rgb_color chosen = colors->color_list[index];
        const int32 actual[3] = {chosen.red, chosen.green, chosen.blue};
        for (int c = 0; c < 3; c++) {
            // An error of 16 splits into 4 ahead, 6 below and 6 carried. Taking each share from
            // what remains keeps the sum exact for negatives too: -5 gives -2, -2 and -1.
            int32 e = v[c] - actual[c];
            ahead[c] = int16(e >> 2);
            int32 e1 = e - ahead[c];
            next[3 * x + c] = int16(next[3 * x + c] + (e1 >> 1));
            carried[c] = e1 - (e1 >> 1);
        }
    }
}

void ZelPixels::Erase(int32 color, bool transparent)
{
    if (!GetBaseAddr() || mSourceDepth != 8)
        return;
    int32 red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
    for (int32 row = 0; row < GetHeight(); row++) {
        uint8* out = GetBaseAddr() + size_t(row) * size_t(GetRowBytes());
        // Depth 0 with dithering is a wrapped palette bitmap, which also stores one byte a pixel.
        if (GetDepth() == 8 || (GetDepth() == 0 && mDither)) {
            memset(out, transparent ? Z_TRANSPARENT_8_BIT : PaletteIndex(red, green, blue), size_t(GetWidth()));
            continue;
        }
        const uint8 pixel[4] = {transparent ? Z_TRANSPARENT_32_BIT.blue : uint8(blue),
            transparent ? Z_TRANSPARENT_32_BIT.green : uint8(green), transparent ? Z_TRANSPARENT_32_BIT.red : uint8(red),
            transparent ? Z_TRANSPARENT_32_BIT.alpha : uint8(0)};
        for (int32 x = 0; x < GetWidth(); x++)
            memcpy(out + 4 * x, pixel, 4);
    }
    Invalidate(ZRect(0, 0, float(GetWidth()), float(GetHeight())));
}

int32 ZelPixels::BitmapPixelBytes() const
{
    return mBitmap && mBitmap->ColorSpace() == Z_CMAP8 ? 1 : 4;
}

void ZelPixels::SaveRect(const ZRect& rect, std::vector<uint8>& saved)
{
    saved.clear();
    int32 left, top, right, bottom;
    // An empty result stands for nothing saved. Otherwise the rows are packed without the bitmap's
    // padding, so 10 by 5 pixels at 4 bytes take 200 bytes.
    if (!GetBaseAddr() || !ClipToBuffer(rect, left, top, right, bottom))
        return;
    size_t pixelBytes = size_t(BitmapPixelBytes());
    size_t rowBytes = size_t(right - left) * pixelBytes;
    saved.resize(rowBytes * size_t(bottom - top));
    for (int32 y = top; y < bottom; y++)
        memcpy(saved.data() + size_t(y - top) * rowBytes,
            GetBaseAddr() + size_t(y) * size_t(GetRowBytes()) + size_t(left) * pixelBytes, rowBytes);
}

void ZelPixels::RestoreRect(const ZRect& rect, const std::vector<uint8>& saved)
{
    int32 left, top, right, bottom;
    if (!GetBaseAddr() || !ClipToBuffer(rect, left, top, right, bottom))
        return;
    size_t pixelBytes = size_t(BitmapPixelBytes());
    size_t rowBytes = size_t(right - left) * pixelBytes;
    // The rectangle must be the one given to SaveRect; a different byte count leaves the bitmap
    // untouched.
    if (saved.size() != rowBytes * size_t(bottom - top))
        return;
    for (int32 y = top; y < bottom; y++)
        memcpy(GetBaseAddr() + size_t(y) * size_t(GetRowBytes()) + size_t(left) * pixelBytes,
            saved.data() + size_t(y - top) * rowBytes, rowBytes);
    Invalidate(ZRect(float(left), float(top), float(right), float(bottom)));
}

bool ZelPixels::FillWithPattern(Pixels* pattern, int32 x, int32 y)
{
    auto* platform = dynamic_cast<ZelPixels*>(pattern);
    // Stored bytes can be copied straight across only between ZelPixels of equal pixel size; other
    // patterns go through the base class.
    if (!platform || !GetBaseAddr() || !platform->GetBaseAddr() || platform->BitmapPixelBytes() != BitmapPixelBytes())
        return Pixels::FillWithPattern(pattern, x, y);
    TileStoredRows(*platform, x, y, size_t(BitmapPixelBytes()));
    return true;
}
