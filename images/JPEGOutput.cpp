/*
 * Turns coefficients into samples and samples into 32-bit pixels. SetupDrawing sizes each
 * component's band buffer; TransformBlock and FillBlock write 8x8 blocks into it at the address
 * BandSamples gives, and MakeColorSlice converts the finished rows. For images kept as
 * coefficients, DrawBandFromCoefficients dequantises and transforms a whole band first. With a row
 * callback the buffers hold one MCU row and are reused, so a band must be converted before the
 * next one is decoded; without a callback they hold the whole image.
 */
#include "images/JPEGOutput.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "draw/Pixels.h"

// Maps a zig-zag position to its place in a block stored row by row: position 2 is index 8, the
// start of the second row. The 16 extra entries keep an index that overshoots 63, up to 79, inside
// the block.
const uint8 kJPEGZigZag[64 + 16] = {
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

JPEGError SetupDrawing(JPEGDecoder* d)
{
    // The stride covers whole MCUs: width 100 with 2x2 luma has 7 MCUs per row, so luma rows take
    // 112 bytes and chroma rows 56. A buffer that already exists is kept if its stride agrees.
    for (int32 i = 0; i < d->frameComps; i++) {
        JPEGComponent& comp = d->comps[i];
        int32 stride = 8 * comp.h * d->mcusPerRow;
        if (!comp.band.empty()) {
            if (comp.stride != stride)
                return kJPEGBadData;
            continue;
        }
        size_t rows = size_t(8 * comp.v) * (d->drawRow ? 1 : size_t(d->mcuRows));
        try {
            comp.band.assign(rows * size_t(stride), 0);
        } catch (const std::bad_alloc&) {
            return kJPEGNoMemory;
        }
        comp.stride = stride;
    }
    return kJPEGOk;
}

namespace {

// 4096 x sqrt(2), 2.613126, 0.765367 and 1.082392.
constexpr int32 kSqrt2 = 5792;
constexpr int32 k2613 = 10703;
constexpr int32 k0765 = 3134;
constexpr int32 k1082 = 4433;

// Products are formed in 64 bits, so strong edges never wrap.
inline int32 Mul(int32 value, int32 constant)
{
    return int32((int64(value) * constant) >> 12);
}

// The coefficients carry a factor of 8 in each direction; the level shift of 128 and the
// rounding go in before the last shift.
constexpr int32 kTransformBias = (128 << 6) + 32;

inline uint8 Clamp(int32 value)
{
    return uint8(std::clamp(value, 0, 255));
}

// One row of the one-dimensional transform, written as a column of out. `Store` writes
// output number i.
template <typename In, typename Store>
inline void TransformRow(const In* x, Store store)
{
    // With x[0] alone the output is constant, so the arithmetic can be skipped; this is frequent,
    // since quantisation leaves many zeros.
    if (!(x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7])) {
        for (int i = 0; i < 8; i++)
            store(i, int32(x[0]));
        return;
    }
    // The even inputs give t0 to t3, which outputs i and 7 - i share. Without odd inputs the row
    // is therefore symmetric, and the next test ends early.
    int32 t10 = x[0] + x[4], t11 = x[0] - x[4];
    int32 t13 = x[2] + x[6];
    int32 t12 = Mul(x[2] - x[6], kSqrt2) - t13;
    int32 t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
    if (!(x[1] | x[3] | x[5] | x[7])) {
        store(0, t0), store(1, t1), store(2, t2), store(3, t3);
        store(4, t3), store(5, t2), store(6, t1), store(7, t0);
        return;
    }
    // The odd inputs give t4 to t7, each built from the one before, so the order of these lines
    // matters. They are added to one output of a mirrored pair and subtracted from the other.
    int32 z10 = x[5] - x[3], z12 = x[1] - x[7], z11 = x[1] + x[7], z13 = x[5] + x[3];
    int32 t7 = z11 + z13;
    int32 m0 = Mul(z10, k2613), m1 = Mul(z10 - z12, k0765), m2 = Mul(z12, k1082);
    int32 t6 = (m2 - m1) - t7;
    int32 t5 = Mul(z11 - z13, kSqrt2) - t6;
    int32 t4 = (m1 - m0) + t5;
    store(0, t0 + t7), store(1, t1 + t6), store(2, t2 + t5), store(3, t3 - t4);
    store(4, t3 + t4), store(5, t2 - t5), store(6, t1 - t6), store(7, t0 - t7);
}

}  // namespace

// Expects dequantised coefficients in natural order. Each pass writes its rows as columns, so the
// first leaves the block transposed and the second turns it upright again. Values stay in 32 bits
// between the passes; rounding, level shift and clamping come once, at the end.
void TransformBlock(const int16* in, uint8* out, int32 stride)
{
    int32 work[64];
    for (int r = 0; r < 8; r++)
        TransformRow(in + r * 8, [&](int i, int32 value) { work[i * 8 + r] = value; });
    for (int r = 0; r < 8; r++)
        TransformRow(work + r * 8, [&](int i, int32 value) { out[i * stride + r] = Clamp((value + kTransformBias) >> 6); });
}

// Gives the samples TransformBlock would give for a block with nothing but a dequantised DC value,
// using the same bias and shift: dc 0 gives 8224 >> 6 = 128, and dc 128 gives 130.
void FillBlock(int32 dc, uint8* out, int32 stride)
{
    uint8 sample = Clamp((dc + kTransformBias) >> 6);
    for (int r = 0; r < 8; r++)
        memset(out + r * stride, sample, 8);
}

// With a callback the buffer holds just the current band, so the band number adds no offset. For
// 2x2 luma, column 3 and block (1, 1) then lie 8 rows down and 3 x 16 + 8 = 56 samples in.
uint8* BandSamples(JPEGDecoder* d, JPEGComponent& comp, int32 column, int32 band, int32 blockX, int32 blockY)
{
    int32 row = d->drawRow ? 0 : band * 8 * comp.v;
    return comp.band.data() + size_t(row + 8 * blockY) * size_t(comp.stride) + size_t(column * 8 * comp.h + 8 * blockX);
}

// Reads the stored coefficients without changing them, so a band can be drawn again after later
// scans refine it. coefficientMode memory must exist for all components.
void DrawBandFromCoefficients(JPEGDecoder* d, int32 band)
{
    for (int32 i = 0; i < d->frameComps; i++) {
        JPEGComponent& comp = d->comps[i];
        const int16* q = d->quant[comp.quantTable];
        // The tables are in zig-zag order but the coefficients in natural order, so the factors
        // are rearranged once per component.
        int32 natural[64];
        for (int k = 0; k < 64; k++)
            natural[kJPEGZigZag[k]] = q[k];
        int16 block[64];
        for (int32 column = 0; column < d->mcusPerRow; column++) {
            const int16* coefficients = comp.coefficients.data() +
                size_t(band * d->mcusPerRow + column) * comp.blocksPerMCU * 64;
            for (int32 b = 0; b < comp.blocksPerMCU; b++, coefficients += 64) {
                // Damaged data can give products beyond 16 bits; they are clamped, as a plain cast
                // would wrap and flip the sign.
                for (int k = 0; k < 64; k++)
                    block[k] = int16(std::clamp(coefficients[k] * natural[k], -32768, 32767));
                // Blocks lie row by row within the MCU: with h = 2, block 2 has x = 2 % 2 = 0 and
                // y = 2 / 2 = 1.
                TransformBlock(block, BandSamples(d, comp, column, band, b % comp.h, b / comp.h), comp.stride);
            }
        }
    }
}

namespace {

// The standard conversion: R = Y + 1.402 Cr, G = Y - 0.34414 Cb - 0.71414 Cr, B = Y + 1.772 Cb,
// in 16-bit fixed point, one table entry per chroma value; and a clamping table for sums
// from -384 to 639.
struct ColorTables {
    std::array<int32, 256> red, greenFromCb, greenFromCr, blue;
    std::array<uint8, 1024> clamp;
    ColorTables()
    {
        for (int32 i = 0; i < 256; i++) {
            int32 c = i - 128;
            // Red and blue are rounded to whole steps here: Cr 255 gives (91881 x 127 + 32768) >>
            // 16 = 178. The green parts stay in fixed point, with the rounding term in just one of
            // them, because ColorRow adds them before shifting.
            red[i] = (91881 * c + 32768) >> 16;
            blue[i] = (116130 * c + 32768) >> 16;
            greenFromCb[i] = -22554 * c;
            greenFromCr[i] = -46802 * c + 32768;
        }
        // Luma plus a chroma term ranges from -227 to 480, well inside what the table covers.
        for (int32 i = 0; i < 1024; i++)
            clamp[size_t(i)] = uint8(std::clamp(i - 384, 0, 255));
    }
};

const ColorTables& Tables()
{
    static const ColorTables tables;
    return tables;
}

inline void Store(uint8* out, uint32 pixel)
{
    // The copy needs no alignment of out. The bytes land in the order X, R, G, B on a
    // little-endian machine, where the low byte comes first.
    memcpy(out, &pixel, 4);  // bytes X, R, G, B
}

void GreyRow(const uint8* luma, uint8* out, int32 width)
{
    // The multiplication copies luma into three bytes at once: 0x80 becomes 0x80808000, and with
    // the X byte 0x808080FF.
    for (int32 x = 0; x < width; x++, out += 4)
        Store(out, 0xFF | uint32(luma[x]) * 0x01010100u);
}

// `span` pixels (1 or 2) share each chroma sample.
template <int span>
void ColorRow(const uint8* luma, const uint8* cb, const uint8* cr, uint8* out, int32 width)
{
    const ColorTables& t = Tables();
    // Points at the entry for 0, so negative sums index the table directly.
    const uint8* clamp = t.clamp.data() + 384;
    for (int32 x = 0; x < width; x += span) {
        int32 c = x / span;
        int32 r = t.red[cr[c]], g = (t.greenFromCb[cb[c]] + t.greenFromCr[cr[c]]) >> 16, b = t.blue[cb[c]];
        for (int32 i = 0; i < span; i++, out += 4) {
            int32 y = luma[x + i];
            Store(out, 0xFF | uint32(clamp[y + r]) << 8 | uint32(clamp[y + g]) << 16 | uint32(clamp[y + b]) << 24);
        }
    }
}

}  // namespace

JPEGError MakeColorSlice(JPEGDecoder* d, Pixels* pixels, int32 y, int32 width, int32 rows)
{
    width = std::min(width, pixels->GetWidth());
    // The band buffer starts at the current band when there is a callback, and at the top of the
    // image otherwise, while y always counts rows of the pixel buffer.
    int32 bandTop = d->drawRow ? 0 : y;
    for (int32 r = 0; r < rows; r++) {
        uint8* out = pixels->GetLineAddr(y + r);
        if (!out)
            continue;
        const JPEGComponent& luma = d->comps[0];
        const uint8* lumaRow = luma.band.data() + size_t(bandTop + r) * size_t(luma.stride);
        if (d->frameComps == 1) {
            GreyRow(lumaRow, out, width);
        } else {
            // Chroma is sampled once for every luma H columns and V rows.
            size_t chromaRow = size_t((bandTop + r) / luma.v);
            const uint8* cb = d->comps[1].band.data() + chromaRow * size_t(d->comps[1].stride);
            const uint8* cr = d->comps[2].band.data() + chromaRow * size_t(d->comps[2].stride);
            // The padded width is a whole number of MCUs, so pairs never run past the row.
            if (luma.h == 2)
                ColorRow<2>(lumaRow, cb, cr, out, width & ~1);
            else
                ColorRow<1>(lumaRow, cb, cr, out, width);
        }
        pixels->EndLine(y + r, -1);
    }
    return kJPEGOk;
}

int32 JPEGPaddedWidth(const JPEGDecoder* d)
{
    return d->mcuWidth * d->mcusPerRow;
}

int32 JPEGPaddedHeight(const JPEGDecoder* d)
{
    return d->mcuHeight * d->mcuRows;
}

int32 JPEGDrawBand(JPEGDecoder* d, Pixels* pixels)
{
    int32 y = d->band * d->mcuHeight;
    // The whole MCU row is converted, padding included, but the answer stops at the real height.
    // For height 100 and 16-row MCUs, band 6 fills rows 96 to 111 and answers 100, which
    // JPEGImage::DrawRow compares with the height to finalise the picture.
    int32 rows = std::min(d->mcuHeight, d->height - y);
    MakeColorSlice(d, pixels, y, JPEGPaddedWidth(d), d->mcuHeight);
    return y + rows;
}

JPEGError JPEGDrawBandInto(JPEGDecoder* d, Pixels* pixels, int32* rowsDone)
{
    // A buffer that already has the padded size is kept, along with the bands drawn into it
    // before.
    if (pixels->GetWidth() != JPEGPaddedWidth(d) || pixels->GetHeight() != JPEGPaddedHeight(d))
        if (!pixels->Create(JPEGPaddedWidth(d), JPEGPaddedHeight(d), 32))
            return kJPEGNoMemory;
    int32 rows = JPEGDrawBand(d, pixels);
    // Redrawing an upper band of a progressive image must not lower the count.
    if (rowsDone)
        *rowsDone = std::max(*rowsDone, rows);
    return kJPEGOk;
}
