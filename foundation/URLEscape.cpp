#include "foundation/URLEscape.h"

#include <cctype>
#include <cstring>

#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// In a file name the URL delimiters are plain characters: a '#' would start a fragment,
// a '?' a query and a ';' parameters.
constexpr char kPathDelimiters[] = "#?;";

bool NeedsEscape(uint8 byte, bool delimitersToo)
{
    return byte < 0x21 || byte == '%' || byte >= 0x7F || (delimitersToo && strchr(kPathDelimiters, byte));
}

void Escape(ZString& text, bool delimitersToo)
{
    const char* bytes = text.String();
    int32 length = text.Length();
    int32 i = 0;
    while (i < length && !NeedsEscape(uint8(bytes[i]), delimitersToo))
        ++i;
    if (i == length)
        return;
    ZString escaped(bytes, i);
    for (; i < length; ++i) {
        uint8 byte = uint8(bytes[i]);
        if (NeedsEscape(byte, delimitersToo))
            escaped << '%' << kHexDigits[byte >> 4] << kHexDigits[byte & 0xF];
        else
            escaped << char(byte);
    }
    text.Adopt(escaped);
}

}  // namespace

void EscapeURL(ZString& url)
{
    Escape(url, false);
}

void EscapeFilePath(ZString& path)
{
    Escape(path, true);
}

int Nybble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void CleanName(const char* url, ZString& out)
{
    out = "";
    if (!url)
        return;
    for (const char* p = url; *p; ++p) {
        int high = *p == '%' ? Nybble(p[1]) : -1;
        int low = high >= 0 ? Nybble(p[2]) : -1;
        int byte = low >= 0 ? high * 16 + low : 0;
        if (byte == 0) {
            out << *p;
            continue;
        }
        out << char(byte);
        p += 2;
    }
}

status_t FileRefToURL(const ZEntry& entry, ZString& url)
{
    ZPath path;
    status_t status = entry.GetPath(&path);
    if (status != Z_OK)
        return status;
    ZString escaped(path.Path());
    EscapeFilePath(escaped);
    url = "file://";
    url << escaped;
    return Z_OK;
}

bool IsProtocolLineSafe(const char* text)
{
    return !text || strpbrk(text, "\r\n") == nullptr;
}

std::string WithoutPassword(const std::string& url)
{
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    size_t hostStart = scheme + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    size_t at = url.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return url;
    size_t colon = url.find(':', hostStart);
    if (colon == std::string::npos || colon > at)
        return url;
    return url.substr(0, colon) + url.substr(at);
}

std::string EscapeAllBut(const std::string& text, const char* keep)
{
    std::string out;
    for (unsigned char c : text) {
        if (isalnum(c) || (c && strchr(keep, c))) {
            out += char(c);
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        }
    }
    return out;
}
