/*
 * Decodes JPEG test data through the decoder's push interface and turns what it drew into plain
 * RGB bytes that can be compared with a reference. DecodeJPEG hands the decoder a Target through
 * userData; DrawRow fills the target's pixels band by band while JPEGWrite runs, and Snapshot
 * copies the finished rows out, during waits as well as at the end. ReadPPM loads a reference
 * picture in the same layout, and PSNR measures the distance between two such pictures.
 */
#include "tests/images/JPEGTestSupport.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

struct Target {
    Pixels pixels;
    int32 rowsDone = 0;
    int32 bands = 0;
};

JPEGError DrawRow(JPEGDecoder* decoder)
{
    auto* target = static_cast<Target*>(decoder->userData);
    target->bands++;
    return JPEGDrawBandInto(decoder, &target->pixels, &target->rowsDone);
}

Picture Snapshot(const JPEGDecoder* decoder, Target& target)
{
    Picture picture;
    // Without a pixel buffer there is nothing to copy, so the picture stays 0 by 0.
    if (!target.pixels.GetBaseAddr())
        return picture;
    picture.width = decoder->width;
    picture.height = target.rowsDone;
    for (int32 y = 0; y < picture.height; y++) {
        // A buffer pixel takes four bytes; the first is skipped and the next three are kept.
        const uint8* row = target.pixels.GetLineAddr(y);
        for (int32 x = 0; x < picture.width; x++)
            picture.rgb.insert(picture.rgb.end(), row + 4 * x + 1, row + 4 * x + 4);
    }
    return picture;
}

}  // namespace

std::vector<uint8> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8>(std::istreambuf_iterator<char>(in), {});
}

JPEGResult DecodeJPEG(const std::vector<uint8>& data, const ChunkSize& chunkSize, const WaitObserver& onWait)
{
    JPEGResult result;
    Target target;
    ZRect bounds(0, 0, 32000, 32000);
    JPEGDecoder* decoder = NewJPEGDecoder(&bounds, 0, DrawRow, nullptr);
    decoder->userData = &target;
    size_t start = 0;
    size_t arrived = chunkSize ? 0 : data.size();
    // This answer stands if the data run out before state 5; a negative answer from JPEGWrite
    // replaces it.
    result.error = kJPEGNoSize;
    while (decoder->state != 5) {
        int32 used = arrived > start ? JPEGWrite(decoder, data.data() + start, int32(arrived - start)) : 0;
        if (used < 0) {
            result.error = used;
            break;
        }
        start += size_t(used);
        // More of the arrived data may still be usable, so a new chunk is added only after an
        // answer of 0.
        if (used > 0)
            continue;
        if (arrived == data.size())
            break;
        if (onWait)
            onWait(Snapshot(decoder, target), arrived);
        arrived = std::min(data.size(), arrived + chunkSize(arrived));
    }
    if (decoder->state == 5)
        result.error = kJPEGOk;
    result.picture = Snapshot(decoder, target);
    result.bands = target.bands;
    DisposeJPEGDecoder(decoder);
    return result;
}

Picture ReadPPM(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int32 maximum = 0;
    Picture picture;
    in >> magic >> picture.width >> picture.height >> maximum;
    in.get();
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    return picture;
}

double PSNR(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i++) {
        double d = double(a.rgb[i]) - double(b.rgb[i]);
        sum += d * d;
    }
    // Equal pictures would divide by zero below, so 99 stands for a perfect match.
    if (sum == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / double(a.rgb.size())));
}
