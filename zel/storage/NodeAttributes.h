#pragma once
// A node's attributes behind one interface: extended attributes first, the sidecar store
// for the values the file system refuses (no extended attributes, value or name too
// large). One name lives in one place: writing it in either removes it from the other.
// Names are listed extended attributes first, then the sidecar's.
//
// AttrStoreMode::SidecarOnly makes every node keep its attributes in the sidecar store
// alone; it exists so that tests can exercise that store on any file system.
//
// Given held changes, the sidecar store's part is held back until CommitHeld (see
// SidecarAttrStore.h); extended attributes are written at once all the same.

#include "zel/storage/SidecarAttrStore.h"
#include "zel/storage/XattrBackend.h"

enum class AttrStoreMode { Automatic, SidecarOnly };

void set_attr_store_mode(AttrStoreMode mode);
AttrStoreMode attr_store_mode();

class NodeAttributes {
public:
    explicit NodeAttributes(int fd, HeldAttrChanges* held = nullptr) : mXattrs(fd), mSidecar(fd, held) {}

    status_t Read(const char* name, AttrValue* value);
    status_t Write(const char* name, const AttrValue& value);
    status_t Remove(const char* name);
    status_t List(std::vector<std::string>* names);
    // Every attribute with its value, in List's order, each store read once: for walks over
    // many attributes. One that cannot be read is left out.
    status_t ReadAll(std::vector<NamedAttrValue>* attributes);
    status_t CommitHeld() { return mSidecar.CommitHeld(); }

private:
    XattrBackend mXattrs;
    SidecarAttrStore mSidecar;
};
