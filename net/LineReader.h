#pragma once
// Whole lines out of a connection's ring buffer. A line may be longer than the buffer: its
// bytes are gathered as they arrive, up to a bound. A line past the bound is refused, never
// cut, so that the rest of a long line can never be read as a line of its own (a header
// planted inside a long Location, a fake entry inside a long file name).
//
// A line ends at CR, LF, CR LF or LF CR (a pair is one end, taken together once its second
// byte has arrived). A CR that is the last byte to have arrived waits for the byte after it,
// so a CR LF split between packets is still one end.

#include <string>

#include "net/Buffer.h"

class LineReader {
public:
    // The longest line read, without its end.
    static constexpr size_t kMaxLine = 16 * 1024;

    enum class Step {
        Line,     // `line` holds one whole line, without its end
        More,     // what had arrived was taken; the line goes on in bytes still to come
        TooLong,  // the line has passed the bound; it stays refused until Reset
    };

    explicit LineReader(size_t maxLine = kMaxLine) : mMax(maxLine) {}

    // Takes the pending bytes of the current line from `buffer`.
    Step Next(Buffer& buffer, std::string& line);
    // Forgets a line begun and a refusal.
    void Reset();
    // Bytes of a line begun and not yet ended.
    size_t Partial() const { return mPartial.size(); }

private:
    std::string mPartial;
    size_t mMax;
    bool mRefused = false;
};
