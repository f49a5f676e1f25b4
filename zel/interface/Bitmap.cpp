/*
 * Allocates pixel memory and makes it usable by Cairo and by views. Allocate makes the size checks
 * and sets the size fields last, so a bitmap it refuses keeps zero sizes. A Z_RGB32 bitmap has a
 * surface over its own bytes; the other formats are converted row by row when CreateCairoSource is
 * called. The child calls pass to the top view of a host that exists only when views were asked
 * for.
 */
#include "zel/interface/Bitmap.h"

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zel/interface/BitmapViewHost.h"
#include "zel/interface/SystemColors.h"
#include "zel/interface/View.h"

namespace {

// Edges within 2^30 convert to int64 without overflow. NaN and infinity, whose conversion is
// undefined, are refused as well.
constexpr double kCoordinateLimit = double(int64(1) << 30);

bool IsUsableCoordinate(float value)
{
    return std::isfinite(value) && std::fabs(value) <= kCoordinateLimit;
}

// Bytes in one row, or 0 for a colour space a bitmap cannot hold.
int64 RowBytes(color_space space, int64 columns)
{
    switch (space) {
    case Z_RGB32:
    case Z_RGBA32: return columns * 4;
    // Rounds up to a multiple of four: 5 columns take (5 + 3) & ~3 = 8 bytes.
    case Z_CMAP8: return (columns + 3) & ~int64(3);
    case Z_NO_COLOR_SPACE: break;
    }
    return 0;
}

uint32 OpaquePixel(const rgb_color& color)
{
    return 0xff000000u | uint32(color.red) << 16 | uint32(color.green) << 8 | color.blue;
}

uint32 Premultiply(uint8 component, uint8 alpha)
{
    // Adding 127 rounds to the nearest value: 101 at alpha 128 is about 50.7, and 13055 / 255
    // gives 51.
    return (uint32(component) * alpha + 127) / 255;
}

}  // namespace

ZBitmap::ZBitmap(const ZRect& bounds, color_space space) : mSpace(space)
{
    mStatus = Allocate(bounds);
}

ZBitmap::ZBitmap(const ZRect& bounds, color_space space, uint32 flags) : ZBitmap(bounds, space)
{
    if (mStatus != Z_OK || (flags & Z_BITMAP_ACCEPTS_VIEWS) == 0)
        return;
    // The pixels already exist at this point. They are kept until the destructor runs, but the
    // bitmap counts as invalid.
    if (mSpace != Z_RGB32) {
        mStatus = Z_BAD_VALUE;
        return;
    }
    mViews = std::make_unique<BitmapViewHost>(*this);
}

ZBitmap::~ZBitmap()
{
    // The views go first because they draw into the bitmap, and the surface goes before the bytes
    // it points to.
    mViews.reset();
    if (mSurface != nullptr)
        cairo_surface_destroy(mSurface);
    std::free(mBits);
}

status_t ZBitmap::Allocate(const ZRect& bounds)
{
    if (!IsUsableCoordinate(bounds.left) || !IsUsableCoordinate(bounds.top) ||
        !IsUsableCoordinate(bounds.right) || !IsUsableCoordinate(bounds.bottom))
        return Z_BAD_VALUE;
    // Edges 0 and 9.7 become 0 and 9, which makes 10 columns.
    ZRect pixels(std::floor(bounds.left), std::floor(bounds.top), std::floor(bounds.right), std::floor(bounds.bottom));
    int64 columns = int64(pixels.right) - int64(pixels.left) + 1;
    int64 rows = int64(pixels.bottom) - int64(pixels.top) + 1;
    if (columns < 1 || rows < 1 || columns > kMaxSide || rows > kMaxSide)
        return Z_BAD_VALUE;
    int64 rowBytes = RowBytes(mSpace, columns);
    if (rowBytes == 0)
        return Z_BAD_VALUE;
    // Needs int64, as 32767 x 32767 x 4 exceeds 4 billion. Within the limit, the byte counts fit
    // the int32 fields and BitsLength.
    if (rowBytes * rows > kMaxBytes)
        return Z_NO_MEMORY;

    mBits = static_cast<uint8*>(std::calloc(size_t(rowBytes * rows), 1));
    if (mBits == nullptr)
        return Z_NO_MEMORY;
    if (mSpace == Z_RGB32) {
        mSurface = cairo_image_surface_create_for_data(mBits, CAIRO_FORMAT_RGB24, int(columns), int(rows), int(rowBytes));
        if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(mSurface);
            mSurface = nullptr;
            std::free(mBits);
            mBits = nullptr;
            return Z_NO_MEMORY;
        }
    }
    mBounds = pixels;
    mColumns = int32(columns);
    mRows = int32(rows);
    mBytesPerRow = int32(rowBytes);
    return Z_OK;
}

cairo_surface_t* ZBitmap::CreateCairoSource() const
{
    if (!IsValid())
        return nullptr;
    // The added reference keeps the surface object alive but not the pixels, so the result must
    // not be used after the bitmap is deleted.
    if (mSurface != nullptr)
        return cairo_surface_reference(mSurface);

    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mColumns, mRows);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_surface_flush(copy);
    uint8* data = cairo_image_surface_get_data(copy);
    // Cairo chooses the copy's stride, which need not equal mBytesPerRow, so source and copy each
    // step by their own.
    int32 stride = cairo_image_surface_get_stride(copy);
    for (int32 row = 0; row < mRows; row++)
        ConvertRowForCairo(row, reinterpret_cast<uint32*>(data + int64(row) * stride));
    cairo_surface_mark_dirty(copy);
    return copy;
}

void ZBitmap::ConvertRowForCairo(int32 row, uint32* out) const
{
    const uint8* in = mBits + int64(row) * mBytesPerRow;
    if (mSpace == Z_CMAP8) {
        const color_map* colors = system_colors();
        for (int32 x = 0; x < mColumns; x++)
            out[x] = in[x] == Z_TRANSPARENT_8_BIT ? 0 : OpaquePixel(colors->color_list[in[x]]);
        return;
    }
    for (int32 x = 0; x < mColumns; x++, in += 4) {
        // Cairo wants one 32-bit value with alpha on top and the colours multiplied by it: the
        // bytes 0, 0, 101, 128 become 0x80330000.
        uint8 alpha = in[3];
        out[x] = uint32(alpha) << 24 | Premultiply(in[2], alpha) << 16 | Premultiply(in[1], alpha) << 8 |
                 Premultiply(in[0], alpha);
    }
}

void ZBitmap::AddChild(ZView* view)
{
    // Without a host the view is not taken and remains the caller's.
    if (mViews != nullptr)
        mViews->Top()->AddChild(view);
}

bool ZBitmap::RemoveChild(ZView* view)
{
    return mViews != nullptr && mViews->Top()->RemoveChild(view);
}

int32 ZBitmap::CountChildren() const
{
    return mViews != nullptr ? mViews->Top()->CountChildren() : 0;
}

ZView* ZBitmap::ChildAt(int32 index) const
{
    return mViews != nullptr ? mViews->Top()->ChildAt(index) : nullptr;
}

ZView* ZBitmap::FindView(const char* name) const
{
    return mViews != nullptr ? mViews->Top()->FindView(name) : nullptr;
}
