#pragma once
// Message codes the application kit itself sends and understands.

#include "zel/support/SupportDefs.h"

enum : uint32 {
    Z_QUIT_REQUESTED = '_QRQ',
    Z_READY_TO_RUN = '_RTR',
    Z_ARGV_RECEIVED = '_ARG',   // "argc" int32, "argv" strings
    Z_REFS_RECEIVED = '_RRC',   // "refs" entry_refs
    Z_ABOUT_REQUESTED = '_ABR',
    Z_NO_REPLY = '_NRP',        // the automatic reply to a message deleted unanswered
    Z_SIMPLE_DATA = 'DATA',     // dragged or pasted data
    Z_PULSE = '_PUL',
    Z_NODE_MONITOR = 'NDMN',
    Z_COPY_TARGET = 'DDCP',     // a drag's action: the drop target names a file for the data
};

// The type of a drag whose data the drop target may ask for as a file.
inline constexpr char Z_FILE_MIME_TYPE[] = "application/octet-stream";

// Default capacity of a looper's message port.
constexpr int32 Z_LOOPER_PORT_DEFAULT_CAPACITY = 200;
