// Reads the input as an HTTP reply head and body: every line through the status-line and
// header parsers and the challenge parser, then the rest through the chunked decoder in
// pieces cut where the first byte says. Nothing may crash, hang or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/ChunkedDecoder.h"
#include "net/HTTPReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t piece = size_t(data[0] % 17) + 1;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        line = line.c_str();  // a line ends at NUL for the parsers, as ReadLine gives it
        StatusLine status;
        ParseStatusLine(line.c_str(), status);
        ZString name, value, realm;
        SplitHeaderLine(line.c_str(), name, value);
        ParseContentLength(value.String());
        ParseBasicChallenge(value.String(), realm);
        HasToken(value.String(), "close");
        start = end + 1;
    }
    ChunkedDecoder decoder;
    const uint8_t* body = data + 1;
    size_t left = size - 1;
    while (left > 0 && !decoder.Done()) {
        uint32 dataBytes = 0;
        int32 used = decoder.Take(body, uint32(left < piece ? left : piece), &dataBytes);
        if (used <= 0)
            break;
        body += used;
        left -= size_t(used);
    }
    return 0;
}
