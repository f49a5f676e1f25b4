#pragma once
// The node-monitor filter that the folder watchers of one looper share. The looper owns it
// once installed; the watchers count their uses and the last one removes it.

#include "zel/app/ZMessageFilter.h"

class MessageFilterEntry : public ZMessageFilter {
public:
    // Filters Z_NODE_MONITOR messages of the looper with that registry id through `hook`.
    MessageFilterEntry(int32 looperId, filter_hook hook);
    // Also when the looper deletes it: the watchers' registry then forgets it.
    ~MessageFilterEntry() override;

    int32 LooperId() const { return mLooperId; }
    // Adds `delta` to the number of watchers sharing the filter; answers the new number.
    int32 AddUses(int32 delta) { return mUseCount += delta; }

private:
    const int32 mLooperId;
    int32 mUseCount = 0;
};
