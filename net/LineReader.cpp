#include "net/LineReader.h"

namespace {

bool IsLineEnd(uint8 byte)
{
    return byte == '\r' || byte == '\n';
}

}  // namespace

LineReader::Step LineReader::Next(Buffer& buffer, std::string& line)
{
    if (mRefused)
        return Step::TooLong;
    for (;;) {
        uint32 length = 0;
        const uint8* data = buffer.GetReadBuffer(&length);
        if (length == 0)
            return Step::More;
        uint32 at = 0;
        while (at < length && !IsLineEnd(data[at]))
            at++;
        if (mPartial.size() + at > mMax) {
            mRefused = true;
            return Step::TooLong;
        }
        mPartial.append(reinterpret_cast<const char*>(data), at);
        buffer.ReadBuffer(at);
        if (at == length)
            continue;  // the run stopped at the storage's wrap, or all that came is taken
        uint8 end = data[at];
        uint32 pending = buffer.Pending();
        // A CR that ends what has arrived may be the first half of a CR LF split between
        // packets: the line waits for the next byte.
        if (end == '\r' && pending == 1)
            return Step::More;
        uint32 used = 1;
        if (pending > 1) {
            uint32 afterLength = 0;
            buffer.ReadBuffer(1);
            const uint8* after = buffer.GetReadBuffer(&afterLength);
            used = 0;
            if (afterLength > 0 && IsLineEnd(after[0]) && after[0] != end)
                used = 1;
        }
        buffer.ReadBuffer(used);
        line.swap(mPartial);
        mPartial.clear();
        return Step::Line;
    }
}

void LineReader::Reset()
{
    mPartial.clear();
    mRefused = false;
}
