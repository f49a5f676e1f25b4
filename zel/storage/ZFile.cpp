/*
 * Opens a file and does its input and output on the descriptor that ZNode keeps. Each SetTo turns
 * its argument into a path with ResolvePath and hands path and outcome together to Open, which
 * refuses folders and records the mode. Calls that move bytes or the position ask InitCheck first,
 * then answer a count or position, or a negative error code.
 */
#include "zel/storage/ZFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

int OpenFlags(uint32 openMode)
{
    int flags = 0;
    switch (openMode & Z_ACCESS_MODE_MASK) {
        case Z_WRITE_ONLY:
            flags = O_WRONLY;
            break;
        case Z_READ_WRITE:
            flags = O_RDWR;
            break;
        default:
            flags = O_RDONLY;
            break;
    }
    if (openMode & Z_CREATE_FILE) {
        flags |= O_CREAT;
        // Z_FAIL_IF_EXISTS counts only together with Z_CREATE_FILE, because O_EXCL without O_CREAT
        // has no defined meaning in POSIX.
        if (openMode & Z_FAIL_IF_EXISTS)
            flags |= O_EXCL;
    }
    // O_TRUNC on a read-only open is unspecified and may empty the file, so the erase flag is
    // dropped unless the mode can write.
    if ((openMode & Z_ERASE_FILE) && (flags & O_ACCMODE) != O_RDONLY)
        flags |= O_TRUNC;
    if (openMode & Z_OPEN_AT_END)
        flags |= O_APPEND;
    return flags;
}

// Must wrap the system call directly, before anything else can change errno.
ssize_t Result(ssize_t result)
{
    return result < 0 ? ssize_t(ZStatusFromErrno(errno)) : result;
}

}  // namespace

ZFile::ZFile(const char* path, uint32 openMode)
{
    SetTo(path, openMode);
}

ZFile::ZFile(const entry_ref* ref, uint32 openMode)
{
    SetTo(ref, openMode);
}

ZFile::ZFile(const ZEntry* entry, uint32 openMode)
{
    SetTo(entry, openMode);
}

ZFile::ZFile(const ZDirectory* dir, const char* path, uint32 openMode)
{
    SetTo(dir, path, openMode);
}

status_t ZFile::SetTo(const char* path, uint32 openMode)
{
    std::string resolved;
    return Open(resolved, ResolvePath(path, &resolved), openMode);
}

status_t ZFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    std::string resolved;
    return Open(resolved, ResolvePath(ref, &resolved), openMode);
}

status_t ZFile::SetTo(const ZEntry* entry, uint32 openMode)
{
    std::string resolved;
    return Open(resolved, ResolvePath(entry, &resolved), openMode);
}

status_t ZFile::SetTo(const ZDirectory* dir, const char* path, uint32 openMode)
{
    std::string resolved;
    return Open(resolved, ResolvePath(dir, path, &resolved), openMode);
}

status_t ZFile::Open(const std::string& path, status_t resolved, uint32 openMode)
{
    mMode = 0;
    if (resolved != Z_OK)
        return Fail(resolved);
    // A folder is checked for before opening, so that Z_ERASE_FILE never touches one.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(Z_IS_A_DIRECTORY);
    status_t status = OpenPath(path, OpenFlags(openMode), 0666);
    if (status != Z_OK)
        return status;
    // Asked again after opening, since the path may have become a folder since the first check,
    // and a read-only open of a folder succeeds.
    if (GetStat(&st) == Z_OK && S_ISDIR(st.st_mode))
        return Fail(Z_IS_A_DIRECTORY);
    mMode = openMode;
    return Z_OK;
}

void ZFile::Unset()
{
    ZNode::Unset();
    mMode = 0;
}

bool ZFile::IsReadable() const
{
    // mMode is 0 after a failed open too, so the access bits say nothing by themselves and
    // InitCheck is needed as well.
    uint32 access = mMode & Z_ACCESS_MODE_MASK;
    return InitCheck() == Z_OK && (access == Z_READ_ONLY || access == Z_READ_WRITE);
}

bool ZFile::IsWritable() const
{
    uint32 access = mMode & Z_ACCESS_MODE_MASK;
    return InitCheck() == Z_OK && (access == Z_WRITE_ONLY || access == Z_READ_WRITE);
}

ssize_t ZFile::Read(void* buffer, size_t size)
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    return Result(read(Descriptor(), buffer, size));
}

ssize_t ZFile::Write(const void* buffer, size_t size)
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    return Result(write(Descriptor(), buffer, size));
}

ssize_t ZFile::ReadAt(off_t_z position, void* buffer, size_t size)
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    if (position < 0)
        return Z_BAD_VALUE;
    // pread takes its own offset, so the file position used by Read and Write stays where it was.
    return Result(pread(Descriptor(), buffer, size, position));
}

ssize_t ZFile::WriteAt(off_t_z position, const void* buffer, size_t size)
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    if (position < 0)
        return Z_BAD_VALUE;
    return Result(pwrite(Descriptor(), buffer, size, position));
}

off_t_z ZFile::Seek(off_t_z position, int32 whence)
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    // Checked here because some systems give lseek further values, such as SEEK_DATA.
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return Z_BAD_VALUE;
    off_t result = lseek(Descriptor(), position, whence);
    if (result < 0)
        return errno == EINVAL ? Z_BAD_VALUE : ZStatusFromErrno(errno);
    return result;
}

off_t_z ZFile::Position() const
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    off_t result = lseek(Descriptor(), 0, SEEK_CUR);
    return result < 0 ? off_t_z(ZStatusFromErrno(errno)) : off_t_z(result);
}

status_t ZFile::SetSize(off_t_z size)
{
    if (InitCheck() != Z_OK)
        return InitCheck();
    if (size < 0)
        return Z_BAD_VALUE;
    // Growing the file fills the new part with zeros. The file position does not move, even if it
    // now lies past the end.
    if (ftruncate(Descriptor(), size) != 0)
        return ZStatusFromErrno(errno);
    return Z_OK;
}

status_t ZFile::GetSize(off_t_z* size) const
{
    // The base is named outright, as a plain GetSize call would come back to this method.
    return ZStatable::GetSize(size);
}
