/*
 * Checks the texts for status codes and the translation from errno values. Names go into a set,
 * where two codes sharing one text would collapse into a single entry and make the count too
 * small.
 */
#include "zel/support/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

namespace {

TEST(ErrorsTest, EveryCodeHasItsOwnName)
{
    std::set<std::string> names;
    int count = 0;
    // Stepping by one relies on the codes between these two ends being consecutive.
    for (status_t status = Z_NO_MEMORY; status <= Z_PARTIAL_WRITE; status++) {
        names.insert(strerror_z(status));
        count++;
    }
    names.insert(strerror_z(Z_OK));
    names.insert(strerror_z(Z_ERROR));
    EXPECT_EQ(names.size(), size_t(count + 2));
    // An unknown code must not borrow the text of a real one.
    EXPECT_EQ(names.count(strerror_z(12345)), 0u);
    EXPECT_STREQ(strerror_z(Z_TIMED_OUT), "Operation timed out");
}

TEST(ErrorsTest, MapsErrnoValues)
{
    struct Case {
        int error;
        status_t status;
    };
    // Several errno values may share a status, as EACCES and EPERM do. EHOSTDOWN has no status of
    // its own here and gives the general Z_ERROR.
    const Case cases[] = {
        {0, Z_OK},
        {ENOMEM, Z_NO_MEMORY},
        {EACCES, Z_PERMISSION_DENIED},
        {EPERM, Z_PERMISSION_DENIED},
        {ENOENT, Z_ENTRY_NOT_FOUND},
        {EEXIST, Z_FILE_EXISTS},
        {ENOTDIR, Z_NOT_A_DIRECTORY},
        {EISDIR, Z_IS_A_DIRECTORY},
        {ENOTEMPTY, Z_DIRECTORY_NOT_EMPTY},
        {ENOSPC, Z_DEVICE_FULL},
        {EROFS, Z_READ_ONLY_DEVICE},
        {EXDEV, Z_CROSS_DEVICE_LINK},
        {EINTR, Z_INTERRUPTED},
        {EAGAIN, Z_WOULD_BLOCK},
        {ETIMEDOUT, Z_TIMED_OUT},
        {EINVAL, Z_BAD_VALUE},
        {ENAMETOOLONG, Z_NAME_TOO_LONG},
        {EMFILE, Z_NO_MORE_FDS},
        {EIO, Z_IO_ERROR},
        {EHOSTDOWN, Z_ERROR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZStatusFromErrno(c.error), c.status) << c.error;
}

}  // namespace
