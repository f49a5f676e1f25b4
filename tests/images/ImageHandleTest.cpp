// Image handles and their consumers on real files: one load per URL however many glyphs
// show it, waiting handles attach once the image exists, failures reach every handle, and
// the resource reference follows a replacement.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "draw/UpdateRegion.h"
#include "foundation/Consumer.h"
#include "foundation/UResourceImp.h"
#include "images/Image.h"
#include "images/ImageBudget.h"
#include "images/ImageConsumer.h"
#include "images/ImageHandle.h"
#include "images/ImageHandleOwner.h"
#include "images/ImageServices.h"
#include "tests/foundation/ResourceTestSupport.h"
#include "tests/images/GIFWriter.h"
#include "tests/images/WorkerDouble.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"

namespace {

class OwnerDouble : public ImageHandleOwner {
public:
    void Invalidate(UpdateRegion& region) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mRegion.Invalidate(region);
    }
    bool KnowSize() override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSizeAsked++;
        return true;
    }
    int32 SizeAsked()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mSizeAsked;
    }

private:
    std::mutex mLock;
    UpdateRegion mRegion;
    int32 mSizeAsked = 0;
};

class ImageHandleTest : public testing::Test {
protected:
    void SetUp() override { mWorker = new WorkerDouble; }
    void TearDown() override
    {
        EXPECT_TRUE(mWorker->WaitForConsumersToEnd());
        mWorker->Stop();
    }

    std::string WriteGIF(const char* name)
    {
        std::vector<uint8> bytes = GIFWriter(3, 2, RampTable(2)).Frame(SolidFrame(0, 0, 3, 2, 1)).Trailer().Bytes();
        std::string path = mDir.File(name);
        EXPECT_TRUE(WriteTestFile(path, std::string(bytes.begin(), bytes.end())));
        return "file://" + path;
    }

    ImageHandle* NewHandle(const std::string& url, ImageHandleOwner* owner = nullptr)
    {
        return new ImageHandle(owner, url.c_str(), ImageCacheFlag::Normal, nullptr, mWorker->Messenger());
    }

    // Runs the handles' idle steps (as the worker's passes would) until each is complete or
    // dead, for at most five seconds of real time.
    bool IdleUntilSettled(const std::vector<ImageHandle*>& handles)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            bool settled = true;
            for (ImageHandle* handle : handles) {
                handle->Idle();
                settled = settled && (handle->Complete() || handle->IsDead());
            }
            if (settled)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    TempDir mDir;
    WorkerDouble* mWorker = nullptr;
};

TEST_F(ImageHandleTest, TenGlyphsOfOneURLShareOneLoadAndOneImage)
{
    std::string url = WriteGIF("ten.gif");
    std::vector<ImageHandle*> handles;
    std::vector<OwnerDouble> owners(10);
    for (OwnerDouble& owner : owners)
        handles.push_back(NewHandle(url, &owner));
    ASSERT_TRUE(IdleUntilSettled(handles));
    Image* image = handles[0]->GetImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(1, mWorker->Added());
    // The loading handle attached in an idle step and was told the size; later ones may have
    // found the image complete at once, and their glyphs ask for the size themselves.
    EXPECT_GT(owners[0].SizeAsked(), 0);
    EXPECT_EQ(10, image->CountHandles());
    for (size_t i = 0; i < handles.size(); i++) {
        EXPECT_EQ(image, handles[i]->GetImage());
        ZRect rect;
        EXPECT_TRUE(handles[i]->GetRect(&rect));
        EXPECT_EQ(ZRect(0, 0, 3, 2), rect);
    }
    // A glyph that comes later attaches to the complete image at once.
    ImageHandle* late = NewHandle(url);
    EXPECT_EQ(image, late->GetImage());
    EXPECT_TRUE(late->Complete());
    late->Dereference();
    for (ImageHandle* handle : handles)
        handle->Dereference();
}

// The page's budget reaches the image through the handle that loads it: a picture whose
// pixels do not fit fails like a broken one, and gives its bytes back when it goes.
TEST_F(ImageHandleTest, APictureLargerThanItsPagesBudgetFails)
{
    std::string url = WriteGIF("budget.gif");
    auto budget = std::make_shared<ImageBudget>(3 * 2 * 4 - 1);
    ImageHandle* handle = new ImageHandle(nullptr, url.c_str(), ImageCacheFlag::Normal, nullptr, mWorker->Messenger(), budget);
    ASSERT_TRUE(IdleUntilSettled({handle}));
    EXPECT_TRUE(handle->IsDead());
    handle->Dereference();
    ASSERT_TRUE(mWorker->WaitForConsumersToEnd());
    EXPECT_EQ(budget->Held(), 0u);

    std::string fitting = WriteGIF("fits.gif");
    auto enough = std::make_shared<ImageBudget>(3 * 2 * 4);
    handle = new ImageHandle(nullptr, fitting.c_str(), ImageCacheFlag::Normal, nullptr, mWorker->Messenger(), enough);
    ASSERT_TRUE(IdleUntilSettled({handle}));
    EXPECT_FALSE(handle->IsDead());
    EXPECT_TRUE(handle->Complete());
    EXPECT_EQ(enough->Held(), 3u * 2 * 4);
    handle->Dereference();
}

TEST_F(ImageHandleTest, AMissingFileMakesEveryHandleOfItsURLDead)
{
    std::string url = "file://" + mDir.File("missing.gif");
    ImageHandle* first = NewHandle(url);
    EXPECT_TRUE(first->IsDead());
    ImageHandle* second = NewHandle(url);
    EXPECT_FALSE(second->IsDead());
    second->Idle();
    EXPECT_TRUE(second->IsDead());
    first->Dereference();
    second->Dereference();
}

// The handle that started the load loses its glyph before any idle step made the image:
// its consumer makes the image, and the handle that waited gets it.
TEST_F(ImageHandleTest, AWaitingHandleGetsTheImageWhenTheLoadingGlyphWentEarly)
{
    std::string url = WriteGIF("early.gif");
    ImageHandle* loading = NewHandle(url);
    ImageHandle* waiting = NewHandle(url);
    loading->Dereference();
    ASSERT_TRUE(IdleUntilSettled({waiting}));
    EXPECT_TRUE(waiting->Complete());
    waiting->Dereference();
}

// A local file decodes whole and its consumer is ended before any idle step of the glyphs'
// handles: the consumer's count was the image's only one, yet the handles that waited must
// still get the decoded picture, not a fresh image that nothing feeds.
TEST_F(ImageHandleTest, AnImageDecodedBeforeItsHandlesTookItWaitsForThem)
{
    std::string url = WriteGIF("finished-first.gif");
    OwnerDouble owner;
    ImageHandle* loading = NewHandle(url, &owner);
    ImageHandle* waiting = NewHandle(url);
    ASSERT_TRUE(mWorker->WaitForConsumersToEnd(1));
    fprintf(stderr, "rows before idle %d\n", Image::CountCacheRows());
    ASSERT_TRUE(IdleUntilSettled({loading, waiting}));
    fprintf(stderr, "img %p %p\n", (void*)loading->GetImage(), (void*)waiting->GetImage());
    for (ImageHandle* handle : {loading, waiting}) {
        EXPECT_TRUE(handle->Complete());
        ZRect rect;
        EXPECT_TRUE(handle->GetRect(&rect));
        EXPECT_EQ(ZRect(0, 0, 3, 2), rect);
    }
    EXPECT_EQ(loading->GetImage(), waiting->GetImage());
    EXPECT_EQ(1, mWorker->Added());
    EXPECT_GT(owner.SizeAsked(), 0);
    loading->Dereference();
    waiting->Dereference();
}

TEST_F(ImageHandleTest, AbortKeepsACompleteImageAndDropsAnIncompleteOne)
{
    std::string url = WriteGIF("abort.gif");
    ImageHandle* handle = NewHandle(url);
    ASSERT_TRUE(IdleUntilSettled({handle}));
    handle->Abort();
    EXPECT_FALSE(handle->IsDead());
    EXPECT_NE(nullptr, handle->GetImage());
    handle->Dereference();

    // Before any idle step the handle has no image, however far its reader has come; the
    // image still loading is HeldImageTest's.
    ImageHandle* fresh = NewHandle(WriteGIF("abort-early.gif"));
    fresh->Abort();
    EXPECT_TRUE(fresh->IsDead());
    EXPECT_EQ(nullptr, fresh->GetImage());
    fresh->Dereference();
}

// Handles whose resource the test feeds: it comes from a cache double, holding what the
// test has written so far.
class HeldImageTest : public ImageHandleTest {
protected:
    void SetUp() override
    {
        ImageHandleTest::SetUp();
        mSaved = GetResourceServices();
        ResourceServices services = mSaved;
        services.cache = &mCache;
        InstallResourceServices(services);
    }
    void TearDown() override
    {
        ImageHandleTest::TearDown();
        InstallResourceServices(mSaved);
    }

    // A URL of its own each time: the image cache outlives the test. The test holds a
    // reference until it drops it.
    UResourceImp* HeldResource(std::string* url)
    {
        static int sCount = 0;
        *url = "http://images.test/held-" + std::to_string(++sCount) + ".gif";
        auto* resource = new UResourceImp(url->c_str(), new BucketStore, nullptr, nullptr);
        resource->SetContentType("image/gif");
        resource->RefCount(1);
        mCache.Add(resource);
        return resource;
    }

    FakeCache mCache;
    ResourceServices mSaved;
};

TEST_F(HeldImageTest, AbortDropsAnImageStillLoading)
{
    std::vector<uint8> bytes = GIFWriter(3, 2, RampTable(2)).Frame(SolidFrame(0, 0, 3, 2, 1)).Trailer().Bytes();
    const long half = long(bytes.size() / 2);
    std::string url;
    UResourceImp* held = HeldResource(&url);
    ASSERT_GE(held->Write(bytes.data(), half, Notify::No), 0);
    ImageHandle* handle = NewHandle(url);
    ASSERT_TRUE(WaitUntil([&] {
        handle->Idle();
        return handle->GetImage() != nullptr;
    }));
    ASSERT_FALSE(handle->Complete());
    handle->Abort();
    EXPECT_TRUE(handle->IsDead());
    EXPECT_EQ(nullptr, handle->GetImage());
    handle->Dereference();
    // The rest arrives all the same, so that the image's reader ends.
    held->Write(bytes.data() + half, long(bytes.size()) - half, Notify::Yes);
    held->Flush(kStoreComplete);
    // The cache double, which owns the resource, outlives the reader only when this waits.
    EXPECT_TRUE(mWorker->WaitForConsumersToEnd(1));
    held->RefCount(-1);
}

// A file that ends without an image (a type no decoder takes, as an SVG picture on a page)
// fails every handle of its URL, not only the one that loaded it: the others would wait for
// an image for ever, and the page's layout with them.
TEST_F(ImageHandleTest, AFileEndingWithoutAnImageMakesEveryHandleOfItsURLDead)
{
    std::string path = mDir.File("picture.svg");
    ASSERT_TRUE(WriteTestFile(path, "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>"));
    std::string url = "file://" + path;
    ImageHandle* first = NewHandle(url);
    ImageHandle* second = NewHandle(url);
    EXPECT_TRUE(IdleUntilSettled({first, second}));
    EXPECT_TRUE(first->IsDead());
    EXPECT_TRUE(second->IsDead());
    first->Dereference();
    second->Dereference();
}

// The switch moves the handle's reference from the replaced resource to its replacement (as
// a transfer switching to a cached copy does); the handle follows it and moves nothing again.
TEST_F(ImageHandleTest, SwitchingTheResourceFollowsTheMovedReference)
{
    ImageHandle* handle = NewHandle(WriteGIF("switch.gif"));
    ASSERT_TRUE(IdleUntilSettled({handle}));
    UResourceImp* replaced = handle->GetResource();
    ASSERT_NE(nullptr, replaced);
    replaced->RefCount(1);
    auto* replacement = new UResourceImp("file:///replacement.gif", nullptr, nullptr, nullptr);
    replacement->RefCount(1);
    replacement->RefCount(1);
    int32 left = replaced->RefCount(-1);
    handle->SwitchImp(replacement);
    EXPECT_EQ(left, replaced->GetRefCount()) << "the replaced resource loses the handle's reference once";
    replaced->RefCount(-1);
    EXPECT_EQ(2, replacement->GetRefCount());
    EXPECT_EQ(replacement, handle->GetResource());
    handle->Dereference();
    EXPECT_EQ(1, replacement->GetRefCount());
    replacement->RefCount(-1);
}

}  // namespace

namespace {

class LoopingConsumerTest : public ImageHandleTest {
protected:
    void TearDown() override
    {
        ImageHandleTest::TearDown();
        InstallImageServices(ImageServices());
    }

    // A two-frame animation without delays, played `loops` times.
    std::string WriteAnimation(const char* name, int32 loops)
    {
        auto bytes = GIFWriter(2, 1, RampTable(2))
                         .Loop(loops)
                         .Control(1, 0)
                         .Frame(SolidFrame(0, 0, 1, 1, 1))
                         .Control(1, 0)
                         .Frame(SolidFrame(1, 0, 1, 1, 1))
                         .Trailer()
                         .Bytes();
        std::string path = mDir.File(name);
        EXPECT_TRUE(WriteTestFile(path, std::string(bytes.begin(), bytes.end())));
        return "file://" + path;
    }
};

// The consumer feeds the data again for each pass and ends after the last; with animations
// off it ends after one pass that shows only the first frame.
TEST_F(LoopingConsumerTest, ALoopingGIFIsFedOncePerPass)
{
    struct Case {
        bool animations;
        int32 frames;
    };
    for (Case c : {Case{true, 6}, Case{false, 1}}) {
        ImageServices services;
        services.showAnimations = c.animations ? +[] { return true; } : +[] { return false; };
        InstallImageServices(services);
        ImageHandle* handle = NewHandle(WriteAnimation(c.animations ? "three.gif" : "still.gif", 3));
        ASSERT_TRUE(IdleUntilSettled({handle}));
        Image* image = handle->GetImage();
        ASSERT_NE(nullptr, image);
        EXPECT_TRUE(mWorker->WaitForConsumersToEnd());
        EXPECT_EQ(c.frames, image->CountFramesDone()) << "animations " << c.animations;
        handle->Dereference();
    }
}

}  // namespace
