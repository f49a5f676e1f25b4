#pragma once
// An open node (file, folder or other), following symbolic links, with typed attributes.
//
// Attributes are named values with a type code (see NodeAttributes.h for where they are
// kept). WriteAttr at offset 0 replaces the value; at a later offset it keeps the bytes
// before it (a gap reads as zeros). ReadAttr does not check the type it is given: the value
// is read whatever its type. Attribute names have at most Z_ATTR_NAME_LENGTH - 1 bytes.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "zel/storage/AttrBackend.h"
#include "zel/storage/StorageDefs.h"
#include "zel/storage/ZStatable.h"

class ZDirectory;
class ZEntry;
struct HeldAttrChanges;

class ZNode : public ZStatable {
public:
    ZNode();
    explicit ZNode(const char* path);
    explicit ZNode(const entry_ref* ref);
    explicit ZNode(const ZEntry* entry);
    ZNode(const ZDirectory* dir, const char* path);
    ~ZNode() override;
    ZNode(const ZNode&) = delete;
    ZNode& operator=(const ZNode&) = delete;

    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const ZEntry* entry);
    status_t SetTo(const ZDirectory* dir, const char* path);
    virtual void Unset();
    status_t InitCheck() const { return mStatus; }

    status_t GetStat(struct stat* st) const override;
    status_t SetModificationTime(time_t mtime) override;
    status_t Sync();

    // The number of bytes read or written, or a negative status.
    ssize_t ReadAttr(const char* name, type_code type, off_t_z offset, void* buffer, size_t length) const;
    ssize_t WriteAttr(const char* name, type_code type, off_t_z offset, const void* buffer, size_t length);
    status_t RemoveAttr(const char* name);
    status_t GetAttrInfo(const char* name, attr_info* info) const;
    // Gives `target` this node's attribute `name` exactly as it is kept here, so that values
    // other programs stored come out unchanged.
    status_t CopyAttrTo(const char* name, ZNode* target) const;
    // Every attribute with its value at once, in GetNextAttrName's order; far cheaper than
    // one read per attribute where attributes are kept apart. One that cannot be read is
    // left out.
    status_t ReadAllAttrs(std::vector<NamedAttrValue>* attributes) const;
    // Names one attribute per call into `buffer` (Z_ATTR_NAME_LENGTH bytes), then answers
    // Z_ENTRY_NOT_FOUND. The names are those the node had at the first call after
    // construction or RewindAttrs.
    status_t GetNextAttrName(char* buffer);
    status_t RewindAttrs();

    // Where attributes are kept apart from the node (no extended attributes on its file
    // system, or values too large for them), every change rewrites the node's whole record.
    // Between HoldAttrChanges and CommitAttrChanges such changes are held back and then
    // written in one rewrite: for saves that set many attributes at once. Reads in between
    // see them; extended attributes are written at once as ever. A failed commit leaves the
    // record as it was; closing the node drops changes not committed.
    status_t HoldAttrChanges();
    status_t CommitAttrChanges();

    // Whether both are open on the same node (however they were reached).
    bool operator==(const ZNode& other) const;
    bool operator!=(const ZNode& other) const { return !(*this == other); }

protected:
    // Turns each way of naming a node into an absolute path.
    static status_t ResolvePath(const char* path, std::string* out);
    static status_t ResolvePath(const entry_ref* ref, std::string* out);
    static status_t ResolvePath(const ZEntry* entry, std::string* out);
    static status_t ResolvePath(const ZDirectory* dir, const char* path, std::string* out);
    // Opens `path` with open(2) `flags` (creation `permissions`), replacing any open node.
    status_t OpenPath(const std::string& path, int flags, mode_t permissions = 0);
    // Records a failure of a subclass's SetTo.
    status_t Fail(status_t status);
    int Descriptor() const { return mFd; }
    const std::string& KnownPath() const override { return mPath; }

private:
    static status_t CheckAttrName(const char* name);

    int mFd = -1;
    std::string mPath;
    status_t mStatus = Z_NO_INIT;
    std::vector<std::string> mAttrNames;
    size_t mNextAttr = 0;
    bool mAttrsListed = false;
    // Set while changes are held back.
    std::unique_ptr<HeldAttrChanges> mHeld;
};
