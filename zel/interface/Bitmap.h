#pragma once
// A block of pixels in one colour space (GraphicsDefs.h): 32-bit rows of B, G, R, X (or A)
// bytes, or 8-bit rows of system colour-map indexes padded to a multiple of four bytes.
// Pixels start zeroed. Sizes are checked before anything is allocated: a bitmap that is too
// large, has no pixels or an unknown colour space is left invalid (InitCheck tells why),
// never half made.
//
// A bitmap made with Z_BITMAP_ACCEPTS_VIEWS (32-bit only) holds views like a window without a
// thread: they draw straight into its pixels, in the bitmap's coordinates, whenever they are
// told to (Invalidate does not draw). Lock the bitmap around work on its views.

#include "zel/interface/GraphicsDefs.h"
#include "zel/interface/Rect.h"
#include "zel/support/Errors.h"
#include "zel/support/ZLocker.h"

#include <memory>

typedef struct _cairo_surface cairo_surface_t;
class BitmapViewHost;
class ZView;

// Bitmap flags.
enum : uint32 {
    Z_BITMAP_ACCEPTS_VIEWS = 0x1,
};

class ZBitmap {
public:
    static constexpr int32 kMaxSide = 32767;
    static constexpr int64 kMaxBytes = int64(256) << 20;

    // The bounds' edges are rounded down to whole pixels; the bitmap has right - left + 1
    // columns and bottom - top + 1 rows.
    ZBitmap(const ZRect& bounds, color_space space);
    // Z_BAD_VALUE for views in a colour space other than Z_RGB32.
    ZBitmap(const ZRect& bounds, color_space space, uint32 flags);
    ~ZBitmap();
    ZBitmap(const ZBitmap&) = delete;
    ZBitmap& operator=(const ZBitmap&) = delete;

    // Z_OK; Z_BAD_VALUE for bounds or a colour space it cannot hold; Z_NO_MEMORY.
    status_t InitCheck() const { return mStatus; }
    bool IsValid() const { return mStatus == Z_OK; }

    void* Bits() const { return mBits; }
    int32 BitsLength() const { return mBytesPerRow * mRows; }
    int32 BytesPerRow() const { return mBytesPerRow; }
    ZRect Bounds() const { return mBounds; }
    color_space ColorSpace() const { return mSpace; }

    // A Cairo surface over the bitmap's own bytes, for drawing into a Z_RGB32 bitmap; owned
    // by the bitmap, null for other colour spaces. After writing Bits() directly, call
    // cairo_surface_mark_dirty on it.
    cairo_surface_t* CairoSurface() const { return mSurface; }
    // A surface to paint the bitmap from, which the caller releases with
    // cairo_surface_destroy: a Z_RGB32 bitmap's own surface, or a premultiplied ARGB32 copy
    // of any other (a colour-mapped bitmap through the system colours, with
    // Z_TRANSPARENT_8_BIT transparent). Null for an invalid bitmap or when memory runs out.
    cairo_surface_t* CreateCairoSource() const;

    // Views (a bitmap without Z_BITMAP_ACCEPTS_VIEWS takes none). The bitmap owns and deletes
    // the views still in it.
    void AddChild(ZView* view);
    bool RemoveChild(ZView* view);
    int32 CountChildren() const;
    ZView* ChildAt(int32 index) const;
    ZView* FindView(const char* name) const;
    bool Lock() { return mLocker.Lock(); }
    void Unlock() { mLocker.Unlock(); }
    bool IsLocked() const { return mLocker.IsLocked(); }

private:
    status_t Allocate(const ZRect& bounds);
    void ConvertRowForCairo(int32 row, uint32* out) const;

    status_t mStatus = Z_NO_INIT;
    ZRect mBounds;
    color_space mSpace;
    int32 mBytesPerRow = 0;
    int32 mColumns = 0;
    int32 mRows = 0;
    uint8* mBits = nullptr;
    cairo_surface_t* mSurface = nullptr;
    std::unique_ptr<BitmapViewHost> mViews;
    ZLocker mLocker{"bitmap"};
};
