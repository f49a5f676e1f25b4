/*
 * Opens a file system node named by a path, entry_ref, entry or folder, and works on its times and
 * attributes through one descriptor. Each SetTo resolves its argument to a path for OpenPath,
 * which lets go of the former node first. A failure at either stage ends in Fail, so mStatus then
 * holds the reason and mFd is -1. Operations on the open node check mStatus before they use mFd.
 * Attribute calls build a short-lived NodeAttributes over mFd and mHeld, which is how reads,
 * writes and the commit share the changes held back.
 */
#include "zel/storage/ZNode.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "zel/storage/NodeAttributes.h"
#include "zel/storage/NodeRegistry.h"
#include "zel/storage/PathNames.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"

ZNode::ZNode() = default;

// A constructor cannot return the status of SetTo; callers learn of a failure from InitCheck.
ZNode::ZNode(const char* path)
{
    SetTo(path);
}

ZNode::ZNode(const entry_ref* ref)
{
    SetTo(ref);
}

ZNode::ZNode(const ZEntry* entry)
{
    SetTo(entry);
}

ZNode::ZNode(const ZDirectory* dir, const char* path)
{
    SetTo(dir, path);
}

ZNode::~ZNode()
{
    // Named with its class because virtual calls in a destructor do not reach subclass overrides.
    // A subclass with state of its own has to release it in its own destructor.
    ZNode::Unset();
}

status_t ZNode::SetTo(const char* path)
{
    std::string resolved;
    status_t status = ResolvePath(path, &resolved);
    // Read-only also suits folders, which open(2) refuses to open for writing.
    return status == Z_OK ? OpenPath(resolved, O_RDONLY) : Fail(status);
}

status_t ZNode::SetTo(const entry_ref* ref)
{
    std::string resolved;
    status_t status = ResolvePath(ref, &resolved);
    return status == Z_OK ? OpenPath(resolved, O_RDONLY) : Fail(status);
}

status_t ZNode::SetTo(const ZEntry* entry)
{
    std::string resolved;
    status_t status = ResolvePath(entry, &resolved);
    return status == Z_OK ? OpenPath(resolved, O_RDONLY) : Fail(status);
}

status_t ZNode::SetTo(const ZDirectory* dir, const char* path)
{
    std::string resolved;
    status_t status = ResolvePath(dir, path, &resolved);
    return status == Z_OK ? OpenPath(resolved, O_RDONLY) : Fail(status);
}

// OpenPath and Fail both start here, so any new member that belongs to one node must be reset here
// too, or it would carry over to the next node. As the method is virtual, a subclass's override
// runs in those calls as well.
void ZNode::Unset()
{
    if (mFd >= 0)
        close(mFd);
    // Without this, a second Unset would close the same number again, which by then may belong to
    // another open file.
    mFd = -1;
    mPath.clear();
    mStatus = Z_NO_INIT;
    mAttrNames.clear();
    mNextAttr = 0;
    mAttrsListed = false;
    mHeld.reset();
}

status_t ZNode::Fail(status_t status)
{
    Unset();
    // Set after Unset, which leaves Z_NO_INIT behind.
    mStatus = status;
    return status;
}

status_t ZNode::ResolvePath(const char* path, std::string* out)
{
    return PathNames::Normalize(path, nullptr, out);
}

status_t ZNode::ResolvePath(const entry_ref* ref, std::string* out)
{
    return ref ? NodeRegistry::PathOf(*ref, out) : Z_BAD_VALUE;
}

status_t ZNode::ResolvePath(const ZEntry* entry, std::string* out)
{
    if (!entry)
        return Z_BAD_VALUE;
    ZPath path;
    status_t status = entry->GetPath(&path);
    if (status == Z_OK)
        *out = path.Path();
    return status;
}

status_t ZNode::ResolvePath(const ZDirectory* dir, const char* path, std::string* out)
{
    if (!dir || !path)
        return Z_BAD_VALUE;
    // An absolute path stands on its own: the folder must be non-null but is not otherwise
    // consulted. ZPath::SetTo would refuse such a leaf. With a folder /home, "/etc/hosts" gives
    // /etc/hosts and "notes" gives /home/notes.
    if (path[0] == '/')
        return ResolvePath(path, out);
    ZPath joined;
    status_t status = joined.SetTo(dir, path);
    if (status == Z_OK)
        *out = joined.Path();
    return status;
}

status_t ZNode::OpenPath(const std::string& path, int flags, mode_t permissions)
{
    // The old node is gone even if the open below fails. `path` must not be a reference to mPath,
    // such as KnownPath returns, because Unset empties it.
    Unset();
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, permissions);
    if (fd < 0)
        return Fail(ZStatusFromErrno(errno));
    // The flag was wanted for the open alone; later reads and writes should block as usual.
    // Reading the flags first keeps the others as they are.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    mFd = fd;
    mPath = path;
    mStatus = Z_OK;
    return Z_OK;
}

status_t ZNode::GetStat(struct stat* st) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!st)
        return Z_BAD_VALUE;
    if (fstat(mFd, st) != 0)
        return ZStatusFromErrno(errno);
    return Z_OK;
}

status_t ZNode::SetModificationTime(time_t mtime)
{
    if (mStatus != Z_OK)
        return mStatus;
    // The first element is the access time, which UTIME_OMIT leaves alone; the second sets whole
    // seconds.
    struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    if (futimens(mFd, times) != 0)
        return ZStatusFromErrno(errno);
    return Z_OK;
}

status_t ZNode::Sync()
{
    if (mStatus != Z_OK)
        return mStatus;
    if (fsync(mFd) != 0)
        return ZStatusFromErrno(errno);
    return Z_OK;
}

status_t ZNode::CheckAttrName(const char* name)
{
    if (!name || !*name)
        return Z_BAD_VALUE;
    // The limit counts the NUL, so an accepted name fits the buffer of GetNextAttrName with its
    // terminator.
    if (strlen(name) >= size_t(Z_ATTR_NAME_LENGTH))
        return Z_NAME_TOO_LONG;
    return Z_OK;
}

// Reads the whole value and copies out the part asked for, so reading in small pieces costs a full
// read per call. From a 10-byte value, offset 6 and length 8 give 4 bytes; offset 10 gives 0. No
// NUL is added.
ssize_t ZNode::ReadAttr(const char* name, type_code, off_t_z offset, void* buffer, size_t length) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (status_t status = CheckAttrName(name); status != Z_OK)
        return status;
    if (offset < 0 || (!buffer && length > 0))
        return Z_BAD_VALUE;
    AttrValue value;
    status_t status = NodeAttributes(mFd, mHeld.get()).Read(name, &value);
    if (status != Z_OK)
        return status;
    if (uint64(offset) >= value.data.size())
        return 0;
    size_t count = std::min(length, value.data.size() - size_t(offset));
    if (count > 0)
        memcpy(buffer, value.data.data() + offset, count);
    return ssize_t(count);
}

ssize_t ZNode::WriteAttr(const char* name, type_code type, off_t_z offset, const void* buffer, size_t length)
{
    if (mStatus != Z_OK)
        return mStatus;
    if (status_t status = CheckAttrName(name); status != Z_OK)
        return status;
    // `length` is tested first so that the subtraction cannot go below zero. Together the tests
    // keep offset + length within kMaxAttrValueSize, so the sums below cannot overflow.
    if (offset < 0 || (!buffer && length > 0) || length > kMaxAttrValueSize ||
        uint64(offset) > kMaxAttrValueSize - length)
        return Z_BAD_VALUE;
    NodeAttributes attributes(mFd, mHeld.get());
    AttrValue value;
    // Only a later offset needs the old bytes. A missing attribute counts as an empty value, so
    // such a write creates it.
    if (offset > 0) {
        status_t status = attributes.Read(name, &value);
        if (status != Z_OK && status != Z_ENTRY_NOT_FOUND)
            return status;
    }
    // The type of the latest write applies to the whole value, even when only part of the bytes
    // change.
    value.type = type;
    const uint8* bytes = static_cast<const uint8*>(buffer);
    size_t start = size_t(offset);
    // Grows but does not shrink: on a 10-byte value, 4 bytes at offset 8 make it 12 long, while 4
    // bytes at offset 2 leave it at 10 with its tail intact. At offset 0 the assign below cuts it
    // to `length`.
    if (value.data.size() < start + length)
        value.data.resize(start + length);
    if (offset == 0)
        value.data.assign(bytes, bytes + length);
    else
        std::copy(bytes, bytes + length, value.data.begin() + ptrdiff_t(start));
    status_t status = attributes.Write(name, value);
    return status == Z_OK ? ssize_t(length) : status;
}

status_t ZNode::RemoveAttr(const char* name)
{
    if (mStatus != Z_OK)
        return mStatus;
    if (status_t status = CheckAttrName(name); status != Z_OK)
        return status;
    return NodeAttributes(mFd, mHeld.get()).Remove(name);
}

status_t ZNode::CopyAttrTo(const char* name, ZNode* target) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!target || target->mStatus != Z_OK)
        return target ? target->mStatus : Z_BAD_VALUE;
    if (status_t status = CheckAttrName(name); status != Z_OK)
        return status;
    AttrValue value;
    status_t status = NodeAttributes(mFd, mHeld.get()).Read(name, &value);
    // Uses the target's own mHeld, so the copy joins whatever changes the target is holding back.
    // Type and bytes travel together in `value`.
    return status == Z_OK ? NodeAttributes(target->mFd, target->mHeld.get()).Write(name, value) : status;
}

status_t ZNode::ReadAllAttrs(std::vector<NamedAttrValue>* attributes) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!attributes)
        return Z_BAD_VALUE;
    std::vector<NamedAttrValue> all;
    status_t status = NodeAttributes(mFd, mHeld.get()).ReadAll(&all);
    // Entries are added after those already in the caller's vector, and what was gathered is
    // passed on even when the status is an error. Names too long for GetNextAttrName are left out
    // here as well.
    for (NamedAttrValue& attribute : all) {
        if (attribute.first.size() < size_t(Z_ATTR_NAME_LENGTH))
            attributes->push_back(std::move(attribute));
    }
    return status;
}

status_t ZNode::GetAttrInfo(const char* name, attr_info* info) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (status_t status = CheckAttrName(name); status != Z_OK)
        return status;
    if (!info)
        return Z_BAD_VALUE;
    AttrValue value;
    status_t status = NodeAttributes(mFd, mHeld.get()).Read(name, &value);
    if (status != Z_OK)
        return status;
    info->type = value.type;
    info->size = off_t_z(value.data.size());
    return Z_OK;
}

status_t ZNode::GetNextAttrName(char* buffer)
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!buffer)
        return Z_BAD_VALUE;
    if (!mAttrsListed) {
        mAttrNames.clear();
        status_t status = NodeAttributes(mFd, mHeld.get()).List(&mAttrNames);
        if (status != Z_OK)
            return status;
        // Set only after a successful listing, so that the next call tries again after a failure.
        mAttrsListed = true;
        mNextAttr = 0;
    }
    while (mNextAttr < mAttrNames.size()) {
        // The index moves on before the length test, so a name too long for the buffer is passed
        // over rather than met again.
        const std::string& name = mAttrNames[mNextAttr++];
        if (name.size() < size_t(Z_ATTR_NAME_LENGTH)) {
            memcpy(buffer, name.c_str(), name.size() + 1);
            return Z_OK;
        }
    }
    return Z_ENTRY_NOT_FOUND;
}

status_t ZNode::RewindAttrs()
{
    if (mStatus != Z_OK)
        return mStatus;
    // Only drops the list; the next GetNextAttrName makes a new one.
    mAttrsListed = false;
    mAttrNames.clear();
    mNextAttr = 0;
    return Z_OK;
}

status_t ZNode::HoldAttrChanges()
{
    if (mStatus != Z_OK)
        return mStatus;
    // A second call keeps the changes already held. Calls do not nest: the first commit ends the
    // holding.
    if (!mHeld)
        mHeld = std::make_unique<HeldAttrChanges>();
    return Z_OK;
}

status_t ZNode::CommitAttrChanges()
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!mHeld)
        return Z_OK;
    status_t status = NodeAttributes(mFd, mHeld.get()).CommitHeld();
    // Dropped on failure too, so a failed commit cannot be repeated; the caller has to hold and
    // set the attributes again. Later changes are no longer held back.
    mHeld.reset();
    return status;
}

// Compares device and inode together, since inode numbers are unique only within one file system.
// A node that is not open equals nothing, not even itself.
bool ZNode::operator==(const ZNode& other) const
{
    struct stat mine, theirs;
    return GetStat(&mine) == Z_OK && other.GetStat(&theirs) == Z_OK && mine.st_dev == theirs.st_dev &&
           mine.st_ino == theirs.st_ino;
}
