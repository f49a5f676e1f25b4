#pragma once
// Attributes kept apart from their node, for file systems that refuse extended attributes
// and for values too large for them: one record file per node (SidecarRecord.h) in the
// platform folder "attributes", named by the node's device and number, so that it follows
// the node through renames and moves on its file system. Records are replaced whole through
// a staged file, so a crash leaves the old or the new record, never a torn one.
//
// Writing needs write permission on the node, as extended attributes do. After a change the
// node's status is touched (its mode set to itself), so that node monitors see an attribute
// change as they would for an extended attribute. A damaged record is set aside where it is
// first met (renamed "<name>.damaged", or "<name>.damaged-N" beside earlier ones) and
// reported once; the attributes that could still be read take its place.
//
// A store given held changes (HeldAttrChanges) keeps its writes and removals there instead of
// rewriting the record for each; reads see them, and CommitHeld applies them all to the
// current record and rewrites it once.

#include <optional>
#include <string>

#include "zel/storage/AttrBackend.h"
#include "zel/storage/EntryRef.h"

struct SidecarRecord;

// Changes to one node's record not yet written, in the order they were made: a value, or
// none for a removal.
struct HeldAttrChanges {
    std::vector<std::pair<std::string, std::optional<AttrValue>>> changes;
};

class SidecarAttrStore : public AttrBackend {
public:
    // `fd` is an open descriptor of the node; it stays owned by the caller, as do `held`
    // changes, when given.
    explicit SidecarAttrStore(int fd, HeldAttrChanges* held = nullptr) : mFd(fd), mHeld(held) {}

    status_t Read(const char* name, AttrValue* value) override;
    status_t Write(const char* name, const AttrValue& value) override;
    status_t Remove(const char* name) override;
    status_t List(std::vector<std::string>* names) override;
    // Appends every attribute with its value, reading the record once.
    status_t ReadAll(std::vector<NamedAttrValue>* attributes);
    // Writes the held changes in one rewrite of the record and forgets them, whether or not
    // that succeeds (on failure the record stays as it was).
    status_t CommitHeld();

    // Drops the record of a node whose last name was removed.
    static void ForgetNode(const node_ref& node);

    // Told once of each damaged record set aside: where it now lies and how many attributes
    // were kept. The default writes one line to the standard error; null restores it.
    using DamageReporter = void (*)(const char* asidePath, size_t keptCount);
    static void SetDamageReporter(DamageReporter reporter);
    // For tests: behave as on a file system that reports no birth times.
    static void SetBirthTimesUsed(bool used);

private:
    struct Identity {
        node_ref node;
        int64 birthSeconds = 0;
        uint32 birthNanoseconds = 0;
    };

    status_t Identify(Identity* identity) const;
    status_t CheckWritable() const;
    status_t Load(const Identity& identity, SidecarRecord* record) const;
    // Identifies the node and loads its record, for reading.
    status_t LoadCurrent(Identity* identity, SidecarRecord* record) const;
    // The current record, for reading only.
    status_t ReadRecord(SidecarRecord* record) const;
    status_t Save(const Identity& identity, const SidecarRecord& record) const;
    static void SetAside(const std::string& path, const SidecarRecord* salvaged);

    int mFd;
    HeldAttrChanges* mHeld;
};
