// Decodes an image file the way a page's image is decoded and writes what it shows as PNG:
//
//     decode-image [--frames] FILE OUT.png
//
// Without --frames, the first frame as the decoder's buffer holds it, as 8-bit RGBA
// (transparent pixels have alpha 0), goes to OUT.png. With --frames, every frame as the page
// shows it goes to OUT-1.png, OUT-2.png, ... It exits 0 on success, and 1 with the decoder's
// error code on standard error for data it refuses or cannot decode.

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/tools/ImageFrames.h"

namespace {

int Usage()
{
    fprintf(stderr, "usage: decode-image [--frames] FILE OUT.png\n");
    return 2;
}

// OUT.png becomes OUT-n.png.
std::string FramePath(const std::string& out, size_t n)
{
    std::string stem = out;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
        stem.resize(stem.size() - 4);
    return stem + "-" + std::to_string(n) + ".png";
}

}  // namespace

int main(int argc, char** argv)
{
    bool allFrames = argc == 4 && strcmp(argv[1], "--frames") == 0;
    if (argc != (allFrames ? 4 : 3))
        return Usage();
    const char* input = argv[argc - 2];
    std::string output = argv[argc - 1];

    std::vector<uint8> data;
    if (!ReadFileBytes(input, data)) {
        fprintf(stderr, "decode-image: cannot read %s\n", input);
        return 1;
    }
    DecodeOutcome outcome = DecodeImageData(data, allFrames ? FrameChoice::All : FrameChoice::First);
    if (!outcome.decoded) {
        fprintf(stderr, "decode-image: %s: error %d (%s)\n", input, int(outcome.errorCode), outcome.errorName.c_str());
        return 1;
    }
    for (size_t i = 0; i < outcome.frames.size(); i++) {
        std::string path = allFrames ? FramePath(output, i + 1) : output;
        if (!WritePNG(path.c_str(), outcome.frames[i])) {
            fprintf(stderr, "decode-image: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
