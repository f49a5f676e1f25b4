/*
 * Parses frame, scan, quantisation and Huffman segments into the decoder's fields, checking
 * lengths and values before they are used. The frame header must come first: it fixes the MCU
 * geometry, sets up the band buffers and moves state to 2, or to 5 when just the size is wanted. A
 * scan header needs that frame and the Huffman tables it names; it selects components, may
 * allocate coefficient memory and moves state to 3. Quantisation entries are stored premultiplied
 * for the inverse transform, and Huffman tables as canonical search limits plus an 8-bit
 * lookahead.
 */
#include "images/JPEGMarkers.h"

#include <cmath>
#include <cstring>
#include <new>

#include "images/JPEGOutput.h"

namespace {

// The fast inverse transform's scale factor for zig-zag position i, times 8192:
// s(u) x s(v) with s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16).
struct TransformScales {
    int32 scale[64];
    TransformScales()
    {
        // Position 0 gives 8192, which the shift by 10 in ReadQuantTables turns into a plain
        // factor of 8; position 1 gives floor(8192 x 1.38704) = 11362.
        for (int i = 0; i < 64; i++) {
            int u = kJPEGZigZag[i] / 8, v = kJPEGZigZag[i] % 8;
            auto s = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
            scale[i] = int32(std::floor(8192 * s(u) * s(v)));
        }
    }
};

// Built on the first call and shared by all decoders; C++ makes the initialisation of a local
// static thread-safe.
const TransformScales& Scales()
{
    static const TransformScales scales;
    return scales;
}

// Accepts the layouts that ColorRow can convert. With three components, component 0 is taken as
// luma and the other two as chroma.
bool ComponentSamplingDrawable(const JPEGDecoder* d)
{
    if (d->frameComps == 1)
        return true;
    const JPEGComponent& luma = d->comps[0];
    bool lumaOk = (luma.h == 1 && luma.v == 1) || (luma.h == 2 && luma.v == 1) || (luma.h == 2 && luma.v == 2);
    for (int i = 1; i < 3; i++)
        if (d->comps[i].h != 1 || d->comps[i].v != 1)
            return false;
    return lumaOk;
}

// The caller must have zeroed hMax and vMax, which only grow here, and checked frameComps against
// the segment length, since three bytes are read for each component.
JPEGError ReadComponents(JPEGDecoder* d, const uint8* p)
{
    int32 blocks = 0;
    for (int32 i = 0; i < d->frameComps; i++, p += 3) {
        JPEGComponent& comp = d->comps[i];
        comp.id = p[0];
        comp.h = p[1] >> 4;
        comp.v = p[1] & 15;
        comp.quantTable = p[2];
        if (comp.quantTable > 3)
            return kJPEGBadFrame;
        // Scan headers name components by id, so a duplicate would make the lookup in
        // ReadScanHeader ambiguous.
        for (int32 j = 0; j < i; j++)
            if (d->comps[j].id == comp.id)
                return kJPEGBadFrame;
        if (d->frameComps == 1)
            comp.h = comp.v = 1;  // one component: every MCU is one block, whatever it says
        if (comp.h == 0 || comp.v == 0 || comp.h > 2 || comp.v > 2 || (comp.h == 1 && comp.v == 2))
            return kJPEGUnsupported;
        comp.blocksPerMCU = uint8(comp.h * comp.v);
        blocks += comp.blocksPerMCU;
        d->hMax = std::max<int32>(d->hMax, comp.h);
        d->vMax = std::max<int32>(d->vMax, comp.v);
    }
    // The largest drawable layout, 2x2 luma with two 1x1 chroma components, has 4 + 1 + 1 = 6
    // blocks per MCU.
    if (blocks > 6 || !ComponentSamplingDrawable(d))
        return kJPEGUnsupported;
    return kJPEGOk;
}

}  // namespace

JPEGError ReadFrameHeader(JPEGDecoder* d, const uint8* p, int32 length)
{
    // A second frame header would change the geometry under buffers already sized from the first.
    if (d->frameRead)
        return kJPEGBadFrame;
    if (length < 6 || p[0] != 8)
        return kJPEGBadFrame;
    d->height = (p[1] << 8) | p[2];
    d->width = (p[3] << 8) | p[4];
    d->frameComps = p[5];
    // Two components cannot be drawn, four are CMYK; a height of 0 (set later by a DNL
    // segment) is not supported.
    if ((d->frameComps != 1 && d->frameComps != 3) || length != 6 + 3 * d->frameComps)
        return kJPEGBadFrame;
    if (d->width == 0 || d->height == 0)
        return kJPEGBadFrame;
    d->hMax = d->vMax = 0;
    if (JPEGError error = ReadComponents(d, p + 6))
        return error;
    // Tested before SetupDrawing allocates anything from these sizes; the product is formed in 64
    // bits.
    if (d->width > JPEGDecoder::kMaxSide || d->height > JPEGDecoder::kMaxSide ||
        int64(d->width) * d->height > JPEGDecoder::kMaxPixels)
        return kJPEGNoMemory;
    d->mcuWidth = 8 * d->hMax;
    d->mcuHeight = 8 * d->vMax;
    // Rounded up, so a partial MCU at the right or bottom edge counts as a whole one: width 100
    // with 16-pixel MCUs gives (100 + 15) / 16 = 7, or 112 padded columns.
    d->mcusPerRow = (d->width + d->mcuWidth - 1) / d->mcuWidth;
    d->mcuRows = (d->height + d->mcuHeight - 1) / d->mcuHeight;
    d->frameRead = true;
    if (d->sizeOnly) {
        d->state = 5;
        return kJPEGOk;
    }
    if (JPEGError error = SetupDrawing(d))
        return error;
    d->state = 2;
    return kJPEGOk;
}

namespace {

// Reserves 64 values per block for whole MCUs, in the MCU order DrawBandFromCoefficients reads.
// The memory starts zeroed, so coefficients that no scan has delivered yet count as 0. The mode is
// switched on after all components have their memory.
JPEGError AllocateCoefficients(JPEGDecoder* d)
{
    for (int32 i = 0; i < d->frameComps; i++) {
        JPEGComponent& comp = d->comps[i];
        if (!comp.coefficients.Allocate(size_t(d->mcusPerRow) * size_t(d->mcuRows) * comp.blocksPerMCU * 64))
            return kJPEGNoMemory;
    }
    d->coefficientMode = true;
    return kJPEGOk;
}

// Takes the three bytes that end a scan header: first coefficient, last coefficient, and the two
// bit positions packed in one byte. It stores them through scanList, which must be filled before.
JPEGError ReadSpectralSelection(JPEGDecoder* d, const uint8* p)
{
    int32 ss = p[0], se = p[1], ah = p[2] >> 4, al = p[2] & 15;
    if (!d->progressive)
        return kJPEGOk;  // always the whole block in one pass
    if (ss > se || se > 63 || ah > 13 || al > 13)
        return kJPEGBadScan;
    // A progressive DC scan may cover several components but holds coefficient 0 alone, while an
    // AC scan belongs to one component. Their bit positions go to separate fields, so neither kind
    // overwrites the other's.
    if (ss == 0) {
        if (se != 0)
            return kJPEGBadScan;
        for (int32 i = 0; i < d->scanComps; i++) {
            JPEGComponent& comp = d->comps[d->scanList[i]];
            comp.dcAh = uint8(ah), comp.dcAl = uint8(al), comp.ss = 0, comp.se = 0;
        }
        return kJPEGOk;
    }
    if (d->scanComps != 1)
        return kJPEGBadScan;
    JPEGComponent& comp = d->comps[d->scanList[0]];
    comp.acAh = uint8(ah), comp.acAl = uint8(al), comp.ss = uint8(ss), comp.se = uint8(se);
    return kJPEGOk;
}

// Whether the tables the scan will read exist.
bool ScanTablesDefined(const JPEGDecoder* d)
{
    for (int32 i = 0; i < d->scanComps; i++) {
        const JPEGComponent& comp = d->comps[d->scanList[i]];
        // Uses the ss and dcAh that ReadSpectralSelection has just stored. A DC refinement scan
        // (dcAh not 0) carries plain bits and needs no Huffman table.
        bool dcScan = !d->progressive || comp.ss == 0;
        bool needsDC = dcScan && (!d->progressive || comp.dcAh == 0);
        bool needsAC = !d->progressive || comp.ss != 0;
        if ((needsDC && !d->huffman[comp.dcTable].defined) || (needsAC && !d->huffman[comp.acTable].defined))
            return false;
    }
    return true;
}

}  // namespace

JPEGError ReadScanHeader(JPEGDecoder* d, const uint8* p, int32 length)
{
    if (!d->frameRead || length < 1)
        return kJPEGBadScan;
    d->scanComps = p[0];
    // One count byte, two bytes per component and three closing bytes: a scan of three components
    // is 4 + 2 x 3 = 10 bytes long.
    if (d->scanComps < 1 || d->scanComps > d->frameComps || length != 4 + 2 * d->scanComps)
        return kJPEGBadScan;
    // Cleared for the whole frame first, so that the inScan test below catches a component listed
    // twice in this scan.
    for (int32 i = 0; i < d->frameComps; i++)
        d->comps[i].inScan = false;
    for (int32 i = 0; i < d->scanComps; i++) {
        const uint8* spec = p + 1 + 2 * i;
        int32 found = -1;
        for (int32 j = 0; j < d->frameComps; j++)
            if (d->comps[j].id == spec[0])
                found = j;
        if (found < 0 || d->comps[found].inScan)
            return kJPEGBadScan;
        int32 td = spec[1] >> 4, ta = spec[1] & 15;
        if (td > 7 || ta > 3)
            return kJPEGBadScan;
        JPEGComponent& comp = d->comps[found];
        comp.inScan = true;
        comp.dcTable = uint8(td);
        comp.acTable = uint8(4 + ta);
        d->scanList[i] = found;
    }
    if (JPEGError error = ReadSpectralSelection(d, p + 1 + 2 * d->scanComps))
        return error;
    if (!ScanTablesDefined(d))
        return kJPEGBadScan;
    // A sequential image whose components come in separate scans is gathered as
    // coefficients, so every scan adds to the picture instead of replacing it.
    if (!d->coefficientMode && (d->progressive || (d->scanCount == 0 && d->scanComps < d->frameComps)))
        if (JPEGError error = AllocateCoefficients(d))
            return error;
    d->state = 3;
    return kJPEGOk;
}

JPEGError ReadQuantTables(JPEGDecoder* d, const uint8* p, int32 length)
{
    const TransformScales& scales = Scales();
    while (length > 0) {
        int32 precision = p[0] >> 4, table = p[0] & 15;
        int32 size = precision == 0 ? 64 : 128;
        // Tested before the entries are read, because one segment may hold several tables back to
        // back.
        if (table > 3 || precision > 1 || length < 1 + size)
            return kJPEGUnsupported;
        for (int32 i = 0; i < 64; i++) {
            // 16-bit entries are capped at 255, which keeps the scaled value below 4000 and so
            // within int16. An entry of 16 at position 0 becomes (16 x 8192 + 512) >> 10 = 128.
            int32 value = precision == 0 ? p[1 + i] : std::min((p[1 + 2 * i] << 8) | p[2 + 2 * i], 255);
            d->quant[table][i] = int16((value * scales.scale[i] + 512) >> 10);
        }
        p += 1 + size;
        length -= 1 + size;
    }
    return kJPEGOk;
}

namespace {

// Turns magnitude bits into a signed value; a leading 0 bit means negative. With size 3, bits 101
// give 5 and bits 010 give 2 - 8 + 1 = -5. Size 0 is handled apart, as the shift by size - 1 would
// be undefined.
inline int32 Extend(int32 bits, int32 size)
{
    return size == 0 ? 0 : bits >= (1 << (size - 1)) ? bits : bits - (1 << size) + 1;
}

// Assigns canonical codes, so that valueOffset[length] + code indexes symbols. With two codes of
// length 2 and one of length 3, the first two are 00 and 01; the third is 100, with offset 2 - 4 =
// -2, which leads to symbol 2.
bool BuildCodes(JPEGHuffmanTable& t)
{
    int32 code = 0, index = 0;
    for (int32 length = 1; length <= 16; length++) {
        t.valueOffset[length] = index - code;
        t.maxCode[length] = t.counts[length] ? code + t.counts[length] - 1 : -1;
        code += t.counts[length];
        index += t.counts[length];
        if (code > (1 << length))
            return false;  // more codes than the length can hold
        code <<= 1;
    }
    t.maxCode[17] = 0xFFFFF;
    return true;
}

// Resolves each possible 8-bit prefix in advance, so it needs the limits from BuildCodes. Lengths
// are tried from the shortest, and the first whose limit is not exceeded holds the code.
void BuildLookahead(JPEGHuffmanTable& t)
{
    for (int32 p = 0; p < 256; p++) {
        t.lookahead[p] = {0, 0, 0};
        for (int32 length = 1; length <= 8; length++) {
            int32 code = p >> (8 - length);
            if (code > t.maxCode[length])
                continue;
            uint8 symbol = t.symbols[t.valueOffset[length] + code];
            int32 run = symbol >> 4, size = symbol & 15;
            // When the magnitude bits do not fit in the 8 bits too, just the code is resolved and
            // the size kept. Otherwise both are: a 2-bit code 01 with size 3 and prefix 01101000
            // gives value 5 and length 5.
            if (length + size > 8) {
                t.lookahead[p] = {int16(size), int8(-length), uint8(run)};
            } else {
                int32 bits = (p >> (8 - length - size)) & ((1 << size) - 1);
                t.lookahead[p] = {int16(Extend(bits, size)), int8(length + size), uint8(run)};
            }
            break;
        }
    }
}

}  // namespace

JPEGError ReadHuffmanTables(JPEGDecoder* d, const uint8* p, int32 length)
{
    while (length > 0) {
        if (length < 17)
            return kJPEGUnsupported;
        int32 tc = p[0] >> 4, th = p[0] & 15;
        if (tc > 1 || th > (d->progressive ? 3 : 1))
            return kJPEGUnsupported;
        JPEGHuffmanTable& t = d->huffman[th + 4 * tc];
        int32 total = 0;
        t.counts[0] = 0;
        for (int32 i = 1; i <= 16; i++)
            total += t.counts[i] = p[i];
        if (total > 255 || length < 17 + total)
            return kJPEGUnsupported;
        memset(t.symbols, 0, sizeof t.symbols);
        memcpy(t.symbols, p + 17, size_t(total));
        // Stays false if BuildCodes fails, so ScanTablesDefined refuses a scan that names a
        // half-built table.
        t.defined = false;
        if (!BuildCodes(t))
            return kJPEGUnsupported;
        BuildLookahead(t);
        t.defined = true;
        p += 17 + total;
        length -= 17 + total;
    }
    return kJPEGOk;
}
