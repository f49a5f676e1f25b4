#pragma once
// A decoded image shared by every glyph that shows the same URL, and the process-wide image
// cache that finds it: one row per URL.
//
// Who holds what: the handles that show an image are in its handle list but are not owned;
// each image consumer that writes into it holds one count (Reference/Dereference). A row holds
// its image without owning it, and counts the handles that wait for its image but have not
// taken it yet. The image is deleted, under the cache lock, when the last of these goes: the
// last count, the last handle (DisposeImage), or the last waiting handle (a consumer that
// finished before the glyph's handle took the image leaves it to the cache, not to nobody).
//
// The kind of image is chosen from the first six bytes of the data, never from the URL or the
// content type, through the table of image kinds in ImageKinds.cpp.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "zel/support/Rect.h"
#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

class DrawPort;
class ImageBudget;
class ImageConsumer;
class ImageHandle;
class Pixels;
class UResourceImp;
class UpdateRegion;

// The decoder code of a picture that does not fit in its page's budget.
inline constexpr int32 kImageOverBudget = -2001;

// The answers of Write: the count of bytes taken, or one of these.
enum ImageWriteResult : long {
    kImageWriteLater = 0,   // take nothing now: offer the bytes again later, with more
    kImageWriteFailed = -1, // the data are not this format or are broken; see GetDecodeError
};

// Whether a lookup takes a count on the image it answers, under the cache lock, so that the
// image cannot be deleted before the caller attaches to it (the caller then drops the count
// with Dereference, or keeps it as a consumer's).
enum class ImageHold { No, Yes };

class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // The natural bounds (0, 0, width, height); whether they are known.
    virtual bool GetRect(ZRect* rect) = 0;
    virtual void Draw(DrawPort* port, ZRect* dest) = 0;
    virtual bool IsDead();
    virtual bool IsTransparent();
    // Whether Draw needs the background given by SetBGInfo.
    virtual bool NeedsBackgroundDrawn() = 0;
    // The decoded pixels; null until the size is known.
    virtual Pixels* GetPixels() = 0;
    // The page behind the glyph: a colour, and the page's background image (which the image
    // holds a count on while it keeps it) at the glyph's offset inside it. Called with the
    // image lock held; the answer is a background the image no longer keeps, whose count
    // the caller drops (Dereference) only after unlocking: dropping it may take the cache
    // lock, which is always taken before an image's lock, never after.
    [[nodiscard]] virtual Image* SetBGInfo(bool hasColor, long color, Image* background, float x, float y);
    // Decodes more data: the bytes taken, or an ImageWriteResult.
    virtual long Write(const uint8* data, long length) = 0;
    // All data was written. The answer tells the consumer whether it may end.
    virtual bool SetComplete();
    virtual void SetConsumer(ImageConsumer* consumer);
    // Frames decoded whole so far; an image of one picture counts none.
    virtual int32 CountFramesDone();
    // The budget of the page the image is shown on (the first page that gives one keeps it);
    // without one the image takes what it needs.
    void SetBudget(const std::shared_ptr<ImageBudget>& budget);

    void Reference();
    // May delete the image: call it last. The last count is dropped under the cache lock, so
    // a handle leaving at the same time cannot delete the image under it.
    void Dereference();
    bool Lock() { return mLocker.Lock(); }
    void Unlock() { mLocker.Unlock(); }
    void AddImageHandle(ImageHandle* handle);
    void DeleteImageHandle(ImageHandle* handle);
    int32 CountHandles();
    // Hands the region, in the image's pixel coordinates, to every handle.
    void Invalidate(UpdateRegion& region);

    const char* GetURL() const { return mURL.String(); }
    void SetURL(const char* url) { mURL = url; }
    bool Complete() const { return mComplete.load(); }
    bool GetError() const { return mError.load(); }
    void SetError() { mError = true; }
    // Why decoding failed: the decoder's code (0 while none) and its name.
    int32 GetDecodeError() const { return mDecodeError.load(); }
    const char* GetDecodeErrorName() const { return mDecodeErrorName.load(); }

    // The cache. Open makes it (once, at start-up); Close does nothing.
    static void Open();
    static void Close();
    // The URL's image, or null. On a miss an empty row is added for the URL; `found` tells
    // whether a row was there, and `error` then takes the row's error flag.
    static Image* GetImageFromCache(const ZString& url, bool& found, bool& error, ImageHold hold = ImageHold::No);
    // One handle more or less waits for the URL's image.
    static void ReferenceCachedImage(const ZString& url, bool add);
    static void CachedImageError(const ZString& url);
    // The image of the resource's data, made once six bytes have arrived, filed under `url`
    // (the URL the glyphs asked for) and under the resource's own URL when a redirect
    // changed it. Null while too few bytes are there, when a lock is not had in time, or for
    // data of an unknown kind (the resource then gets status 10).
    static Image* GetImageFromResource(UResourceImp* resource, const ZString& url, ImageHold hold = ImageHold::No);
    // Detaches the handle from its image and deletes the image when nothing holds it.
    static void DisposeImage(ImageHandle* handle);
    // Rows in the cache, for tests.
    static int32 CountCacheRows();

protected:
    void SetDecodeError(int32 code, const char* name);
    // Takes `bytes` more from the page's budget before they are allocated; false, with the
    // image failed (kImageOverBudget), when they do not fit. Given back when the image goes.
    bool TakeFromBudget(size_t bytes);
    // The same without failing the image: for what it can do without.
    bool TryTakeFromBudget(size_t bytes);

private:
    // A new image for data whose MIME type was sniffed as `type`, or null.
    static Image* NewImageOfType(const char* type);
    // Hold the cache lock. Deletes the image when no count, handle or waiting handle holds it.
    void DeleteIfUnused();
    bool Awaited() const;

    std::vector<ImageHandle*> mHandles;
    std::atomic<int32> mRefCount{0};
    ZString mURL;
    std::atomic<bool> mComplete{false};
    std::atomic<bool> mError{false};
    std::atomic<int32> mDecodeError{0};
    std::atomic<const char*> mDecodeErrorName{""};
    ZLocker mLocker{"Image"};
    std::mutex mBudgetLock;
    std::shared_ptr<ImageBudget> mBudget;
    size_t mBudgetTaken = 0;
};
