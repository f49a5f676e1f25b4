#pragma once
// An open folder: its entries, and the creation of files and folders in it.
//
// Folders made through the storage kit (create_directory, CreateDirectory) are private to
// the user: mode 0700 whatever mode is asked for, because everything the program keeps for
// itself (settings, passwords, cookies, history) belongs to the user alone.

#include <dirent.h>

#include "zel/storage/ZEntry.h"
#include "zel/storage/ZNode.h"

class ZFile;

// Whether CreateFile may open and empty a file that exists already.
enum class ZCreateMode { EraseExisting, FailIfExists };

class ZDirectory : public ZNode {
public:
    ZDirectory() = default;
    explicit ZDirectory(const char* path);
    explicit ZDirectory(const entry_ref* ref);
    explicit ZDirectory(const node_ref* node);
    explicit ZDirectory(const ZEntry* entry);
    ZDirectory(const ZDirectory* dir, const char* path);
    ~ZDirectory() override;

    // Anything but a folder is refused with Z_NOT_A_DIRECTORY.
    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const node_ref* node);
    status_t SetTo(const ZEntry* entry);
    status_t SetTo(const ZDirectory* dir, const char* path);
    void Unset() override;

    status_t GetEntry(ZEntry* entry) const;
    status_t GetPath(ZPath* path) const;
    bool IsRootDirectory() const;

    // The entries in the order the file system lists them, without "." and "..". Each
    // answers Z_ENTRY_NOT_FOUND after the last one.
    status_t GetNextEntry(ZEntry* entry, ZTraverse traverse = ZTraverse::No);
    status_t GetNextRef(entry_ref* ref);
    status_t Rewind();
    // Counts on a listing of its own, leaving GetNextEntry's place alone; negative on error.
    int32 CountEntries() const;

    // `path` is relative to this folder, or absolute.
    bool Contains(const char* path) const;
    status_t FindEntry(const char* path, ZEntry* entry, ZTraverse traverse = ZTraverse::No) const;
    status_t CreateFile(const char* path, ZFile* file, ZCreateMode mode = ZCreateMode::EraseExisting);
    status_t CreateDirectory(const char* path, ZDirectory* dir);

private:
    status_t OpenFolder(const std::string& path, status_t resolved);
    status_t NextName(std::string* name);
    status_t PathFor(const char* path, std::string* out) const;

    DIR* mListing = nullptr;
};

// Makes `path` and every missing folder above it (mode 0700; the `mode` asked for is not
// used, see above). An existing folder is fine; an existing non-folder is
// Z_NOT_A_DIRECTORY.
status_t create_directory(const char* path, mode_t mode);
