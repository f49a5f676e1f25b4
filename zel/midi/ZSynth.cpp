/*
 * Builds a FluidSynth synthesizer in dependent steps: settings, then the synthesizer made from
 * them, then, if wanted, an audio driver that pulls sound from it. A step that fails leaves its
 * pointer null, and the methods test for that. Memory output has no driver, so Render moves the
 * sound on. The data folder is shared by all instances behind its own lock.
 */
#include "zel/midi/ZSynth.h"

#include <fluidsynth.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

ZSynth* zel_synth = nullptr;

namespace {

constexpr char kDefaultDataFolder[] = "/usr/share/sounds/sf2";
// Mode 1 is the system's default General MIDI SoundFont, mode 2 the small one it usually
// points at; either is enough for background songs.
constexpr const char* kModeFiles[] = {"default-GM.sf2", "TimGM6mb.sf2"};

std::mutex sFolderLock;
std::string sDataFolder = kDefaultDataFolder;
std::atomic<bool> sSaidSilent{false};

std::string DataFolder()
{
    std::lock_guard<std::mutex> lock(sFolderLock);
    return sDataFolder;
}

// FluidSynth reports a missing sound device through its log; the synthesizer says so once
// in its own words instead.
void QuietLog(int, const char*, void*) {}

void QuietenLibrary()
{
    static std::once_flag once;
    // The log functions are global to the library, so they are replaced once per process, before
    // the first settings object is made.
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, QuietLog, nullptr);
        fluid_set_log_function(FLUID_ERR, QuietLog, nullptr);
        fluid_set_log_function(FLUID_WARN, QuietLog, nullptr);
        fluid_set_log_function(FLUID_INFO, QuietLog, nullptr);
        fluid_set_log_function(FLUID_DBG, QuietLog, nullptr);
    });
}

}  // namespace

ZSynth::ZSynth(Output output) : mOutput(output)
{
    QuietenLibrary();
    mSettings = new_fluid_settings();
    if (!mSettings)
        return;
    // Set before the synthesizer is created, which reads it then. The driver renders on a thread
    // of its own while other threads call in.
    fluid_settings_setint(mSettings, "synth.threadsafe-api", 1);
    mSynth = new_fluid_synth(mSettings);
    const char* audio = getenv("KIRAVO_AUDIO");
    bool wantsDevice = output == Output::Device && !(audio && std::string(audio) == "none");
    if (mSynth && wantsDevice)
        mDriver = new_fluid_audio_driver(mSettings, mSynth);
    // exchange returns the old value, so of several synthesizers without a driver just the first
    // prints. Turning the device off with KIRAVO_AUDIO counts as well.
    if (output == Output::Device && !mDriver && !sSaidSilent.exchange(true))
        fprintf(stderr, "kiravo: no sound device; background songs play silently\n");
}

ZSynth::~ZSynth()
{
    // Reverse order of creation: the driver still pulls from the synthesizer, which still refers
    // to the settings.
    if (mDriver)
        delete_fluid_audio_driver(mDriver);
    if (mSynth)
        delete_fluid_synth(mSynth);
    if (mSettings)
        delete_fluid_settings(mSettings);
}

status_t ZSynth::LoadSynthData(int32 mode)
{
    if (!mSynth || mode < 1 || mode > int32(std::size(kModeFiles)))
        return Z_BAD_VALUE;
    std::string path = DataFolder() + "/" + kModeFiles[mode - 1];
    int font = fluid_synth_sfload(mSynth, path.c_str(), 1);
    if (font == FLUID_FAILED)
        return Z_ENTRY_NOT_FOUND;
    // The old font goes after the new one has loaded, so a failed load leaves the previous
    // instruments in place.
    if (mSoundFont >= 0)
        fluid_synth_sfunload(mSynth, mSoundFont, 1);
    mSoundFont = font;
    return Z_OK;
}

status_t ZSynth::SetVoiceLimits(int16 synthVoices, int16, int16)
{
    if (!mSynth || synthVoices < 1)
        return Z_BAD_VALUE;
    return fluid_synth_set_polyphony(mSynth, synthVoices) == FLUID_OK ? Z_OK : Z_ERROR;
}

status_t ZSynth::Render(float* interleaved, int32 frames)
{
    if (!mSynth || mOutput != Output::Memory || frames < 0)
        return Z_NOT_ALLOWED;
    // Both channels share one buffer, starting at 0 and 1 with a step of 2: frame 3 lands in
    // elements 6 and 7.
    return fluid_synth_write_float(mSynth, frames, interleaved, 0, 2, interleaved, 1, 2) == FLUID_OK ? Z_OK
                                                                                                    : Z_ERROR;
}

int32 ZSynth::SampleRate() const
{
    double rate = 44100;
    if (mSettings)
        fluid_settings_getnum(mSettings, "synth.sample-rate", &rate);
    return int32(rate);
}

void ZSynth::SetDataFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(sFolderLock);
    sDataFolder = folder ? folder : kDefaultDataFolder;
}
