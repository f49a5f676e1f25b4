/*
 * Walks a chunked body as a state machine in which each Take call handles one piece: a run of
 * chunk data, or a line or part of one. The caller calls again with whatever was not consumed.
 * Lines may arrive split, so they collect in mLine until a newline lets EndLine choose the next
 * state. Failed lasts until Reset.
 */
#include "net/ChunkedDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr uint64 kMaxChunkSize = uint64(1) << 60;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(tolower(uint8(c)));
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

}  // namespace

void ChunkedDecoder::Reset()
{
    mState = State::Size;
    mLine.clear();
    mChunkLeft = 0;
}

int32 ChunkedDecoder::Take(const uint8* data, uint32 length, uint32* dataBytes)
{
    *dataBytes = 0;
    if (mState == State::Failed)
        return -1;
    if (length == 0 || mState == State::Done)
        return 0;
    if (mState == State::Data) {
        // With 5 bytes left in the chunk and 8 given, this takes 5 and leaves 3 for the next call.
        uint32 n = uint32(std::min<uint64>(length, mChunkLeft));
        mChunkLeft -= n;
        if (mChunkLeft == 0)
            mState = State::AfterData;
        *dataBytes = n;
        return int32(n);
    }
    const uint8* end = static_cast<const uint8*>(memchr(data, '\n', length));
    uint32 used = end ? uint32(end - data) + 1 : length;
    size_t lineBytes = end ? used - 1 : used;
    // The extra byte leaves room for a '\r' before the newline, which EndLine strips before it
    // applies the exact limit. Testing before the append keeps an endless line from growing mLine.
    if (mLine.size() + lineBytes > kMaxLine + 1) {
        mState = State::Failed;
        return -1;
    }
    mLine.append(reinterpret_cast<const char*>(data), lineBytes);
    if (end && !EndLine()) {
        mState = State::Failed;
        return -1;
    }
    return int32(used);
}

bool ChunkedDecoder::EndLine()
{
    if (!mLine.empty() && mLine.back() == '\r')
        mLine.pop_back();
    if (mLine.size() > kMaxLine)
        return false;
    bool ok = true;
    switch (mState) {
        case State::Size:
            ok = ReadSize();
            break;
        case State::AfterData:
            mState = State::Size;
            break;
        case State::Trailer:
            if (mLine.empty())
                mState = State::Done;
            break;
        default:
            break;
    }
    mLine.clear();
    return ok;
}

bool ChunkedDecoder::ReadSize()
{
    uint64 size = 0;
    size_t at = 0;
    while (at < mLine.size() && (mLine[at] == ' ' || mLine[at] == '\t'))
        at++;
    size_t first = at;
    for (; at < mLine.size() && HexValue(mLine[at]) >= 0; at++) {
        // "1A;name=x" gives 1, then 1 * 16 + 10 = 26, and stops at the ';'.
        size = size * 16 + uint64(HexValue(mLine[at]));
        if (size > kMaxChunkSize)
            return false;
    }
    if (at == first)
        return false;
    mChunkLeft = size;
    mState = size == 0 ? State::Trailer : State::Data;
    return true;
}
