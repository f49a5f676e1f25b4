#pragma once
// Lexical path handling shared by the storage classes: absolute, normalised paths whose
// "." and ".." components are resolved by name, without consulting the file system (so
// a ".." after a symbolic link to a folder leads to the link's parent, not the target's).

#include <string>

#include "zel/support/Errors.h"

namespace PathNames {

// Makes `path` absolute (against the current folder), joins `leaf` (relative; may be null)
// and normalises the result. Z_BAD_VALUE for an empty path or an absolute leaf,
// Z_NAME_TOO_LONG for a component or a whole path beyond the platform's limits.
status_t Normalize(const char* path, const char* leaf, std::string* out);

// The last component of a normalised path ("" for "/").
std::string Leaf(const std::string& path);
// The parent of a normalised path; false for "/".
bool Parent(const std::string& path, std::string* parent);
// Sets `target` (anything with SetTo(const char*)) to the parent of `path`, for the
// GetParent calls of entries and paths whose own state is `status`.
template <typename Target>
status_t SetToParent(status_t status, const std::string& path, Target* target)
{
    if (status != Z_OK)
        return status;
    if (!target)
        return Z_BAD_VALUE;
    std::string folder;
    if (!Parent(path, &folder))
        return Z_ENTRY_NOT_FOUND;
    return target->SetTo(folder.c_str());
}
// `dir` and `name` joined by one '/'.
std::string Join(const std::string& dir, const std::string& name);
// Whether `name` is usable as one entry name: not empty, not "." or "..", no '/'.
bool IsValidLeaf(const char* name);

}  // namespace PathNames
