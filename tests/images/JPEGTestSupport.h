#pragma once
// Decoding JPEG data into a plain pixel buffer for the decoder tests, fed whole or in chunks,
// and comparing pictures by PSNR.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/Pixels.h"
#include "images/JPEGDecoder.h"

struct Picture {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint8> rgb;  // three bytes a pixel
};

struct JPEGResult {
    JPEGError error = kJPEGOk;  // the first negative answer, or kJPEGNoSize when data ran out
    Picture picture;            // the rows done so far
    int32 bands = 0;            // row callbacks
};

std::vector<uint8> ReadFileBytes(const std::filesystem::path& path);
// The length of the next chunk to arrive (never 0), given the bytes arrived so far.
using ChunkSize = std::function<size_t(size_t arrived)>;
// Told the picture so far each time the decoder waits for the next chunk.
using WaitObserver = std::function<void(const Picture& picture, size_t arrived)>;

// Offers the data as a consumer does: the next chunk is added to what was not used whenever
// the decoder answers 0. Without chunkSize the data arrive at once.
JPEGResult DecodeJPEG(const std::vector<uint8>& data, const ChunkSize& chunkSize = {}, const WaitObserver& onWait = {});
Picture ReadPPM(const std::filesystem::path& path);
double PSNR(const Picture& a, const Picture& b);
