/*
 * Ties one glyph to the shared image of its URL. The constructor takes a cached image at once;
 * otherwise the handle waits on the cache row, starting a load only if the row is new. Repeated
 * Idle calls then look for the image and attach to it, or mark the handle dead when the load
 * fails. Measuring and drawing run under the image's lock, while mOwnerLock and mResourceLock
 * guard the owner and resource pointers against other threads. Where the image lock and mOwnerLock
 * are both needed, the image lock comes first.
 */
#include "images/ImageHandle.h"

#include "draw/Pixels.h"
#include "draw/UpdateRegion.h"
#include "foundation/Consumer.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "images/Image.h"
#include "images/ImageConsumer.h"
#include "images/ImageHandleOwner.h"
#include "zel/app/ZMessage.h"

namespace {

constexpr uint32 kAddConsumer = 'Acns';

// Whether a resource that gave no image has ended: complete (its type is none the decoders
// take, or it is too short to tell) or cut off. Either way no image will come of it.
bool Ended(StoreStatus status)
{
    return status == kStoreComplete || status >= 9;
}

}  // namespace

ImageHandle::ImageHandle(ImageHandleOwner* owner, const ZString& url, ImageCacheFlag cacheFlag,
    ConnectionManager* manager, const ZMessenger* worker, std::shared_ptr<ImageBudget> budget)
    : mOwner(owner), mURL(url), mBudget(std::move(budget))
{
    if (worker) {
        mWorker = *worker;
        mHasWorker = true;
    }
    bool found = false;
    bool error = false;
    // The row's error flag is read by Idle: the handle starts alive.
    Image* image = Image::GetImageFromCache(url, found, error, ImageHold::Yes);
    // The lookup's own count keeps the image alive until AddImageHandle has registered this
    // handle, so it is dropped only afterwards.
    if (image) {
        mImage = image;
        image->AddImageHandle(this);
        image->Dereference();
        return;
    }
    // A miss made a row that already counts this handle.
    mWaiting = true;
    // A row without an image means its URL was already asked for: this handle adds itself to the
    // waiting count instead of loading the data a second time.
    if (found)
        Image::ReferenceCachedImage(url, true);
    else
        StartLoading(cacheFlag, manager);
}

void ImageHandle::StartLoading(ImageCacheFlag cacheFlag, ConnectionManager* manager)
{
    ZString errorText;
    UResourceImp* resource = GetUResource(manager, mURL, errorText,
        cacheFlag == ImageCacheFlag::Force ? ForceCache::Yes : ForceCache::No, nullptr, nullptr, nullptr);
    // The failure is put on the cache row too, so that other handles waiting for the URL learn of
    // it and not just this one.
    if (!resource) {
        Image::CachedImageError(mURL);
        mDead = true;
        return;
    }
    mResource = resource;
    auto* consumer = new ImageConsumer(this);
    consumer->SetResourceImp(resource);
    ZMessage changed(kResourceChanged);
    changed.AddPointer("ResourceImp", resource);
    consumer->PostMessage(&changed);
    if (!mHasWorker)
        return;
    // One message object serves twice: the worker first gets the consumer to add, then an update
    // that still carries the same "Consumer" pointer. The order matters, as the update concerns a
    // consumer the worker must already have.
    ZMessage message(kAddConsumer);
    message.AddPointer("Consumer", consumer);
    mWorker.SendMessage(&message);
    message.what = kConsumerUpdate;
    mWorker.SendMessage(&message);
}

ImageHandle::~ImageHandle()
{
    DropResource();
    if (GetImage())
        Image::DisposeImage(this);
    StopWaiting();
    if (mBackground)
        mBackground->Dereference();
}

void ImageHandle::DropResource()
{
    // The pointer is taken and cleared under the lock, so a second call finds null and the
    // reference is given back once. RefCount runs after the lock is released, since it may destroy
    // the resource.
    UResourceImp* resource;
    {
        std::lock_guard<std::mutex> lock(mResourceLock);
        resource = mResource;
        mResource = nullptr;
    }
    if (resource)
        resource->RefCount(-1);
}

void ImageHandle::StopWaiting()
{
    // The flag pairs each count taken on the row with one release, so Idle and the destructor can
    // both call this.
    if (!mWaiting)
        return;
    mWaiting = false;
    Image::ReferenceCachedImage(mURL, false);
}

UResourceImp* ImageHandle::GetResource()
{
    std::lock_guard<std::mutex> lock(mResourceLock);
    return mResource;
}

void ImageHandle::ForgetOwner()
{
    // The image lock is taken before the owner lock because Attach calls Invalidate, which takes
    // the owner lock, while holding the image lock; the reverse order could deadlock. Once this
    // returns, Invalidate finds no owner.
    Image* image = GetImage();
    bool locked = image && image->Lock();
    std::lock_guard<std::mutex> lock(mOwnerLock);
    mOwner = nullptr;
    if (locked)
        image->Unlock();
}

void ImageHandle::Idle()
{
    if (!GetImage()) {
        bool found = false;
        bool failed = mDead.load();
        Image* image = Image::GetImageFromCache(mURL, found, failed, ImageHold::Yes);
        mDead = failed;
        if (!found) {
            mWaiting = true;  // the miss made a row that counts this handle
        } else if (!image && !mWaiting) {
            // The row exists but does not count this handle, so it is counted now; otherwise a
            // finished image could go before the next Idle call takes it.
            Image::ReferenceCachedImage(mURL, true);
            mWaiting = true;
        }
        UResourceImp* resource = GetResource();
        // With no resource of its own the handle depends on another handle's load, and looks in
        // the cache again at the next call.
        if (!image && !resource)
            return;
        if (!image) {
            image = Image::GetImageFromResource(resource, mURL, ImageHold::Yes);
            if (!image) {
                if (Ended(resource->GetStatus())) {
                    // The status was read before this drop, after which the resource may be gone.
                    DropResource();
                    // Every handle of the URL waits on its cache row: they fail with this one.
                    Image::CachedImageError(mURL);
                    mDead = true;
                }
                return;
            }
        }
        // The order matters: Attach reads the image through mImage, and the waiting count and the
        // lookup's count are released only once AddImageHandle has registered the handle, so the
        // image is held throughout.
        image->SetBudget(mBudget);
        mImage = image;
        Attach();
        StopWaiting();
        image->Dereference();
    }
    Image* image = GetImage();
    if (image && image->IsDead()) {
        Image::DisposeImage(this);
        mImage = nullptr;
        mDead = true;
    }
}

void ImageHandle::Attach()
{
    // The handle registers first and then looks at the pixels. Rows decoded before it joined were
    // never reported to it, so the full area is invalidated: a 100 by 50 buffer gives the
    // rectangle (0, 0, 100, 50).
    Image* image = GetImage();
    image->AddImageHandle(this);
    if (!image->Lock())
        return;
    if (Pixels* pixels = image->GetPixels()) {
        UpdateRegion region;
        region.Invalidate(ZRect(0, 0, float(pixels->GetWidth()), float(pixels->GetHeight())));
        Invalidate(region);
    }
    image->Unlock();
}

bool ImageHandle::Complete() const
{
    Image* image = GetImage();
    return image && image->Complete();
}

bool ImageHandle::IsDead() const
{
    Image* image = GetImage();
    return mDead || (image && image->GetError());
}

bool ImageHandle::IsTransparent() const
{
    Image* image = GetImage();
    return image && image->IsTransparent();
}

bool ImageHandle::ResourceComplete()
{
    // Having no resource counts as complete, as for an image taken from the cache. A total of 0
    // does not: 500 bytes of 0 gives false, 500 of 500 gives true.
    std::lock_guard<std::mutex> lock(mResourceLock);
    if (!mResource)
        return true;
    long done = 0;
    long of = 0;
    mResource->GetProgress(&done, &of);
    return of != 0 && of == done;
}

bool ImageHandle::GetRect(ZRect* rect)
{
    Image* image = GetImage();
    if (!image || !image->Lock())
        return false;
    bool known = image->GetRect(rect);
    image->Unlock();
    return known;
}

void ImageHandle::Draw(DrawPort* port, ZRect* dest)
{
    Image* image = GetImage();
    if (!image || !image->Lock())
        return;
    // Handles with different backgrounds share the image, so each draw sets this handle's
    // background under the same lock as the drawing. An image that needs none has the previous one
    // cleared.
    Image* background = mBackground ? mBackground->GetImage() : nullptr;
    Image* dropped = image->NeedsBackgroundDrawn() ? image->SetBGInfo(mHasBGColor, mBGColor, background, mBGX, mBGY)
                                                   : image->SetBGInfo(false, 0, nullptr, 0, 0);
    image->Draw(port, dest);
    image->Unlock();
    // Not under the image lock: the last count of the old background takes the cache lock.
    if (dropped)
        dropped->Dereference();
}

void ImageHandle::Invalidate(UpdateRegion& region)
{
    // The lock is held through both calls so the glyph cannot go between them. The mutex is not
    // recursive: the owner must not call ForgetOwner on this handle from inside either call.
    std::lock_guard<std::mutex> lock(mOwnerLock);
    if (!mOwner)
        return;
    mOwner->Invalidate(region);
    mOwner->KnowSize();
}

void ImageHandle::SetBackgroundColor(long color)
{
    mHasBGColor = true;
    mBGColor = color;
}

void ImageHandle::SetBackgroundImage(ImageHandle* background, float x, float y)
{
    // The new background is referenced before the old one is released. The handle itself is
    // refused, as a reference to itself would keep it from ever being destroyed. The offsets
    // change even when the background stays.
    if (background != mBackground && background && background != this) {
        background->Reference();
        if (mBackground)
            mBackground->Dereference();
        mBackground = background;
    }
    mBGX = x;
    mBGY = y;
}

void ImageHandle::Abort()
{
    // A complete image is kept. An unfinished one is let go, while the resource reference and any
    // waiting count stay until the destructor.
    Image* image = GetImage();
    if (image && image->Complete())
        return;
    if (image)
        Image::DisposeImage(this);
    mImage = nullptr;
    mDead = true;
}

void ImageHandle::SwitchImp(UResourceImp* resource)
{
    std::lock_guard<std::mutex> lock(mResourceLock);
    mResource = resource;
}
