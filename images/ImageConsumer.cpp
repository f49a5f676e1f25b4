#include "images/ImageConsumer.h"

#include "foundation/UResourceImp.h"
#include "images/Image.h"
#include "images/ImageHandle.h"
#include "zel/app/ZMessage.h"

ImageConsumer::ImageConsumer(ImageHandle* handle) : mHandle(handle)
{
    if (mHandle)
        mHandle->Reference();
}

ImageConsumer::~ImageConsumer()
{
    if (mHandle)
        mHandle->Dereference();
    if (mImage) {
        mImage->SetConsumer(nullptr);
        mImage->Dereference();
    }
}

void ImageConsumer::MessageReceived(ZMessage* message)
{
    if (message->what == kResourceSwitched && mHandle)
        mHandle->SwitchImp(static_cast<UResourceImp*>(message->GetPointer("NewImp", nullptr)));
    Consumer::MessageReceived(message);
}

// The image is made by the handle's idle step once six bytes are there; when that handle's
// glyph has gone, nobody calls it, so the consumer makes the image itself, and the handles
// waiting for the URL still get it. The lookups take the consumer's count on the image under
// the cache lock, so the image cannot go between finding and holding it.
bool ImageConsumer::FindImage()
{
    if (!mHandle)
        return false;
    bool found = false;
    bool error = false;
    Image* image = Image::GetImageFromCache(mHandle->GetURL(), found, error, ImageHold::Yes);
    if (!found)
        Image::ReferenceCachedImage(mHandle->GetURL(), false);
    if (!image && !mHandle->IsDead())
        image = Image::GetImageFromResource(GetResourceImp(), mHandle->GetURL(), ImageHold::Yes);
    if (!image)
        return false;
    image->SetBudget(mHandle->GetBudget());
    mImage = image;
    mHandle->Dereference();
    mHandle = nullptr;
    image->SetConsumer(this);
    return true;
}

int32 ImageConsumer::Write(uint8* bytes, long n)
{
    if (!mImage && !FindImage()) {
        UResourceImp* resource = GetResourceImp();
        StoreStatus status = resource ? resource->GetStatus() : kStoreFailed;
        if (!mHandle || mHandle->IsDead() || status == kStoreAborted || status == kStoreFailed) {
            SetError(true);
            return -1;
        }
        return 0;
    }
    return int32(mImage->Write(bytes, n));
}

void ImageConsumer::SetComplete(bool complete)
{
    Consumer::SetComplete(complete);
    if (complete && mImage && mImage->SetComplete())
        Kill();
}

void ImageConsumer::SetError(bool error)
{
    if (error && mImage)
        mImage->SetError();
    Consumer::SetError(error);
}
