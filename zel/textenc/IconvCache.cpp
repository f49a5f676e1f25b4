#include "zel/textenc/IconvCache.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct CachedDescriptor {
    const char* toCode;
    const char* fromCode;
    iconv_t descriptor;
};

iconv_t FindIn(const std::vector<CachedDescriptor>& entries, const char* toCode,
    const char* fromCode)
{
    for (const CachedDescriptor& entry : entries) {
        if (strcmp(entry.toCode, toCode) == 0 && strcmp(entry.fromCode, fromCode) == 0)
            return entry.descriptor;
    }
    return iconv_t(-1);
}

// One descriptor per pair stays open for the life of the process, unused, so that the
// character set's module stays loaded: threads that come and go then neither load nor unload
// it, which is slow and races inside the dynamic loader.
void PinModule(const char* toCode, const char* fromCode)
{
    static std::mutex sMutex;
    static auto* sPinned = new std::vector<CachedDescriptor>;
    std::lock_guard<std::mutex> lock(sMutex);
    if (FindIn(*sPinned, toCode, fromCode) != iconv_t(-1))
        return;
    iconv_t descriptor = iconv_open(toCode, fromCode);
    if (descriptor != iconv_t(-1))
        sPinned->push_back({toCode, fromCode, descriptor});
}

class ThreadIconvCache {
public:
    ThreadIconvCache() = default;
    ThreadIconvCache(const ThreadIconvCache&) = delete;
    ThreadIconvCache& operator=(const ThreadIconvCache&) = delete;

    ~ThreadIconvCache()
    {
        for (const CachedDescriptor& entry : mEntries)
            iconv_close(entry.descriptor);
    }

    iconv_t Find(const char* toCode, const char* fromCode)
    {
        iconv_t descriptor = FindIn(mEntries, toCode, fromCode);
        if (descriptor != iconv_t(-1))
            return descriptor;
        PinModule(toCode, fromCode);
        descriptor = iconv_open(toCode, fromCode);
        if (descriptor != iconv_t(-1))
            mEntries.push_back({toCode, fromCode, descriptor});
        return descriptor;
    }

private:
    std::vector<CachedDescriptor> mEntries;
};

}  // namespace

iconv_t CachedIconv(const char* toCode, const char* fromCode)
{
    thread_local ThreadIconvCache sCache;
    return sCache.Find(toCode, fromCode);
}
