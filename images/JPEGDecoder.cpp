/*
 * Decodes a JPEG from data that arrives in pieces. JPEGWrite returns how many bytes it used, or a
 * negative error, and the caller offers the unused bytes again with more behind them. WriteSteps
 * moves through the states: 0 looks for the start marker, 1 and 2 read marker segments, 3 decodes
 * scan data, 4 skips to the next marker and 5 is the end. In coefficient mode, finished work is
 * drawn through FlushBands when the input stalls or the picture ends.
 */
#include "images/JPEGDecoder.h"

#include <climits>
#include <cstring>
#include <new>

#include "images/JPEGMarkers.h"
#include "images/JPEGOutput.h"
#include "images/JPEGScan.h"

namespace {

constexpr uint8 kSOI = 0xD8, kEOI = 0xD9;

struct MarkerSearch {
    bool found;
    int32 offset;   // of the 0xFF that starts the marker (or the bytes skipped when none)
    uint8 code;
    int32 length;   // of the segment after the marker, its two length bytes included; 0 without
};

bool HasLength(uint8 code)
{
    // These markers stand alone; reading the two bytes after them as a length would swallow data
    // that belongs to what follows.
    return code != kSOI && code != kEOI && !(code >= 0xD0 && code <= 0xD7) && code != 0x01;
}

// Skips to the next marker other than a restart marker; fill bytes are passed over. A marker
// whose length bytes have not arrived is not taken yet.
MarkerSearch FindMarker(const uint8* data, int32 length)
{
    // 0xFF followed by 0x00 is a data byte, not a marker. The last byte is never skipped, as it
    // may be the first half of a marker: for 12 FF the result is not found with offset 1, so the
    // FF is offered again.
    int32 i = 0;
    while (i + 1 < length) {
        if (data[i] != 0xFF || data[i + 1] == 0xFF || data[i + 1] == 0x00 ||
            (data[i + 1] >= 0xD0 && data[i + 1] <= 0xD7)) {
            i++;
            continue;
        }
        uint8 code = data[i + 1];
        if (!HasLength(code))
            return {true, i, code, 0};
        if (i + 3 >= length)
            return {false, i, 0, 0};
        return {true, i, code, (data[i + 2] << 8) | data[i + 3]};
    }
    return {false, i, 0, 0};
}

void Reset(JPEGDecoder* d)
{
    ResetScanState(d);
    d->restartInterval = 0;
    d->state = 0;
}

JPEGError HandleSegment(JPEGDecoder* d, uint8 code, const uint8* body, int32 length)
{
    switch (code) {
    case 0xC0:
    case 0xC1:
        return ReadFrameHeader(d, body, length);
    case 0xC2:
        // The check comes before the flag is set, so a second frame header cannot turn a picture
        // already begun into a progressive one.
        if (d->frameRead)
            return kJPEGBadFrame;
        d->progressive = true;
        return ReadFrameHeader(d, body, length);
    case 0xC4:
        return ReadHuffmanTables(d, body, length);
    case 0xDA:
        return ReadScanHeader(d, body, length);
    case 0xDB:
        return ReadQuantTables(d, body, length);
    case 0xDD:
        if (length < 2)
            return kJPEGBadData;
        d->restartInterval = uint16((body[0] << 8) | body[1]);
        return kJPEGOk;
    default:
        // Application and comment segments are skipped, as decoding does not need them. Other
        // codes are refused, since ignoring an unknown segment could give a wrong picture.
        if ((code >= 0xE0 && code <= 0xEF) || code == 0xFE)
            return kJPEGOk;
        return kJPEGUnsupported;
    }
}

// States 1 and 2: one marker segment.
int32 ReadSegment(JPEGDecoder* d, const uint8* data, int32 length)
{
    MarkerSearch m = FindMarker(data, length);
    if (!m.found)
        return m.offset;
    if (m.code < 0xC0 || m.length == 0)
        return kJPEGBadData;
    // The length counts its own two bytes, so less than 2 is impossible; the check also keeps the
    // body length passed on below from being negative.
    if (m.length < 2)
        return kJPEGBadData;
    // A segment of length 17 takes 19 bytes with its marker. If fewer are here, pendingLength
    // becomes 18 and WriteSteps uses nothing until more than 18 are offered. Returning m.offset
    // drops the bytes before the marker, so the next write starts at the marker itself.
    if (m.offset + 2 + m.length > length) {
        // Wait until the whole segment is here.
        d->pendingLength = 2 + m.length - 1;
        return m.offset;
    }
    // The body starts after two marker bytes and two length bytes: a length of 17 leaves 15 bytes
    // of body.
    if (JPEGError error = HandleSegment(d, m.code, data + m.offset + 4, m.length - 2)) {
        Reset(d);
        return error;
    }
    return m.offset + 2 + m.length;
}

}  // namespace

JPEGDecoder* NewJPEGDecoder(const ZRect* bounds, short, JPEGRowProc drawRow, const ZRect*)
{
    auto* d = new (std::nothrow) JPEGDecoder();
    if (!d)
        return nullptr;
    // The buffer's assign can throw although the decoder's own allocation cannot; both failures
    // reach the caller as null.
    try {
        d->scanBuffer.assign(JPEGDecoder::kScanBufferSize + JPEGDecoder::kScanPadding, 0);
    } catch (const std::bad_alloc&) {
        delete d;
        return nullptr;
    }
    d->drawRow = drawRow;
    d->firstDirtyBand = INT32_MAX;
    // Null or empty bounds ask for the size alone; JPEGBounds passes an empty rectangle for this.
    d->sizeOnly = !bounds || bounds->Width() <= 0;
    return d;
}

void DisposeJPEGDecoder(JPEGDecoder* d)
{
    delete d;
}

namespace {

int32 WriteSteps(JPEGDecoder* d, const uint8* data, int32 length)
{
    if (length <= 0)
        return 0;
    // The image has ended: whatever follows (another picture, a video's bytes, a stray
    // marker) is taken and ignored, so it never turns the finished picture into another.
    if (d->state == 5)
        return length;
    if (d->pendingLength) {
        // Returning 0 here avoids searching for and parsing the same incomplete segment at each
        // small write.
        if (length <= d->pendingLength)
            return 0;
        d->pendingLength = 0;
    }
    int32 used = 0;
    for (;;) {
        int32 remaining = length - used;
        if (remaining == 0)
            return used;
        // Kept to compare after the step: if the state has not changed, the loop hands back, since
        // going round again on the same bytes might make no progress.
        int32 state = d->state;
        int32 result = 0;
        switch (state) {
        case 0: {
            MarkerSearch m = FindMarker(data + used, remaining);
            if (!m.found)
                return used + m.offset;
            if (m.code != kSOI)
                return kJPEGNotJPEG;
            // Only the start marker and anything before it are used: for FF D8 FF E0 the result is
            // 2, and the next call begins at FF E0.
            d->state = 1;
            return used + m.offset + 2;
        }
        case 1:
        case 2:
            result = ReadSegment(d, data + used, remaining);
            return result < 0 ? result : used + result;
        case 3:
            result = DecodeScanData(d, data + used, remaining);
            break;
        case 4:
            result = SkipToNextMarker(d, data + used, remaining);
            break;
        default:
            return length;
        }
        if (result < 0) {
            Reset(d);
            return result;
        }
        used += result;
        // A scan that has ended hands back, so the picture it refined can be shown.
        if (d->state == state || d->state == 2)
            return used;
    }
}

}  // namespace

int32 JPEGWrite(JPEGDecoder* d, const uint8* data, int32 length, ZRect*)
{
    int32 used = WriteSteps(d, data, length);
    // Waiting: nothing more can be done with these bytes until more arrive.
    bool waiting = used >= 0 && (used == 0 || length - used <= 1 || d->pendingLength != 0);
    // Drawing waits until the caller has little left to offer, so bands changed by several steps
    // are flushed together. With 100 bytes given and 99 used, one is left and the flush happens. A
    // flush error replaces the byte count.
    if (d->coefficientMode && (waiting || d->state == 5))
        if (JPEGError error = FlushBands(d))
            return error;
    return used;
}

JPEGError JPEGDrawChanged(JPEGDecoder* d)
{
    return d->coefficientMode ? FlushBands(d) : kJPEGOk;
}

const char* JPEGErrorName(JPEGError error)
{
    switch (error) {
    case kJPEGOk:
        return "no error";
    case kJPEGNoMemory:
        return "out of memory or too large";
    case kJPEGBadData:
        return "bad or truncated data";
    case kJPEGNoSize:
        return "data ended before the image size";
    case kJPEGNotJPEG:
        return "not JPEG data";
    case kJPEGBadFrame:
        return "unsupported or bad frame header";
    case kJPEGBadScan:
        return "bad scan header";
    case kJPEGUnsupported:
        return "unsupported marker, bad table or unsupported sampling";
    case kJPEGBadHuffmanCode:
        return "bad Huffman code";
    default:
        return "unknown error";
    }
}

JPEGError JPEGBounds(const uint8* data, int32 length, ZRect* rect)
{
    ZRect empty(0, 0, 0, 0);
    std::unique_ptr<JPEGDecoder, void (*)(JPEGDecoder*)> d(NewJPEGDecoder(&empty, 0, nullptr, nullptr), DisposeJPEGDecoder);
    if (!d)
        return kJPEGNoMemory;
    int32 offset = 0;
    // The loop ends as soon as the frame header is read, so no scan needs decoding. A write that
    // uses nothing means the data ran out first. Any decoder error is reported as bad data, and
    // the rectangle is set only on success.
    while (offset < length && !d->frameRead) {
        int32 used = JPEGWrite(d.get(), data + offset, length - offset);
        if (used < 0)
            return kJPEGBadData;
        if (used == 0)
            break;
        offset += used;
    }
    if (!d->frameRead)
        return kJPEGNoSize;
    *rect = ZRect(0, 0, float(d->width), float(d->height));
    return kJPEGOk;
}

JPEGError JPEGDecodeImage(JPEGDecoder* d, const uint8* data, int32 length)
{
    int32 offset = 0;
    int32 used = 0;
    // For data that is all in memory: a write that uses nothing ends the loop, because no more
    // bytes will come.
    do {
        used = JPEGWrite(d, data + offset, length - offset);
        if (used < 0)
            return used;
        offset += used;
    } while (used > 0 && length - offset > 0 && d->state != 5);
    // State 5, or state 0 with a frame read, counts as success. Data that runs out in another
    // state gives kJPEGNoSize, even if the size was already read.
    return d->state == 5 || (d->state == 0 && d->frameRead) ? kJPEGOk : kJPEGNoSize;
}
