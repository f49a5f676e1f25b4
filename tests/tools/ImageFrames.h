#pragma once
// Decodes image data the way a page's image is decoded (the data arrive in pieces, the image
// cache sniffs the first bytes and makes the image, the decoder is offered what has arrived
// and takes what it can) and collects the frames as they are shown, as 8-bit RGBA. Time
// runs on a virtual clock, so frame delays cost nothing. Shared by decode-image and the
// image tests; a test tool, not part of the program.

#include <string>
#include <vector>

#include "zel/support/SupportDefs.h"

struct RGBAFrame {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint8> rgba;  // rows top to bottom, 4 bytes per pixel, alpha 0 = transparent

    bool operator==(const RGBAFrame&) const = default;
};

enum class FrameChoice { First, All };

struct DecodeOutcome {
    bool decoded = false;
    // The decoder's error code and its name, when it refused the data.
    int32 errorCode = 0;
    std::string errorName;
    std::vector<RGBAFrame> frames;
};

// `pieces` are the lengths in which the data arrive, repeated until all have arrived; empty
// means all at once.
DecodeOutcome DecodeImageData(const std::vector<uint8>& data, FrameChoice choice,
    const std::vector<long>& pieces = {});

bool ReadFileBytes(const char* path, std::vector<uint8>& data);
bool ReadPNG(const char* path, RGBAFrame& frame);
bool WritePNG(const char* path, const RGBAFrame& frame);
