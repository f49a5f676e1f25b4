#pragma once
// A node a folder watcher watches: the folder itself, a subfolder or a file.

#include "zel/storage/EntryRef.h"
#include "zel/support/ZString.h"

struct NodeEntry {
    node_ref node;
    ZString name;              // relative to the watched folder; empty for the folder itself
    bool matches = false;      // announced to the handlers: they know it as a record or subfolder
    bool isDirectory = false;
};
