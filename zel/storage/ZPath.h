#pragma once
// An absolute, normalised path (see PathNames.h). Relative paths are taken against the
// current folder; nothing needs to exist.

#include <string>

#include "zel/storage/EntryRef.h"
#include "zel/support/Errors.h"

class ZDirectory;
class ZEntry;

class ZPath {
public:
    ZPath() = default;
    ZPath(const char* dir, const char* leaf = nullptr);
    ZPath(const ZDirectory* dir, const char* leaf);
    explicit ZPath(const ZEntry* entry);
    explicit ZPath(const entry_ref* ref);

    // `leaf` is a relative path joined to `path`; an absolute leaf is Z_BAD_VALUE.
    status_t SetTo(const char* path, const char* leaf = nullptr);
    status_t SetTo(const ZDirectory* dir, const char* leaf);
    status_t SetTo(const ZEntry* entry);
    status_t SetTo(const entry_ref* ref);
    status_t Append(const char* path);
    void Unset();
    status_t InitCheck() const { return mStatus; }

    // Null while not initialised.
    const char* Path() const { return mStatus == Z_OK ? mPath.c_str() : nullptr; }
    // The last component ("" for the root folder); null while not initialised.
    const char* Leaf() const;
    // Z_ENTRY_NOT_FOUND for the root folder.
    status_t GetParent(ZPath* parent) const;

    bool operator==(const ZPath& other) const;
    bool operator==(const char* path) const;
    bool operator!=(const ZPath& other) const { return !(*this == other); }
    bool operator!=(const char* path) const { return !(*this == path); }

private:
    std::string mPath;
    status_t mStatus = Z_NO_INIT;
};
