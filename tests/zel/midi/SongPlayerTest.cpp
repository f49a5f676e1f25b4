// Songs through FluidSynth, rendered to memory: started, played to their end, looped and
// stopped; missing instrument data and files that are no songs.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "zel/midi/ZMidiSynthFile.h"
#include "zel/midi/ZSynth.h"

namespace {

// A song of one half-second note (format 0, 96 ticks a quarter note at 120 beats a minute).
std::string OneNoteSong()
{
    const unsigned char bytes[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,  // header
        'M', 'T', 'r', 'k', 0, 0, 0, 15,                     // one track of 15 bytes
        0x00, 0xC0, 0x00,                                    // piano
        0x00, 0x90, 60, 100,                                 // middle C on
        0x60, 0x80, 60, 64,                                  // off a quarter note later
        0x00, 0xFF, 0x2F, 0x00,                              // end of track
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class SongPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        mSongPath = mDir.File("song.mid");
        ASSERT_TRUE(WriteTestFile(mSongPath, OneNoteSong()));
        mSynth = std::make_unique<ZSynth>(ZSynth::Output::Memory);
        ASSERT_GE(mSynth->LoadSynthData(2), 0) << "the small General MIDI SoundFont is missing";
        ASSERT_EQ(mSynth->SetVoiceLimits(32, 0, 7), Z_OK);
        zel_synth = mSynth.get();
    }

    void TearDown() override { zel_synth = nullptr; }

    // The loudest sample of the next `seconds` of output.
    float Loudest(double seconds)
    {
        int32 frames = int32(seconds * mSynth->SampleRate());
        std::vector<float> samples(size_t(frames) * 2);
        EXPECT_EQ(mSynth->Render(samples.data(), frames), Z_OK);
        float loudest = 0;
        for (float sample : samples)
            loudest = std::max(loudest, std::fabs(sample));
        return loudest;
    }

    TempDir mDir;
    std::string mSongPath;
    std::unique_ptr<ZSynth> mSynth;
};

constexpr float kHeard = 0.001f;

TEST_F(SongPlayerTest, ASongPlaysOnceAndEndsByItself)
{
    ZMidiSynthFile song;
    ASSERT_EQ(song.LoadFile(mSongPath.c_str()), Z_OK);
    song.EnableLooping(false);
    ASSERT_EQ(song.Start(), Z_OK);
    EXPECT_GT(Loudest(0.3), kHeard) << "the note is not heard";
    EXPECT_FALSE(song.IsFinished());
    // The player keeps the song open a few seconds past its last event.
    Loudest(6.0);
    EXPECT_TRUE(song.IsFinished());
    EXPECT_LT(Loudest(0.3), kHeard) << "sound goes on after the song ended";
}

TEST_F(SongPlayerTest, ALoopedSongRepeatsUntilStopped)
{
    ZMidiSynthFile song;
    ASSERT_EQ(song.LoadFile(mSongPath.c_str()), Z_OK);
    song.EnableLooping(true);
    ASSERT_EQ(song.Start(), Z_OK);
    Loudest(6.0);
    EXPECT_FALSE(song.IsFinished());
    float loudest = 0;
    for (int i = 0; i < 4; i++)
        loudest = std::max(loudest, Loudest(0.25));
    EXPECT_GT(loudest, kHeard) << "the song did not start again";
    song.Fade();
    song.Stop();
    Loudest(0.1);
    EXPECT_LT(Loudest(1.0), kHeard) << "a stopped song still sounds";
}

TEST_F(SongPlayerTest, WhatIsNoSongNeverPlays)
{
    std::string text = mDir.File("page.mid");
    ASSERT_TRUE(WriteTestFile(text, "<html>not a song</html>"));
    ZMidiSynthFile notASong;
    EXPECT_NE(notASong.LoadFile(text.c_str()), Z_OK);
    EXPECT_NE(notASong.Start(), Z_OK);
    ZMidiSynthFile missing;
    EXPECT_NE(missing.LoadFile(mDir.File("none.mid").c_str()), Z_OK);
    EXPECT_LT(Loudest(0.2), kHeard);
}

TEST(SynthDataTest, MissingInstrumentDataFailsInBothModes)
{
    TempDir empty;
    ZSynth::SetDataFolder(empty.Path().c_str());
    ZSynth synth(ZSynth::Output::Memory);
    EXPECT_LT(synth.LoadSynthData(1), 0);
    EXPECT_LT(synth.LoadSynthData(2), 0);
    EXPECT_FALSE(synth.IsLoaded());
    ZSynth::SetDataFolder(nullptr);
    EXPECT_GE(synth.LoadSynthData(2), 0);
}

}  // namespace
