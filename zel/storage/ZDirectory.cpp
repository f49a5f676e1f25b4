/*
 * Opens a folder, walks its entries, and finds or creates things by paths relative to it. Each
 * SetTo turns its argument into a path and a status, and OpenFolder takes both, so failed
 * resolving and failed opening end in the same place. GetNextEntry and GetNextRef draw names from
 * one shared listing through NextName, so mixed calls continue each other until Rewind. Relative
 * paths are built from the folder's known path, while listing goes through its open descriptor.
 */
#include "zel/storage/ZDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zel/storage/NodeRegistry.h"
#include "zel/storage/PathNames.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZPath.h"

namespace {

// Access for the owner alone; the process's umask can only take bits away from it.
constexpr mode_t kPrivateFolderMode = 0700;

bool IsDot(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

}  // namespace

ZDirectory::ZDirectory(const char* path)
{
    SetTo(path);
}

ZDirectory::ZDirectory(const entry_ref* ref)
{
    SetTo(ref);
}

ZDirectory::ZDirectory(const node_ref* node)
{
    SetTo(node);
}

ZDirectory::ZDirectory(const ZEntry* entry)
{
    SetTo(entry);
}

ZDirectory::ZDirectory(const ZDirectory* dir, const char* path)
{
    SetTo(dir, path);
}

ZDirectory::~ZDirectory()
{
    // The listing belongs to this class, so it has to be closed here, before the base part is
    // destroyed.
    ZDirectory::Unset();
}

status_t ZDirectory::SetTo(const char* path)
{
    std::string resolved;
    // OpenFolder takes the string by reference, so it sees the resolved path whichever argument is
    // evaluated first. The other overloads rely on this too.
    return OpenFolder(resolved, ResolvePath(path, &resolved));
}

status_t ZDirectory::SetTo(const entry_ref* ref)
{
    std::string resolved;
    return OpenFolder(resolved, ResolvePath(ref, &resolved));
}

status_t ZDirectory::SetTo(const node_ref* node)
{
    std::string resolved;
    return OpenFolder(resolved, node ? NodeRegistry::PathOf(*node, &resolved) : Z_BAD_VALUE);
}

status_t ZDirectory::SetTo(const ZEntry* entry)
{
    std::string resolved;
    return OpenFolder(resolved, ResolvePath(entry, &resolved));
}

status_t ZDirectory::SetTo(const ZDirectory* dir, const char* path)
{
    std::string resolved;
    return OpenFolder(resolved, ResolvePath(dir, path, &resolved));
}

status_t ZDirectory::OpenFolder(const std::string& path, status_t resolved)
{
    // The old folder is given up even when resolving failed, so a failed SetTo never leaves the
    // object on its former folder. The path was already resolved into a separate string, so it may
    // have been relative to this very object.
    Unset();
    if (resolved != Z_OK)
        return Fail(resolved);
    // With O_DIRECTORY the system refuses to open anything but a folder.
    status_t status = OpenPath(path, O_RDONLY | O_DIRECTORY);
    if (status == Z_OK) {
        node_ref node;
        GetNodeRef(&node);
    }
    return status;
}

void ZDirectory::Unset()
{
    if (mListing)
        closedir(mListing);
    // Cleared so that a second Unset, such as the destructor's, does not close the stream again.
    mListing = nullptr;
    ZNode::Unset();
}

status_t ZDirectory::GetEntry(ZEntry* entry) const
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    if (!entry)
        return Z_BAD_VALUE;
    return entry->SetTo(KnownPath().c_str());
}

status_t ZDirectory::GetPath(ZPath* path) const
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    if (!path)
        return Z_BAD_VALUE;
    return path->SetTo(KnownPath().c_str());
}

bool ZDirectory::IsRootDirectory() const
{
    return InitCheck() == Z_OK && KnownPath() == "/";
}

status_t ZDirectory::NextName(std::string* name)
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    if (!mListing) {
        // The stream needs a descriptor of its own: fdopendir takes it over and closedir closes
        // it, while the node's descriptor must stay open. Opening "." anew, unlike dup, also gives
        // it a separate read position, and it reaches the same folder even after a rename.
        int fd = openat(Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return ZStatusFromErrno(errno);
        mListing = fdopendir(fd);
        if (!mListing) {
            close(fd);
            return ZStatusFromErrno(errno);
        }
    }
    for (;;) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        struct dirent* item = readdir(mListing);
        if (!item)
            return errno ? ZStatusFromErrno(errno) : Z_ENTRY_NOT_FOUND;
        if (!IsDot(item->d_name)) {
            *name = item->d_name;
            return Z_OK;
        }
    }
}

status_t ZDirectory::GetNextEntry(ZEntry* entry, ZTraverse traverse)
{
    if (!entry)
        return Z_BAD_VALUE;
    std::string name;
    status_t status = NextName(&name);
    if (status != Z_OK)
        return status;
    // The name is used up even when this fails, so the next call goes on with the following entry.
    return entry->SetTo(PathNames::Join(KnownPath(), name).c_str(), traverse);
}

status_t ZDirectory::GetNextRef(entry_ref* ref)
{
    if (!ref)
        return Z_BAD_VALUE;
    std::string name;
    status_t status = NextName(&name);
    if (status != Z_OK)
        return status;
    node_ref folder;
    status = GetNodeRef(&folder);
    if (status != Z_OK)
        return status;
    // Built aside so that `ref` changes only once the name is known to have been stored.
    entry_ref result(folder.device, folder.node, name.c_str());
    if (!result.name)
        return Z_NO_MEMORY;
    *ref = std::move(result);
    return Z_OK;
}

status_t ZDirectory::Rewind()
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    // With no listing open there is nothing to do, as the first NextName starts at the beginning
    // anyway.
    if (mListing)
        rewinddir(mListing);
    return Z_OK;
}

// Counts on a stream of its own, so a walk in progress through NextName keeps its place. A failure
// to open comes back as a status in place of the count.
int32 ZDirectory::CountEntries() const
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    int fd = openat(Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return ZStatusFromErrno(errno);
    DIR* listing = fdopendir(fd);
    if (!listing) {
        close(fd);
        return ZStatusFromErrno(errno);
    }
    int32 count = 0;
    while (struct dirent* item = readdir(listing)) {
        if (!IsDot(item->d_name))
            count++;
    }
    closedir(listing);
    return count;
}

// An absolute path is taken by itself, so it can lead outside this folder; a relative one is
// joined to the folder's known path.
status_t ZDirectory::PathFor(const char* path, std::string* out) const
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    if (!path)
        return Z_BAD_VALUE;
    if (path[0] == '/')
        return PathNames::Normalize(path, nullptr, out);
    return PathNames::Normalize(KnownPath().c_str(), path, out);
}

// lstat does not follow a final symbolic link, so a link whose target is gone still counts as
// contained.
bool ZDirectory::Contains(const char* path) const
{
    std::string full;
    struct stat st;
    return PathFor(path, &full) == Z_OK && lstat(full.c_str(), &st) == 0;
}

status_t ZDirectory::FindEntry(const char* path, ZEntry* entry, ZTraverse traverse) const
{
    if (!entry)
        return Z_BAD_VALUE;
    std::string full;
    status_t status = PathFor(path, &full);
    if (status != Z_OK)
        return status;
    // Checked first so that a missing entry is an error here. A dangling link passes, and
    // `traverse` then decides how it is treated.
    struct stat st;
    if (lstat(full.c_str(), &st) != 0)
        return ZStatusFromErrno(errno);
    return entry->SetTo(full.c_str(), traverse);
}

status_t ZDirectory::CreateFile(const char* path, ZFile* file, ZCreateMode mode)
{
    std::string full;
    status_t status = PathFor(path, &full);
    if (status != Z_OK)
        return status;
    // Unless the mode is FailIfExists, an existing file is kept but cut to length 0.
    uint32 openMode = Z_READ_WRITE | Z_CREATE_FILE |
                      (mode == ZCreateMode::FailIfExists ? Z_FAIL_IF_EXISTS : Z_ERASE_FILE);
    // Stands in when the caller wants the file created but not handed back.
    ZFile local;
    ZFile* target = file ? file : &local;
    return target->SetTo(full.c_str(), openMode);
}

status_t ZDirectory::CreateDirectory(const char* path, ZDirectory* dir)
{
    std::string full;
    status_t status = PathFor(path, &full);
    if (status != Z_OK)
        return status;
    // Makes only the last folder of the path; a missing parent is an error, unlike in
    // create_directory.
    if (mkdir(full.c_str(), kPrivateFolderMode) != 0)
        return ZStatusFromErrno(errno);
    // The new folder stays in place even when opening it fails.
    return dir ? dir->SetTo(full.c_str()) : Z_OK;
}

// Works upwards until it meets an existing folder, then creates on the way back. For "/a/b/c" with
// only "/a" present, the calls go from c to b to a, then b is made, then c.
status_t create_directory(const char* path, mode_t)
{
    std::string full;
    status_t status = PathNames::Normalize(path, nullptr, &full);
    if (status != Z_OK)
        return status;
    struct stat st;
    // stat follows links, so a symbolic link to a folder is accepted as one.
    if (stat(full.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? Z_OK : Z_NOT_A_DIRECTORY;
    std::string parent;
    if (PathNames::Parent(full, &parent)) {
        status = create_directory(parent.c_str(), kPrivateFolderMode);
        if (status != Z_OK)
            return status;
    }
    // Another process may have created the name since the check above, so EEXIST is let through
    // and the stat below settles whether it is a folder.
    if (mkdir(full.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return ZStatusFromErrno(errno);
    if (stat(full.c_str(), &st) != 0)
        return ZStatusFromErrno(errno);
    return S_ISDIR(st.st_mode) ? Z_OK : Z_NOT_A_DIRECTORY;
}
