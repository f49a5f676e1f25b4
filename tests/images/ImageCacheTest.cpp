// The image cache: sniffing the kind of image from the first six bytes, one row per URL,
// redirects, row references and who deletes an image.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/UResourceImp.h"
#include "images/GIFImage.h"
#include "images/Image.h"
#include "images/ImageHandle.h"
#include "tests/images/GIFWriter.h"

namespace {

std::vector<uint8> SmallGIF()
{
    return GIFWriter(2, 2, RampTable(2)).Frame(SolidFrame(0, 0, 2, 2, 1)).Trailer().Bytes();
}

// A resource as the resource layer hands it out, filled by the test as data "arrive".
class TestResource {
public:
    explicit TestResource(const char* url, const char* contentType = "")
        : mResource(new UResourceImp(url, nullptr, nullptr, nullptr))
    {
        mResource->RefCount(1);
        mResource->SetContentType(contentType);
    }
    ~TestResource() { mResource->RefCount(-1); }

    void Arrive(const std::vector<uint8>& bytes, size_t from, size_t to)
    {
        mResource->Write(bytes.data() + from, long(to - from), Notify::No);
    }
    void Arrive(const std::vector<uint8>& bytes) { Arrive(bytes, 0, bytes.size()); }
    UResourceImp* operator->() const { return mResource; }
    UResourceImp* Get() const { return mResource; }

private:
    UResourceImp* mResource;
};

// A glyph's handle for the URL, without a document or worker (the test plays the consumer).
ImageHandle* NewHandle(const char* url)
{
    return new ImageHandle(nullptr, url, ImageCacheFlag::Normal, nullptr, nullptr);
}

// Deletes an image that no handle shows, as its consumer's end would.
void Drop(Image* image)
{
    image->Reference();
    image->Dereference();
}

bool HasRow(const char* url)
{
    bool found = false;
    bool error = false;
    int32 before = Image::CountCacheRows();
    Image::GetImageFromCache(url, found, error);
    if (!found)
        Image::ReferenceCachedImage(url, false);
    EXPECT_EQ(before, Image::CountCacheRows());
    return found;
}

TEST(ImageCacheTest, OnlyTheFirstBytesDecideTheKind)
{
    TestResource resource("http://example.com/photo.jpg", "image/jpeg");
    std::vector<uint8> gif = SmallGIF();
    resource.Arrive(gif, 0, gif.size());
    Image* image = Image::GetImageFromResource(resource.Get(), "http://example.com/photo.jpg");
    ASSERT_NE(nullptr, image);
    EXPECT_NE(nullptr, dynamic_cast<GIFImage*>(image));
    Drop(image);
}

TEST(ImageCacheTest, TheSixthByteMakesTheImage)
{
    const char* url = "http://example.com/six.gif";
    TestResource resource(url);
    std::vector<uint8> gif = SmallGIF();
    resource.Arrive(gif, 0, 5);
    EXPECT_EQ(nullptr, Image::GetImageFromResource(resource.Get(), url));
    EXPECT_TRUE(HasRow(url));
    resource.Arrive(gif, 5, 6);
    Image* image = Image::GetImageFromResource(resource.Get(), url);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(image, Image::GetImageFromResource(resource.Get(), url));
    Drop(image);
    EXPECT_FALSE(HasRow(url));
}

TEST(ImageCacheTest, DataOfAnUnknownKindAbortTheResource)
{
    const char* url = "http://example.com/notes.gif";
    TestResource resource(url, "image/gif");
    std::vector<uint8> text = {'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    resource.Arrive(text, 0, text.size());
    EXPECT_EQ(nullptr, Image::GetImageFromResource(resource.Get(), url));
    EXPECT_EQ(kStoreAborted, resource->GetStatus());
    Image::ReferenceCachedImage(url, false);
}

TEST(ImageCacheTest, AMissLeavesARowThatReferencesKeepAndTheLastDropRemoves)
{
    const char* url = "http://example.com/rows.gif";
    bool found = true;
    bool error = false;
    EXPECT_EQ(nullptr, Image::GetImageFromCache(url, found, error));
    EXPECT_FALSE(found);
    Image::ReferenceCachedImage(url, true);
    Image::CachedImageError(url);
    EXPECT_EQ(nullptr, Image::GetImageFromCache(url, found, error));
    EXPECT_TRUE(found);
    EXPECT_TRUE(error);
    Image::ReferenceCachedImage(url, false);
    EXPECT_TRUE(HasRow(url));
    Image::ReferenceCachedImage(url, false);
    EXPECT_FALSE(HasRow(url));
}

// The glyphs wait under the URL they asked for; after a redirect the resource has another.
TEST(ImageCacheTest, ARedirectedImageIsFiledUnderBothURLs)
{
    const char* asked = "http://example.com/old.gif";
    TestResource resource(asked);
    resource->SetURL("http://example.com/new.gif");
    std::vector<uint8> gif = SmallGIF();
    resource.Arrive(gif, 0, gif.size());
    Image* image = Image::GetImageFromResource(resource.Get(), asked);
    ASSERT_NE(nullptr, image);
    bool found = false;
    bool error = false;
    EXPECT_EQ(image, Image::GetImageFromCache(asked, found, error));
    EXPECT_EQ(image, Image::GetImageFromCache("http://example.com/new.gif", found, error));
    EXPECT_STREQ("http://example.com/new.gif", image->GetURL());
    Drop(image);
    EXPECT_FALSE(HasRow(asked));
    EXPECT_FALSE(HasRow("http://example.com/new.gif"));
}

// An image lives while a handle shows it or a consumer holds it, whichever goes last.
TEST(ImageCacheTest, TheLastOfHandlesAndConsumersDeletesTheImage)
{
    const char* url = "http://example.com/life.gif";
    TestResource resource(url);
    std::vector<uint8> gif = SmallGIF();
    resource.Arrive(gif, 0, gif.size());
    for (bool consumerEndsFirst : {true, false}) {
        Image* image = Image::GetImageFromResource(resource.Get(), url);
        ASSERT_NE(nullptr, image);
        // A handle of this URL attaches to the image the row holds.
        ImageHandle* handle = NewHandle(url);
        ASSERT_EQ(image, handle->GetImage());
        image->Reference();
        if (consumerEndsFirst) {
            image->Dereference();
            EXPECT_TRUE(HasRow(url));
            handle->Dereference();
        } else {
            handle->Abort();
            EXPECT_TRUE(handle->IsDead());
            EXPECT_TRUE(HasRow(url));
            image->Dereference();
            handle->Dereference();
        }
        EXPECT_FALSE(HasRow(url)) << consumerEndsFirst;
    }
}

// Handles that wait for a URL keep its image after the last count went (its consumer ended
// before they took it); the image goes with the last waiting handle that leaves without it.
TEST(ImageCacheTest, TheRowKeepsAnImageForItsWaitingHandles)
{
    const char* url = "http://example.com/kept.gif";
    TestResource resource(url);
    resource.Arrive(SmallGIF());
    for (bool aHandleTakesIt : {true, false}) {
        ImageHandle* waiting = NewHandle(url);
        ASSERT_EQ(nullptr, waiting->GetImage());
        Image* image = Image::GetImageFromResource(resource.Get(), url, ImageHold::Yes);
        ASSERT_NE(nullptr, image);
        image->Dereference();
        ASSERT_TRUE(HasRow(url));
        bool found = false;
        bool error = false;
        EXPECT_EQ(image, Image::GetImageFromCache(url, found, error)) << aHandleTakesIt;
        if (aHandleTakesIt) {
            waiting->Idle();
            EXPECT_EQ(image, waiting->GetImage());
            EXPECT_EQ(1, image->CountHandles());
        }
        waiting->Dereference();
        EXPECT_FALSE(HasRow(url)) << aHandleTakesIt;
    }
}

// A consumer's last count and the last handle go at the same moment on two threads: exactly
// one of them deletes the image, and neither touches it afterwards (the sanitizer build
// reports any use after free).
TEST(ImageCacheTest, TheLastCountAndTheLastHandleRacingDeleteTheImageOnce)
{
    const char* url = "http://example.com/race.gif";
    TestResource resource(url);
    resource.Arrive(SmallGIF());
    for (int round = 0; round < 500; round++) {
        Image* image = Image::GetImageFromResource(resource.Get(), url, ImageHold::Yes);
        ASSERT_NE(nullptr, image);
        ImageHandle* handle = NewHandle(url);
        ASSERT_EQ(image, handle->GetImage());
        std::atomic<bool> go{false};
        std::thread consumer([&] {
            while (!go.load()) {
            }
            image->Dereference();
        });
        go = true;
        handle->Dereference();
        consumer.join();
        ASSERT_FALSE(HasRow(url)) << round;
    }
}

}  // namespace
