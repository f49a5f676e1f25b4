#pragma once
// Status codes returned by the platform layer. Z_OK is 0; every failure is negative.

#include "zel/kernel/BaseTypes.h"

enum : status_t {
    Z_OK = 0,
    Z_NO_ERROR = 0,

    Z_ERROR = -1,
    Z_NO_MEMORY = -2147483647,  // counted upward from the most negative values
    Z_IO_ERROR,
    Z_PERMISSION_DENIED,
    Z_BAD_INDEX,
    Z_BAD_TYPE,
    Z_BAD_VALUE,
    Z_MISMATCHED_VALUES,
    Z_NAME_NOT_FOUND,
    Z_NAME_IN_USE,
    Z_TIMED_OUT,
    Z_INTERRUPTED,
    Z_WOULD_BLOCK,
    Z_CANCELED,
    Z_NO_INIT,
    Z_BUSY,
    Z_NOT_ALLOWED,
    Z_BAD_DATA,
    Z_DONT_DO_THAT,
    Z_UNSUPPORTED,

    Z_BAD_SEM_ID,
    Z_NO_MORE_SEMS,
    Z_BAD_THREAD_ID,
    Z_NO_MORE_THREADS,
    Z_BAD_THREAD_STATE,
    Z_BAD_PORT_ID,
    Z_NO_MORE_PORTS,

    Z_BAD_HANDLER,
    Z_BAD_REPLY,
    Z_DUPLICATE_REPLY,
    Z_MESSAGE_TO_SELF,
    Z_ALREADY_RUNNING,
    Z_LAUNCH_FAILED,

    Z_FILE_ERROR,
    Z_FILE_NOT_FOUND,
    Z_FILE_EXISTS,
    Z_ENTRY_NOT_FOUND,
    Z_NAME_TOO_LONG,
    Z_NOT_A_DIRECTORY,
    Z_IS_A_DIRECTORY,
    Z_DIRECTORY_NOT_EMPTY,
    Z_DEVICE_FULL,
    Z_READ_ONLY_DEVICE,
    Z_LINK_LIMIT,
    Z_BUFFER_OVERFLOW,
    Z_NO_MORE_FDS,
    Z_CROSS_DEVICE_LINK,
    Z_PARTIAL_READ,
    Z_PARTIAL_WRITE,
};

// A short English name for a status code, for logs and test messages.
const char* strerror_z(status_t status);

// Maps an errno value to the nearest status code.
status_t ZStatusFromErrno(int error);
