#pragma once
// An entry: a name in a folder, which may or may not exist. It is kept as an absolute,
// normalised path (see PathNames.h); a ZEntry is valid once that path is well formed, even
// when nothing is there yet (Exists() tells).

#include <string>

#include "zel/storage/StorageDefs.h"
#include "zel/storage/ZStatable.h"

class ZDirectory;
class ZPath;

class ZEntry : public ZStatable {
public:
    ZEntry() = default;
    explicit ZEntry(const char* path, ZTraverse traverse = ZTraverse::No);
    ZEntry(const ZDirectory* dir, const char* path, ZTraverse traverse = ZTraverse::No);
    explicit ZEntry(const entry_ref* ref, ZTraverse traverse = ZTraverse::No);
    ZEntry(const ZEntry& other) = default;
    ZEntry& operator=(const ZEntry& other) = default;

    // With ZTraverse::Yes a symbolic link is replaced by the entry it finally points to.
    status_t SetTo(const char* path, ZTraverse traverse = ZTraverse::No);
    // A relative `path` is taken in `dir`; an absolute one stands alone.
    status_t SetTo(const ZDirectory* dir, const char* path, ZTraverse traverse = ZTraverse::No);
    status_t SetTo(const entry_ref* ref, ZTraverse traverse = ZTraverse::No);
    void Unset();
    status_t InitCheck() const { return mStatus; }

    bool Exists() const;
    status_t GetStat(struct stat* st) const override;
    status_t SetModificationTime(time_t mtime) override;

    status_t GetRef(entry_ref* ref) const;
    status_t GetPath(ZPath* path) const;
    // Z_ENTRY_NOT_FOUND for the root folder, which has no parent.
    status_t GetParent(ZEntry* parent) const;
    status_t GetParent(ZDirectory* parent) const;
    // `buffer` holds Z_FILE_NAME_LENGTH bytes.
    status_t GetName(char* buffer) const;

    // Renames within the same folder (`newName` may also be a path relative to that folder,
    // or absolute). The entry then names the new place.
    status_t Rename(const char* newName, ZClobber clobber = ZClobber::No);
    // Moves into `dir`, under `newName` or the current name.
    status_t MoveTo(const ZDirectory* dir, const char* newName = nullptr, ZClobber clobber = ZClobber::No);
    // Removes a file, link or empty folder; the entry stays set to the now empty name.
    status_t Remove();

    bool operator==(const ZEntry& other) const;
    bool operator!=(const ZEntry& other) const { return !(*this == other); }

protected:
    const std::string& KnownPath() const override { return mPath; }

private:
    status_t MoveToPath(const std::string& target, ZClobber clobber);

    std::string mPath;
    status_t mStatus = Z_NO_INIT;
};
