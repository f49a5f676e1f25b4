/*
 * Keeps unowned pointers to the connected objects, skipping null and repeated ones; disconnecting
 * an unknown object changes nothing.
 */
#include "zel/midi/ZMidi.h"

#include <algorithm>

void ZMidi::Connect(ZMidi* to)
{
    if (to && !IsConnected(to))
        mConnections.push_back(to);
}

void ZMidi::Disconnect(ZMidi* to)
{
    std::erase(mConnections, to);
}

bool ZMidi::IsConnected(const ZMidi* to) const
{
    return std::find(mConnections.begin(), mConnections.end(), to) != mConnections.end();
}
