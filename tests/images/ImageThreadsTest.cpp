// Images are decoded on their consumer's thread while the window's thread measures and
// draws them under the image lock, and gives a transparent animation the page behind it.
// These cases run both sides at once; under ThreadSanitizer they show any access the locks
// do not order. The lock order: the cache lock before an image's lock, never after.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "images/GIFImage.h"
#include "images/JPEGImage.h"
#include "tests/draw/RecordingDrawPort.h"
#include "tests/images/GIFWriter.h"
#include "tests/images/JPEGTestSupport.h"

namespace {

// A picture the tests can watch go: its destructor notes it.
class WatchedImage : public GIFImage {
public:
    explicit WatchedImage(bool* gone) : mGone(gone) {}
    ~WatchedImage() override { *mGone = true; }

private:
    bool* mGone;
};

std::vector<uint8> SmallGIF()
{
    return GIFWriter(2, 2, RampTable(4)).Frame(SolidFrame(0, 0, 2, 2, 3)).Trailer().Bytes();
}

// Two frames, the second disposed of to the background, with a transparent colour: every
// pass starts from the page behind the animation.
std::vector<uint8> TransparentAnimation()
{
    GIFFrame frame = SolidFrame(0, 0, 4, 4, 0);
    frame.pixels[5] = 1;
    return GIFWriter(4, 4, RampTable(4)).Loop(0).Control(2, 0, 0).Frame(frame).Control(3, 0, 0).Frame(frame).Trailer().Bytes();
}

void Feed(Image& image, const std::vector<uint8>& data, long piece)
{
    long position = 0;
    while (position < long(data.size())) {
        long used = image.Write(data.data() + position, std::min<long>(piece, long(data.size()) - position));
        if (used <= 0)
            return;
        position += used;
    }
}

}  // namespace

// The decoder and its pixel buffer are made while the window may measure and draw: the
// sizes and rows it reads never come from the decoder's own fields.
TEST(ImageThreadsTest, AJPEGIsMeasuredAndDrawnWhileItDecodes)
{
    std::vector<uint8> data = FileBytes(std::filesystem::path("jpeg") / "restart422.jpg");
    ASSERT_FALSE(data.empty());
    for (int pass = 0; pass < 4; pass++) {
        JPEGImage image;
        std::atomic<bool> done{false};
        std::thread drawer([&] {
            RecordingDrawPort port;
            while (!done.load()) {
                if (!image.Lock())
                    continue;
                ZRect rect;
                if (image.GetRect(&rect)) {
                    ZRect dest(0, 0, rect.Width() / 2, rect.Height() / 2);
                    image.Draw(&port, &dest);
                }
                image.Unlock();
            }
        });
        Feed(image, data, 97 + pass * 300);
        image.SetComplete();
        done = true;
        drawer.join();
        ZRect rect;
        ASSERT_TRUE(image.GetRect(&rect));
        EXPECT_FALSE(image.GetError());
    }
}

// The window sets the page's background while the decoder fills a new pass from it; a
// background let go is released only after the decoder has the new one, and not under the
// image's lock.
TEST(ImageThreadsTest, AnAnimationsBackgroundChangesWhileItDecodes)
{
    bool firstGone = false, secondGone = false;
    auto* first = new WatchedImage(&firstGone);
    auto* second = new WatchedImage(&secondGone);
    std::vector<uint8> small = SmallGIF();
    Feed(*first, small, 1000);
    Feed(*second, small, 1000);
    first->Reference();
    second->Reference();

    GIFImage animation;
    std::vector<uint8> data = TransparentAnimation();
    std::atomic<bool> done{false};
    std::atomic<int> steps{0};
    std::thread drawer([&] {
        for (int step = 0; !done.load(); step = ++steps) {
            if (!animation.Lock())
                continue;
            Image* dropped = animation.SetBGInfo(true, 0x102030, step % 2 ? first : second, float(step % 3), 0);
            animation.Unlock();
            if (dropped)
                dropped->Dereference();
        }
    });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (steps.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    if (steps.load() == 0) {
        done = true;
        drawer.join();
        FAIL() << "the drawing thread never ran";
    }
    for (int pass = 0; pass < 1000 || steps.load() < 100; pass++) {
        animation.Reset();
        Feed(animation, data, 1000);
    }
    done = true;
    drawer.join();
    // The animation keeps one background; the other was handed back for the caller to drop.
    animation.Lock();
    Image* dropped = animation.SetBGInfo(false, 0, nullptr, 0, 0);
    animation.Unlock();
    ASSERT_NE(dropped, nullptr);
    dropped->Dereference();
    EXPECT_FALSE(firstGone);
    EXPECT_FALSE(secondGone);
    first->Dereference();
    second->Dereference();
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
}

// Letting go of a background while holding the image's lock could take the cache lock
// after it (the last count of the old background) while a handle going away takes them the
// other way round: the old background comes back to the caller instead, still counted.
TEST(ImageThreadsTest, ABackgroundLetGoIsHandedBackStillCounted)
{
    bool gone = false;
    auto* background = new WatchedImage(&gone);
    Feed(*background, SmallGIF(), 1000);
    GIFImage animation;
    animation.Lock();
    EXPECT_EQ(animation.SetBGInfo(false, 0, background, 0, 0), nullptr);
    Image* dropped = animation.SetBGInfo(false, 0, nullptr, 0, 0);
    animation.Unlock();
    EXPECT_EQ(dropped, background);
    EXPECT_FALSE(gone) << "not released under the image lock";
    dropped->Dereference();
    EXPECT_TRUE(gone);
}
