/*
 * Builds the path one step at a time, each only if the last succeeded, and sets `path` only when
 * all have, creation included.
 */
#include "zel/storage/PlatformFolders.h"

#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZPath.h"

status_t platform_folder(const char* name, std::string* path, ZCreateFolder create)
{
    ZPath folder;
    status_t status = find_directory(Z_USER_SETTINGS_DIRECTORY, &folder);
    if (status == Z_OK)
        status = folder.Append("zel");
    if (status == Z_OK)
        status = folder.Append(name);
    if (status == Z_OK && create == ZCreateFolder::Yes)
        status = create_directory(folder.Path(), 0700);
    if (status == Z_OK)
        *path = folder.Path();
    return status;
}
