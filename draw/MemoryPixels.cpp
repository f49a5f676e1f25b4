/*
 * Keeps a second, displayable copy of a pixel buffer in mShown, four bytes per pixel: red, green,
 * blue and opacity. Image lines are placed in the base class's line buffer, and EndLine converts
 * each into the copy within the columns set by ClipLine. Saving, restoring and pattern filling
 * work on the copy, and changes to finished areas are announced through Invalidate. Create must
 * succeed first, since it sizes the copy and opens the clip to the full width.
 */
#include "draw/MemoryPixels.h"

#include <algorithm>
#include <cstring>

bool MemoryPixels::Create(int32 width, int32 height, int16 depth)
{
    if (!Pixels::Create(width, height, depth))
        return false;
    // Zero bytes mean fully transparent, so nothing shows until lines arrive.
    mShown.assign(size_t(width) * size_t(height) * 4, 0);
    mClipFirst = 0;
    mClipEnd = width;
    return true;
}

void MemoryPixels::Erase(int32 value, bool useTransparent)
{
    // Buffers of other depths are left untouched, copy included.
    if (!GetBaseAddr() || GetDepth() != 8)
        return;
    Pixels::Erase(value, useTransparent);
    // The value is read as 0xRRGGBB and made opaque; a transparent erase zeroes all four bytes
    // instead.
    uint8 pixel[4] = {uint8(value >> 16), uint8(value >> 8), uint8(value), 0xFF};
    if (useTransparent)
        memset(pixel, 0, sizeof pixel);
    for (size_t i = 0; i < mShown.size(); i += 4)
        memcpy(&mShown[i], pixel, 4);
}

void MemoryPixels::ClipLine(int32 first, int32 end)
{
    mClipFirst = std::clamp(first, 0, GetWidth());
    // The end is held at or after the first column, so a reversed or outside range becomes empty.
    // With width 100, (120, 50) gives 100..100 and (-5, 40) gives 0..40.
    mClipEnd = std::clamp(end, mClipFirst, GetWidth());
}

void MemoryPixels::EndLine(int32 y, int32 maskRow)
{
    // The line is read from y but may be shown on another row; -1 means the same row.
    int32 row = maskRow == -1 ? y : maskRow;
    const uint8* source = GetLineAddr(y);
    if (!source || row < 0 || row >= GetHeight())
        return;
    Pixels::EndLine(y, maskRow);
    uint8* shown = &mShown[size_t(row) * size_t(GetWidth()) * 4];
    // Indexes are bytes, so -1 matches none of them when there is no transparent colour.
    int32 transparent = -1;
    int32 rgb = 0;
    if (GetTransparentColor(&rgb))
        transparent = TransparencyIndex();
    const uint8* table = GetColorTable();
    for (int32 x = mClipFirst; x < mClipEnd; x++) {
        uint8* pixel = shown + size_t(x) * 4;
        if (GetDepth() == 32) {
            // A 32-bit line is packed from the clip's first column, whereas indexed lines are
            // addressed by x itself. With mClipFirst 10, column 12 reads from byte 8, skips that
            // unused byte and takes 9, 10 and 11 as red, green and blue.
            const uint8* xrgb = source + size_t(x - mClipFirst) * 4;
            pixel[0] = xrgb[1], pixel[1] = xrgb[2], pixel[2] = xrgb[3], pixel[3] = 0xFF;
            continue;
        }
        int32 index = source[x];
        // A transparent index leaves what was already shown in place, so a later line can be laid
        // over an earlier picture.
        if (index == transparent)
            continue;
        if (table)
            pixel[0] = table[index * 3], pixel[1] = table[index * 3 + 1], pixel[2] = table[index * 3 + 2];
        else
            pixel[0] = pixel[1] = pixel[2] = 0;
        pixel[3] = 0xFF;
    }
    Invalidate(ZRect(float(mClipFirst), float(row), float(mClipEnd), float(row + 1)));
}

void MemoryPixels::SaveRect(const ZRect& rect, std::vector<uint8>& saved)
{
    // Cleared first, so a rectangle outside the buffer yields an empty result and not old pixels.
    saved.clear();
    int32 left, top, right, bottom;
    if (mShown.empty() || !ClipToBuffer(rect, left, top, right, bottom))
        return;
    size_t rowBytes = size_t(right - left) * 4;
    saved.resize(rowBytes * size_t(bottom - top));
    for (int32 y = top; y < bottom; y++)
        memcpy(&saved[size_t(y - top) * rowBytes], ShownRow(y) + size_t(left) * 4, rowBytes);
}

void MemoryPixels::RestoreRect(const ZRect& rect, const std::vector<uint8>& saved)
{
    int32 left, top, right, bottom;
    if (mShown.empty() || !ClipToBuffer(rect, left, top, right, bottom))
        return;
    size_t rowBytes = size_t(right - left) * 4;
    // The saved bytes carry no position or size, so they must match the clipped rectangle: 20 by
    // 10 pixels need 800 bytes. Any other amount is ignored, which also keeps the copy below
    // within the saved data.
    if (saved.size() != rowBytes * size_t(bottom - top))
        return;
    for (int32 y = top; y < bottom; y++)
        memcpy(&mShown[(size_t(y) * size_t(GetWidth()) + size_t(left)) * 4], &saved[size_t(y - top) * rowBytes], rowBytes);
    Invalidate(ZRect(float(left), float(top), float(right), float(bottom)));
}

const uint8* MemoryPixels::ShownRow(int32 y) const
{
    if (y < 0 || y >= GetHeight() || mShown.empty())
        return nullptr;
    return &mShown[size_t(y) * size_t(GetWidth()) * 4];
}

bool MemoryPixels::FillWithPattern(Pixels* pattern, int32 x, int32 y)
{
    // The cast gives null for a null pattern or another kind of buffer, and the base class then
    // handles the fill.
    auto* shownPattern = dynamic_cast<MemoryPixels*>(pattern);
    if (mShown.empty() || !shownPattern || shownPattern->mShown.empty())
        return Pixels::FillWithPattern(pattern, x, y);
    int32 patternWidth = pattern->GetWidth();
    int32 patternHeight = pattern->GetHeight();
    // The remainder of a negative number is negative in C++, so the width is added and the
    // remainder taken again: x = -3 with width 8 gives -3, then 5. The column stays within the
    // pattern.
    int32 firstColumn = ((x % patternWidth) + patternWidth) % patternWidth;
    int32 firstRow = ((y % patternHeight) + patternHeight) % patternHeight;
    for (int32 row = 0; row < GetHeight(); row++) {
        // The sum is made in 64 bits so that a large row plus the offset cannot overflow.
        const uint8* source = shownPattern->ShownRow(int32((int64(row) + firstRow) % patternHeight));
        uint8* target = &mShown[size_t(row) * size_t(GetWidth()) * 4];
        // All four bytes are copied, so transparent pattern pixels replace what was there and do
        // not let it show through.
        for (int32 column = 0; column < GetWidth(); column++)
            memcpy(target + size_t(column) * 4, source + size_t((column + firstColumn) % patternWidth) * 4, 4);
    }
    Invalidate(ZRect(0, 0, float(GetWidth()), float(GetHeight())));
    return true;
}
