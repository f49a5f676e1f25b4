/*
 * Derives type tests, size, time and node identity from the single virtual GetStat, so a subclass
 * decides only how the status is obtained. Each call asks afresh; nothing is cached here.
 */
#include "zel/storage/ZStatable.h"

#include "zel/storage/NodeRegistry.h"

status_t ZStatable::GetNodeRef(node_ref* ref) const
{
    if (!ref)
        return Z_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    if (status != Z_OK)
        return status;
    *ref = node_ref(st.st_dev, st.st_ino);
    NodeRegistry::Remember(*ref, KnownPath());
    return Z_OK;
}

// A failing GetStat also answers false, so false from IsFile and its siblings does not prove that
// another type exists.
bool ZStatable::HasMode(mode_t type) const
{
    struct stat st;
    return GetStat(&st) == Z_OK && (st.st_mode & S_IFMT) == type;
}

bool ZStatable::IsFile() const
{
    return HasMode(S_IFREG);
}

bool ZStatable::IsDirectory() const
{
    return HasMode(S_IFDIR);
}

bool ZStatable::IsSymLink() const
{
    return HasMode(S_IFLNK);
}

// On failure the caller's value is left untouched.
status_t ZStatable::GetSize(off_t_z* size) const
{
    if (!size)
        return Z_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    if (status == Z_OK)
        *size = st.st_size;
    return status;
}

status_t ZStatable::GetModificationTime(time_t* mtime) const
{
    if (!mtime)
        return Z_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    if (status == Z_OK)
        *mtime = st.st_mtime;
    return status;
}
