#pragma once
// The chunked transfer coding of an HTTP body, fed bytes in pieces of any size: size lines
// (extensions after ';' ignored), the data of each chunk, the line after it, the last chunk
// of size 0 and the trailer up to its empty line. A size line or trailer line longer than
// 255 bytes, a size line without a hexadecimal digit and a size beyond 2^60 are errors, so a
// hostile reply can neither overflow a size nor grow a line without bound.

#include <string>

#include "zel/support/SupportDefs.h"

class ChunkedDecoder {
public:
    enum class State { Size, Data, AfterData, Trailer, Done, Failed };

    // Takes bytes from the front of `data`: returns how many it consumed (at least 1 unless
    // length is 0 or it has ended) and sets *dataBytes to how many of those are body data (the
    // data bytes always stand first). -1 when the coding is broken.
    int32 Take(const uint8* data, uint32 length, uint32* dataBytes);

    State GetState() const { return mState; }
    bool Done() const { return mState == State::Done; }
    void Reset();

    static constexpr size_t kMaxLine = 255;

private:
    bool EndLine();
    bool ReadSize();

    State mState = State::Size;
    std::string mLine;
    uint64 mChunkLeft = 0;
};
