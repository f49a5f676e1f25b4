/*
 * Keeps a node's attributes in a record file of their own, named after the node's device and
 * number. A read identifies the node behind mFd, loads its record and lays any held changes over
 * it; a write or removal loads the record, alters it and saves it whole, or, with mHeld set, only
 * notes the change for CommitHeld. Since numbers are reused, each record also carries a birth
 * stamp that must agree with the node's. sRecordLock has to span the whole way from loading to
 * saving, or a change made by another thread in between would be lost.
 */
#include "zel/storage/SidecarAttrStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cinttypes>
#include <mutex>

#include "zel/storage/AsidePath.h"
#include "zel/storage/PlatformFolders.h"
#include "zel/storage/SidecarRecord.h"
#include "zel/storage/ZStagedFile.h"

namespace {

// Records are read, changed and replaced whole: one change at a time in this process.
// Recursive, because a staged record that is discarded drops its own (empty) record.
std::recursive_mutex sRecordLock;

// Device 2049 and node 255 give the name "801-ff". Reads leave `create` at No, so that looking for
// attributes does not make the folder.
status_t RecordPath(const node_ref& node, std::string* path, ZCreateFolder create = ZCreateFolder::No)
{
    std::string folder;
    status_t status = platform_folder("attributes", &folder, create);
    if (status != Z_OK)
        return status;
    char name[64];
    snprintf(name, sizeof(name), "%" PRIx64 "-%" PRIx64, uint64(node.device), uint64(node.node));
    *path = folder + "/" + name;
    return Z_OK;
}

status_t ReadWhole(const std::string& path, std::vector<uint8>* bytes)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Z_ENTRY_NOT_FOUND : ZStatusFromErrno(errno);
    struct stat st;
    status_t status = Z_OK;
    // Kind and size are checked before the buffer is sized, so an overlong file cannot cause a
    // huge allocation. It counts as damaged, with `bytes` still empty.
    if (fstat(fd, &st) != 0)
        status = ZStatusFromErrno(errno);
    else if (!S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxSidecarRecordSize)
        status = Z_BAD_DATA;
    if (status == Z_OK) {
        bytes->resize(size_t(st.st_size));
        // Fewer bytes than fstat promised means the file shrank meanwhile, and the record is
        // treated as damaged.
        ssize_t got = pread(fd, bytes->data(), bytes->size(), 0);
        if (got < 0)
            status = ZStatusFromErrno(errno);
        else if (size_t(got) != bytes->size())
            status = Z_BAD_DATA;
    }
    close(fd);
    return status;
}

void ReportToStandardError(const char* asidePath, size_t keptCount)
{
    fprintf(stderr, "Damaged attribute record set aside as %s; %zu attributes kept.\n", asidePath, keptCount);
}

std::atomic<SidecarAttrStore::DamageReporter> sReporter{ReportToStandardError};
// When false, Identify uses the handle stamp even where the file system has birth times.
std::atomic<bool> sUseBirthTimes{true};

status_t WriteRecord(const std::string& path, const SidecarRecord& record)
{
    // A node without attributes has no record file, so saving an empty record deletes the file,
    // and one already missing counts as success.
    if (record.attributes.empty())
        return unlink(path.c_str()) != 0 && errno != ENOENT ? ZStatusFromErrno(errno) : Z_OK;
    ZStagedFile staged;
    status_t status = staged.SetTo(path.c_str(), 0600);
    std::vector<uint8> bytes = record.Encode();
    if (status == Z_OK)
        status = staged.WriteAll(bytes.data(), bytes.size());
    if (status == Z_OK)
        status = staged.Commit(ZClobber::Yes);
    return status;
}

// A stand-in for the birth time where the file system keeps none: a digest of the node's
// file handle, which holds its number and, where the file system has them, its generation.
bool HandleStamp(int fd, int64* seconds, uint32* nanoseconds)
{
    constexpr int kHandleFid = 0x200;  // AT_HANDLE_FID: any file system can give one
    union {
        file_handle handle;
        char space[sizeof(file_handle) + MAX_HANDLE_SZ];
    } buffer;
    int mountId;
    // The ordinary handle is tried first, and the identifying kind only where that is refused.
    for (int flags : {AT_EMPTY_PATH, AT_EMPTY_PATH | kHandleFid}) {
        // Set again for each try, because the kernel writes the handle's actual or needed size
        // here.
        buffer.handle.handle_bytes = MAX_HANDLE_SZ;
        if (name_to_handle_at(fd, "", &buffer.handle, &mountId, flags) != 0)
            continue;
        // The lowest bit of the finished digest is set below, so the seconds are never 0 and
        // SameBirth does not take the stamp for an unknown birth.
        uint64 digest = 14695981039346656037ULL;  // FNV-1a
        auto mix = [&](uint8 byte) { digest = (digest ^ byte) * 1099511628211ULL; };
        // The handle type goes in byte by byte, lowest first, so the digest does not depend on the
        // machine's byte order for it.
        for (int shift = 0; shift < 32; shift += 8)
            mix(uint8(uint32(buffer.handle.handle_type) >> shift));
        const uint8* bytes = reinterpret_cast<const uint8*>(buffer.space) + offsetof(file_handle, f_handle);
        for (unsigned i = 0; i < buffer.handle.handle_bytes && i < MAX_HANDLE_SZ; i++)
            mix(bytes[i]);
        *seconds = int64(digest | 1);
        *nanoseconds = kHandleStamp;
        return true;
    }
    return false;
}

void PutValue(SidecarRecord* record, const std::string& name, const AttrValue& value)
{
    // An existing name is replaced where it stands, which keeps the listing order and avoids a
    // second entry.
    if (AttrValue* found = record->Find(name))
        *found = value;
    else
        record->attributes.emplace_back(name, value);
}

// Makes the changes in order, as the writes and removals held back would have.
void ApplyHeld(const HeldAttrChanges& held, SidecarRecord* record)
{
    for (const auto& change : held.changes) {
        // A change without a value is a removal. Order matters: writing a name and then removing
        // it leaves it absent, while the reverse leaves the new value.
        if (change.second) {
            PutValue(record, change.first, *change.second);
            continue;
        }
        auto& attributes = record->attributes;
        auto it = std::find_if(attributes.begin(), attributes.end(),
                               [&](const auto& a) { return a.first == change.first; });
        if (it != attributes.end())
            attributes.erase(it);
    }
}

// Zero in both fields means unknown, and an unknown birth on either side is accepted. A record of
// 100 s and 5 ns does not fit a node born at 200 s, but a record of 0 and 0 does.
bool SameBirth(const SidecarRecord& record, int64 seconds, uint32 nanoseconds)
{
    bool known = seconds != 0 || nanoseconds != 0;
    bool recorded = record.birthSeconds != 0 || record.birthNanoseconds != 0;
    return !known || !recorded || (record.birthSeconds == seconds && record.birthNanoseconds == nanoseconds);
}

}  // namespace

status_t SidecarAttrStore::Identify(Identity* identity) const
{
    struct statx sx;
    // The empty path makes statx examine the open descriptor itself, so the node is identified
    // correctly even after it was renamed or unlinked.
    if (statx(mFd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0)
        return ZStatusFromErrno(errno);
    identity->node = node_ref(int64(makedev(sx.stx_dev_major, sx.stx_dev_minor)), int64(sx.stx_ino));
    // The mask says whether the file system supplied a birth time; without that bit the field
    // means nothing.
    if ((sx.stx_mask & STATX_BTIME) && sUseBirthTimes.load()) {
        identity->birthSeconds = sx.stx_btime.tv_sec;
        identity->birthNanoseconds = sx.stx_btime.tv_nsec;
    } else {
        HandleStamp(mFd, &identity->birthSeconds, &identity->birthNanoseconds);
    }
    return Z_OK;
}

// Asks whether the process's effective user may write the node, whatever mode mFd was opened in.
// The record lies in the user's own folder, so its permissions would not stop changes to a node
// the user may only read.
status_t SidecarAttrStore::CheckWritable() const
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/fd/%d", mFd);
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0)
        return ZStatusFromErrno(errno);
    return Z_OK;
}

// Gives a usable record in the ordinary cases: an empty one when there is no file or it belonged
// to an earlier node, and the salvaged part when it is damaged. Other errors are returned. The
// caller must hold sRecordLock, as damage makes this write too.
status_t SidecarAttrStore::Load(const Identity& identity, SidecarRecord* record) const
{
    std::string path;
    status_t status = RecordPath(identity.node, &path);
    if (status != Z_OK)
        return status;
    std::vector<uint8> bytes;
    status = ReadWhole(path, &bytes);
    if (status == Z_OK)
        status = SidecarRecord::Decode(bytes.data(), bytes.size(), record);
    if (status == Z_BAD_DATA) {
        *record = SidecarRecord::Salvage(bytes.data(), bytes.size());
        SetAside(path, record);
        status = Z_OK;
    }
    // A different birth means that the number now belongs to another node, which must not inherit
    // the old attributes. The stale file stays until the next save replaces or deletes it.
    if (status == Z_ENTRY_NOT_FOUND || (status == Z_OK && !SameBirth(*record, identity.birthSeconds,
                                                                      identity.birthNanoseconds))) {
        *record = SidecarRecord();
        status = Z_OK;
    }
    // The current stamp goes into the record, so a record saved without one gains it at the next
    // save.
    record->birthSeconds = identity.birthSeconds;
    record->birthNanoseconds = identity.birthNanoseconds;
    return status;
}

// Moves a damaged record out of the way, keeping it for whoever wants to look, and puts what
// could be read of it in its place, so that it is met and reported only once.
void SidecarAttrStore::SetAside(const std::string& path, const SidecarRecord* salvaged)
{
    std::string aside = AsidePath(path);
    // If the rename fails, nothing is written or reported, and the damaged record stays where it
    // is.
    if (rename(path.c_str(), aside.c_str()) != 0)
        return;
    WriteRecord(path, *salvaged);
    // The reporter runs while sRecordLock is held, so it must not wait for another thread that
    // needs an attribute record.
    sReporter.load()(aside.c_str(), salvaged->attributes.size());
}

status_t SidecarAttrStore::Save(const Identity& identity, const SidecarRecord& record) const
{
    std::string path;
    status_t status = RecordPath(identity.node, &path, ZCreateFolder::Yes);
    if (status == Z_OK)
        status = WriteRecord(path, record);
    if (status != Z_OK)
        return status;
    struct stat st;
    // Setting the mode to what it already is alters nothing in it, but the kernel signals a status
    // change on the node, which attribute watches receive as they would for an extended attribute.
    // The result is ignored because the record is already saved, and a user who may write the node
    // need not own it.
    if (fstat(mFd, &st) == 0)
        fchmod(mFd, st.st_mode & 07777);
    return Z_OK;
}

status_t SidecarAttrStore::LoadCurrent(Identity* identity, SidecarRecord* record) const
{
    status_t status = Identify(identity);
    return status == Z_OK ? Load(*identity, record) : status;
}

status_t SidecarAttrStore::ReadRecord(SidecarRecord* record) const
{
    std::lock_guard<std::recursive_mutex> hold(sRecordLock);
    Identity identity;
    status_t status = LoadCurrent(&identity, record);
    // Held changes are laid over a copy only, so the holder reads its own changes back while the
    // file keeps the old state.
    if (status == Z_OK && mHeld)
        ApplyHeld(*mHeld, record);
    return status;
}

status_t SidecarAttrStore::Read(const char* name, AttrValue* value)
{
    SidecarRecord record;
    status_t status = ReadRecord(&record);
    if (status != Z_OK)
        return status;
    AttrValue* found = record.Find(name);
    if (!found)
        return Z_ENTRY_NOT_FOUND;
    *value = std::move(*found);
    return Z_OK;
}

status_t SidecarAttrStore::Write(const char* name, const AttrValue& value)
{
    if (value.data.size() > kMaxAttrValueSize)
        return Z_BAD_VALUE;
    if (mHeld) {
        // Permission is checked now, so the caller learns of a refusal at the write and not first
        // at CommitHeld.
        status_t status = CheckWritable();
        if (status == Z_OK)
            mHeld->changes.emplace_back(name, value);
        return status;
    }
    std::lock_guard<std::recursive_mutex> hold(sRecordLock);
    Identity identity;
    SidecarRecord record;
    status_t status = CheckWritable();
    if (status == Z_OK)
        status = Identify(&identity);
    if (status == Z_OK)
        status = Load(identity, &record);
    if (status != Z_OK)
        return status;
    PutValue(&record, name, value);
    return Save(identity, record);
}

status_t SidecarAttrStore::Remove(const char* name)
{
    std::lock_guard<std::recursive_mutex> hold(sRecordLock);
    Identity identity;
    SidecarRecord record;
    status_t status = LoadCurrent(&identity, &record);
    if (status != Z_OK)
        return status;
    // With the held changes applied, a name written but not committed can be removed, and one
    // already removed is reported as not found.
    if (mHeld)
        ApplyHeld(*mHeld, &record);
    for (auto it = record.attributes.begin(); it != record.attributes.end(); ++it) {
        if (it->first == name) {
            // Checked only once the name is found, so removing a missing name from a read-only
            // node gives Z_ENTRY_NOT_FOUND, not a permission error.
            if ((status = CheckWritable()) != Z_OK)
                return status;
            if (mHeld) {
                mHeld->changes.emplace_back(name, std::nullopt);
                return Z_OK;
            }
            // The iterator is invalid after this, so the loop must be left at once. Erasing the
            // last attribute makes Save delete the record file.
            record.attributes.erase(it);
            return Save(identity, record);
        }
    }
    return Z_ENTRY_NOT_FOUND;
}

status_t SidecarAttrStore::CommitHeld()
{
    if (!mHeld || mHeld->changes.empty())
        return Z_OK;
    HeldAttrChanges held;
    // The changes are taken out before anything can fail, so they are tried once, and a second
    // call finds nothing to do.
    held.changes.swap(mHeld->changes);
    std::lock_guard<std::recursive_mutex> hold(sRecordLock);
    Identity identity;
    SidecarRecord record;
    status_t status = CheckWritable();
    // The record is loaded afresh, so the changes are made on top of whatever was saved since they
    // were held.
    if (status == Z_OK)
        status = LoadCurrent(&identity, &record);
    if (status != Z_OK)
        return status;
    ApplyHeld(held, &record);
    return Save(identity, record);
}

status_t SidecarAttrStore::List(std::vector<std::string>* names)
{
    SidecarRecord record;
    status_t status = ReadRecord(&record);
    if (status != Z_OK)
        return status;
    // Names are added after those already in `names`, in the record's order.
    for (const auto& attribute : record.attributes)
        names->push_back(attribute.first);
    return Z_OK;
}

status_t SidecarAttrStore::ReadAll(std::vector<NamedAttrValue>* attributes)
{
    SidecarRecord record;
    status_t status = ReadRecord(&record);
    if (status != Z_OK)
        return status;
    for (auto& attribute : record.attributes)
        attributes->push_back(std::move(attribute));
    return Z_OK;
}

void SidecarAttrStore::ForgetNode(const node_ref& node)
{
    std::lock_guard<std::recursive_mutex> hold(sRecordLock);
    std::string path;
    // A node without a record is the common case, so the result of unlink is ignored.
    if (RecordPath(node, &path) == Z_OK)
        unlink(path.c_str());
}

void SidecarAttrStore::SetDamageReporter(DamageReporter reporter)
{
    // Null brings back the report to standard error, so Load can call the reporter without a
    // check.
    sReporter.store(reporter ? reporter : ReportToStandardError);
}

void SidecarAttrStore::SetBirthTimesUsed(bool used)
{
    sUseBirthTimes.store(used);
}
