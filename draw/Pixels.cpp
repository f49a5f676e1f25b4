/*
 * Holds pixel rows, an optional colour table and an optional transparency mask, and records which
 * rectangle has changed. After Create, a decoder takes a row from GetLineAddr, writes it and calls
 * EndLine, which derives the mask row from the stored pixels. Row lookups go through StoredRow, so
 * bounds and bottom-up order are handled in one place. Erase, RestoreRect and tiling add to the
 * dirty region that GetUpdate hands out, while EndLine here does not.
 */
#include "draw/Pixels.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/Debug.h"

namespace {

// Bytes per row, or -1 when the row does not fit in a 32-bit size.
int64 RowBytesFor(int64 width, int16 depth)
{
    // 8-bit rows are padded to a multiple of 4 bytes: width 5 gives (5 + 3) & ~3 = 8. The 64-bit
    // arithmetic keeps width * 4 from overflowing before the limit is tested.
    int64 bytes = depth == 8 ? (width + 3) & ~int64(3) : width * 4;
    return bytes > INT32_MAX ? -1 : bytes;
}

int64 MaskRowBytesFor(int64 width)
{
    // Rounded up to whole 16-bit words: width 17 gives (32 >> 4) * 2 = 4 bytes.
    return ((width + 15) >> 4) * 2;
}

// Zero-filled bytes, or null when the total does not fit in a 32-bit size or memory is short.
uint8* AllocateRows(int64 rowBytes, int64 rows)
{
    if (rowBytes <= 0 || rows <= 0 || rowBytes > INT32_MAX / rows)
        return nullptr;
    return static_cast<uint8*>(calloc(size_t(rows), size_t(rowBytes)));
}

}  // namespace

Pixels::~Pixels()
{
    free(mData);
    free(mMask);
    free(mColorTable);
}

bool Pixels::Create(int32 width, int32 height, int16 depth)
{
    if ((depth != 8 && depth != 32) || width <= 0 || height <= 0)
        return false;
    int64 rowBytes = RowBytesFor(width, depth);
    uint8* data = AllocateRows(rowBytes, height);
    if (!data) {
        pprintBig("Pixels::Create: %d x %d x %d is too large\n", width, height, depth);
        return false;
    }
    // The old rows are freed only once the new ones exist, so a failed allocation leaves the
    // former picture in place.
    free(mData);
    mData = data;
    mRowBytes = int32(rowBytes);
    mWidth = width;
    mHeight = height;
    mDepth = depth;
    mTransparentCount = 0;
    // Covers an index set before Create; SetTransparencyIndex allocates the mask itself when rows
    // already exist. Without memory for a mask the buffer goes on as opaque instead of failing.
    if (mHasTransparency && !AllocateMask(width, height))
        mHasTransparency = false;
    return true;
}

bool Pixels::AllocateMask(int32 width, int32 height)
{
    // The old mask goes first, so a failed allocation leaves mMask null, which EndLine and GetMask
    // test.
    free(mMask);
    mMaskRowBytes = int32(MaskRowBytesFor(width));
    mMask = AllocateRows(mMaskRowBytes, height);
    return mMask != nullptr;
}

void Pixels::SetStorage(uint8* data, int32 rowBytes, int32 width, int32 height, int16 depth)
{
    mData = data;
    mRowBytes = rowBytes;
    mWidth = width;
    mHeight = height;
    mDepth = depth;
}

void Pixels::SetTransparencyOnly(int16 index)
{
    mTransparencyIndex = index;
    mHasTransparency = true;
}

bool Pixels::IsComplete()
{
    return mComplete;
}

void Pixels::Erase(int32 value, bool useTransparent)
{
    if (!mData)
        return;
    if (mDepth == 8) {
        int32 fill = useTransparent && mHasTransparency ? mTransparencyIndex : value;
        memset(mData, uint8(fill), size_t(mRowBytes) * size_t(mHeight));
    }
    Invalidate(ZRect(0, 0, float(mWidth), float(mHeight)));
}

void Pixels::SetTransparencyIndex(int16 index)
{
    mTransparencyIndex = index;
    mHasTransparency = true;
    if (mData)
        AllocateMask(mWidth, mHeight);
}

void Pixels::SetColorTable(const uint8* table, int32 entries)
{
    if (!table)
        return;
    if (!mColorTable) {
        mColorTable = static_cast<uint8*>(malloc(kColorTableBytes));
        if (!mColorTable)
            return;
    }
    // 300 entries are cut to 256 and a negative number to 0. With 16 entries, 48 bytes are copied
    // and the other 720 cleared, so no colours of an earlier table remain.
    size_t bytes = size_t(std::clamp(entries, 0, kColorCount)) * 3;
    memcpy(mColorTable, table, bytes);
    memset(mColorTable + bytes, 0, kColorTableBytes - bytes);
}

const uint8* Pixels::GetColorTable()
{
    return mColorTable;
}

void Pixels::ClipLine(int32, int32) {}

uint8* Pixels::GetLineAddr(int32 y)
{
    return const_cast<uint8*>(StoredRow(y));
}

const uint8* Pixels::StoredRow(int32 y) const
{
    if (!mData || y < 0 || y >= mHeight)
        return nullptr;
    // In a bottom-up buffer of 10 rows, row 0 is stored row 9.
    int32 row = mBottomUp ? mHeight - 1 - y : y;
    return mData + size_t(row) * size_t(mRowBytes);
}

void Pixels::EndLine(int32 y, int32 maskRow)
{
    if (!mHasTransparency || !mMask || mDepth != 8)
        return;
    if (maskRow == -1)
        maskRow = y;
    const uint8* pixels = GetLineAddr(y);
    if (!pixels || maskRow < 0 || maskRow >= mHeight)
        return;
    uint8* mask = mMask + size_t(maskRow) * size_t(mMaskRowBytes);
    // Clearing first lets a row be finished again, as RestoreRect does, without keeping the bits
    // of its former pixels.
    memset(mask, 0, size_t(mMaskRowBytes));
    for (int32 x = 0; x < mWidth; x++) {
        if (pixels[x] == mTransparencyIndex) {
            // Pixel 10 sets bit 0x80 >> 2 = 0x20 of byte 1.
            mask[x >> 3] |= uint8(0x80 >> (x & 7));
            mTransparentCount++;
        }
    }
}

void Pixels::Finalize()
{
    mComplete = true;
}

bool Pixels::GetMask(uint8** mask, int32* rowBytes) const
{
    if (!mHasTransparency || !mMask || mTransparentCount == 0)
        return false;
    *mask = mMask;
    *rowBytes = mMaskRowBytes;
    return true;
}

bool Pixels::GetTransparentColor(int32* rgb) const
{
    // *rgb stays untouched without a colour table or with an index outside 0 to 255, even though
    // the result can then be true, so a caller needs a value in it beforehand.
    if (mHasTransparency && mColorTable && mTransparencyIndex >= 0 &&
        mTransparencyIndex < kColorCount) {
        const uint8* entry = mColorTable + mTransparencyIndex * 3;
        *rgb = (int32(entry[0]) << 16) | (int32(entry[1]) << 8) | int32(entry[2]);
    }
    return mHasTransparency;
}

bool Pixels::GetUpdate(UpdateRegion& out)
{
    out = mUpdate;
    mUpdate.Reset();
    return out.NonZero();
}

bool Pixels::FillWithPattern(Pixels* pattern, int32 x, int32 y)
{
    if (!mData || !pattern || !pattern->GetBaseAddr())
        return false;
    if (pattern->GetDepth() != mDepth) {
        pprint("FillWithPattern: Depth mismatch\n");
        Erase(0, true);
        return false;
    }
    TileStoredRows(*pattern, x, y, size_t(mDepth / 8));
    return true;
}

void Pixels::TileStoredRows(const Pixels& pattern, int32 x, int32 y, size_t pixelBytes)
{
    int32 patternWidth = pattern.GetWidth();
    int32 patternHeight = pattern.GetHeight();
    if (patternWidth <= 0 || patternHeight <= 0)
        return;
    // Brings the offset into the pattern even when it is negative, since % keeps the sign: x = -3
    // with a pattern 8 wide gives (-3 + 8) % 8 = 5.
    int32 firstColumn = ((x % patternWidth) + patternWidth) % patternWidth;
    int32 firstRow = ((y % patternHeight) + patternHeight) % patternHeight;
    for (int32 row = 0; row < mHeight; row++) {
        auto* target = const_cast<uint8*>(StoredRow(row));
        const uint8* source = pattern.StoredRow(int32((int64(row) + firstRow) % patternHeight));
        if (!target || !source)
            continue;
        int32 column = 0;
        int32 patternColumn = firstColumn;
        while (column < mWidth) {
            // A run ends at the right edge of the pattern or of the buffer, whichever comes first.
            // Buffer width 20, pattern width 8 and first column 5 give runs of 3, 8, 8 and 1.
            int32 run = std::min(patternWidth - patternColumn, mWidth - column);
            memcpy(target + size_t(column) * pixelBytes, source + size_t(patternColumn) * pixelBytes,
                size_t(run) * pixelBytes);
            column += run;
            patternColumn = 0;
        }
    }
    Invalidate(ZRect(0, 0, float(mWidth), float(mHeight)));
}

bool Pixels::ClipToBuffer(const ZRect& rect, int32& left, int32& top, int32& right, int32& bottom) const
{
    left = std::max<int32>(0, int32(rect.left));
    top = std::max<int32>(0, int32(rect.top));
    right = std::min<int32>(mWidth, int32(rect.right));
    bottom = std::min<int32>(mHeight, int32(rect.bottom));
    return left < right && top < bottom;
}

void Pixels::SaveRect(const ZRect& rect, std::vector<uint8>& saved)
{
    saved.clear();
    int32 left, top, right, bottom;
    if (!mData || !ClipToBuffer(rect, left, top, right, bottom))
        return;
    size_t pixelBytes = size_t(mDepth / 8);
    size_t rowBytes = size_t(right - left) * pixelBytes;
    saved.resize(rowBytes * size_t(bottom - top));
    for (int32 y = top; y < bottom; y++)
        memcpy(saved.data() + size_t(y - top) * rowBytes, StoredRow(y) + left * pixelBytes, rowBytes);
}

void Pixels::RestoreRect(const ZRect& rect, const std::vector<uint8>& saved)
{
    int32 left, top, right, bottom;
    if (!mData || !ClipToBuffer(rect, left, top, right, bottom))
        return;
    size_t pixelBytes = size_t(mDepth / 8);
    size_t rowBytes = size_t(right - left) * pixelBytes;
    // A copy of another size, for instance one saved before Create changed the dimensions, is
    // ignored instead of being read past its end.
    if (saved.size() != rowBytes * size_t(bottom - top))
        return;
    for (int32 y = top; y < bottom; y++) {
        memcpy(GetLineAddr(y) + left * pixelBytes, saved.data() + size_t(y - top) * rowBytes, rowBytes);
        // Here this rebuilds the mask row from the restored pixels; being virtual, it also lets a
        // derived buffer convert the row.
        EndLine(y);
    }
    Invalidate(ZRect(float(left), float(top), float(right), float(bottom)));
}
