#include "zel/storage/EntryOps.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "zel/storage/NodeRegistry.h"
#include "zel/storage/PathNames.h"
#include "zel/storage/SidecarAttrStore.h"

namespace EntryOps {

namespace {

// For file systems without renameat2's no-replace flag: a hard link fails when the name is
// taken, so link-then-unlink is still exclusive; folders cannot be linked and fall back to a
// check before the rename.
status_t RenameWithoutFlag(const std::string& from, const std::string& to)
{
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return Z_OK;
    }
    if (errno == EEXIST)
        return Z_FILE_EXISTS;
    struct stat st;
    if (lstat(to.c_str(), &st) == 0)
        return Z_FILE_EXISTS;
    if (rename(from.c_str(), to.c_str()) != 0)
        return ZStatusFromErrno(errno);
    return Z_OK;
}

}  // namespace

status_t Rename(const std::string& from, const std::string& to, ZClobber clobber)
{
    if (clobber == ZClobber::Yes) {
        if (rename(from.c_str(), to.c_str()) != 0)
            return ZStatusFromErrno(errno);
        return Z_OK;
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Z_OK;
    if (errno == EEXIST)
        return Z_FILE_EXISTS;
    if (errno == EINVAL || errno == ENOSYS)
        return RenameWithoutFlag(from, to);
    return ZStatusFromErrno(errno);
}

void SyncFolderOf(const std::string& path)
{
    std::string folder;
    if (!PathNames::Parent(path, &folder))
        return;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

void ForgetRemovedNode(const struct stat& st)
{
    node_ref node(st.st_dev, st.st_ino);
    NodeRegistry::Forget(node);
    SidecarAttrStore::ForgetNode(node);
}

}  // namespace EntryOps
