#pragma once
// The last stage of the JPEG decoder: the fast (AAN) inverse transform of coefficient blocks
// into 8-bit samples of the per-component band buffers, and the conversion of a band from
// YCbCr or grey into pixel rows.

#include "images/JPEGDecoder.h"

// Natural-order index of each zig-zag position, with 16 spare entries that repeat the last
// position, so a run past the block's end lands somewhere harmless before it is refused.
extern const uint8 kJPEGZigZag[64 + 16];

// Allocates the band buffers for the frame just read: 0, kJPEGNoMemory or kJPEGBadData (a
// second frame of another stride).
JPEGError SetupDrawing(JPEGDecoder* decoder);
// Inverse-transforms one dequantised block (natural order) into 8 x 8 samples at out.
void TransformBlock(const int16* in, uint8* out, int32 stride);
// What TransformBlock makes of a block whose only coefficient is dc.
void FillBlock(int32 dc, uint8* out, int32 stride);
// Dequantises, transforms and stores every block of one MCU row from the coefficient buffers.
void DrawBandFromCoefficients(JPEGDecoder* decoder, int32 band);
// Where the block (blockX, blockY) of the component's MCU at column, band row goes.
uint8* BandSamples(JPEGDecoder* decoder, JPEGComponent& comp, int32 column, int32 band, int32 blockX, int32 blockY);
// Converts `rows` rows of the current band, the first of them image row y, into the buffer.
JPEGError MakeColorSlice(JPEGDecoder* decoder, Pixels* pixels, int32 y, int32 width, int32 rows);
