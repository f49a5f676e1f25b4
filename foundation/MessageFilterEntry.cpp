/*
 * Hands the node-monitor message code and hook to the base filter, and reports its own destruction
 * to FolderWatcher.
 */
#include "foundation/MessageFilterEntry.h"

#include "foundation/FolderWatcher.h"
#include "zel/app/AppDefs.h"

MessageFilterEntry::MessageFilterEntry(int32 looperId, filter_hook hook)
    : ZMessageFilter(Z_NODE_MONITOR, hook), mLooperId(looperId)
{
}

MessageFilterEntry::~MessageFilterEntry()
{
    FolderWatcher::FilterDeleted(this);
}
