#pragma once
// A standard MIDI file played through the process's synthesizer (zel_synth).

#include "zel/midi/ZMidi.h"

struct entry_ref;

class ZMidiSynthFile : public ZMidi {
public:
    ZMidiSynthFile();
    ~ZMidiSynthFile() override;

    // 0 when the file was read as a MIDI song; an error when there is no synthesizer or the
    // file is no MIDI file.
    status_t LoadFile(const entry_ref* ref);
    status_t LoadFile(const char* path);
    status_t Start();
    void Stop();
    // Releases every sounding note, so that stopping does not cut the sound off mid-wave.
    void Fade();
    // The song starts again at its end while looping is on.
    void EnableLooping(bool loop);
    // Whether a started song has played to its end.
    bool IsFinished() const;

private:
    struct _fluid_player_t* mPlayer = nullptr;
    bool mLoaded = false;
    bool mLoop = false;
};
