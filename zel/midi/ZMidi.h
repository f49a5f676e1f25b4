#pragma once
// MIDI objects that can be connected: a producer's events go to the objects it is
// connected to. Here only the song synthesizer and its port exist, both playing through
// the process's ZSynth, so a connection is recorded and nothing more.

#include <vector>

#include "zel/kernel/StatusCodes.h"
#include "zel/support/SupportDefs.h"

class ZMidi {
public:
    virtual ~ZMidi() = default;
    void Connect(ZMidi* to);
    void Disconnect(ZMidi* to);
    bool IsConnected(const ZMidi* to) const;

private:
    std::vector<ZMidi*> mConnections;
};

// The synthesizer as a MIDI consumer.
class ZMidiSynth : public ZMidi {};

// A port with an optional name.
class ZMidiPort : public ZMidi {
public:
    explicit ZMidiPort(const char* name = nullptr) : mName(name ? name : "") {}
    const char* Name() const { return mName; }

private:
    const char* mName;
};
