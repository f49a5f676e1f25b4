#pragma once
// Attributes as Linux user extended attributes: attribute NAME is "user.NAME", and its value
// is the type code (4 bytes, most significant first, so 'CSTR' reads as "CSTR") followed by
// the data. A user attribute shorter than 4 bytes, set by some other program, reads as raw
// data of type Z_RAW_TYPE.

#include "zel/storage/AttrBackend.h"

class XattrBackend : public AttrBackend {
public:
    // `fd` is an open descriptor of the node; it stays owned by the caller.
    explicit XattrBackend(int fd) : mFd(fd) {}

    status_t Read(const char* name, AttrValue* value) override;
    status_t Write(const char* name, const AttrValue& value) override;
    status_t Remove(const char* name) override;
    status_t List(std::vector<std::string>* names) override;

private:
    int mFd;
};
