#pragma once
// The process's software synthesizer, over FluidSynth. Its instrument data are a General
// MIDI SoundFont. Songs (ZMidiSynthFile) play through it. Without a sound device the
// synthesizer still works and plays silently; it says so once on standard error. A
// synthesizer made for memory output plays only as far as Render is asked to take it.

#include "zel/kernel/StatusCodes.h"
#include "zel/support/SupportDefs.h"

class ZSynth {
public:
    enum class Output { Device, Memory };

    explicit ZSynth(Output output = Output::Device);
    ~ZSynth();
    ZSynth(const ZSynth&) = delete;
    ZSynth& operator=(const ZSynth&) = delete;

    // Loads the instrument data of synth mode 1 (the default General MIDI SoundFont) or 2
    // (the small General MIDI SoundFont); a negative result is a failure.
    status_t LoadSynthData(int32 mode);
    bool IsLoaded() const { return mSoundFont >= 0; }
    // Voices the synthesizer may sound at once; sample voices and the limiter threshold
    // have no meaning here and are kept only as asked.
    status_t SetVoiceLimits(int16 synthVoices, int16 sampleVoices, int16 limiterThreshold);
    // Whether sound reaches no device (no device, or memory output).
    bool IsSilent() const { return mDriver == nullptr; }

    // Memory output: renders the next frames (stereo, interleaved floats), which moves the
    // songs on by as much time.
    status_t Render(float* interleaved, int32 frames);
    int32 SampleRate() const;

    // Where the SoundFonts are looked for; tests point it at an empty folder.
    static void SetDataFolder(const char* folder);

    // For the song player of this layer.
    struct _fluid_synth_t* Handle() const { return mSynth; }

private:
    struct _fluid_hashtable_t* mSettings = nullptr;
    struct _fluid_synth_t* mSynth = nullptr;
    struct _fluid_audio_driver_t* mDriver = nullptr;
    Output mOutput;
    int mSoundFont = -1;
};

// The synthesizer songs play through; null until the application sets one up.
extern ZSynth* zel_synth;
