/*
 * Turns cache entries into lines of blank-separated fields and back. NextStr cuts one line,
 * without its line end, from a block of data, and ParseLine splits and checks it. FormatLine
 * writes the same fields in the same order under matching limits, so that its lines can be parsed
 * again. The last field, the usage count, may be absent or unreadable, while the seven before it
 * must be present.
 */
#include "foundation/CacheLog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kFieldCount = 8;
constexpr size_t kRequiredFields = 7;

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t';
}

// A whole token as a number within [low, high].
bool ReadNumber(std::string_view token, int64 low, int64 high, int32* out)
{
    if (token.empty() || token.size() > 20)
        return false;
    // strtoll needs a terminating zero byte, which a view into the line lacks. It reports overflow
    // through errno, hence the reset before the call. A token such as 12a is refused because end
    // stops at the a.
    std::string text(token);
    errno = 0;
    char* end = nullptr;
    long long value = strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || end == text.c_str() || value < low || value > high)
        return false;
    *out = int32(value);
    return true;
}

bool IsSafeText(std::string_view text, size_t maxLength)
{
    if (text.empty() || text.size() > maxLength)
        return false;
    for (char c : text) {
        // A blank inside a field would shift the fields after it when the line is split again.
        if (IsSeparator(c) || IsControl(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The first fields of the line, split at runs of blanks; false when a control byte is seen.
bool SplitFields(std::string_view line, std::vector<std::string_view>* fields)
{
    size_t i = 0;
    // Splitting stops at the eighth field, so later text is neither split nor checked. The views
    // point into the caller's line and last no longer than it does.
    while (i < line.size() && fields->size() < kFieldCount) {
        while (i < line.size() && IsSeparator(line[i]))
            i++;
        size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) {
            if (IsControl(static_cast<unsigned char>(line[i])))
                return false;
            i++;
        }
        if (i > start)
            fields->push_back(line.substr(start, i - start));
    }
    return true;
}

constexpr int64 kInt32Min = std::numeric_limits<int32>::min();
constexpr int64 kInt32Max = std::numeric_limits<int32>::max();

}  // namespace

namespace CacheLog {

bool IsCacheFileName(const char* name)
{
    if (!name || !*name)
        return false;
    size_t length = 0;
    for (const char* p = name; *p; p++, length++) {
        // Digits alone leave no room for a path separator or a dot in the name.
        if (*p < '0' || *p > '9' || length >= kMaxFieldLength)
            return false;
    }
    return true;
}

bool ParseLine(const char* line, size_t length, CacheLogEntry* entry)
{
    if (!line || length > kMaxLineLength)
        return false;
    std::vector<std::string_view> fields;
    if (!SplitFields(std::string_view(line, length), &fields) || fields.size() < kRequiredFields)
        return false;
    // Values go straight into *entry, so after a false result it may be partly overwritten.
    if (!ReadNumber(fields[0], kInt32Min, kInt32Max, &entry->lastVisited) ||
        !ReadNumber(fields[1], kInt32Min, kInt32Max, &entry->lastModified) ||
        !ReadNumber(fields[2], kInt32Min, kInt32Max, &entry->expires) ||
        !ReadNumber(fields[6], 0, kInt32Max, &entry->contentLength))
        return false;
    entry->cacheName.assign(fields[3]);
    entry->url.assign(fields[4]);
    entry->contentType.assign(fields[5]);
    if (!IsCacheFileName(entry->cacheName.c_str()) || !IsSafeText(fields[5], kMaxFieldLength))
        return false;
    // A missing, malformed or negative count becomes 1 and does not reject the line.
    entry->usageCount = 1;
    if (fields.size() > kRequiredFields && !ReadNumber(fields[7], 0, kInt32Max, &entry->usageCount))
        entry->usageCount = 1;
    return true;
}

bool FormatLine(const CacheLogEntry& entry, std::string* line)
{
    if (!IsCacheFileName(entry.cacheName.c_str()) || !IsSafeText(entry.url, kMaxLineLength) ||
        !IsSafeText(entry.contentType, kMaxFieldLength) || entry.contentLength < 0)
        return false;
    std::string text = std::to_string(entry.lastVisited) + ' ' + std::to_string(entry.lastModified) + ' ' +
                       std::to_string(entry.expires) + ' ' + entry.cacheName + ' ' + entry.url + ' ' +
                       entry.contentType + ' ' + std::to_string(entry.contentLength) + ' ' +
                       std::to_string(entry.usageCount);
    if (text.size() > kMaxLineLength)
        return false;
    *line = text + '\n';
    return true;
}

}  // namespace CacheLog

long NextStr(const char* data, long length, std::string* line)
{
    line->clear();
    if (!data || length <= 0)
        return 0;
    // One pass to the first CR or LF: searching the rest of the data for each in turn made a
    // file of carriage returns cost time in the square of its length.
    const char* end = nullptr;
    for (const char* at = data; at < data + length; at++) {
        if (*at == '\n' || *at == '\r') {
            end = at;
            break;
        }
    }
    // A line end in the last byte counts as incomplete, because the byte after it has to be looked
    // at below to recognise a pair.
    if (!end || end == data + length - 1)
        return 0;
    line->assign(data, size_t(end - data));
    long consumed = long(end - data) + 1;
    char next = data[consumed];
    // "ab", CR, LF, "cd" uses up 4 bytes, since two different line-end bytes count as one. Two
    // equal ones, such as LF LF, end two lines, the second of them empty.
    if ((next == '\r' || next == '\n') && next != *end)
        consumed++;
    return consumed;
}
