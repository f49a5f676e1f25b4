#pragma once
// Where nodes were last seen. Linux cannot open a node by its number, so entry_refs (which
// name an entry by its folder's node) and node_refs are turned back into paths through this
// memory: every entry, node and folder the storage kit opens or asks for its node is
// remembered here, and the node monitor keeps the paths of watched nodes current across
// moves. A remembered path counts only while it still leads to the same node.

#include <string>

#include "zel/storage/EntryRef.h"
#include "zel/support/Errors.h"

namespace NodeRegistry {

void Remember(const node_ref& node, const std::string& path);
void Forget(const node_ref& node);
// The current path of a node: Z_ENTRY_NOT_FOUND when it was never seen, or its remembered
// path now leads elsewhere and no watch knows where it went.
status_t PathOf(const node_ref& node, std::string* path);
// The path an entry_ref names: its folder's path and its leaf name.
status_t PathOf(const entry_ref& ref, std::string* path);

}  // namespace NodeRegistry
