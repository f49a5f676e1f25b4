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
        // A node replaced by the rename loses its name; its attributes kept apart go with it
        // unless another name still holds it.
        struct stat source, replaced;
        bool replaces = lstat(to.c_str(), &replaced) == 0 && lstat(from.c_str(), &source) == 0 &&
                        (source.st_dev != replaced.st_dev || source.st_ino != replaced.st_ino);
        if (rename(from.c_str(), to.c_str()) != 0)
            return ZStatusFromErrno(errno);
        if (replaces && (S_ISDIR(replaced.st_mode) || replaced.st_nlink <= 1))
            ForgetRemovedNode(replaced);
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
