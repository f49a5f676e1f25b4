// The record files of a watched folder: writing, reading, moving and naming them.

#include <cinttypes>
#include <vector>

#include "foundation/FolderFileNames.h"
#include "foundation/FolderWatcher.h"
#include "zel/app/MessageFormat.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/storage/ZStagedFile.h"

namespace {

// Attributes larger than this are not read into a notice.
constexpr off_t_z kMaxAttrSize = 1 << 20;

// A message attribute travels two levels down in a notice ('AttrData' inside the notice),
// and one whose bytes are no whole message would make the notice's 'AttrData' unreadable,
// taking every other attribute with it.
bool FitsInANotice(const AttrValue& value)
{
    // Other types are carried as plain bytes, so only a nested message can spoil the one around
    // it.
    if (value.type != Z_MESSAGE_TYPE)
        return true;
    const uint8* bytes = value.data.data();
    uint32 what;
    // The order matters: the length test comes first so that MessageSize has a whole header to
    // read, and the sizes must agree before Read goes through the contents. The nesting limit is
    // lowered by the two levels the notice itself uses.
    return value.data.size() >= MessageFormat::kHeaderSize && MessageFormat::MessageSize(bytes) == value.data.size() &&
           MessageFormat::Read(bytes, value.data.size(), ZMessage::kMaxNesting - 2, &what, nullptr) == Z_OK;
}
// Times a new name is chosen again when another writer took it first.
constexpr int32 kNameAttempts = 16;
// Record files may hold secrets (passwords): they are the user's alone.
constexpr mode_t kRecordFileMode = 0600;

// An answer for this moment only: another writer can take the name right after. Callers therefore
// move into place with ZClobber::No and choose again on a clash.
bool IsTaken(const ZDirectory& dir, const char* name)
{
    return ZEntry(&dir, name).Exists();
}

}  // namespace

status_t FolderWatcher::PathFor(const char* name, ZString* path) const
{
    if (mFolderPath.InitCheck() != Z_OK)
        return mFolderPath.InitCheck();
    *path = mFolderPath.Path();
    // "" stands for the folder itself. Null does not: it falls through to IsInsideFolder, which
    // refuses it, and gives Z_BAD_VALUE.
    if (name && *name == '\0')
        return Z_OK;
    if (!IsInsideFolder(name))
        return Z_BAD_VALUE;
    *path << "/" << name;
    return Z_OK;
}

status_t FolderWatcher::GetUniqueFilename(const ZDirectory& dir, const char* name, ZString& out)
{
    status_t status = dir.InitCheck();
    if (status != Z_OK)
        return status;
    ZString base = CleanRecordName(name);
    // Reached for null, "." and "..", and for text made up of control bytes alone.
    if (base.IsEmpty()) {
        for (int64 micros = real_time_clock_usecs();; micros++) {
            out.SetToFormat("%" PRId64, micros);
            if (!IsTaken(dir, out.String()))
                return Z_OK;
        }
    }
    out = base;
    // Each try starts from the base, so with "Home" and "Home 1" taken the result is "Home 2", not
    // "Home 1 1". A base of 232 bytes, a space and at most 19 digits stay within 252 bytes.
    for (int64 counter = 1; IsTaken(dir, out.String()); counter++)
        out.SetToFormat("%s %" PRId64, base.String(), counter);
    return Z_OK;
}

status_t FolderWatcher::SetFileType(ZFile& file) const
{
    ZNodeInfo info(&file);
    status_t status = info.InitCheck();
    // An empty type or signature is left unset on the file rather than written as an empty value.
    if (status == Z_OK && !mFileType.IsEmpty())
        status = info.SetType(mFileType.String());
    if (status == Z_OK && !mAppSignature.IsEmpty())
        status = info.SetPreferredApp(mAppSignature.String());
    return status;
}

status_t FolderWatcher::AddFile(const char* name, const ZMessage& record, ZString* fileNameOut)
{
    ZString folderPath;
    status_t status = PathFor("", &folderPath);
    ZDirectory folder(folderPath.String());
    if (status == Z_OK)
        status = folder.InitCheck();
    // Each attempt stages a new file under a newly chosen name; another pass happens only when
    // that name was taken between the check and the commit.
    for (int32 attempt = 0; status == Z_OK && attempt < kNameAttempts; attempt++) {
        ZString unique;
        status = GetUniqueFilename(folder, name, unique);
        ZString target = folderPath;
        target << "/" << unique;
        ZStagedFile staged;
        if (status == Z_OK)
            status = staged.SetTo(target.String(), kRecordFileMode);
        // Attributes and type are written before the commit, so whoever sees the name appear, this
        // watcher included, finds a complete record of the right type.
        if (status == Z_OK)
            status = WriteAttributes(*staged.File(), record);
        if (status == Z_OK)
            status = SetFileType(*staged.File());
        if (status == Z_OK)
            status = staged.Commit(ZClobber::No);
        if (status == Z_FILE_EXISTS) {
            status = Z_OK;  // another writer took the name meanwhile: choose again
            continue;
        }
        if (status == Z_OK && fileNameOut)
            *fileNameOut = unique;
        return status;
    }
    // Z_OK here means that all 16 attempts lost their name to another writer; any other status
    // comes from opening the folder.
    return status == Z_OK ? Z_FILE_EXISTS : status;
}

status_t FolderWatcher::ChangeFile(const char* name, const ZMessage& record)
{
    ZString path;
    status_t status = PathFor(name, &path);
    if (status != Z_OK)
        return status;
    // Written in place, unlike AddFile: if one attribute fails, those before it already have their
    // new values.
    ZFile file(path.String(), Z_WRITE_ONLY);
    status = file.InitCheck();
    return status == Z_OK ? WriteAttributes(file, record) : status;
}

status_t FolderWatcher::ReadAttributes(const char* name, ZMessage& out)
{
    ZString path;
    status_t status = PathFor(name, &path);
    return status == Z_OK ? ReadFileAttributes(path.String(), out) : status;
}

status_t FolderWatcher::ReadFileAttributes(const char* path, ZMessage& out)
{
    ZNode node(path);
    status_t status = node.InitCheck();
    if (status != Z_OK)
        return status;
    std::vector<NamedAttrValue> attributes;
    // Only a node that cannot be opened is an error. The fields are added to whatever `out`
    // already holds; it is not emptied.
    node.ReadAllAttrs(&attributes);
    for (const auto& [attrName, value] : attributes) {
        // Skips this attribute and goes on with the rest. A value of exactly 1048576 bytes still
        // passes, one byte more does not.
        if (value.data.size() > size_t(kMaxAttrSize) || !FitsInANotice(value))
            continue;
        out.AddData(attrName.c_str(), value.type, value.data.data(), ssize_t(value.data.size()), false);
    }
    return Z_OK;
}

status_t FolderWatcher::WriteAttributes(ZFile& file, const ZMessage& record)
{
    for (int32 i = 0; i < record.CountNames(Z_ANY_TYPE); i++) {
        const char* name = nullptr;
        type_code type = 0;
        const void* data = nullptr;
        ssize_t size = 0;
        status_t status = record.GetInfo(Z_ANY_TYPE, i, &name, &type);
        // Only index 0 is read, since an attribute holds one value; further items of a field are
        // not written.
        if (status == Z_OK)
            status = record.FindData(name, type, 0, &data, &size);
        if (status != Z_OK)
            return status;
        ssize_t written = file.WriteAttr(name, type, 0, data, size_t(size));
        // A negative result is an error code, anything else the number of bytes written.
        if (written < 0)
            return status_t(written);
        if (written != size)
            return Z_PARTIAL_WRITE;
    }
    return Z_OK;
}

status_t FolderWatcher::RemoveFile(const char* name)
{
    ZEntry entry;
    status_t status = GetItemEntry(name, entry);
    // Only the file is removed here. The item stays in mItems until HandleFileRemoved runs for it.
    return status == Z_OK ? entry.Remove() : status;
}

status_t FolderWatcher::TouchFile(const char* name)
{
    ZEntry entry;
    status_t status = GetItemEntry(name, entry);
    return status == Z_OK ? entry.SetModificationTime(time_t(real_time_clock())) : status;
}

status_t FolderWatcher::GetItemEntry(const char* name, ZEntry& out)
{
    ZString path;
    // PathFor alone would accept "" as the folder itself; the extra check keeps RemoveFile("")
    // from aiming at the whole folder.
    status_t status = IsInsideFolder(name) ? PathFor(name, &path) : Z_BAD_VALUE;
    return status == Z_OK ? out.SetTo(path.String()) : status;
}

status_t FolderWatcher::MoveFile(const char* from, const char* toSubfolder, MoveName naming, ZString* nameOut)
{
    ZEntry entry;
    ZString target;
    // An absolute path may lie anywhere, which lets a file from outside be brought in; a relative
    // one, or null, goes through the checks of GetItemEntry.
    status_t status = (from && *from == '/') ? entry.SetTo(from) : GetItemEntry(from, entry);
    if (status == Z_OK)
        status = PathFor(toSubfolder ? toSubfolder : "", &target);
    ZDirectory dir(target.String());
    // `dir` is looked at only if all went well so far, as `target` may still be empty after a
    // failure. A missing source is reported before a missing target folder.
    if (status == Z_OK)
        status = entry.Exists() ? dir.InitCheck() : Z_ENTRY_NOT_FOUND;
    if (status != Z_OK)
        return status;
    // With the name fixed there is nothing to choose again, so a clash goes back to the caller as
    // an error. *nameOut gets `from` as it was passed, path included.
    if (naming == MoveName::Keep) {
        status = entry.MoveTo(&dir, nullptr, ZClobber::No);
        if (status == Z_OK && nameOut)
            *nameOut = from;
        return status;
    }
    char leaf[Z_FILE_NAME_LENGTH];
    status = entry.GetName(leaf);
    for (int32 attempt = 0; status == Z_OK && attempt < kNameAttempts; attempt++) {
        ZString unique;
        // The file itself counts as taken when it already lies in the target: moving "Home" within
        // its own folder makes it "Home 1". The leaf is also cleaned, so the name can change
        // without a clash.
        status = GetUniqueFilename(dir, leaf, unique);
        if (status == Z_OK)
            status = entry.MoveTo(&dir, unique.String(), ZClobber::No);
        // Another writer took the name after the check; clearing the status lets the loop pick the
        // next free one.
        if (status == Z_FILE_EXISTS) {
            status = Z_OK;
            continue;
        }
        if (status == Z_OK && nameOut)
            *nameOut = unique;
        return status;
    }
    return status == Z_OK ? Z_FILE_EXISTS : status;
}

status_t FolderWatcher::AddDirectory(const char* name)
{
    ZString path;
    status_t status = IsInsideFolder(name) ? PathFor(name, &path) : Z_BAD_VALUE;
    if (status == Z_OK)
        status = create_directory(path.String(), 0700);
    if (status != Z_OK || !mRecursive)
        return status;
    // The new folder itself is not announced, but entries that others put into it before the watch
    // began are.
    return WatchDirectory(ZEntry(path.String()), Report::No, Report::Yes, false);
}

status_t FolderWatcher::CountSubfiles(const char* subfolder, int32& count)
{
    ZString path;
    status_t status = PathFor(subfolder, &path);
    if (status != Z_OK)
        return status;
    ZDirectory dir(path.String());
    status = dir.InitCheck();
    if (status != Z_OK)
        return status;
    int32 entries = dir.CountEntries();
    // A negative count is an error code; `count` is left untouched on every failure.
    if (entries < 0)
        return entries;
    count = entries;
    return Z_OK;
}
