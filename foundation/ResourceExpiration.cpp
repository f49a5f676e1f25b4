/*
 * Turns the disk cache's refresh option into an expiry time, keeping the last result under a lock
 * for callers that follow soon after.
 */
#include "foundation/ResourceExpiration.h"

#include <ctime>
#include <mutex>

#include "foundation/ResourceServices.h"
#include "zel/kernel/OS.h"

namespace {

// In microseconds: 60,000,000 are 60 seconds.
constexpr bigtime_t kReuseTime = 60'000'000;
constexpr int32 kOptionWhenNoCache = 1;

struct Computed {
    bool valid = false;
    int32 option = 0;
    bigtime_t when = 0;
    int32 value = 0;
};

std::mutex sComputedLock;
Computed sComputed;

int32 NextMidnight(time_t now)
{
    // Goes one day ahead and then clears the clock: 15:30 today becomes 15:30 tomorrow, then 00:00
    // tomorrow.
    time_t tomorrow = now + 86400;
    struct tm local;
    localtime_r(&tomorrow, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies at that midnight.
    local.tm_isdst = -1;
    time_t midnight = mktime(&local);
    // A failed mktime gives -1, which would otherwise read as kExpiresThisSession; a time beyond
    // int32 would not survive the cast.
    return midnight < 0 || midnight > kExpiresNever ? kExpiresNever : int32(midnight);
}

int32 Compute(int32 option)
{
    time_t now = time_t(real_time_clock());
    switch (option) {
        case 0:
            return int32(now);
        case 1:
            return kExpiresThisSession;
        case 2:
            return NextMidnight(now);
        default:
            return kExpiresNever;
    }
}

}  // namespace

int32 GetDefaultExpiration()
{
    ResourceCache* cache = GetResourceServices().cache;
    int32 option = cache ? cache->CacheOption() : kOptionWhenNoCache;
    bigtime_t now = system_time();
    std::lock_guard<std::mutex> lock(sComputedLock);
    if (!sComputed.valid || sComputed.option != option || now - sComputed.when > kReuseTime)
        sComputed = Computed{true, option, now, Compute(option)};
    return sComputed.value;
}
