#pragma once
// Attributes kept apart from their node, for file systems that refuse extended attributes
// and for values too large for them: one record file per node (SidecarRecord.h) in the
// platform folder "attributes", named by the node's device and number, so that it follows
// the node through renames and moves on its file system. Records are replaced whole through
// a staged file, so a crash leaves the old or the new record, never a torn one.
//
// Writing needs write permission on the node, as extended attributes do. After a change the
// node's status is touched (its mode set to itself), so that node monitors see an attribute
// change as they would for an extended attribute. A damaged record reads as Z_BAD_DATA; the
// next write sets it aside (as "<name>.damaged") and starts a new one.

#include "zel/storage/AttrBackend.h"
#include "zel/storage/EntryRef.h"

struct SidecarRecord;

class SidecarAttrStore : public AttrBackend {
public:
    // `fd` is an open descriptor of the node; it stays owned by the caller.
    explicit SidecarAttrStore(int fd) : mFd(fd) {}

    status_t Read(const char* name, AttrValue* value) override;
    status_t Write(const char* name, const AttrValue& value) override;
    status_t Remove(const char* name) override;
    status_t List(std::vector<std::string>* names) override;

    // Drops the record of a node whose last name was removed.
    static void ForgetNode(const node_ref& node);

private:
    struct Identity {
        node_ref node;
        int64 birthSeconds = 0;
        uint32 birthNanoseconds = 0;
    };

    status_t Identify(Identity* identity) const;
    status_t CheckWritable() const;
    status_t Load(const Identity& identity, SidecarRecord* record) const;
    status_t LoadForChange(const Identity& identity, SidecarRecord* record) const;
    // Identifies the node and loads its record, for reading.
    status_t LoadCurrent(Identity* identity, SidecarRecord* record) const;
    status_t Save(const Identity& identity, const SidecarRecord& record) const;

    int mFd;
};
