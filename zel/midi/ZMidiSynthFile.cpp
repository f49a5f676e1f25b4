/*
 * Plays one MIDI file through a FluidSynth player bound to the synthesizer that zel_synth names at
 * construction. Without one there is no player: loading and starting then give Z_NO_INIT, and
 * IsFinished is true. A successful LoadFile must come before Start.
 */
#include "zel/midi/ZMidiSynthFile.h"

#include <fluidsynth.h>

#include "zel/midi/ZSynth.h"
#include "zel/storage/ZPath.h"

ZMidiSynthFile::ZMidiSynthFile()
{
    if (zel_synth && zel_synth->Handle())
        mPlayer = new_fluid_player(zel_synth->Handle());
}

ZMidiSynthFile::~ZMidiSynthFile()
{
    if (!mPlayer)
        return;
    fluid_player_stop(mPlayer);
    delete_fluid_player(mPlayer);
}

status_t ZMidiSynthFile::LoadFile(const entry_ref* ref)
{
    if (!ref)
        return Z_BAD_VALUE;
    ZPath path(ref);
    if (path.InitCheck() != Z_OK)
        return Z_ENTRY_NOT_FOUND;
    return LoadFile(path.Path());
}

status_t ZMidiSynthFile::LoadFile(const char* path)
{
    if (!mPlayer)
        return Z_NO_INIT;
    // fluid_player_add appends to a playlist, so a second file would be queued behind the first
    // instead of replacing it.
    if (mLoaded)
        return Z_NOT_ALLOWED;
    if (!path || !fluid_is_midifile(path) || fluid_player_add(mPlayer, path) != FLUID_OK)
        return Z_BAD_VALUE;
    mLoaded = true;
    return Z_OK;
}

status_t ZMidiSynthFile::Start()
{
    if (!mPlayer || !mLoaded)
        return Z_NO_INIT;
    // A count of -1 repeats without end, 1 plays once.
    fluid_player_set_loop(mPlayer, mLoop ? -1 : 1);
    return fluid_player_play(mPlayer) == FLUID_OK ? Z_OK : Z_ERROR;
}

void ZMidiSynthFile::Stop()
{
    if (!mPlayer)
        return;
    fluid_player_stop(mPlayer);
    // Stopping the player sends no note-offs for notes still held, so they are silenced here on
    // all channels (-1).
    if (zel_synth && zel_synth->Handle())
        fluid_synth_all_sounds_off(zel_synth->Handle(), -1);
}

void ZMidiSynthFile::Fade()
{
    if (mPlayer && zel_synth && zel_synth->Handle())
        fluid_synth_all_notes_off(zel_synth->Handle(), -1);
}

void ZMidiSynthFile::EnableLooping(bool loop)
{
    mLoop = loop;
    if (mPlayer)
        fluid_player_set_loop(mPlayer, loop ? -1 : 1);
}

bool ZMidiSynthFile::IsFinished() const
{
    return !mPlayer || fluid_player_get_status(mPlayer) == FLUID_PLAYER_DONE;
}
