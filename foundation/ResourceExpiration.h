#pragma once
// When a resource fetched now becomes stale, by the disk cache's refresh option.

#include "zel/support/SupportDefs.h"

enum : int32 {
    kExpiresThisSession = -1,         // valid for this run once validated
    kExpiresNever = 0x7FFFFFFF,
};

// Seconds since 1970: the current time for option 0 (stale at once), kExpiresThisSession for
// option 1, the coming local midnight for option 2, kExpiresNever for any other. A result is
// reused for a minute at most, so a changed option or the passing of midnight tells soon.
int32 GetDefaultExpiration();
