/*
 * Prints connection traffic for debugging, as text with secret header values removed or as a hex
 * dump. The public calls return at once while dumping is off. Otherwise they hold one process-wide
 * lock while printing, so that blocks from different threads do not mix, and flush before
 * releasing it. Received picks the form with LooksBinary, while Sending always prints redacted
 * text. The connection pointer serves only as a label and is never followed.
 */
#include "net/TrafficDump.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <string>

namespace {

std::atomic<bool> sEnabled{false};
std::atomic<FILE*> sOutput{nullptr};

std::mutex& DumpLock()
{
    // Never destroyed: connections closing on other threads may print while the process exits.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

const char* Name(DumpSide side)
{
    return side == DumpSide::Secure ? "SSL Connection" : "Connection";
}

FILE* Output()
{
    FILE* output = sOutput.load();
    return output ? output : stdout;
}

// The line is not null-terminated, so its length is checked before comparing. Names match from the
// start of the line in any case, which is why "proxy-authorization:" needs an entry beside
// "authorization:".
bool IsSecretHeader(const char* line, size_t length)
{
    static const char* const kSecretHeaders[] = {"authorization:", "proxy-authorization:", "cookie:",
                                                 "set-cookie:"};
    for (const char* name : kSecretHeaders) {
        size_t nameLength = strlen(name);
        if (length >= nameLength && strncasecmp(line, name, nameLength) == 0)
            return true;
    }
    return false;
}

}  // namespace

void TrafficDump::SetEnabled(bool enabled)
{
    sEnabled = enabled;
}

bool TrafficDump::Enabled()
{
    return sEnabled.load();
}

void TrafficDump::SetOutput(FILE* output)
{
    // The stream is not closed here, so the caller must keep it open while dumps may print. Null
    // goes back to stdout.
    sOutput = output;
}

void TrafficDump::Established(const void* connection, DumpSide side, const char* host, int32 port)
{
    if (!Enabled())
        return;
    std::lock_guard<std::mutex> lock(DumpLock());
    fprintf(Output(), "***** %s %p to %s:%d established *****\n", Name(side), connection, host, int(port));
    fflush(Output());
}

void TrafficDump::Sending(const void* connection, DumpSide side, const void* data, size_t length)
{
    if (!Enabled())
        return;
    ZString text = Redact(static_cast<const char*>(data), length);
    std::lock_guard<std::mutex> lock(DumpLock());
    // The count is that of the real data; the redacted text below it may be shorter or longer.
    fprintf(Output(), "***** %s %p sending %ld bytes *****\n", Name(side), connection, long(length));
    // Written by length, because the data may hold null bytes that would end a C string early.
    fwrite(text.String(), 1, size_t(text.Length()), Output());
    fputs("\n\n", Output());
    fflush(Output());
}

void TrafficDump::Received(const void* connection, DumpSide side, const void* data, size_t length)
{
    if (!Enabled())
        return;
    std::lock_guard<std::mutex> lock(DumpLock());
    if (LooksBinary(data, length, side)) {
        fprintf(Output(), "***** %s %p received %ld bytes of binary data *****\n", Name(side), connection,
                long(length));
        ZString dump = HexDump(data, length);
        fwrite(dump.String(), 1, size_t(dump.Length()), Output());
        fputs("\n", Output());
    } else {
        ZString text = Redact(static_cast<const char*>(data), length);
        fprintf(Output(), "***** %s %p received %ld bytes *****\n", Name(side), connection, long(length));
        fwrite(text.String(), 1, size_t(text.Length()), Output());
        fputs("\n\n", Output());
    }
    fflush(Output());
}

void TrafficDump::Closed(const void* connection, DumpSide side)
{
    if (!Enabled())
        return;
    std::lock_guard<std::mutex> lock(DumpLock());
    fprintf(Output(), "***** %s %p closed *****\n", Name(side), connection);
    fflush(Output());
}

// Copies the data line by line, replacing the values of secret headers: "Cookie: a=1\r\n" becomes
// "Cookie: [redacted]\r\n". Line ends are kept as they were, and a last line without a newline
// gets none.
ZString TrafficDump::Redact(const char* data, size_t length)
{
    std::string out;
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && data[end] != '\n')
            end++;
        const char* line = data + start;
        size_t lineLength = end - start;
        if (IsSecretHeader(line, lineLength)) {
            // Cannot be null: the matched names all end in a colon that lies within the line.
            const char* colon = static_cast<const char*>(memchr(line, ':', lineLength));
            out.append(line, size_t(colon - line) + 1);
            out.append(" [redacted]");
            if (lineLength > 0 && line[lineLength - 1] == '\r')
                out.push_back('\r');
        } else {
            out.append(line, lineLength);
        }
        if (end < length)
            out.push_back('\n');
        start = end + 1;
    }
    return ZString(out.data(), int32(out.size()));
}

// Prints 16 bytes a row: the offset, eight two-byte groups with a wider gap in the middle, then
// the characters. Three bytes 41 42 0A give the groups "4142" and "0A", six blank groups, and
// "AB." at the end.
ZString TrafficDump::HexDump(const void* data, size_t length)
{
    const uint8* bytes = static_cast<const uint8*>(data);
    std::string out;
    char piece[32];
    for (size_t line = 0; line < length; line += 16) {
        snprintf(piece, sizeof(piece), "%08lX ", static_cast<unsigned long>(line));
        out += piece;
        for (size_t word = 0; word < 8; word++) {
            out += word == 4 ? "  " : " ";
            size_t at = line + word * 2;
            // A short last row is padded with spaces to the same width, so that its character
            // column still lines up.
            if (at + 1 < length)
                snprintf(piece, sizeof(piece), "%02X%02X", bytes[at], bytes[at + 1]);
            else if (at < length)
                snprintf(piece, sizeof(piece), "%02X  ", bytes[at]);
            else
                snprintf(piece, sizeof(piece), "    ");
            out += piece;
        }
        out += ' ';
        // Only control bytes below 32 become dots; bytes of 127 and above are written as they are.
        for (size_t at = line; at < line + 16 && at < length; at++)
            out += bytes[at] < 32 ? '.' : char(bytes[at]);
        out += '\n';
    }
    return ZString(out.data(), int32(out.size()));
}

bool TrafficDump::LooksBinary(const void* data, size_t length, DumpSide side)
{
    const uint8* bytes = static_cast<const uint8*>(data);
    size_t odd = 0;
    for (size_t at = 0; at < length; at++)
        odd += (bytes[at] > 127 || (side == DumpSide::Plain && bytes[at] == 0)) ? 1 : 0;
    // More than a quarter must be odd: of 100 bytes, 25 still count as text and 26 as binary.
    // Multiplying avoids the rounding of a division, and empty data counts as text.
    return odd * 4 > length;
}
