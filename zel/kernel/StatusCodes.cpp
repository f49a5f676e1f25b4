/*
 * Two stateless lookups, one from status code to English text and one from errno to status code.
 * Neither reads errno itself nor allocates, so both can be called from several threads at once,
 * and the caller must save errno before another call changes it.
 */
#include "zel/kernel/StatusCodes.h"

#include <cerrno>

// Returns string literals, which live as long as the program and must not be freed. The parameter
// is a plain integer rather than an enum type, so the compiler cannot be relied on to report a
// missing case: a code added to the header needs a line here, or it prints as "Unknown error".
// Positive results, such as the old priority of 10 that set_thread_priority may return, end there
// too.
const char* strerror_z(status_t status)
{
    switch (status) {
        // Z_NO_ERROR has the same value, and a second case for it would not compile.
        case Z_OK: return "No error";
        case Z_ERROR: return "General error";
        case Z_NO_MEMORY: return "Out of memory";
        case Z_IO_ERROR: return "I/O error";
        case Z_PERMISSION_DENIED: return "Permission denied";
        case Z_BAD_INDEX: return "Index out of range";
        case Z_BAD_TYPE: return "Bad type";
        case Z_BAD_VALUE: return "Invalid argument";
        case Z_MISMATCHED_VALUES: return "Mismatched values";
        case Z_NAME_NOT_FOUND: return "Name not found";
        case Z_NAME_IN_USE: return "Name in use";
        case Z_TIMED_OUT: return "Operation timed out";
        case Z_INTERRUPTED: return "Interrupted";
        case Z_WOULD_BLOCK: return "Operation would block";
        case Z_CANCELED: return "Operation canceled";
        case Z_NO_INIT: return "Not initialized";
        case Z_BUSY: return "Device or resource busy";
        case Z_NOT_ALLOWED: return "Operation not allowed";
        case Z_BAD_DATA: return "Bad data";
        case Z_DONT_DO_THAT: return "Invalid operation";
        case Z_UNSUPPORTED: return "Not supported";
        case Z_BAD_SEM_ID: return "Bad semaphore id";
        case Z_NO_MORE_SEMS: return "No more semaphores";
        case Z_BAD_THREAD_ID: return "Bad thread id";
        case Z_NO_MORE_THREADS: return "No more threads";
        case Z_BAD_THREAD_STATE: return "Thread is in the wrong state";
        case Z_BAD_PORT_ID: return "Bad port id";
        case Z_NO_MORE_PORTS: return "No more ports";
        case Z_BAD_HANDLER: return "Bad handler";
        case Z_BAD_REPLY: return "Bad reply";
        case Z_DUPLICATE_REPLY: return "Duplicate reply";
        case Z_MESSAGE_TO_SELF: return "Message sent to self";
        case Z_ALREADY_RUNNING: return "Already running";
        case Z_LAUNCH_FAILED: return "Launch failed";
        case Z_FILE_ERROR: return "File error";
        case Z_FILE_NOT_FOUND: return "File not found";
        case Z_FILE_EXISTS: return "File exists";
        case Z_ENTRY_NOT_FOUND: return "Entry not found";
        case Z_NAME_TOO_LONG: return "Name too long";
        case Z_NOT_A_DIRECTORY: return "Not a directory";
        case Z_IS_A_DIRECTORY: return "Is a directory";
        case Z_DIRECTORY_NOT_EMPTY: return "Directory not empty";
        case Z_DEVICE_FULL: return "No space left on device";
        case Z_READ_ONLY_DEVICE: return "Read-only device";
        case Z_LINK_LIMIT: return "Too many symbolic links";
        case Z_BUFFER_OVERFLOW: return "Buffer overflow";
        case Z_NO_MORE_FDS: return "Too many open files";
        case Z_CROSS_DEVICE_LINK: return "Cross-device link";
        case Z_PARTIAL_READ: return "Partial read";
        case Z_PARTIAL_WRITE: return "Partial write";
        default: return "Unknown error";
    }
}

// Expects a positive errno value; a negated one such as -ENOENT falls through to Z_ERROR. Several
// inputs share a result, so the original errno cannot be recovered from the status.
status_t ZStatusFromErrno(int error)
{
    switch (error) {
        case 0: return Z_OK;
        case ENOMEM: return Z_NO_MEMORY;
        case EIO: return Z_IO_ERROR;
        case EACCES:
        case EPERM: return Z_PERMISSION_DENIED;
        case EINVAL: return Z_BAD_VALUE;
        case ETIMEDOUT: return Z_TIMED_OUT;
        case EINTR: return Z_INTERRUPTED;
        // On Linux EWOULDBLOCK is the same number as EAGAIN, so this case covers both.
        case EAGAIN: return Z_WOULD_BLOCK;
        case ECANCELED: return Z_CANCELED;
        case EBUSY: return Z_BUSY;
        // A missing path gives Z_ENTRY_NOT_FOUND, not Z_FILE_NOT_FOUND, so callers must compare
        // with the former.
        case ENOENT:
        case ENODATA: return Z_ENTRY_NOT_FOUND;
        case EEXIST: return Z_FILE_EXISTS;
        case ENAMETOOLONG: return Z_NAME_TOO_LONG;
        case ENOTDIR: return Z_NOT_A_DIRECTORY;
        case EISDIR: return Z_IS_A_DIRECTORY;
        case ENOTEMPTY: return Z_DIRECTORY_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT: return Z_DEVICE_FULL;
        case EROFS: return Z_READ_ONLY_DEVICE;
        case ELOOP: return Z_LINK_LIMIT;
        case EMFILE:
        case ENFILE: return Z_NO_MORE_FDS;
        case EXDEV: return Z_CROSS_DEVICE_LINK;
        case EBADF: return Z_FILE_ERROR;
        // These three share one idea: a size or value does not fit where it should go.
        case E2BIG:
        case ERANGE:
        case EOVERFLOW: return Z_BUFFER_OVERFLOW;
        case ENOSYS:
        case EOPNOTSUPP: return Z_UNSUPPORTED;
        default: return Z_ERROR;
    }
}
