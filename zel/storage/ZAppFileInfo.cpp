/*
 * Answers version queries for the running program's own file from constants set by the build.
 * SetTo decides whether the file qualifies, and GetVersionInfo returns that status until another
 * SetTo changes it.
 */
#include "zel/storage/ZAppFileInfo.h"

#include <cstdio>

#include "zel/storage/RunningImage.h"

ZAppFileInfo::ZAppFileInfo(ZFile* file)
{
    SetTo(file);
}

status_t ZAppFileInfo::SetTo(ZFile* file)
{
    mStatus = is_running_image(file) ? Z_OK : Z_BAD_VALUE;
    return mStatus;
}

status_t ZAppFileInfo::GetVersionInfo(version_info* info, version_kind kind) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!info)
        return Z_BAD_VALUE;
    if (kind != Z_APP_VERSION_KIND)
        return Z_NAME_NOT_FOUND;
    *info = version_info();
    info->major = ZEL_APP_VERSION_MAJOR;
    info->middle = ZEL_APP_VERSION_MIDDLE;
    info->minor = ZEL_APP_VERSION_MINOR;
    // snprintf cuts text that is too long and still terminates it.
    snprintf(info->short_info, sizeof(info->short_info), "%s", ZEL_APP_SHORT_VERSION);
    snprintf(info->long_info, sizeof(info->long_info), "%s", ZEL_APP_LONG_VERSION);
    return Z_OK;
}
