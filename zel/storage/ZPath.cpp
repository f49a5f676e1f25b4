/*
 * Turns a string, folder or entry_ref into a string for SetTo(path, leaf), where
 * PathNames::Normalize joins and cleans it; for an entry, ZEntry::GetPath fills this object
 * directly. A failed SetTo empties the path and keeps the reason in mStatus, whereas a failed
 * Append leaves both as they were.
 */
#include "zel/storage/ZPath.h"

#include <cstring>

#include "zel/storage/NodeRegistry.h"
#include "zel/storage/PathNames.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"

ZPath::ZPath(const char* dir, const char* leaf)
{
    SetTo(dir, leaf);
}

ZPath::ZPath(const ZDirectory* dir, const char* leaf)
{
    SetTo(dir, leaf);
}

ZPath::ZPath(const ZEntry* entry)
{
    SetTo(entry);
}

ZPath::ZPath(const entry_ref* ref)
{
    SetTo(ref);
}

status_t ZPath::SetTo(const char* path, const char* leaf)
{
    // Built apart from mPath, so `path` may point into this object's own string.
    std::string normalized;
    mStatus = PathNames::Normalize(path, leaf, &normalized);
    mPath = mStatus == Z_OK ? std::move(normalized) : std::string();
    return mStatus;
}

status_t ZPath::SetTo(const ZDirectory* dir, const char* leaf)
{
    if (!dir) {
        Unset();
        return mStatus = Z_BAD_VALUE;
    }
    ZPath folder;
    status_t status = dir->GetPath(&folder);
    if (status != Z_OK) {
        Unset();
        return mStatus = status;
    }
    return SetTo(folder.Path(), leaf);
}

status_t ZPath::SetTo(const ZEntry* entry)
{
    if (!entry) {
        Unset();
        return mStatus = Z_BAD_VALUE;
    }
    status_t status = entry->GetPath(this);
    if (status != Z_OK) {
        Unset();
        // Follows Unset, which would otherwise leave Z_NO_INIT in place of the reason.
        mStatus = status;
    }
    return status;
}

status_t ZPath::SetTo(const entry_ref* ref)
{
    std::string path;
    status_t status = ref ? NodeRegistry::PathOf(*ref, &path) : Z_BAD_VALUE;
    if (status != Z_OK) {
        Unset();
        return mStatus = status;
    }
    return SetTo(path.c_str());
}

status_t ZPath::Append(const char* path)
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!path || path[0] == '/')
        return Z_BAD_VALUE;
    std::string joined;
    status_t status = PathNames::Normalize(mPath.c_str(), path, &joined);
    if (status == Z_OK)
        mPath = std::move(joined);
    return status;
}

void ZPath::Unset()
{
    mPath.clear();
    mStatus = Z_NO_INIT;
}

const char* ZPath::Leaf() const
{
    if (mStatus != Z_OK)
        return nullptr;
    // In "/home/user" the last slash is at 5, so the result starts at 6, "user". For "/" it points
    // at the closing NUL, which gives "".
    return mPath.c_str() + mPath.rfind('/') + 1;
}

status_t ZPath::GetParent(ZPath* parent) const
{
    return PathNames::SetToParent(mStatus, mPath, parent);
}

bool ZPath::operator==(const ZPath& other) const
{
    return mStatus == other.mStatus && mPath == other.mPath;
}

bool ZPath::operator==(const char* path) const
{
    // Null equals any path that is not initialised. Otherwise the string is compared as given,
    // without being normalised first.
    if (mStatus != Z_OK || !path)
        return mStatus != Z_OK && !path;
    return mPath == path;
}
