/*
 * Names a place in the file system by its absolute path and works on whatever is there when a call
 * is made, holding nothing open. The SetTo forms lead to the one taking a plain path, which
 * normalises it and stores it only on success; nothing is done on disk while mStatus is not Z_OK.
 * Refs go through NodeRegistry: GetRef records the folder's path under its node, and SetTo with a
 * ref looks it up again.
 */
#include "zel/storage/ZEntry.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zel/storage/EntryOps.h"
#include "zel/storage/NodeRegistry.h"
#include "zel/storage/PathNames.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZPath.h"

namespace {

// Follows a link only in the last place: a missing entry or a plain file keeps its path, links in
// upper folders included. A link that leads nowhere fails, since realpath needs the target to
// exist.
status_t Traverse(std::string* path)
{
    struct stat st;
    if (lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return Z_OK;
    char* resolved = realpath(path->c_str(), nullptr);
    if (!resolved)
        return ZStatusFromErrno(errno);
    *path = resolved;
    free(resolved);
    return Z_OK;
}

}  // namespace

ZEntry::ZEntry(const char* path, ZTraverse traverse)
{
    SetTo(path, traverse);
}

ZEntry::ZEntry(const ZDirectory* dir, const char* path, ZTraverse traverse)
{
    SetTo(dir, path, traverse);
}

ZEntry::ZEntry(const entry_ref* ref, ZTraverse traverse)
{
    SetTo(ref, traverse);
}

status_t ZEntry::SetTo(const char* path, ZTraverse traverse)
{
    Unset();
    std::string normalized;
    mStatus = PathNames::Normalize(path, nullptr, &normalized);
    if (mStatus == Z_OK && traverse == ZTraverse::Yes)
        mStatus = Traverse(&normalized);
    if (mStatus == Z_OK)
        mPath = std::move(normalized);
    return mStatus;
}

status_t ZEntry::SetTo(const ZDirectory* dir, const char* path, ZTraverse traverse)
{
    if (!dir || !path)
        return mStatus = Z_BAD_VALUE;
    if (path[0] == '/')
        return SetTo(path, traverse);
    ZPath folder;
    status_t status = dir->GetPath(&folder);
    if (status == Z_OK)
        status = folder.Append(path);
    if (status != Z_OK) {
        Unset();
        return mStatus = status;
    }
    return SetTo(folder.Path(), traverse);
}

status_t ZEntry::SetTo(const entry_ref* ref, ZTraverse traverse)
{
    if (!ref) {
        Unset();
        return mStatus = Z_BAD_VALUE;
    }
    std::string path;
    status_t status = NodeRegistry::PathOf(*ref, &path);
    if (status != Z_OK) {
        Unset();
        return mStatus = status;
    }
    return SetTo(path.c_str(), traverse);
}

void ZEntry::Unset()
{
    mPath.clear();
    mStatus = Z_NO_INIT;
}

bool ZEntry::Exists() const
{
    struct stat st;
    return GetStat(&st) == Z_OK;
}

status_t ZEntry::GetStat(struct stat* st) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!st)
        return Z_BAD_VALUE;
    if (lstat(mPath.c_str(), st) != 0)
        return ZStatusFromErrno(errno);
    return Z_OK;
}

status_t ZEntry::SetModificationTime(time_t mtime)
{
    if (mStatus != Z_OK)
        return mStatus;
    // The access time is left alone (UTIME_OMIT), and a symbolic link is stamped itself, matching
    // the lstat in GetStat.
    struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    if (utimensat(AT_FDCWD, mPath.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return ZStatusFromErrno(errno);
    return Z_OK;
}

status_t ZEntry::GetRef(entry_ref* ref) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!ref)
        return Z_BAD_VALUE;
    std::string folder;
    // The root has no folder above it, so it is recorded as the name "." in itself.
    bool isRoot = !PathNames::Parent(mPath, &folder);
    if (isRoot)
        folder = mPath;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return ZStatusFromErrno(errno);
    node_ref folderNode(st.st_dev, st.st_ino);
    NodeRegistry::Remember(folderNode, folder);
    // Built apart and moved in at the end, so a failure leaves the caller's ref untouched.
    entry_ref result(st.st_dev, st.st_ino, isRoot ? "." : PathNames::Leaf(mPath).c_str());
    if (!result.name)
        return Z_NO_MEMORY;
    *ref = std::move(result);
    return Z_OK;
}

status_t ZEntry::GetPath(ZPath* path) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!path)
        return Z_BAD_VALUE;
    return path->SetTo(mPath.c_str());
}

status_t ZEntry::GetParent(ZEntry* parent) const
{
    return PathNames::SetToParent(mStatus, mPath, parent);
}

status_t ZEntry::GetParent(ZDirectory* parent) const
{
    return PathNames::SetToParent(mStatus, mPath, parent);
}

status_t ZEntry::GetName(char* buffer) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!buffer)
        return Z_BAD_VALUE;
    std::string leaf = PathNames::Leaf(mPath);
    // Equal is already too long, as the terminating zero needs the buffer's last byte.
    if (leaf.size() >= size_t(Z_FILE_NAME_LENGTH))
        return Z_NAME_TOO_LONG;
    memcpy(buffer, leaf.c_str(), leaf.size() + 1);
    return Z_OK;
}

status_t ZEntry::Rename(const char* newName, ZClobber clobber)
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!newName || !*newName)
        return Z_BAD_VALUE;
    std::string folder;
    if (!PathNames::Parent(mPath, &folder))
        return Z_NOT_ALLOWED;
    std::string target;
    // A relative name starts from the entry's own folder: "c" on /a/b gives /a/c, while "/x/c" is
    // taken as it stands.
    status_t status = newName[0] == '/' ? PathNames::Normalize(newName, nullptr, &target)
                                        : PathNames::Normalize(folder.c_str(), newName, &target);
    if (status != Z_OK)
        return status;
    return MoveToPath(target, clobber);
}

status_t ZEntry::MoveTo(const ZDirectory* dir, const char* newName, ZClobber clobber)
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!dir || (newName && !*newName))
        return Z_BAD_VALUE;
    ZPath folder;
    status_t status = dir->GetPath(&folder);
    if (status != Z_OK)
        return status;
    std::string leaf = newName ? newName : PathNames::Leaf(mPath);
    std::string target;
    status = leaf[0] == '/' ? PathNames::Normalize(leaf.c_str(), nullptr, &target)
                            : PathNames::Normalize(folder.Path(), leaf.c_str(), &target);
    if (status != Z_OK)
        return status;
    return MoveToPath(target, clobber);
}

status_t ZEntry::MoveToPath(const std::string& target, ZClobber clobber)
{
    // Moving onto itself succeeds at once, without a look at `clobber` or at whether anything
    // exists there.
    if (target == mPath)
        return Z_OK;
    status_t status = EntryOps::Rename(mPath, target, clobber);
    if (status != Z_OK)
        return status;
    // The path changes only after the rename has worked; the registry is then told the node's new
    // place.
    mPath = target;
    struct stat st;
    if (lstat(mPath.c_str(), &st) == 0)
        NodeRegistry::Remember(node_ref(st.st_dev, st.st_ino), mPath);
    return Z_OK;
}

status_t ZEntry::Remove()
{
    if (mStatus != Z_OK)
        return mStatus;
    struct stat st;
    // Read before the removal, because afterwards the node's number and link count can no longer
    // be asked for by this path.
    if (lstat(mPath.c_str(), &st) != 0)
        return ZStatusFromErrno(errno);
    int result = S_ISDIR(st.st_mode) ? rmdir(mPath.c_str()) : unlink(mPath.c_str());
    if (result != 0)
        return ZStatusFromErrno(errno);
    // A file with other hard links lives on under them, so its node is forgotten only with its
    // last name: a count of 1 read before unlink means this was it. Folders are tested apart, as
    // even an empty one often has a count of 2.
    if (S_ISDIR(st.st_mode) || st.st_nlink <= 1)
        EntryOps::ForgetRemovedNode(st);
    return Z_OK;
}

bool ZEntry::operator==(const ZEntry& other) const
{
    // Compares the path text, so two names of one file differ, while two entries never set are
    // equal.
    return mStatus == other.mStatus && mPath == other.mPath;
}
