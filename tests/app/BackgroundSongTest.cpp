// The application's background songs: requests run on threads of their own, one song at
// most is current, and a stop releases it. The synthesizer renders to memory here.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/Kiravo.h"
#include "tests/support/TempHome.h"
#include "zel/kernel/OS.h"
#include "zel/midi/ZSynth.h"
#include "zel/storage/ZEntry.h"

namespace {

std::string TinySong()
{
    const unsigned char bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0,
                                   12, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 64, 0x00, 0xFF, 0x2F, 0x00};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

bool SongStateWithin(bool current)
{
    for (int tries = 0; tries < 2000; tries++) {
        if (Kiravo::HasCurrentSong() == current)
            return true;
        snooze(5'000);
    }
    return false;
}

TEST(BackgroundSongTest, AStartMakesASongCurrentAndAStopReleasesIt)
{
    auto synth = std::make_unique<ZSynth>(ZSynth::Output::Memory);
    ASSERT_GE(synth->LoadSynthData(2), 0);
    zel_synth = synth.get();

    TempDir dir;
    ASSERT_TRUE(WriteTestFile(dir.File("a.mid"), TinySong()));
    ASSERT_TRUE(WriteTestFile(dir.File("b.mid"), "not a song"));
    entry_ref song;
    entry_ref notASong;
    ASSERT_EQ(ZEntry(dir.File("a.mid").c_str()).GetRef(&song), Z_OK);
    ASSERT_EQ(ZEntry(dir.File("b.mid").c_str()).GetRef(&notASong), Z_OK);

    Kiravo::StartSong(&song, true);
    ASSERT_TRUE(SongStateWithin(true)) << "the song never became current";
    Kiravo::StopSong();
    EXPECT_TRUE(SongStateWithin(false)) << "the stop did not release the song";
    // A file that is no song stays silent but is still the current song until stopped.
    Kiravo::StartSong(&notASong, false);
    EXPECT_TRUE(SongStateWithin(true));
    Kiravo::StopSong();
    EXPECT_TRUE(SongStateWithin(false));
    // Neither a stop with nothing playing nor a start without a file makes a song current.
    Kiravo::StopSong();
    Kiravo::StartSong(nullptr, false);
    snooze(50'000);
    EXPECT_FALSE(Kiravo::HasCurrentSong());

    zel_synth = nullptr;
}

}  // namespace
