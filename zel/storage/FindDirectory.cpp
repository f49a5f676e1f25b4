/*
 * Turns a folder kind into a path in two steps: FolderPath picks the text from the environment or
 * the user database, then find_directory puts it into the ZPath and creates the folder if asked.
 * The first failing status ends the work and is returned.
 */
#include "zel/storage/FindDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZPath.h"

namespace {

// A variable set to nothing counts as unset, so the next fallback applies.
const char* Variable(const char* name)
{
    const char* value = getenv(name);
    return value && *value ? value : nullptr;
}

// A relative value is ignored too, since its meaning would change with the working directory.
const char* AbsoluteVariable(const char* name)
{
    const char* value = Variable(name);
    return value && value[0] == '/' ? value : nullptr;
}

status_t UserHome(std::string* home)
{
    if (const char* value = Variable("HOME")) {
        *home = value;
        return Z_OK;
    }
    // getpwuid returns storage that a later call may overwrite, so the folder is copied out at
    // once.
    struct passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_dir)
        return Z_ENTRY_NOT_FOUND;
    *home = entry->pw_dir;
    return Z_OK;
}

status_t FolderPath(directory_which which, std::string* path)
{
    // Takes precedence over HOME and XDG_CONFIG_HOME: with /t here, settings lie in
    // /t/config/settings whatever those two say. The temporary folder does not depend on it.
    const char* kiravoHome = Variable("KIRAVO_HOME");
    switch (which) {
        case Z_USER_DIRECTORY:
            if (kiravoHome) {
                *path = kiravoHome;
                return Z_OK;
            }
            return UserHome(path);
        case Z_USER_SETTINGS_DIRECTORY:
            if (kiravoHome) {
                *path = std::string(kiravoHome) + "/config/settings";
                return Z_OK;
            }
            if (const char* config = AbsoluteVariable("XDG_CONFIG_HOME")) {
                *path = config;
                return Z_OK;
            }
            if (status_t status = UserHome(path); status != Z_OK)
                return status;
            *path += "/.config";
            return Z_OK;
        case Z_SYSTEM_TEMP_DIRECTORY: {
            const char* temp = AbsoluteVariable("TMPDIR");
            *path = temp ? temp : "/tmp";
            return Z_OK;
        }
    }
    return Z_BAD_VALUE;
}

}  // namespace

status_t find_directory(directory_which which, ZPath* path, ZCreateFolder create)
{
    if (!path)
        return Z_BAD_VALUE;
    std::string folder;
    status_t status = FolderPath(which, &folder);
    if (status == Z_OK)
        status = path->SetTo(folder.c_str());
    if (status == Z_OK && create == ZCreateFolder::Yes)
        status = create_directory(path->Path(), 0700);
    return status;
}
