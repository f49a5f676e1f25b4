/*
 * Builds a file under a temporary name on the destination's file system and renames it over the
 * destination once its data is on disk. SetTo must succeed before WriteAll or Commit does
 * anything; both answer mStatus otherwise. A successful Commit or a Discard returns the object to
 * Z_NO_INIT, and SetTo can then start another file. A non-empty mStagedPath marks a file that
 * still has to be removed.
 */
#include "zel/storage/ZStagedFile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "zel/storage/EntryOps.h"
#include "zel/storage/PathNames.h"
#include "zel/storage/PlatformFolders.h"
#include "zel/storage/ZDirectory.h"

namespace {

// Rename cannot cross file systems. A failing stat counts as a different device, which sends
// StagingFolder to its fallback inside the destination folder.
bool SameDevice(const std::string& first, const std::string& second)
{
    struct stat a, b;
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev;
}

status_t StagingFolder(const std::string& destinationFolder, std::string* folder)
{
    if (platform_folder("staging", folder) == Z_OK && SameDevice(*folder, destinationFolder))
        return Z_OK;
    *folder = PathNames::Join(destinationFolder, ".zel-staging");
    return create_directory(folder->c_str(), 0700);
}

}  // namespace

ZStagedFile::~ZStagedFile()
{
    Discard();
}

status_t ZStagedFile::SetTo(const char* destination, mode_t permissions)
{
    Discard();
    std::string target, folder, staging;
    mStatus = PathNames::Normalize(destination, nullptr, &target);
    if (mStatus == Z_OK && !PathNames::Parent(target, &folder))
        mStatus = Z_BAD_VALUE;
    struct stat st;
    if (mStatus == Z_OK && stat(folder.c_str(), &st) != 0)
        mStatus = ZStatusFromErrno(errno);
    if (mStatus == Z_OK)
        mStatus = StagingFolder(folder, &staging);
    if (mStatus != Z_OK)
        return mStatus;
    std::string pattern = PathNames::Join(staging, "staged-XXXXXX");
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return mStatus = ZStatusFromErrno(errno);
    // mkostemp creates the file with mode 0600; fchmod sets the requested mode exactly, untouched
    // by the umask.
    fchmod(fd, permissions & 07777);
    close(fd);
    // Set before the file is reopened, so that Discard can remove it if that fails.
    mStagedPath = pattern;
    mDestination = target;
    mStatus = mFile.SetTo(mStagedPath.c_str(), Z_READ_WRITE);
    if (mStatus != Z_OK)
        Discard();
    return mStatus;
}

status_t ZStagedFile::WriteAll(const void* bytes, size_t size)
{
    if (mStatus != Z_OK)
        return mStatus;
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t written = mFile.Write(next, size);
        if (written < 0)
            return status_t(written);
        if (written == 0)
            return Z_PARTIAL_WRITE;
        next += written;
        size -= size_t(written);
    }
    return Z_OK;
}

status_t ZStagedFile::Commit(ZClobber clobber)
{
    if (mStatus != Z_OK)
        return mStatus;
    // Syncing comes before the rename, so the destination name never leads to data that is not yet
    // flushed. On failure mStatus stays Z_OK, which keeps a retry possible.
    status_t status = mFile.Sync();
    if (status == Z_OK)
        status = EntryOps::Rename(mStagedPath, mDestination, clobber);
    if (status != Z_OK)
        return status;
    EntryOps::SyncFolderOf(mDestination);
    mStagedPath.clear();
    mStatus = Z_NO_INIT;
    return Z_OK;
}

void ZStagedFile::Discard()
{
    // The status is taken before unlink, because ForgetRemovedNode needs the identity of a node
    // whose name is then gone.
    struct stat st;
    if (!mStagedPath.empty() && lstat(mStagedPath.c_str(), &st) == 0 && unlink(mStagedPath.c_str()) == 0)
        EntryOps::ForgetRemovedNode(st);
    mStagedPath.clear();
    mStatus = Z_NO_INIT;
}
