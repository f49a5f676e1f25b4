#include "zel/storage/NodeMonitor.h"

#include "zel/app/ZMessenger.h"
#include "zel/storage/InotifyMonitor.h"
#include "zel/storage/NodeRegistry.h"

status_t watch_node(const node_ref* node, uint32 flags, const ZMessenger& target)
{
    if (!node || (flags & ~(Z_WATCH_ATTR | Z_WATCH_DIRECTORY)))
        return Z_BAD_VALUE;
    if (flags != Z_STOP_WATCHING && !target.IsValid())
        return Z_BAD_HANDLER;
    // The path is looked up before the monitor is locked: the lookup may ask the monitor.
    std::string path;
    if (flags != Z_STOP_WATCHING) {
        status_t status = NodeRegistry::PathOf(*node, &path);
        if (status != Z_OK)
            return status;
    }
    return InotifyMonitor::Default().Watch(*node, path, flags, target);
}

status_t stop_watching(const ZMessenger& target)
{
    return InotifyMonitor::Default().StopWatching(target);
}
