#pragma once
// Gives the resource layer its disk cache. InstallDiskCache runs before the preferences are
// read, so that they reach the cache through its link; StartDiskCache once they are read (the
// folder and "LaunchCount" come from them) starts the thread "Cache init"; CloseDiskCache at
// quit writes the index. Each install gives a fresh cache. Caches live as long as the
// process: transfers and consumers may still drop references to their entries while the
// process ends.

#include "zel/support/SupportDefs.h"

class UResourceCache;

UResourceCache* InstallDiskCache();
// The thread "Cache init", or an error when it could not start.
thread_id StartDiskCache();
status_t CloseDiskCache();
// The cache installed last, or null.
UResourceCache* CurrentDiskCache();
