#pragma once
// Node monitoring: changes to watched nodes reach a messenger as Z_NODE_MONITOR ('NDMN')
// messages.
//
// Flags: Z_WATCH_DIRECTORY on a folder reports entries created in it, removed from it and
// moved into, out of or within it; Z_WATCH_ATTR reports changes to a node's attributes.
// Z_STOP_WATCHING ends a watch. Watching a node again with the same messenger replaces its
// flags.
//
// Fields, by "opcode" (int32):
//   Z_ENTRY_CREATED  "device" int32, "directory" int64, "node" int64, "name" string
//   Z_ENTRY_REMOVED  "device", "directory", "node", "name"
//   Z_ENTRY_MOVED    "device", "from directory" int64, "to directory" int64, "node",
//                    "name" (the new name), "from name" string
//   Z_ATTR_CHANGED   "device", "node"
//
// A move is reported once for every watch that covers its source or its destination
// folder, so a messenger watching both folders of a move receives it twice. An entry moved
// in from a folder nobody watches arrives as Z_ENTRY_CREATED, one moved out to such a folder
// as Z_ENTRY_REMOVED; an entry replaced by a move or rename is reported removed first.
// Removals carry the node the entry had, from the map of every watched folder's entries.
//
// An entry created and gone again before the monitor could look at it is not reported at
// all, since its node can no longer be learnt.
//
// Linux reports changes of a node's status and of its extended attributes alike, so a change
// of permissions or times also arrives as Z_ATTR_CHANGED. When the kernel's queue overflows,
// every watched folder is listed again and the differences are reported, and every
// attribute watch receives one Z_ATTR_CHANGED.
//
// Notices are delivered in the order of the changes by one thread of the storage kit (a
// std::thread: it must outlive no looper and joins at exit). A messenger whose queue stays
// full for a second misses that notice; one whose looper is gone loses its watches.

#include "zel/app/AppDefs.h"
#include "zel/storage/EntryRef.h"
#include "zel/support/Errors.h"

class ZMessenger;

enum : uint32 {
    Z_STOP_WATCHING = 0x0000,
    Z_WATCH_ATTR = 0x0004,
    Z_WATCH_DIRECTORY = 0x0008,
};

enum : int32 {
    Z_ENTRY_CREATED = 1,
    Z_ENTRY_REMOVED = 2,
    Z_ENTRY_MOVED = 3,
    Z_ATTR_CHANGED = 5,
};

// Z_ENTRY_NOT_FOUND when the node's place is not known (see NodeRegistry.h: take its
// node_ref from a ZEntry, ZNode or ZDirectory first); Z_NOT_A_DIRECTORY for
// Z_WATCH_DIRECTORY on anything else; Z_BAD_VALUE for unknown flags, or for stopping a
// watch that does not exist.
status_t watch_node(const node_ref* node, uint32 flags, const ZMessenger& target);
// Ends every watch of that messenger.
status_t stop_watching(const ZMessenger& target);
