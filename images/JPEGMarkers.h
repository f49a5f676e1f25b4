#pragma once
// The marker segments of a JPEG stream: frame and scan headers, quantisation and Huffman
// tables. Each handler gets the segment's contents without the marker and length bytes.

#include "images/JPEGDecoder.h"

JPEGError ReadFrameHeader(JPEGDecoder* decoder, const uint8* data, int32 length);
JPEGError ReadScanHeader(JPEGDecoder* decoder, const uint8* data, int32 length);
JPEGError ReadQuantTables(JPEGDecoder* decoder, const uint8* data, int32 length);
JPEGError ReadHuffmanTables(JPEGDecoder* decoder, const uint8* data, int32 length);
