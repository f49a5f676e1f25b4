#pragma once
// Message codes the application kit itself sends and understands.

#include "zel/support/SupportDefs.h"

enum : uint32 {
    Z_QUIT_REQUESTED = 'zQUI',
    Z_READY_TO_RUN = 'zRDY',
    Z_ARGV_RECEIVED = 'zARG',   // "argc" int32, "argv" strings
    Z_REFS_RECEIVED = 'zREF',   // "refs" entry_refs
    Z_ABOUT_REQUESTED = 'zABT',
    Z_NO_REPLY = 'zNRP',        // the automatic reply to a message deleted unanswered
    Z_SIMPLE_DATA = 'zDAT',     // dragged or pasted data
    Z_PULSE = 'zPUL',
    Z_NODE_MONITOR = 'NDMN',
};

// Default capacity of a looper's message port.
constexpr int32 Z_LOOPER_PORT_DEFAULT_CAPACITY = 200;
