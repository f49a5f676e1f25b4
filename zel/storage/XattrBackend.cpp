/*
 * Keeps attributes as extended attributes of an open node and turns errno values into storage
 * statuses. Reading and listing first ask for the size, then fetch, and ask again when the data
 * has outgrown the buffer in between. A write the file system will not take becomes Z_UNSUPPORTED,
 * which lets a caller tell it from other failures. Missing support counts as absence elsewhere:
 * Read and Remove answer Z_ENTRY_NOT_FOUND, and List succeeds without adding names.
 */
#include "zel/storage/XattrBackend.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "zel/support/TypeConstants.h"

namespace {

constexpr char kPrefix[] = "user.";
// sizeof counts the terminating NUL: 6 - 1 = 5.
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
constexpr size_t kTypeSize = 4;
constexpr int kSizeRaceRetries = 4;

std::string FullName(const char* name)
{
    return std::string(kPrefix) + name;
}

// Errors by which a file system says it will not hold this attribute here.
bool IsRefusal(int error)
{
    // EPERM is included because Linux allows user attributes only on regular files and
    // directories, and ENOSPC because some file systems report a full attribute area that way.
    return error == ENOTSUP || error == EOPNOTSUPP || error == E2BIG || error == ENOSPC || error == ERANGE ||
           error == EPERM;
}

// Errors that mean "no such attribute here" on reading.
bool IsAbsence(int error)
{
    return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP || error == ERANGE;
}

// Reads a value whose size may change between asking and reading.
status_t ReadRaw(int fd, const std::string& name, std::vector<uint8>* bytes)
{
    // ERANGE from the second call means the value grew after its size was asked, so the loop
    // starts over; after four such attempts the answer is Z_BUSY.
    for (int attempt = 0; attempt < kSizeRaceRetries; attempt++) {
        ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return IsAbsence(errno) ? Z_ENTRY_NOT_FOUND : ZStatusFromErrno(errno);
        bytes->resize(size_t(size));
        ssize_t got = fgetxattr(fd, name.c_str(), bytes->data(), bytes->size());
        if (got >= 0) {
            // The value may have shrunk since the size was asked.
            bytes->resize(size_t(got));
            return Z_OK;
        }
        if (errno != ERANGE)
            return IsAbsence(errno) ? Z_ENTRY_NOT_FOUND : ZStatusFromErrno(errno);
    }
    return Z_BUSY;
}

}  // namespace

status_t XattrBackend::Read(const char* name, AttrValue* value)
{
    std::vector<uint8> bytes;
    status_t status = ReadRaw(mFd, FullName(name), &bytes);
    if (status != Z_OK)
        return status;
    // Too short to hold a type code. The `untyped` mark lets Write put the same bytes back without
    // a prefix, so a 2-byte value stays 2 bytes long.
    if (bytes.size() < kTypeSize) {
        value->type = Z_RAW_TYPE;
        value->data = std::move(bytes);
        value->untyped = true;
        return Z_OK;
    }
    value->untyped = false;
    // Each byte is widened before the shift, so a high first byte does not run into the sign of an
    // int. Bytes 43 53 54 52 give 0x43535452.
    value->type = (type_code(bytes[0]) << 24) | (type_code(bytes[1]) << 16) | (type_code(bytes[2]) << 8) |
                  type_code(bytes[3]);
    value->data.assign(bytes.begin() + kTypeSize, bytes.end());
    return Z_OK;
}

status_t XattrBackend::Write(const char* name, const AttrValue& value)
{
    // An untyped value that has grown to 4 bytes or more takes the normal path and gets a prefix;
    // otherwise Read would take its first four bytes for a type.
    if (value.untyped && value.data.size() < kTypeSize) {
        if (fsetxattr(mFd, FullName(name).c_str(), value.data.data(), value.data.size(), 0) == 0)
            return Z_OK;
        return IsRefusal(errno) ? Z_UNSUPPORTED : ZStatusFromErrno(errno);
    }
    std::vector<uint8> bytes(kTypeSize + value.data.size());
    bytes[0] = uint8(value.type >> 24);
    bytes[1] = uint8(value.type >> 16);
    bytes[2] = uint8(value.type >> 8);
    bytes[3] = uint8(value.type);
    if (!value.data.empty())
        memcpy(bytes.data() + kTypeSize, value.data.data(), value.data.size());
    if (fsetxattr(mFd, FullName(name).c_str(), bytes.data(), bytes.size(), 0) == 0)
        return Z_OK;
    return IsRefusal(errno) ? Z_UNSUPPORTED : ZStatusFromErrno(errno);
}

status_t XattrBackend::Remove(const char* name)
{
    std::string fullName = FullName(name);
    if (fremovexattr(mFd, fullName.c_str()) == 0)
        return Z_OK;
    // Copied because the probe below can overwrite errno. EPERM is reported as such only when the
    // probe finds the attribute there.
    int error = errno;
    if (IsAbsence(error))
        return Z_ENTRY_NOT_FOUND;
    // Nodes that cannot have user attributes at all refuse removal too.
    if (error == EPERM && fgetxattr(mFd, fullName.c_str(), nullptr, 0) < 0)
        return Z_ENTRY_NOT_FOUND;
    return ZStatusFromErrno(error);
}

status_t XattrBackend::List(std::vector<std::string>* names)
{
    std::vector<char> buffer;
    for (int attempt = 0;; attempt++) {
        ssize_t size = flistxattr(mFd, nullptr, 0);
        if (size < 0)
            return (errno == ENOTSUP || errno == EOPNOTSUPP) ? Z_OK : ZStatusFromErrno(errno);
        buffer.resize(size_t(size));
        ssize_t got = flistxattr(mFd, buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(size_t(got));
            break;
        }
        if (errno != ERANGE || attempt + 1 >= kSizeRaceRetries)
            return ZStatusFromErrno(errno);
    }
    // The list is a run of NUL-terminated names from several namespaces: from "user.a" and
    // "security.b" only "a" is added. A bare "user." has no name left and is skipped.
    for (size_t start = 0; start < buffer.size();) {
        size_t length = strnlen(buffer.data() + start, buffer.size() - start);
        std::string full(buffer.data() + start, length);
        if (full.size() > kPrefixLength && full.compare(0, kPrefixLength, kPrefix) == 0)
            names->push_back(full.substr(kPrefixLength));
        start += length + 1;
    }
    return Z_OK;
}
