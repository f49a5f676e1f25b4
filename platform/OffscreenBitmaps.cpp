/*
 * Lends bitmaps for offscreen drawing from one shared pool, each call holding the pool's lock.
 * Init sets the capacity; Request takes a free bitmap, growing it if needed, or makes one while
 * the capacity allows. A bitmap is in the free list or the lent list, and Finished moves it back.
 * Cleanup empties the free list alone, so a bitmap lent at that time returns to the pool later.
 */
#include "platform/OffscreenBitmaps.h"

#include <algorithm>
#include <vector>

#include "zel/interface/Bitmap.h"
#include "zel/interface/View.h"
#include "zel/support/ZLocker.h"

namespace {

struct Pool {
    ZLocker lock{"offscreen bitmaps"};
    bool enabled = false;
    int32 capacity = 0;
    std::vector<ZBitmap*> free;
    std::vector<ZBitmap*> lent;
};

Pool& Shared()
{
    static Pool* pool = new Pool;  // windows may still draw while the program exits
    return *pool;
}

// Locks the pool for a scope. A lock that failed is not released, and the object then tests false.
class Held {
public:
    explicit Held(Pool& pool) : mPool(pool), mHeld(pool.lock.Lock()) {}
    ~Held()
    {
        if (mHeld)
            mPool.lock.Unlock();
    }
    explicit operator bool() const { return mHeld; }

private:
    Pool& mPool;
    bool mHeld;
};

// Views draw only into 32-bit bitmaps, whatever the screen's depth.
ZBitmap* NewBitmap(float width, float height, ZView* view)
{
    // The function takes over the view passed in: it becomes the bitmap's child, or is deleted
    // when the bitmap is not valid. A null view means a new one is made.
    auto* bitmap = new ZBitmap(ZRect(0, 0, width, height), Z_RGB32, Z_BITMAP_ACCEPTS_VIEWS);
    if (!bitmap->IsValid()) {
        delete bitmap;
        delete view;
        return nullptr;
    }
    if (!view)
        view = new ZView(bitmap->Bounds(), "off", Z_FOLLOW_ALL, Z_WILL_DRAW);
    view->ResizeTo(width, height);
    bitmap->AddChild(view);
    return bitmap;
}

ZBitmap* Grown(ZBitmap* bitmap, float width, float height)
{
    // Neither side ever shrinks: a 300 x 200 bitmap asked for 200 x 400 becomes 300 x 400.
    ZRect bounds = bitmap->Bounds();
    if (bounds.Width() >= width && bounds.Height() >= height)
        return bitmap;
    bitmap->Lock();
    // The child is taken out so that it outlives the old bitmap and can move into the new one.
    ZView* view = bitmap->CountChildren() > 0 ? bitmap->ChildAt(0) : nullptr;
    if (view)
        bitmap->RemoveChild(view);
    bitmap->Unlock();
    delete bitmap;
    return NewBitmap(std::max(bounds.Width(), width), std::max(bounds.Height(), height), view);
}

}  // namespace

namespace OffscreenBitmaps {

int32 Init(int32 setting, const system_info& machine)
{
    Pool& pool = Shared();
    Held held(pool);
    bool slowClock = machine.cpu_clock_speed > 0 && machine.cpu_clock_speed < kMinimumClock;
    if (setting == kDrawDirect || (setting == kDrawAutomatic && (slowClock || machine.max_pages <= kTooFewPages))) {
        pool.enabled = false;
        pool.capacity = 0;
        return kDrawDirect;
    }
    pool.enabled = true;
    // With the automatic setting, 16383 pages draw directly, 16384 get one bitmap and more get
    // two.
    pool.capacity = machine.max_pages == kOneBitmapPages ? 1 : 2;
    return kDrawOffscreen;
}

void Cleanup()
{
    Pool& pool = Shared();
    Held held(pool);
    for (ZBitmap* bitmap : pool.free) {
        // The bitmap is locked while its children are taken out and deleted.
        bitmap->Lock();
        while (bitmap->CountChildren() > 0) {
            ZView* view = bitmap->ChildAt(0);
            bitmap->RemoveChild(view);
            delete view;
        }
        bitmap->Unlock();
        delete bitmap;
    }
    pool.free.clear();
}

bool Enabled()
{
    Pool& pool = Shared();
    Held held(pool);
    return pool.enabled;
}

ZBitmap* Request(float width, float height)
{
    Pool& pool = Shared();
    Held held(pool);
    // An area of 200 x 200 is just large enough; 199 x 200 is not.
    if (!held || !pool.enabled || width * height < kMinimumArea)
        return nullptr;
    ZBitmap* bitmap = nullptr;
    if (!pool.free.empty()) {
        bitmap = Grown(pool.free.front(), width, height);
        // The entry goes whatever Grown returned: the bitmap is now either lent or, if growing
        // failed, deleted.
        pool.free.erase(pool.free.begin());
    } else if (int32(pool.lent.size()) < pool.capacity) {
        // The free list is empty on this branch, so the lent bitmaps are all there are and their
        // number alone is held against the capacity.
        bitmap = NewBitmap(width, height, nullptr);
    }
    if (bitmap)
        pool.lent.push_back(bitmap);
    return bitmap;
}

void Finished(ZBitmap* bitmap)
{
    Pool& pool = Shared();
    Held held(pool);
    if (!bitmap)
        return;
    // A bitmap that is not on loan is ignored, so giving one back twice cannot enter it twice in
    // the free list.
    auto lent = std::find(pool.lent.begin(), pool.lent.end(), bitmap);
    if (lent == pool.lent.end())
        return;
    pool.lent.erase(lent);
    pool.free.push_back(bitmap);
}

int32 CountFree()
{
    Pool& pool = Shared();
    Held held(pool);
    return int32(pool.free.size());
}

int32 CountLent()
{
    Pool& pool = Shared();
    Held held(pool);
    return int32(pool.lent.size());
}

int32 Capacity()
{
    Pool& pool = Shared();
    Held held(pool);
    return pool.capacity;
}

}  // namespace OffscreenBitmaps
