/*
 * Remembers where nodes were seen and turns a node or an entry_ref back into a path. A remembered
 * path is checked against the file system before it is given out; if it fails, the node monitor is
 * asked, and its answer is checked and remembered in turn. One process-wide Memory, guarded by its
 * lock, serves all callers, and even a lookup may change it.
 */
#include "zel/storage/NodeRegistry.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <mutex>

#include "zel/storage/InotifyMonitor.h"
#include "zel/storage/PathNames.h"

namespace NodeRegistry {

namespace {

// Two generations make a cheap bounded memory: when the young one is full it becomes the
// old one, and whatever was not used since is dropped with the previous old one.
constexpr size_t kGenerationSize = 8192;

struct Memory {
    std::mutex lock;
    std::map<node_ref, std::string> young;
    std::map<node_ref, std::string> old;
};

Memory& TheMemory()
{
    static Memory memory;
    return memory;
}

void Store(Memory& memory, const node_ref& node, const std::string& path)
{
    // Only a new node can turn the generations over. With 8192 young nodes, one more makes those
    // 8192 the old generation, discards the previous old one and starts the young one again with a
    // single node.
    if (memory.young.size() >= kGenerationSize && memory.young.find(node) == memory.young.end()) {
        memory.old = std::move(memory.young);
        memory.young.clear();
    }
    memory.young[node] = path;
    memory.old.erase(node);
}

bool Remembered(Memory& memory, const node_ref& node, std::string* path)
{
    auto found = memory.young.find(node);
    if (found != memory.young.end()) {
        *path = found->second;
        return true;
    }
    auto older = memory.old.find(node);
    if (older == memory.old.end())
        return false;
    *path = older->second;
    // Found in the old generation, the node moves to the young one and so survives the next
    // turnover. The path was copied out first, because Store may replace the map that `older`
    // points into.
    Store(memory, node, *path);
    return true;
}

bool StillLeadsTo(const std::string& path, const node_ref& node)
{
    struct stat st;
    // lstat matches a symbolic link's own node, and stat below matches the node it leads to, so
    // one path can serve for either.
    if (lstat(path.c_str(), &st) == 0 && node_ref(st.st_dev, st.st_ino) == node)
        return true;
    return stat(path.c_str(), &st) == 0 && node_ref(st.st_dev, st.st_ino) == node;
}

}  // namespace

void Remember(const node_ref& node, const std::string& path)
{
    Memory& memory = TheMemory();
    std::lock_guard<std::mutex> hold(memory.lock);
    Store(memory, node, path);
}

void Forget(const node_ref& node)
{
    Memory& memory = TheMemory();
    std::lock_guard<std::mutex> hold(memory.lock);
    memory.young.erase(node);
    memory.old.erase(node);
}

status_t PathOf(const node_ref& node, std::string* path)
{
    std::string candidate;
    {
        // The lock ends with this block: Remember takes the same non-recursive mutex further down.
        Memory& memory = TheMemory();
        std::lock_guard<std::mutex> hold(memory.lock);
        if (Remembered(memory, node, &candidate) && StillLeadsTo(candidate, node)) {
            *path = candidate;
            return Z_OK;
        }
    }
    if (InotifyMonitor::LivePathOf(node, &candidate) && StillLeadsTo(candidate, node)) {
        Remember(node, candidate);
        *path = candidate;
        return Z_OK;
    }
    return Z_ENTRY_NOT_FOUND;
}

status_t PathOf(const entry_ref& ref, std::string* path)
{
    // "." names the folder itself: the only way to refer to the root folder.
    bool self = ref.name && strcmp(ref.name, ".") == 0;
    if (!self && !PathNames::IsValidLeaf(ref.name))
        return Z_BAD_VALUE;
    std::string folder;
    // Only the folder is checked here; the entry itself need not exist.
    status_t status = PathOf(node_ref(ref.device, ref.directory), &folder);
    if (status != Z_OK)
        return status;
    *path = self ? folder : PathNames::Join(folder, ref.name);
    return Z_OK;
}

}  // namespace NodeRegistry
