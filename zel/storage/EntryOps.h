#pragma once
// File-system steps shared by entries, staged files and the attribute stores.

#include <sys/stat.h>

#include <string>

#include "zel/storage/StorageDefs.h"
#include "zel/support/Errors.h"

namespace EntryOps {

// Renames `from` to `to`. Without clobbering, an existing `to` gives Z_FILE_EXISTS and is
// left alone (atomically where the file system supports it).
status_t Rename(const std::string& from, const std::string& to, ZClobber clobber);
// Makes a finished rename or creation in the folder of `path` durable.
void SyncFolderOf(const std::string& path);
// Ends the attributes kept for a node apart from it once its last name is gone.
void ForgetRemovedNode(const struct stat& st);

}  // namespace EntryOps
