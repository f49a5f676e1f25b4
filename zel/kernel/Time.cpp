/*
 * Both clock readings and sleeps go through the current clock: the plain functions convert its
 * microsecond readings, while snooze turns a length into a deadline for snooze_until. That one
 * waits on the calling thread's own Sleeper, so sleeping threads share no lock here.
 */
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "zel/kernel/Clock.h"
#include "zel/kernel/OS.h"

namespace {

// A sleeping thread waits on its own condition that nothing but a clock advance or a
// cancellation ever notifies.
struct Sleeper {
    std::mutex mutex;
    std::condition_variable wake;
};
thread_local Sleeper tSleeper;

}  // namespace

bigtime_t system_time()
{
    return ZCurrentClock().Now();
}

bigtime_t real_time_clock_usecs()
{
    return ZCurrentClock().WallNow();
}

uint32 real_time_clock()
{
    return uint32(real_time_clock_usecs() / 1'000'000);
}

status_t snooze_until(bigtime_t time, int /*timeBase*/)
{
    ZBlockingWait wait(tSleeper.mutex, tSleeper.wake, time);
    std::unique_lock<std::mutex> lock(tSleeper.mutex);
    // The condition stays false, so a wake-up alone does not end the sleep. Reaching the deadline
    // is therefore success; another status goes to the caller.
    status_t status = wait.Wait(lock, [] { return false; });
    return status == Z_TIMED_OUT ? Z_OK : status;
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0) {
        sched_yield();
        return Z_OK;
    }
    return snooze_until(ZBlockingWait::DeadlineAfter(microseconds), 0);
}

status_t get_system_info(system_info* info)
{
    if (!info)
        return Z_BAD_VALUE;
    memset(info, 0, sizeof(*info));
    info->cpu_count = int32(sysconf(_SC_NPROCESSORS_ONLN));
    info->page_size = sysconf(_SC_PAGESIZE);
    info->max_pages = sysconf(_SC_PHYS_PAGES);
    info->used_pages = info->max_pages - sysconf(_SC_AVPHYS_PAGES);
    info->cpu_clock_speed = 0;
    // Wall time less running time: a wall reading of 1,000 s after 40 s running gives 960 s, in
    // microseconds.
    info->boot_time = real_time_clock_usecs() - system_time();
    utsname names;
    if (uname(&names) == 0)
        snprintf(info->kernel_name, sizeof(info->kernel_name), "%.63s", names.sysname);
    return Z_OK;
}
