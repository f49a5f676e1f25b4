// Frame pace, looping and the "ShowAnimations" preference, on the virtual clock.

#include <gtest/gtest.h>

#include "draw/MemoryPixels.h"
#include "images/CGIF.h"
#include "images/ImageServices.h"
#include "tests/images/GIFWriter.h"
#include "tests/support/VirtualClock.h"

namespace {

constexpr bigtime_t kHundredth = 10'000;

std::vector<uint8> Animation(const std::vector<int32>& delays, int32 loops)
{
    GIFWriter writer(4, 4, RampTable(4));
    if (loops >= 0)
        writer.Loop(loops);
    for (size_t i = 0; i < delays.size(); i++)
        writer.Control(1, delays[i]).Frame(SolidFrame(int32(i % 4), 0, 1, 1, uint8(i % 4)));
    return writer.Trailer().Bytes();
}

class GIFAnimationTest : public VirtualClockTest {
protected:
    void TearDown() override
    {
        InstallImageServices(ImageServices());
        VirtualClockTest::TearDown();
    }

    // Feeds the data as a consumer would, moving the clock a hundredth of a second whenever
    // the decoder takes nothing; the times (in hundredths since the start) at which each frame
    // was finished. Stops after `frames` frames or at the end of the data.
    std::vector<int64> FrameTimes(const std::vector<uint8>& data, size_t frames, bigtime_t jumpAfterFirst = 0)
    {
        std::vector<int64> times;
        bigtime_t start = mClock.Now();
        long position = 0;
        for (int step = 0; step < 100'000 && times.size() < frames; step++) {
            if (position >= long(data.size())) {
                if (!mDecoder.LoopAnimation())
                    break;
                mDecoder.Restart();
                position = 0;
            }
            long used = mDecoder.Write(data.data() + position, long(data.size()) - position, &mPixels);
            if (used < 0)
                break;
            position += used;
            if (size_t(mDecoder.FramesDone()) > times.size()) {
                times.push_back((mClock.Now() - start) / kHundredth);
                if (times.size() == 1 && jumpAfterFirst)
                    mClock.Advance(jumpAfterFirst);
            }
            if (used == 0)
                mClock.Advance(kHundredth);
        }
        return times;
    }

    CGIF mDecoder;
    MemoryPixels mPixels;
};

// Each frame waits for the delay of the frame before it; a frame pause of one hundredth
// comes from the step that ends each frame.
TEST_F(GIFAnimationTest, FramesKeepTheirDelays)
{
    std::vector<int64> times = FrameTimes(Animation({100, 100, 10, 100}, -1), 4);
    EXPECT_EQ((std::vector<int64>{0, 100, 200, 210}), times);
}

// More than a second behind, the next frame shows at once and the pace starts again.
TEST_F(GIFAnimationTest, AnAnimationFarBehindCatchesUpInsteadOfRacing)
{
    std::vector<int64> times = FrameTimes(Animation({10, 10, 10}, -1), 3, 500 * kHundredth);
    ASSERT_EQ(3u, times.size());
    // The step that ends the first frame adds a hundredth.
    EXPECT_EQ(501, times[1]);
    EXPECT_EQ(511, times[2]);
}

struct LoopCase {
    int32 loops;          // the NETSCAPE count; -1 for no block
    size_t passes;        // passes played before the animation stops (0 = for ever)
};

TEST_F(GIFAnimationTest, LoopCountCountsPasses)
{
    const LoopCase cases[] = {{-1, 1}, {1, 1}, {3, 3}, {0, 0}};
    for (const LoopCase& c : cases) {
        CGIF decoder;
        std::vector<uint8> data = Animation({0, 0}, c.loops);
        size_t passes = 0;
        for (; passes < 20; passes++) {
            long used = 0;
            for (int i = 0; i < 10 && used < long(data.size()); i++)
                used += decoder.Write(data.data() + used, long(data.size()) - used, &mPixels);
            if (!decoder.LoopAnimation()) {
                passes++;
                break;
            }
            decoder.Restart();
        }
        EXPECT_EQ(c.passes == 0 ? 20u : c.passes, passes) << "loop count " << c.loops;
        EXPECT_EQ(size_t(2) * passes, size_t(decoder.FramesDone())) << "loop count " << c.loops;
    }
}

TEST_F(GIFAnimationTest, WithAnimationsOffOnlyTheFirstFrameIsShown)
{
    ImageServices services;
    services.showAnimations = [] { return false; };
    InstallImageServices(services);
    std::vector<uint8> data = Animation({10, 10, 10}, 0);
    long used = 0;
    for (int i = 0; i < 10 && used < long(data.size()); i++)
        used += mDecoder.Write(data.data() + used, long(data.size()) - used, &mPixels);
    EXPECT_EQ(long(data.size()), used);
    EXPECT_EQ(1, mDecoder.FramesDone());
    EXPECT_FALSE(mDecoder.IsAnimating());
}

}  // namespace

namespace {

// A transparent animation on a page with a background image starts each pass from the
// page's background as it lies behind the glyph, so its transparent pixels show the page.
TEST(GIFBackgroundTest, TransparentAnimationShowsThePageBackgroundBehindIt)
{
    MemoryPixels page;
    ASSERT_TRUE(page.Create(2, 1, 8));
    page.SetColorTable(RampTable(4).data(), 4);
    page.GetLineAddr(0)[0] = 2;
    page.GetLineAddr(0)[1] = 3;
    page.EndLine(0);
    GIFFrame frame = SolidFrame(0, 0, 3, 1, 0);
    frame.pixels[1] = 1;
    auto data = GIFWriter(3, 1, RampTable(4)).Loop(0).Control(1, 0, 0).Frame(frame).Trailer().Bytes();
    CGIF decoder;
    MemoryPixels pixels;
    // The glyph stands one pixel into the page's background image.
    decoder.SetBG(false, 0, &page, 1, 0);
    decoder.Write(data.data(), long(data.size()), &pixels);
    const uint8* shown = pixels.ShownRow(0);
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(3, shown[0]) << "page pixel 1 behind a transparent pixel";
    EXPECT_EQ(1, shown[4]) << "the frame's own pixel";
    EXPECT_EQ(3, shown[8]) << "page pixel 1 again, the pattern repeating";
}

}  // namespace
