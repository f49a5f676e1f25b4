#pragma once
// What one page's pictures may hold: each picture takes the bytes its size declares before it
// allocates them and gives them back when it goes. A picture that does not fit fails (shown
// as a failed picture) while the page's other pictures go on, so a few hundred hostile bytes
// declaring a huge picture cannot make a page take gigabytes.
//
// Shared (std::shared_ptr) by the page's document and the pictures it made, which may
// outlive it in the image cache. Any thread.

#include <atomic>
#include <cstddef>

class ImageBudget {
public:
    static constexpr size_t kDefaultBytes = size_t(256) << 20;

    explicit ImageBudget(size_t bytes = kDefaultBytes) : mLimit(bytes) {}
    ImageBudget(const ImageBudget&) = delete;
    ImageBudget& operator=(const ImageBudget&) = delete;

    // Takes the bytes if they fit in what is left; false, taking nothing, if not.
    bool Take(size_t bytes)
    {
        size_t held = mHeld.load();
        do {
            if (bytes > mLimit || held > mLimit - bytes)
                return false;
        } while (!mHeld.compare_exchange_weak(held, held + bytes));
        return true;
    }
    void Give(size_t bytes) { mHeld.fetch_sub(bytes); }
    size_t Held() const { return mHeld.load(); }
    size_t Limit() const { return mLimit; }

private:
    const size_t mLimit;
    std::atomic<size_t> mHeld{0};
};
