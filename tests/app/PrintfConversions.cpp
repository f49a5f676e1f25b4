/*
 * Scans a format from one percent sign to the next and steps over flags, width, precision and
 * length in that order to reach the type letter. Each helper takes a position and returns the
 * first one past its part, or the same one if that part is absent.
 */
#include "tests/app/PrintfConversions.h"

#include <cstring>

namespace {

size_t SkipWhile(const std::string& text, size_t at, const char* set)
{
    while (at < text.size() && std::strchr(set, text[at]) != nullptr)
        ++at;
    return at;
}

size_t SkipLength(const std::string& text, size_t at)
{
    // Longer names come first, or "hh" would match as "h" and leave an h as the type.
    static const char* const kLengths[] = {"hh", "ll", "h", "l", "L", "q", "j", "z", "t"};
    for (const char* length : kLengths) {
        if (text.compare(at, std::strlen(length), length) == 0)
            return at + std::strlen(length);
    }
    return at;
}

}  // namespace

std::optional<std::vector<std::string>> ParsePrintfConversions(const std::string& format)
{
    std::vector<std::string> conversions;
    size_t at = 0;
    while ((at = format.find('%', at)) != std::string::npos) {
        if (format.compare(at, 2, "%%") == 0) {
            at += 2;
            continue;
        }
        size_t end = SkipWhile(format, at + 1, "-+ #0");
        end = SkipWhile(format, end, "0123456789*");
        if (end < format.size() && format[end] == '.')
            end = SkipWhile(format, end + 1, "0123456789*");
        end = SkipLength(format, end);
        // "%5" ends before its type and fails here, discarding the conversions already found.
        if (end >= format.size() || std::strchr("diouxXeEfFgGaAcsp", format[end]) == nullptr)
            return std::nullopt;
        conversions.push_back(format.substr(at, end + 1 - at));
        at = end + 1;
    }
    return conversions;
}
