// Any bytes as a cache index: every line is taken and parsed; an accepted entry must never
// carry a name that leaves the cache folder, and must read back the same once written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/CacheLog.h"

namespace {

void CheckEntry(const CacheLogEntry& entry)
{
    if (!CacheLog::IsCacheFileName(entry.cacheName.c_str()) || entry.contentLength < 0 || entry.usageCount < 0)
        abort();
    std::string line;
    if (!CacheLog::FormatLine(entry, &line))
        return;
    CacheLogEntry back;
    if (!CacheLog::ParseLine(line.data(), line.size() - 1, &back) || back.url != entry.url ||
        back.cacheName != entry.cacheName || back.contentType != entry.contentType ||
        back.expires != entry.expires || back.usageCount != entry.usageCount)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    long position = 0;
    std::string line;
    while (position < long(size)) {
        long used = NextStr(text + position, long(size) - position, &line);
        if (used <= 0 || used > long(size) - position)
            break;
        position += used;
        CacheLogEntry entry;
        if (CacheLog::ParseLine(line.data(), line.size(), &entry))
            CheckEntry(entry);
    }
    return 0;
}
