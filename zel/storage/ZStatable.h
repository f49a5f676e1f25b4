#pragma once
// What entries and nodes share: their status (lstat for an entry, the open node for a
// node), the node they stand for, and their modification time.

#include <sys/stat.h>

#include <ctime>
#include <string>

#include "zel/storage/EntryRef.h"
#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class ZStatable {
public:
    virtual ~ZStatable() = default;

    virtual status_t GetStat(struct stat* st) const = 0;
    virtual status_t SetModificationTime(time_t mtime) = 0;

    // Also remembers where the node is, so that the node_ref can be turned back into a
    // path later (watch_node, ZDirectory::SetTo(node_ref)).
    status_t GetNodeRef(node_ref* ref) const;
    bool IsFile() const;
    bool IsDirectory() const;
    bool IsSymLink() const;
    status_t GetSize(off_t_z* size) const;
    status_t GetModificationTime(time_t* mtime) const;

protected:
    // The path this object was opened at (empty when it is not initialised).
    virtual const std::string& KnownPath() const = 0;

private:
    bool HasMode(mode_t type) const;
};
