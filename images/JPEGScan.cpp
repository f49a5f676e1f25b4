#include "images/JPEGScan.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "images/JPEGOutput.h"

namespace {

constexpr uint8 kMarkerEOI = 0xD9;
const int16 kUnitQuant[64] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

inline int16 Saturate(int32 value)
{
    return int16(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// Far beyond any value valid data reach, and small enough that nothing overflows.
inline int32 ClampPredictor(int32 value)
{
    return value < -65535 ? -65535 : value > 65535 ? 65535 : value;
}

// The bit reader. Bits are kept left-aligned in a 64-bit word; the scan buffer's zero padding
// lets it load past the data, and the caller checks afterwards how far it went.
struct BitReader {
    const uint8* buffer;
    int32 pos;
    uint64 bits;
    int32 count;

    inline void Fill()
    {
        if (count <= 32) {
            const uint8* p = buffer + pos;
            uint32 word = uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3];
            bits |= uint64(word) << (32 - count);
            pos += 4;
            count += 32;
        }
    }
    inline int32 Peek(int32 n) const { return int32(bits >> (64 - n)); }
    inline void Skip(int32 n)
    {
        bits <<= n;
        count -= n;
    }
    inline int32 Get(int32 n)
    {
        if (n == 0)
            return 0;
        int32 value = Peek(n);
        Skip(n);
        return value;
    }
};

inline int32 Extend(int32 bits, int32 size)
{
    return size == 0 ? 0 : bits >= (1 << (size - 1)) ? bits : bits - (1 << size) + 1;
}

// One Huffman symbol with its magnitude bits: the value, and the run through `run`.
// A code longer than 16 bits records the error and gives 0.
inline int32 DecodeSymbol(JPEGDecoder* d, BitReader& in, const JPEGHuffmanTable& t, int32& run)
{
    in.Fill();
    const JPEGHuffmanTable::Lookahead& e = t.lookahead[in.Peek(8)];
    if (e.length > 0) {
        in.Skip(e.length);
        run = e.run;
        return e.value;
    }
    if (e.length < 0) {
        in.Skip(-e.length);
        run = e.run;
        return Extend(in.Get(e.value), e.value);
    }
    int32 length = 9;
    int32 code = in.Peek(length);
    while (code > t.maxCode[length]) {
        if (++length > 16) {
            d->huffmanError = kJPEGBadHuffmanCode;
            run = 0;
            return 0;
        }
        code = in.Peek(length);
    }
    in.Skip(length);
    uint8 symbol = t.symbols[t.valueOffset[length] + code];
    run = symbol >> 4;
    int32 size = symbol & 15;
    return Extend(in.Get(size), size);
}

// The DC difference of a block added to the component's predictor; false for a bad code.
inline bool DecodeDC(JPEGDecoder* d, BitReader& in, JPEGComponent& comp)
{
    int32 run;
    int32 value = DecodeSymbol(d, in, d->huffman[comp.dcTable], run);
    if (run != 0) {
        d->huffmanError = kJPEGBadHuffmanCode;
        return false;
    }
    comp.dcPredictor = ClampPredictor(comp.dcPredictor + value);
    return true;
}

// A whole block of a sequential scan: coefficients times q into the cleared block. Answers
// whether an AC coefficient was stored.
bool DecodeBlock(JPEGDecoder* d, BitReader& in, JPEGComponent& comp, const int16* q, int16* block)
{
    if (!DecodeDC(d, in, comp))
        return false;
    bool anyAC = false;
    block[0] = Saturate(comp.dcPredictor * q[0]);
    const JPEGHuffmanTable& ac = d->huffman[comp.acTable];
    for (int32 k = 1; k < 64;) {
        int32 run;
        int32 value = DecodeSymbol(d, in, ac, run);
        if (value == 0) {
            if (run != 15)
                break;
            k += 16;
            continue;
        }
        k += run;
        if (k > 63)
            break;
        block[kJPEGZigZag[k]] = Saturate(value * q[k]);
        anyAC = true;
        k++;
    }
    return anyAC;
}

void DecodeDCFirst(JPEGDecoder* d, BitReader& in, JPEGComponent& comp, int16* block)
{
    if (DecodeDC(d, in, comp))
        block[0] = int16(uint32(comp.dcPredictor) << comp.dcAl);
}

void DecodeDCRefine(BitReader& in, JPEGComponent& comp, int16* block)
{
    in.Fill();
    if (in.Get(1))
        block[0] = int16(block[0] | (1 << comp.dcAl));
}

void DecodeACFirst(JPEGDecoder* d, BitReader& in, JPEGComponent& comp, int16* block)
{
    if (d->eobrun > 0) {
        d->eobrun--;
        return;
    }
    const JPEGHuffmanTable& ac = d->huffman[comp.acTable];
    for (int32 k = comp.ss; k <= comp.se;) {
        int32 run;
        int32 value = DecodeSymbol(d, in, ac, run);
        if (value == 0) {
            if (run < 15) {
                in.Fill();
                d->eobrun = (1 << run) - 1 + in.Get(run);
                return;
            }
            k += 16;
            continue;
        }
        k += run;
        if (k > comp.se) {
            d->huffmanError = kJPEGBadHuffmanCode;
            return;
        }
        block[kJPEGZigZag[k]] = int16(uint32(value) << comp.acAl);
        k++;
    }
}

// Adds a correction bit to a coefficient that is already non-zero.
inline void Refine(BitReader& in, int16& coefficient, int32 p1)
{
    in.Fill();
    if (in.Get(1) && (coefficient & p1) == 0)
        coefficient = int16(coefficient >= 0 ? coefficient + p1 : coefficient - p1);
}

void DecodeACRefine(JPEGDecoder* d, BitReader& in, JPEGComponent& comp, int16* block)
{
    const int32 p1 = 1 << comp.acAl;
    int32 k = comp.ss;
    const JPEGHuffmanTable& ac = d->huffman[comp.acTable];
    if (d->eobrun == 0) {
        for (; k <= comp.se; k++) {
            int32 run;
            int32 value = DecodeSymbol(d, in, ac, run);
            if (value == 0 && run < 15) {
                in.Fill();
                d->eobrun = (1 << run) + in.Get(run);
                break;
            }
            // Skip `run` zero coefficients, refining the non-zero ones passed on the way.
            for (; k <= comp.se; k++) {
                int16& c = block[kJPEGZigZag[k]];
                if (c != 0)
                    Refine(in, c, p1);
                else if (--run < 0)
                    break;
            }
            if (value != 0) {
                if (k > comp.se) {
                    d->huffmanError = kJPEGBadHuffmanCode;
                    return;
                }
                block[kJPEGZigZag[k]] = int16(value > 0 ? p1 : -p1);
            }
        }
    }
    if (d->eobrun > 0) {
        for (; k <= comp.se; k++) {
            int16& c = block[kJPEGZigZag[k]];
            if (c != 0)
                Refine(in, c, p1);
        }
        d->eobrun--;
    }
}

// The reader is copied into a local, so that it stays in registers while coefficients and
// the decoder's fields are written.
void DecodeCoefficientBlock(JPEGDecoder* d, BitReader& reader, JPEGComponent& comp, int16* block)
{
    BitReader in = reader;
    if (!d->progressive)
        DecodeBlock(d, in, comp, kUnitQuant, block);
    else if (comp.ss == 0)
        comp.dcAh == 0 ? DecodeDCFirst(d, in, comp, block) : DecodeDCRefine(in, comp, block);
    else
        comp.acAh == 0 ? DecodeACFirst(d, in, comp, block) : DecodeACRefine(d, in, comp, block);
    reader = in;
}

int16* CoefficientBlock(JPEGComponent& comp, int32 mcu, int32 blockX, int32 blockY)
{
    return comp.coefficients.data() + (size_t(mcu) * comp.blocksPerMCU + size_t(blockX + comp.h * blockY)) * 64;
}

bool Interleaved(const JPEGDecoder* d)
{
    return d->scanComps > 1 || d->frameComps == 1;
}

// Decodes the interleaved MCU at mcuCounter: straight into the band buffers for a sequential
// image, into the coefficient buffers otherwise.
void DecodeInterleavedMCU(JPEGDecoder* d, BitReader& in)
{
    int32 column = d->scanColumn;
    int32 band = d->scanRow;
    for (int32 i = 0; i < d->scanComps; i++) {
        JPEGComponent& comp = d->comps[d->scanList[i]];
        for (int32 by = 0; by < comp.v; by++) {
            for (int32 bx = 0; bx < comp.h; bx++) {
                if (d->coefficientMode) {
                    DecodeCoefficientBlock(d, in, comp, CoefficientBlock(comp, d->mcuCounter, bx, by));
                    continue;
                }
                memset(d->work, 0, sizeof d->work);
                uint8* out = BandSamples(d, comp, column, band, bx, by);
                if (DecodeBlock(d, in, comp, d->quant[comp.quantTable], d->work))
                    TransformBlock(d->work, out, comp.stride);
                else
                    FillBlock(d->work[0], out, comp.stride);
            }
        }
    }
}

// One block of a scan of a single component in a multi-component image: block (r, c) of the
// scan belongs to the frame MCU (r / V, c / H).
void DecodeSingleBlock(JPEGDecoder* d, BitReader& in)
{
    JPEGComponent& comp = d->comps[d->scanList[0]];
    int32 r = d->scanRow, c = d->scanColumn;
    // H and V are 1 or 2.
    int32 mcu = (r >> (comp.v - 1)) * d->mcusPerRow + (c >> (comp.h - 1));
    DecodeCoefficientBlock(d, in, comp, CoefficientBlock(comp, mcu, c & (comp.h - 1), r & (comp.v - 1)));
}

void StartScan(JPEGDecoder* d)
{
    if (Interleaved(d)) {
        d->scanMCUsPerRow = d->mcusPerRow;
        d->scanMCURows = d->mcuRows;
    } else {
        const JPEGComponent& comp = d->comps[d->scanList[0]];
        int32 w = d->mcuWidth / comp.h, h = d->mcuHeight / comp.v;
        d->scanMCUsPerRow = (d->width + w - 1) / w;
        d->scanMCURows = (d->height + h - 1) / h;
    }
    d->scanTotalMCUs = d->scanMCUsPerRow * d->scanMCURows;
    d->mcuCounter = 0;
    d->scanRow = d->scanColumn = 0;
    d->band = 0;
    d->scanStarted = true;
    d->scanCount++;
}

void StartRestartInterval(JPEGDecoder* d, BitReader& in)
{
    for (int32 i = 0; i < d->scanComps; i++)
        d->comps[d->scanList[i]].dcPredictor = 0;
    d->eobrun = 0;
    d->restartCountdown = d->restartInterval ? d->restartInterval : d->scanTotalMCUs;
    in.Skip(in.count & 7);  // the interval before ended on a byte boundary
}

// Moves on to the next MCU; answers the frame band the one just decoded completed, or -1.
int32 AdvanceMCU(JPEGDecoder* d)
{
    d->restartCountdown--;
    d->mcuCounter++;
    if (++d->scanColumn < d->scanMCUsPerRow && d->mcuCounter != d->scanTotalMCUs)
        return -1;
    int32 scanRow = d->scanRow;
    d->scanColumn = 0;
    d->scanRow++;
    if (Interleaved(d))
        return scanRow;
    int32 v = d->comps[d->scanList[0]].v;
    if ((scanRow + 1) % v != 0 && d->mcuCounter != d->scanTotalMCUs)
        return -1;
    return scanRow / v;
}

// An image kept as coefficients marks every band an MCU changed, and draws them when the
// decoder runs out of data (FlushBands), so bands that later scans already in hand would
// change again are not drawn in between, and what is drawn never depends on how the data
// were cut.
void MarkBand(JPEGDecoder* d, int32 band)
{
    d->firstDirtyBand = std::min(d->firstDirtyBand, band);
    d->endDirtyBand = std::max(d->endDirtyBand, band + 1);
}

// A band of a sequential image is drawn once it is complete.
JPEGError FinishBand(JPEGDecoder* d, int32 band)
{
    if (d->coefficientMode)
        return kJPEGOk;
    d->band = band;
    if (d->drawRow && d->drawRow(d) != 0)
        return kJPEGNoMemory;
    return kJPEGOk;
}

// Bytes of the buffered data the reader has not taken yet (negative: it has run past them).
inline int32 Unread(const JPEGDecoder* d, const BitReader& in)
{
    return d->fill - (in.pos - in.count / 8);
}

JPEGError DecodeScanMCUs(JPEGDecoder* d)
{
    BitReader in{d->scanBuffer.data(), d->readPos, d->bits, d->bitCount};
    if (!d->scanStarted) {
        StartScan(d);
        StartRestartInterval(d, in);
    }
    bool interleaved = Interleaved(d);
    while (d->mcuCounter < d->scanTotalMCUs) {
        if (!d->marker && Unread(d, in) < JPEGDecoder::kMinBuffered)
            break;
        if (d->restartCountdown == 0)
            StartRestartInterval(d, in);
        interleaved ? DecodeInterleavedMCU(d, in) : DecodeSingleBlock(d, in);
        if (d->coefficientMode)
            MarkBand(d, interleaved ? d->scanRow : d->scanRow >> (d->comps[d->scanList[0]].v - 1));
        if (Unread(d, in) < -8)
            d->huffmanError = kJPEGBadHuffmanCode;
        if (d->huffmanError && d->marker) {
            // The data were cut short and a marker closes them: the scan ends with the
            // rows decoded so far, as if its last MCU had come.
            d->huffmanError = 0;
            d->mcuCounter = d->scanTotalMCUs;
            break;
        }
        if (d->huffmanError)
            return d->huffmanError;
        int32 band = AdvanceMCU(d);
        if (band >= 0)
            if (JPEGError error = FinishBand(d, band))
                return error;
    }
    d->readPos = in.pos;
    d->bits = in.bits;
    d->bitCount = in.count;
    if (d->mcuCounter == d->scanTotalMCUs)
        d->state = 4;
    return kJPEGOk;
}

// Copies entropy-coded bytes into the scan buffer, dropping stuffed zeros, fill bytes and
// restart markers, up to a marker or until the buffer is full. Answers the bytes used.
int32 CopyScanBytes(JPEGDecoder* d, const uint8* data, int32 length)
{
    uint8* out = d->scanBuffer.data();
    int32 i = 0;
    while (i < length && d->fill < JPEGDecoder::kScanBufferSize) {
        const uint8* start = data + i;
        int32 room = std::min(length - i, JPEGDecoder::kScanBufferSize - d->fill);
        const void* ff = memchr(start, 0xFF, size_t(room));
        int32 plain = ff ? int32(static_cast<const uint8*>(ff) - start) : room;
        memcpy(out + d->fill, start, size_t(plain));
        d->fill += plain;
        i += plain;
        if (!ff)
            continue;
        if (i + 1 >= length)
            break;  // a 0xFF at the end is looked at again with what follows
        uint8 next = data[i + 1];
        if (next == 0x00) {
            out[d->fill++] = 0xFF;
            i += 2;
        } else if (next == 0xFF) {
            i += 1;
        } else if (next >= 0xD0 && next <= 0xD7) {
            i += 2;
        } else {
            d->marker = next;
            if (next == kMarkerEOI)
                i += 2;
            break;
        }
    }
    memset(out + d->fill, 0, JPEGDecoder::kScanPadding);
    return i;
}

// Moves the bytes the reader has not loaded to the front of the buffer.
void CompactScanBuffer(JPEGDecoder* d)
{
    int32 keep = std::max(d->fill - d->readPos, 0);
    memmove(d->scanBuffer.data(), d->scanBuffer.data() + d->readPos, size_t(keep));
    d->fill = keep;
    d->readPos = 0;
    memset(d->scanBuffer.data() + d->fill, 0, JPEGDecoder::kScanPadding);
}

}  // namespace

JPEGError FlushBands(JPEGDecoder* d)
{
    int32 first = d->firstDirtyBand, end = d->endDirtyBand;
    d->firstDirtyBand = INT32_MAX;
    d->endDirtyBand = 0;
    for (int32 band = first; band < end; band++) {
        DrawBandFromCoefficients(d, band);
        d->band = band;
        if (d->drawRow && d->drawRow(d) != 0)
            return kJPEGNoMemory;
    }
    return kJPEGOk;
}

void ResetScanState(JPEGDecoder* d)
{
    d->fill = d->readPos = 0;
    d->bits = 0;
    d->bitCount = 0;
    d->marker = 0;
    d->scanStarted = false;
    d->band = d->mcuCounter = d->restartCountdown = 0;
    d->eobrun = 0;
    d->huffmanError = 0;
    if (!d->scanBuffer.empty())
        memset(d->scanBuffer.data(), 0, JPEGDecoder::kScanPadding);
}

int32 DecodeScanData(JPEGDecoder* d, const uint8* data, int32 length)
{
    int32 used = 0;
    for (;;) {
        used += CopyScanBytes(d, data + used, length - used);
        bool full = d->fill >= JPEGDecoder::kScanBufferSize;
        if (JPEGError error = DecodeScanMCUs(d))
            return error;
        if (d->state == 4) {
            bool ended = d->marker == kMarkerEOI;
            ResetScanState(d);
            if (ended) {
                d->state = 5;
                return length;
            }
            int32 skipped = SkipToNextMarker(d, data + used, length - used);
            return skipped < 0 ? skipped : used + skipped;
        }
        if (d->marker) {
            // The scan ended before its last MCU: decoding on past the data is what tells.
            return kJPEGBadHuffmanCode;
        }
        CompactScanBuffer(d);
        if (used == length || !full)
            return used;
    }
}

int32 SkipToNextMarker(JPEGDecoder* d, const uint8* data, int32 length)
{
    if (!d->coefficientMode) {
        d->state = 5;
        return length;
    }
    for (int32 i = 0; i + 1 < length; i++) {
        if (data[i] != 0xFF)
            continue;
        uint8 next = data[i + 1];
        if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7))
            continue;
        if (next == kMarkerEOI) {
            d->state = 5;
            return i + 2;
        }
        if (next == 0xC4 || next == 0xDA || next == 0xDB || next == 0xDD || next == 0xFE ||
            (next >= 0xE0 && next <= 0xEF)) {
            d->state = 2;
            return i;
        }
        return kJPEGBadData;
    }
    return length > 0 && data[length - 1] == 0xFF ? length - 1 : length;
}
