#pragma once
// A push-driven JPEG decoder in a plain record-and-functions style. JPEGWrite takes whatever
// bytes have arrived and answers how many it used; 0 means "offer these again later, with
// more". After every band of rows (one MCU row) it calls the row callback, which turns the
// band into pixels with MakeColorSlice, so the picture shows while it loads.
//
// Supported: 8-bit baseline and extended-sequential Huffman JPEG and progressive Huffman JPEG,
// with one or three components, luma sampled 1x1, 2x1 or 2x2 with 1x1 chroma, and restart
// intervals. A sequential image whose components come in separate scans is kept as
// coefficients, like a progressive one, and refined scan by scan. Everything else is refused
// with one of the codes below; no data make the decoder crash, hang or read outside its
// buffers.

#include "zel/support/Rect.h"
#include "zel/support/SupportDefs.h"

#include <cstdlib>
#include <memory>
#include <vector>

class Pixels;

typedef int32 JPEGError;

enum : JPEGError {
    kJPEGOk = 0,
    kJPEGNoMemory = -1001,          // out of memory, or larger than the decoder will hold
    kJPEGBadData = -1002,           // bad or truncated data
    kJPEGNoSize = -1003,            // the data ended before the image size was known
    kJPEGNotJPEG = -1024,           // the data do not start with a start-of-image marker
    kJPEGBadFrame = -1027,          // frame header: precision other than 8, component count, ids
    kJPEGBadScan = -1028,           // scan header
    kJPEGUnsupported = -1029,       // unsupported marker, bad table or unsupported sampling
    kJPEGBadHuffmanCode = -1030,    // bad Huffman code in the entropy-coded data
};

// A short name for a result code, for error reports.
const char* JPEGErrorName(JPEGError error);

struct JPEGDecoder;
typedef JPEGError (*JPEGRowProc)(JPEGDecoder* decoder);

struct JPEGHuffmanTable {
    struct Lookahead {
        int16 value;  // the coefficient, or its size when length < 0
        int8 length;  // bits of code and magnitude; < 0: code only; 0: longer than 8 bits
        uint8 run;
    };
    bool defined;
    uint8 counts[17];
    uint8 symbols[256];
    int32 maxCode[18];     // -1 for a length without codes; maxCode[17] stops every search
    int32 valueOffset[17]; // index of a length's first symbol minus its smallest code
    Lookahead lookahead[256];
};

// A picture's coefficients, in zeroed memory that the system gives only where it is
// written: a large picture takes memory as its scans reach its blocks, not all at once.
struct JPEGCoefficients {
    struct Free {
        void operator()(int16* blocks) const { free(blocks); }
    };
    std::unique_ptr<int16[], Free> blocks;

    int16* data() const { return blocks.get(); }
    bool Allocate(size_t count)
    {
        blocks.reset(static_cast<int16*>(calloc(count ? count : 1, sizeof(int16))));
        return blocks != nullptr;
    }
};

// One frame component.
struct JPEGComponent {
    uint8 id, h, v, blocksPerMCU;
    uint8 quantTable;
    uint8 dcTable, acTable;
    uint8 dcAl, acAl, dcAh, acAh, ss, se;
    int32 dcPredictor;
    bool inScan;
    JPEGCoefficients coefficients;    // whole image, blocks of 64 in natural order
    std::vector<uint8> band;          // 8V rows of samples (the whole image without callback)
    int32 stride;
};

struct JPEGDecoder {
    static constexpr int32 kScanBufferSize = 8192;
    // Enough for the largest MCU the format allows, so a scan never decodes past its data
    // before a marker has ended it.
    static constexpr int32 kMinBuffered = 1536;
    // Zero bytes after the buffered data: the bit reader may run this far past them.
    static constexpr int32 kScanPadding = 2048;
    static constexpr int64 kMaxPixels = int64(1) << 26;
    static constexpr int32 kMaxSide = 32767;

    int32 state;
    int32 width, height;
    JPEGComponent comps[3];
    int32 frameComps, scanComps;
    int32 scanList[3];
    int16 quant[4][64];  // zig-zag order, scaled for the fast inverse transform and by 8
    JPEGHuffmanTable huffman[8];  // 0-3 DC, 4-7 AC
    JPEGRowProc drawRow;
    void* userData;
    bool sizeOnly;  // created with an empty rectangle: only the size is wanted

    // Frame geometry.
    int32 hMax, vMax, mcusPerRow, mcuRows, mcuWidth, mcuHeight;
    bool progressive, frameRead;
    bool coefficientMode;  // progressive, or sequential with separate component scans
    uint16 restartInterval;
    int32 scanCount;

    // Scan state.
    std::vector<uint8> scanBuffer;
    int32 fill, readPos;
    uint64 bits;
    int32 bitCount;
    uint8 marker;  // the marker that ended the buffered scan data; 0 while the data go on
    bool scanStarted;
    int32 band, mcuCounter, restartCountdown, scanMCUsPerRow, scanMCURows, scanTotalMCUs;
    int32 scanRow, scanColumn;  // of the MCU being decoded
    int32 eobrun;
    int32 firstDirtyBand, endDirtyBand;  // bands changed but not drawn yet
    JPEGError huffmanError;
    int32 pendingLength;
    alignas(16) int16 work[64];
};

// A new decoder, or null when memory is short. An empty bounds rectangle asks for the image
// size only (the decoder stops after the frame header). drawRow may be null: the band buffers
// then hold the whole image. eighthSize and drawRect are accepted for the interface's sake;
// the decoder always decodes the whole image at full size.
JPEGDecoder* NewJPEGDecoder(const ZRect* bounds, short eighthSize, JPEGRowProc drawRow, const ZRect* drawRect);
// Bytes used (0: offer them again with more), or a negative JPEGError. rect is ignored.
// A progressive image is drawn whenever the decoder has to wait for more data, and when it
// ends; a sequential one band by band as it is decoded.
int32 JPEGWrite(JPEGDecoder* decoder, const uint8* data, int32 length, ZRect* rect = nullptr);
void DisposeJPEGDecoder(JPEGDecoder* decoder);
// The image size as (0, 0, width, height) once the frame header has been read.
JPEGError JPEGBounds(const uint8* data, int32 length, ZRect* rect);
// Writes the whole buffer; 0 when the image ended, -1003 when the data ran out first.
JPEGError JPEGDecodeImage(JPEGDecoder* decoder, const uint8* data, int32 length);

// Converts the band just decoded (the decoder's current band) into rows of a 32-bit pixel
// buffer of the padded size (JPEGPaddedWidth x JPEGPaddedHeight), four bytes X, R, G, B a
// pixel, handing each row over with EndLine. Answers the rows of the image done so far.
int32 JPEGDrawBand(JPEGDecoder* decoder, Pixels* pixels);
int32 JPEGPaddedWidth(const JPEGDecoder* decoder);
// Draws now the bands of a progressive image that scans have changed since they were last
// drawn (JPEGWrite otherwise waits until it runs out of data).
JPEGError JPEGDrawChanged(JPEGDecoder* decoder);
// The row callback's work for an owner of a plain pixel buffer: (re)creates it at the padded
// size when it has another, then draws the band. kJPEGNoMemory when it cannot be made.
JPEGError JPEGDrawBandInto(JPEGDecoder* decoder, Pixels* pixels, int32* rowsDone);
int32 JPEGPaddedHeight(const JPEGDecoder* decoder);
