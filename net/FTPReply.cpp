/*
 * Turns text from an FTP server into values, without reading any socket itself. FTPReply is fed
 * one line at a time and keeps the code of an open multi-line reply between calls; the Parse
 * functions each take one line and keep nothing. They answer false on text that does not fit, and
 * the numbers they read go through ReadDecimal, which bounds them.
 */
#include "net/FTPReply.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPermissionsLength = 10;
constexpr int32 kCodeDigits = 3;

// The three-digit code that opens a line, or -1.
int32 LeadingCode(const char* line)
{
    // Stops at the first character that is no digit, the terminator included, so a line shorter
    // than three characters is not read past its end.
    for (int32 i = 0; i < kCodeDigits; i++) {
        if (!isdigit(static_cast<unsigned char>(line[i])))
            return -1;
    }
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// A decimal number from `text`, which must hold digits; `end` set after them.
bool ReadDecimal(const char* text, int64 limit, int64* value, const char** end)
{
    // strtoll alone would accept a sign or leading white space; this check also keeps the result
    // from being negative.
    if (!isdigit(static_cast<unsigned char>(*text)))
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // look like a failure here.
    errno = 0;
    char* after = nullptr;
    long long number = strtoll(text, &after, 10);
    if (errno != 0 || number > limit)
        return false;
    *value = number;
    *end = after;
    return true;
}

const char* SkipBlanks(const char* text)
{
    while (*text && isspace(static_cast<unsigned char>(*text)))
        text++;
    return text;
}

}  // namespace

// True stops the caller's reading, also past kMaxLines, where the code stays -1. After "230-Hi", a
// line "220 x" does not end the reply but "230 Done" does. The open code outlives completion, so
// Reset must come before the next reply.
bool FTPReply::AddLine(const char* line)
{
    if (!line || !*line)
        return false;
    mLines++;
    mLast = line;
    int32 code = LeadingCode(line);
    if (mOpenCode < 0) {
        if (code >= 0 && line[kCodeDigits] == '-') {
            mOpenCode = code;
            return mLines > kMaxLines;
        }
        mCode = code < 0 ? 0 : code;
        return true;
    }
    if ((code == mOpenCode && (line[kCodeDigits] == ' ' || line[kCodeDigits] == '\0'))) {
        mCode = code;
        return true;
    }
    return mLines > kMaxLines;
}

void FTPReply::Reset()
{
    *this = FTPReply();
}

bool ParseSizeReply(const char* line, int64* size)
{
    if (LeadingCode(line) != 213)
        return false;
    const char* end = nullptr;
    return ReadDecimal(SkipBlanks(line + kCodeDigits), INT64_MAX, size, &end);
}

bool ParsePassiveReply(const char* line, int32* port)
{
    const char* text = strchr(line, '(');
    if (!text)
        return false;
    text++;
    int64 numbers[6];
    for (int i = 0; i < 6; i++) {
        const char* end = nullptr;
        if (!ReadDecimal(SkipBlanks(text), 255, &numbers[i], &end))
            return false;
        end = SkipBlanks(end);
        if (*end != (i < 5 ? ',' : ')'))
            return false;
        text = end + 1;
    }
    // With p1 = 4 and p2 = 1 the port is 4 * 256 + 1 = 1025; the 255 limit above keeps it within
    // 65535.
    int64 value = numbers[4] * 256 + numbers[5];
    if (value == 0)
        return false;
    *port = int32(value);
    return true;
}

bool ParseDirectoryReply(const char* line, std::string* directory)
{
    const char* open = strchr(line, '"');
    const char* close = open ? strchr(open + 1, '"') : nullptr;
    if (!close)
        return false;
    directory->assign(open + 1, size_t(close - open - 1));
    // The empty test comes first because back() needs a character; an empty pair of quotes gives
    // "/".
    if (directory->empty() || directory->back() != '/')
        *directory += '/';
    return true;
}

const char* FTPToken(const char* text, std::string* token)
{
    text = SkipBlanks(text);
    if (!*text)
        return nullptr;
    const char* start = text;
    while (*text && !isspace(static_cast<unsigned char>(*text)))
        text++;
    token->assign(start, size_t(text - start));
    return text;
}

// Type and size may already be written when a later field fails, so the entry counts only on true.
bool ParseListLine(const char* line, FTPListEntry* entry)
{
    std::string token;
    const char* rest = FTPToken(line, &token);
    if (!rest || token.size() != kPermissionsLength)
        return false;
    entry->type = token[0];
    // Fields are counted, not interpreted: the fifth is the size, and what follows the eighth is
    // the name, inner spaces kept.
    for (int field = 2; field <= 8; field++) {
        rest = FTPToken(rest, &token);
        if (!rest)
            return false;
        if (field == 5) {
            const char* end = nullptr;
            int64 size = 0;
            entry->size = ReadDecimal(token.c_str(), INT64_MAX, &size, &end) && *end == '\0' ? long(size) : 0;
        }
    }
    std::string name = SkipBlanks(rest);
    // Only links are cut, so a plain file named "a -> b" keeps its full name.
    size_t arrow = entry->type == 'l' ? name.find(" -> ") : std::string::npos;
    if (arrow != std::string::npos && arrow > 0)
        name.resize(arrow);
    while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
        name.pop_back();
    if (name.empty())
        return false;
    entry->name = name;
    return true;
}
