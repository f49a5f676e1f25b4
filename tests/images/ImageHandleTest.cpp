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
#include "images/ImageConsumer.h"
#include "images/ImageHandle.h"
#include "images/ImageHandleOwner.h"
#include "tests/images/GIFWriter.h"
#include "tests/support/TempHome.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"

namespace {

// The document view's worker as the handle sees it: it listens to each consumer it is told
// of and ends it when the consumer is done.
class WorkerDouble : public ZLooper {
public:
    WorkerDouble() : ZLooper("worker double"), mMessenger(this) { Run(); }

    void MessageReceived(ZMessage* message) override
    {
        auto* consumer = static_cast<Consumer*>(message->GetPointer("Consumer", nullptr));
        std::lock_guard<std::mutex> lock(mLock);
        if (message->what == 'Acns') {
            consumer->AddListener(&mMessenger);
            mAdded++;
        } else if (message->what == kConsumerQuit) {
            consumer->PostMessage(Z_QUIT_REQUESTED);
            mQuit++;
        }
        mChanged.notify_all();
    }
    // Waits (real time, five seconds at most) until every consumer added has quit.
    bool WaitForConsumersToEnd()
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return mQuit == mAdded; });
    }
    int32 Added()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mAdded;
    }
    void Stop()
    {
        Lock();
        Quit();
    }
    const ZMessenger* Messenger() const { return &mMessenger; }

private:
    ZMessenger mMessenger;
    std::mutex mLock;
    std::condition_variable mChanged;
    int32 mAdded = 0;
    int32 mQuit = 0;
};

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
    EXPECT_EQ(10, image->CountHandles());
    for (size_t i = 0; i < handles.size(); i++) {
        EXPECT_EQ(image, handles[i]->GetImage());
        EXPECT_GT(owners[i].SizeAsked(), 0) << i;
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

TEST_F(ImageHandleTest, AbortKeepsACompleteImageAndDropsAnIncompleteOne)
{
    std::string url = WriteGIF("abort.gif");
    ImageHandle* handle = NewHandle(url);
    ASSERT_TRUE(IdleUntilSettled({handle}));
    handle->Abort();
    EXPECT_FALSE(handle->IsDead());
    EXPECT_NE(nullptr, handle->GetImage());
    handle->Dereference();

    ImageHandle* fresh = NewHandle(WriteGIF("abort-early.gif"));
    fresh->Abort();
    EXPECT_TRUE(fresh->IsDead());
    EXPECT_EQ(nullptr, fresh->GetImage());
    fresh->Dereference();
}

// The handle's reference moves from the replaced resource to its replacement.
TEST_F(ImageHandleTest, SwitchingTheResourceMovesTheReference)
{
    ImageHandle* handle = NewHandle(WriteGIF("switch.gif"));
    ASSERT_TRUE(IdleUntilSettled({handle}));
    auto* replacement = new UResourceImp("file:///replacement.gif", nullptr, nullptr, nullptr);
    replacement->RefCount(1);
    handle->SwitchImp(replacement);
    EXPECT_EQ(2, replacement->GetRefCount());
    EXPECT_EQ(replacement, handle->GetResource());
    handle->Dereference();
    EXPECT_EQ(1, replacement->GetRefCount());
    replacement->RefCount(-1);
}

}  // namespace
