#pragma once
// The version information of an application file. The running program's comes from the
// build (the project's version); any other file has none, and SetTo answers Z_BAD_VALUE.

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class ZFile;

enum version_kind { Z_APP_VERSION_KIND = 0, Z_SYSTEM_VERSION_KIND = 1 };

struct version_info {
    uint32 major = 0;
    uint32 middle = 0;
    uint32 minor = 0;
    char short_info[64] = {};   // "0.1.0"
    char long_info[256] = {};   // the version with the copyright notice
};

class ZAppFileInfo {
public:
    ZAppFileInfo() = default;
    explicit ZAppFileInfo(ZFile* file);

    status_t SetTo(ZFile* file);
    status_t InitCheck() const { return mStatus; }

    // Only Z_APP_VERSION_KIND is recorded; the other kind is Z_NAME_NOT_FOUND.
    status_t GetVersionInfo(version_info* info, version_kind kind) const;

private:
    status_t mStatus = Z_NO_INIT;
};
