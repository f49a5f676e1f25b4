// The application's side of background songs: the synthesizer is set up when the first
// song is to play, and every start or stop runs on a short thread of its own, serialised by
// one lock.

#include <memory>

#include "app/BackgroundSongs.h"

#include "app/CacheSetup.h"
#include "app/HTMLView.h"
#include "app/Kiravo.h"
#include "foundation/UResourceCache.h"
#include "foundation/UResourceImp.h"
#include "zel/storage/ZEntry.h"
#include "app/ThreadRegistry.h"
#include "zel/kernel/OS.h"
#include "zel/midi/ZMidi.h"
#include "zel/midi/ZMidiSynthFile.h"
#include "zel/midi/ZSynth.h"
#include "zel/support/EntryRef.h"
#include "zel/support/ZLocker.h"

namespace {

// Song threads run at this priority; the three values below it go to the synthesizer's
// SetVoiceLimits.
constexpr int32 kSongThreadPriority = 9;
constexpr int16 kSynthVoices = 32;
constexpr int16 kSampleVoices = 0;
constexpr int16 kLimiterThreshold = 7;

struct SongData {
    entry_ref file;
    bool loop = false;
};

ZLocker sSongLock;
// Set by the first InitMidi whether or not it succeeds and never cleared, so synthesizer data that
// failed to load is not tried again for each song.
bool sSynthTried = false;
// These three are made and freed together under sSongLock, and all are null when there is no
// current song.
ZMidiSynthFile* sPlayer = nullptr;
ZMidiSynth* sSynth = nullptr;
ZMidiPort* sPort = nullptr;

// Called with the song lock held.
void ReleaseCurrentSong()
{
    // The player is faded and stopped before anything is deleted. Clearing the pointers at the end
    // lets a second stop find nothing to free.
    if (sPlayer) {
        sPlayer->Fade();
        sPlayer->Stop();
        delete sPlayer;
    }
    delete sSynth;
    delete sPort;
    sPlayer = nullptr;
    sSynth = nullptr;
    sPort = nullptr;
}

int32 StartSongEntry(void* data)
{
    // Takes over the copy StartSong made, so it is freed even when there is no synthesizer to play
    // it.
    std::unique_ptr<SongData> song(static_cast<SongData*>(data));
    {
        ZAutolock hold(sSongLock);
        // InitMidi takes sSongLock again on this same thread, so the lock has to admit its holder
        // a second time.
        if (!zel_synth)
            Kiravo::InitMidi();
        if (zel_synth) {
            // A page's song ends when another page's starts: the old objects would otherwise
            // play on with nothing left to stop them.
            ReleaseCurrentSong();
            sPlayer = new ZMidiSynthFile;
            sSynth = new ZMidiSynth;
            sPort = new ZMidiPort;
            sPort->Connect(sSynth);
            if (sPlayer->LoadFile(&song->file) == Z_OK)
                sPlayer->Start();
            sPlayer->EnableLooping(song->loop);
        }
    }
    ThreadRegistry::RemoveThread(find_thread(nullptr));
    return 0;
}

int32 StopSongEntry(void*)
{
    {
        ZAutolock hold(sSongLock);
        ReleaseCurrentSong();
    }
    ThreadRegistry::RemoveThread(find_thread(nullptr));
    return 0;
}

void RunSongThread(thread_func entry, const char* name, void* data)
{
    thread_id thread = spawn_thread(entry, name, kSongThreadPriority, data);
    if (thread < 0) {
        // No thread will take the song over, so it is freed here; for a stop `data` is null and
        // the delete does nothing.
        delete static_cast<SongData*>(data);
        return;
    }
    // Registered before it is resumed: the thread's last act is to remove itself, and a quick one
    // could otherwise do so before it was added.
    ThreadRegistry::AddThread(thread);
    resume_thread(thread);
}

}  // namespace

void Kiravo::InitMidi()
{
    ZAutolock hold(sSongLock);
    if (sSynthTried)
        return;
    sSynthTried = true;
    auto* synth = new ZSynth;
    // The second set is tried only when the first fails. If both fail, zel_synth stays as it was
    // and StartSongEntry plays nothing.
    if (synth->LoadSynthData(1) < 0 && synth->LoadSynthData(2) < 0) {
        delete synth;
        return;
    }
    synth->SetVoiceLimits(kSynthVoices, kSampleVoices, kLimiterThreshold);
    zel_synth = synth;
}

void Kiravo::StartSong(const entry_ref* file, bool loop)
{
    if (!file)
        return;
    // The thread outlives this call, so it gets its own copy of the file reference; the hook below
    // passes one from its stack.
    auto* song = new SongData{*file, loop};
    RunSongThread(StartSongEntry, "Start MIDI", song);
}

void Kiravo::StopSong()
{
    RunSongThread(StopSongEntry, "Stop MIDI", nullptr);
}

bool Kiravo::HasCurrentSong()
{
    // The player stays until the next start or stop, so this tells that one exists, not that it is
    // sounding.
    ZAutolock hold(sSongLock);
    return sPlayer != nullptr;
}

void InstallSongHooks()
{
    HTMLViewHooks hooks = HTMLView::GetHooks();
    hooks.playSong = [](UResourceImp* sound, bool loop) {
        UResourceCache* cache = CurrentDiskCache();
        const char* name = sound ? sound->GetCacheName() : nullptr;
        ZEntry file;
        entry_ref ref;
        // The song starts only if each step succeeds; a sound without a cached file is passed over
        // silently.
        if (cache && name && *name && cache->GetFileFromCache(name, &file) == Z_OK && file.GetRef(&ref) == Z_OK)
            Kiravo::StartSong(&ref, loop);
    };
    hooks.stopSong = [] { Kiravo::StopSong(); };
    HTMLView::SetHooks(hooks);
}
