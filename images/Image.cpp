#include "images/Image.h"

#include <algorithm>
#include <cstring>

#include "draw/Pixels.h"
#include "draw/UpdateRegion.h"
#include "foundation/MimeType.h"
#include "foundation/UResourceImp.h"
#include "images/ImageBudget.h"
#include "images/ImageEntry.h"
#include "images/ImageHandle.h"
#include "images/ImageKinds.h"
#include "zel/kernel/OS.h"

namespace {

constexpr bigtime_t kResourceLockTimeout = 100'000;
constexpr long kSniffBytes = 6;

// The cache lock lives for the whole run and nests, since deleting an image under it takes
// it again.
ZLocker& CacheLocker()
{
    static auto* sLocker = new ZLocker("Image cache");
    return *sLocker;
}

// Never destroyed: consumer threads may still reach the cache while the process exits.
std::vector<ImageEntry*>& Rows()
{
    static auto* sRows = new std::vector<ImageEntry*>;
    return *sRows;
}

// Hold the cache lock.
ImageEntry* FindRow(const ZString& url)
{
    for (ImageEntry* row : Rows())
        if (row->mURL == url)
            return row;
    return nullptr;
}

ImageEntry* FindOrAddRow(const ZString& url)
{
    if (ImageEntry* row = FindRow(url))
        return row;
    Rows().push_back(new ImageEntry(url, 0));
    return Rows().back();
}

}  // namespace

Image::~Image()
{
    if (mBudget)
        mBudget->Give(mBudgetTaken);
    for (ImageHandle* handle : mHandles)
        handle->SetImage(nullptr);
    // Rows of a destroyed image leave the cache whatever their count: nothing can reach them
    // any more, and a later glyph of the URL loads the image afresh.
    ZAutolock lock(CacheLocker());
    auto& rows = Rows();
    for (auto it = rows.begin(); it != rows.end();) {
        if ((*it)->mImage == this) {
            delete *it;
            it = rows.erase(it);
        } else {
            ++it;
        }
    }
}

bool Image::IsDead()
{
    return mError.load();
}

bool Image::IsTransparent()
{
    return false;
}

Image* Image::SetBGInfo(bool, long, Image*, float, float)
{
    return nullptr;
}

bool Image::SetComplete()
{
    mComplete = true;
    return true;
}

void Image::SetConsumer(ImageConsumer*) {}

int32 Image::CountFramesDone()
{
    return 0;
}

void Image::SetBudget(const std::shared_ptr<ImageBudget>& budget)
{
    std::lock_guard<std::mutex> lock(mBudgetLock);
    if (!mBudget)
        mBudget = budget;
}

bool Image::TryTakeFromBudget(size_t bytes)
{
    std::lock_guard<std::mutex> lock(mBudgetLock);
    if (mBudget && !mBudget->Take(bytes))
        return false;
    mBudgetTaken += mBudget ? bytes : 0;
    return true;
}

bool Image::TakeFromBudget(size_t bytes)
{
    if (TryTakeFromBudget(bytes))
        return true;
    SetDecodeError(kImageOverBudget, "larger than the page's pictures may hold");
    return false;
}

void Image::SetDecodeError(int32 code, const char* name)
{
    mDecodeErrorName = name;
    mDecodeError = code;
    mError = true;
}

void Image::Reference()
{
    mRefCount.fetch_add(1);
}

// Counts above one drop without the lock (someone else still holds the image); the last one
// drops under it, where lookups take counts and handles leave.
void Image::Dereference()
{
    int32 count = mRefCount.load();
    while (count > 1)
        if (mRefCount.compare_exchange_weak(count, count - 1))
            return;
    ZAutolock lock(CacheLocker());
    mRefCount.fetch_sub(1);
    DeleteIfUnused();
}

void Image::DeleteIfUnused()
{
    if (mRefCount.load() < 1 && CountHandles() == 0 && !Awaited())
        delete this;
}

bool Image::Awaited() const
{
    for (ImageEntry* row : Rows())
        if (row->mImage == this && row->mWaiting > 0)
            return true;
    return false;
}

void Image::AddImageHandle(ImageHandle* handle)
{
    ZAutolock lock(mLocker);
    if (std::find(mHandles.begin(), mHandles.end(), handle) == mHandles.end())
        mHandles.push_back(handle);
}

void Image::DeleteImageHandle(ImageHandle* handle)
{
    ZAutolock lock(mLocker);
    mHandles.erase(std::remove(mHandles.begin(), mHandles.end(), handle), mHandles.end());
}

int32 Image::CountHandles()
{
    ZAutolock lock(mLocker);
    return int32(mHandles.size());
}

void Image::Invalidate(UpdateRegion& region)
{
    ZAutolock lock(mLocker);
    for (ImageHandle* handle : std::vector<ImageHandle*>(mHandles))
        handle->Invalidate(region);
}

void Image::Open()
{
    ZAutolock lock(CacheLocker());
    Rows();
}

void Image::Close() {}

Image* Image::GetImageFromCache(const ZString& url, bool& found, bool& error, ImageHold hold)
{
    ZAutolock lock(CacheLocker());
    found = false;
    ImageEntry* row = FindRow(url);
    if (!row) {
        // The caller waits for the image from now on.
        Rows().push_back(new ImageEntry(url, 1));
        return nullptr;
    }
    found = true;
    error = row->mError;
    if (row->mImage && hold == ImageHold::Yes)
        row->mImage->Reference();
    return row->mImage;
}

void Image::ReferenceCachedImage(const ZString& url, bool add)
{
    ZAutolock lock(CacheLocker());
    ImageEntry* row = FindRow(url);
    if (!row)
        return;
    if (add) {
        row->mWaiting++;
        return;
    }
    if (--row->mWaiting > 0)
        return;
    row->mWaiting = 0;
    if (Image* image = row->mImage) {
        // The image was kept for the handles that waited; the last of them went without it.
        image->DeleteIfUnused();
        return;
    }
    auto& rows = Rows();
    rows.erase(std::find(rows.begin(), rows.end(), row));
    delete row;
}

void Image::CachedImageError(const ZString& url)
{
    ZAutolock lock(CacheLocker());
    if (ImageEntry* row = FindRow(url))
        row->mError = true;
}

int32 Image::CountCacheRows()
{
    ZAutolock lock(CacheLocker());
    return int32(Rows().size());
}

Image* Image::NewImageOfType(const char* type)
{
    for (const ImageKind* kind = kImageKinds; kind->typeContains; kind++)
        if (strstr(type, kind->typeContains))
            return kind->make();
    return nullptr;
}

Image* Image::GetImageFromResource(UResourceImp* resource, const ZString& url, ImageHold hold)
{
    if (!resource || resource->LockWithTimeout(kResourceLockTimeout) != Z_OK)
        return nullptr;
    ZAutolock lock(CacheLocker());
    ZString resourceURL(resource->GetURL());
    ImageEntry* row = FindOrAddRow(url);
    ImageEntry* redirected = resourceURL == url ? row : FindOrAddRow(resourceURL);
    Image* image = row->mImage ? row->mImage : redirected->mImage;
    long done = 0;
    resource->GetProgress(&done, nullptr);
    if (!image && done >= kSniffBytes) {
        if (auto* bytes = static_cast<const char*>(resource->GetData(0, kSniffBytes))) {
            ZString type;
            MimeType::DetermineFileType("?", bytes, int32(kSniffBytes), type);
            resource->ReleaseData(const_cast<char*>(bytes), kSniffBytes);
            image = NewImageOfType(type.String());
            if (image)
                image->SetURL(resourceURL.String());
            else
                resource->SetStatus(kStoreAborted);
        }
    }
    if (image) {
        if (!row->mImage)
            row->mImage = image;
        if (!redirected->mImage)
            redirected->mImage = image;
        if (hold == ImageHold::Yes)
            image->Reference();
    }
    lock.Unlock();
    resource->Unlock();
    return image;
}

void Image::DisposeImage(ImageHandle* handle)
{
    Image* image = handle->GetImage();
    if (!image)
        return;
    // Under the cache lock, so a consumer dropping its last count at the same time either
    // sees this handle still there or finds the image already gone from its count.
    ZAutolock lock(CacheLocker());
    image->DeleteImageHandle(handle);
    image->DeleteIfUnused();
}
