#pragma once
// The entropy-coded data of a scan: gathered, unstuffed, in the decoder's scan buffer and
// decoded an MCU at a time once enough is buffered (or a marker has ended the scan), with a
// 64-bit big-endian bit reader and table-driven Huffman decoding.

#include "images/JPEGDecoder.h"

// State 3: bytes used, or a negative JPEGError.
int32 DecodeScanData(JPEGDecoder* decoder, const uint8* data, int32 length);
// State 4: bytes used (up to the next marker), or a negative JPEGError.
int32 SkipToNextMarker(JPEGDecoder* decoder, const uint8* data, int32 length);
void ResetScanState(JPEGDecoder* decoder);
// Draws the bands of a coefficient-kept image that scans have changed since the last time.
JPEGError FlushBands(JPEGDecoder* decoder);
