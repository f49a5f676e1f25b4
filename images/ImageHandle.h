#pragma once
// One glyph's counted reference to the shared image of its URL. The handle finds the image
// in the image cache or starts loading it (a resource and an image consumer of its own),
// keeps the page background behind the glyph for transparent animations, and measures and
// draws the image under the image's lock.
//
// References: the glyph holds one on its handle; the consumer the handle made holds one until
// the image exists; the handle holds one on its resource and one on the background's handle.
// Whoever drops the last reference destroys the handle. Until it takes its image, the handle
// is counted as waiting on the URL's cache row, which keeps a finished image for it.

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/Counted.h"
#include "zel/app/ZMessenger.h"
#include "zel/support/Rect.h"
#include "zel/support/ZString.h"

class ConnectionManager;
class DrawPort;
class Image;
class ImageBudget;
class ImageHandleOwner;
class UResourceImp;
class UpdateRegion;

// Whether a stale cached copy of the image is good enough.
enum class ImageCacheFlag { Normal, Force };

class ImageHandle : public Counted {
public:
    // `worker` (may be null) is told of the consumer the handle starts.
    // `budget` is what the page's pictures may hold; the image made for the handle takes
    // its bytes from it.
    ImageHandle(ImageHandleOwner* owner, const ZString& url, ImageCacheFlag cacheFlag,
        ConnectionManager* manager, const ZMessenger* worker, std::shared_ptr<ImageBudget> budget = nullptr);
    ~ImageHandle() override;

    // One step of attaching to the image, on the worker's thread.
    void Idle();
    Image* GetImage() const { return mImage.load(); }
    void SetImage(Image* image) { mImage = image; }
    // The glyph goes: the handle tells it nothing more.
    void ForgetOwner();
    bool Complete() const;
    bool IsDead() const;
    bool IsTransparent() const;
    bool ResourceComplete();
    bool GetRect(ZRect* rect);
    void Draw(DrawPort* port, ZRect* dest);
    // From the image, on the thread that decodes it.
    void Invalidate(UpdateRegion& region);
    void SetBackgroundColor(long color);
    // The page's background image lies behind the glyph at (x, y) inside it.
    void SetBackgroundImage(ImageHandle* background, float x, float y);
    void Abort();
    // The resource layer replaced the resource and moved the handle's reference to the new
    // one with the switch; the handle follows.
    void SwitchImp(UResourceImp* resource);
    UResourceImp* GetResource();
    const ZString& GetURL() const { return mURL; }

    const std::shared_ptr<ImageBudget>& GetBudget() const { return mBudget; }

private:
    void StartLoading(ImageCacheFlag cacheFlag, ConnectionManager* manager);
    void Attach();
    void DropResource();
    // The handle no longer waits on the cache row (it took the image or goes).
    void StopWaiting();

    ImageHandleOwner* mOwner;
    std::mutex mOwnerLock;
    std::mutex mResourceLock;
    UResourceImp* mResource = nullptr;
    std::atomic<Image*> mImage{nullptr};
    bool mHasBGColor = false;
    long mBGColor = 0;
    ImageHandle* mBackground = nullptr;
    float mBGX = 0;
    float mBGY = 0;
    ZMessenger mWorker;
    bool mHasWorker = false;
    // Counted on the cache row of mURL; on the worker's thread (or in the destructor).
    bool mWaiting = false;
    // Read by the consumer's thread.
    std::atomic<bool> mDead{false};
    ZString mURL;
    std::shared_ptr<ImageBudget> mBudget;
};
