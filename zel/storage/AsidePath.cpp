/*
 * Renames a file to the first free sibling name. lstat makes a dangling link count as taken: with
 * "a.damaged" present, "a" goes to "a.damaged-2".
 */
#include "zel/storage/AsidePath.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "zel/kernel/StatusCodes.h"

std::string AsidePath(const std::string& path)
{
    std::string aside = path + ".damaged";
    struct stat st;
    for (int n = 2; lstat(aside.c_str(), &st) == 0; n++)
        aside = path + ".damaged-" + std::to_string(n);
    return aside;
}

status_t SetAside(const std::string& path, std::string* aside)
{
    const std::string target = AsidePath(path);
    if (rename(path.c_str(), target.c_str()) != 0)
        return ZStatusFromErrno(errno);
    if (aside != nullptr)
        *aside = target;
    return Z_OK;
}
