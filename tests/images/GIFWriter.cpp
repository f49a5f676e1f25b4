/*
 * Builds GIF files in memory for the tests, appending each part to one byte vector. The
 * constructor writes the header and global table, and the chained calls add blocks in the order
 * they are made, so a Control has to come just before its Frame and the Trailer last. Pixels go
 * out as plain 9-bit LZW codes, never as compressed strings. Nothing is validated, which lets
 * tests build malformed files too.
 */
#include "tests/images/GIFWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Finds the smallest size field whose table of 2 << bits colours holds the bytes: 9 bytes (3
// colours) give 1, a table of 4. The field has three bits, so a table may have at most 768 bytes.
int32 TableBits(size_t bytes)
{
    int32 bits = 0;
    while ((size_t(2) << bits) * 3 < bytes)
        bits++;
    return bits;
}

// Codes of 9 bits, least significant first; a clear code every 250 codes keeps them 9 bits.
class CodeWriter {
public:
    void Put(int32 code)
    {
        mAccumulator |= uint32(code) << mBits;
        mBits += 9;
        // At most 7 bits stay behind, so the next code always fits the accumulator.
        while (mBits >= 8) {
            mBytes.push_back(uint8(mAccumulator));
            mAccumulator >>= 8;
            mBits -= 8;
        }
    }
    std::vector<uint8> Finish()
    {
        if (mBits > 0)
            mBytes.push_back(uint8(mAccumulator));
        return mBytes;
    }

private:
    std::vector<uint8> mBytes;
    uint32 mAccumulator = 0;
    int32 mBits = 0;
};

}  // namespace

std::vector<uint8> RampTable(int32 entries)
{
    std::vector<uint8> table;
    for (int32 i = 0; i < entries; i++) {
        table.push_back(uint8(i));
        table.push_back(uint8(255 - i));
        table.push_back(uint8(i / 2));
    }
    return table;
}

GIFFrame SolidFrame(int32 left, int32 top, int32 width, int32 height, uint8 index)
{
    GIFFrame frame;
    frame.left = left, frame.top = top, frame.width = width, frame.height = height;
    frame.pixels.assign(size_t(width) * size_t(height), index);
    return frame;
}

GIFWriter::GIFWriter(int32 width, int32 height, const std::vector<uint8>& globalTable, const char* version)
{
    mBytes.assign(version, version + 6);
    Add16(width);
    Add16(height);
    mBytes.push_back(globalTable.empty() ? 0 : uint8(0x80 | TableBits(globalTable.size())));
    mBytes.push_back(0);
    mBytes.push_back(0);
    AddTable(globalTable);
}

void GIFWriter::Add16(int32 value)
{
    mBytes.push_back(uint8(value));
    mBytes.push_back(uint8(value >> 8));
}

void GIFWriter::AddTable(const std::vector<uint8>& table)
{
    if (table.empty())
        return;
    mBytes.insert(mBytes.end(), table.begin(), table.end());
    // Pads with zeros to the size the flags announce: 9 bytes grow to 12.
    mBytes.resize(mBytes.size() + (size_t(2) << TableBits(table.size())) * 3 - table.size(), 0);
}

GIFWriter& GIFWriter::Control(int32 disposal, int32 delay, int32 transparentIndex, uint8 size)
{
    Raw({0x21, 0xF9, size, uint8(((disposal & 7) << 2) | (transparentIndex >= 0 ? 1 : 0))});
    Add16(delay);
    mBytes.push_back(uint8(std::max(0, transparentIndex)));
    // The fields above fill four bytes; a size of 6 adds two zeros, so the block still matches its
    // length byte.
    for (int32 i = 4; i < size; i++)
        mBytes.push_back(0);
    mBytes.push_back(0);
    return *this;
}

GIFWriter& GIFWriter::Loop(int32 count)
{
    Raw({0x21, 0xFF, 11});
    const char* name = "NETSCAPE2.0";
    mBytes.insert(mBytes.end(), name, name + 11);
    Raw({3, 1});
    Add16(count);
    mBytes.push_back(0);
    return *this;
}

GIFWriter& GIFWriter::Frame(const GIFFrame& frame, int32 blockSize, int32 endAfter)
{
    mBytes.push_back(',');
    Add16(frame.left);
    Add16(frame.top);
    Add16(frame.width);
    Add16(frame.height);
    uint8 flags = frame.interlaced ? 0x40 : 0;
    if (!frame.localTable.empty())
        flags |= uint8(0x80 | TableBits(frame.localTable.size()));
    mBytes.push_back(flags);
    AddTable(frame.localTable);
    // A minimum code size of 8 makes 256 the clear code and 257 the end code, however small the
    // colour table.
    mBytes.push_back(8);
    std::vector<uint8> pixels = frame.pixels;
    if (frame.interlaced) {
        // Rows 0, 8, 16, ..., then 4, 12, ..., then 2, 6, ..., then 1, 3, ...
        pixels.clear();
        const int32 starts[4] = {0, 4, 2, 1};
        // A height of 5 gives the row order 0, 4, 2, 1, 3.
        const int32 steps[4] = {8, 8, 4, 2};
        for (int32 pass = 0; pass < 4; pass++)
            for (int32 y = starts[pass]; y < frame.height; y += steps[pass])
                pixels.insert(pixels.end(), frame.pixels.begin() + long(y) * frame.width,
                    frame.pixels.begin() + long(y + 1) * frame.width);
    }
    CodeWriter codes;
    codes.Put(256);
    for (size_t i = 0; i < pixels.size(); i++) {
        // The remaining pixels still follow this early end code, leaving data for the decoder to
        // skip.
        if (int32(i) == endAfter)
            codes.Put(257);
        // At most 250 pixels follow a clear, so the decoder's table stops at entry 506, below the
        // 512 that would widen the codes.
        if (i % 250 == 249)
            codes.Put(256);
        codes.Put(pixels[i]);
    }
    codes.Put(257);
    std::vector<uint8> data = codes.Finish();
    // blockSize must be 1 to 255: the length is one byte, and zero would never advance.
    for (size_t i = 0; i < data.size(); i += size_t(blockSize)) {
        size_t n = std::min(data.size() - i, size_t(blockSize));
        mBytes.push_back(uint8(n));
        mBytes.insert(mBytes.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    mBytes.push_back(0);
    return *this;
}

GIFWriter& GIFWriter::Raw(const std::vector<uint8>& bytes)
{
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    return *this;
}

GIFWriter& GIFWriter::Trailer()
{
    mBytes.push_back(';');
    return *this;
}
