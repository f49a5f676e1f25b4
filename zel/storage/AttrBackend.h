#pragma once
// One way of keeping a node's typed attributes. Values are read and written whole; ZNode
// builds offsets and partial reads on top.

#include <string>
#include <utility>
#include <vector>

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

struct AttrValue {
    type_code type = 0;
    std::vector<uint8> data;
    // A value another program stored too short to hold a type code: it reads as raw data
    // and a copy of it is written back as it was, without a type code.
    bool untyped = false;
};

using NamedAttrValue = std::pair<std::string, AttrValue>;

// The largest attribute value either back end keeps.
constexpr size_t kMaxAttrValueSize = 16 * 1024 * 1024;

class AttrBackend {
public:
    virtual ~AttrBackend() = default;

    // Z_ENTRY_NOT_FOUND when the node has no attribute of that name.
    virtual status_t Read(const char* name, AttrValue* value) = 0;
    // Z_UNSUPPORTED when this back end cannot hold the value (the file system refuses
    // attributes, or this one is too large for it); the caller may then try another.
    virtual status_t Write(const char* name, const AttrValue& value) = 0;
    // Z_ENTRY_NOT_FOUND when there was nothing to remove.
    virtual status_t Remove(const char* name) = 0;
    // Appends the names held here, in this back end's own order.
    virtual status_t List(std::vector<std::string>* names) = 0;
};
