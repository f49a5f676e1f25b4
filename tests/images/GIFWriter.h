#pragma once
// Builds small GIF files for tests: a screen, colour tables, graphic control and NETSCAPE
// blocks, and frames whose pixels are coded with 8-bit literal LZW codes (a clear code
// before the table would make the codes grow). Raw bytes can be appended to build broken
// files.

#include <string>
#include <vector>

#include "zel/support/SupportDefs.h"

struct GIFFrame {
    int32 left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8> pixels;  // width x height indexes, rows in display order
    bool interlaced = false;
    std::vector<uint8> localTable;  // RGB triples; none when empty
};

class GIFWriter {
public:
    // The header; a global table of RGB triples when one is given (its entry count a power of
    // two from 2 to 256).
    GIFWriter(int32 width, int32 height, const std::vector<uint8>& globalTable = {}, const char* version = "GIF89a");

    // A graphic control block of the usual size 4, or of `size` bytes.
    GIFWriter& Control(int32 disposal, int32 delay, int32 transparentIndex = -1, uint8 size = 4);
    GIFWriter& Loop(int32 count);
    // A frame, its LZW data cut into sub-blocks of at most `blockSize` bytes; an end code
    // after `endAfter` pixels when that is not negative (the rest of the pixels follow it).
    GIFWriter& Frame(const GIFFrame& frame, int32 blockSize = 255, int32 endAfter = -1);
    GIFWriter& Raw(const std::vector<uint8>& bytes);
    GIFWriter& Trailer();

    const std::vector<uint8>& Bytes() const { return mBytes; }

private:
    void Add16(int32 value);
    void AddTable(const std::vector<uint8>& table);

    std::vector<uint8> mBytes;
};

// Table of `entries` colours: entry i is (i, 255 - i, i / 2), so every index is told apart.
std::vector<uint8> RampTable(int32 entries);
// A solid frame of `index`.
GIFFrame SolidFrame(int32 left, int32 top, int32 width, int32 height, uint8 index);
