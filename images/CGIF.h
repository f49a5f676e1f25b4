#pragma once
// A push decoder for GIF87a and GIF89a. It is fed whatever bytes have arrived, takes only
// whole syntactic units of them and answers how many bytes it used, so that the caller offers
// the rest again, with newer bytes, on its next call. Frames are decoded into an 8-bit pixel
// buffer, a row at a time (each row handed over with EndLine, clipped to the frame's columns),
// with interlacing, transparency, frame delays, disposal and the NETSCAPE looping block. It
// knows nothing of the rest of the program: a fuzz target drives it with a plain buffer.
//
// Sizes come from the file: the logical screen is checked against a cap before anything is
// allocated, and frames are clipped to it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "zel/support/Rect.h"
#include "zel/support/SupportDefs.h"

class Pixels;

class CGIF {
public:
    // Why Write answered -1.
    enum Error : int32 {
        kNoError = 0,
        kBadSignature = 1,   // not "GIF87a" or "GIF89a"
        kBadBlock = 2,       // a block starts with a byte that is no introducer
        kTooLarge = 3,       // the logical screen is larger than the cap
        kNoMemory = 4,       // the pixel buffer or the string table could not be made
        kOverBudget = 5,     // the owner did not allow the memory the screen asks for
    };
    // What an allocation the owner is asked about is for: the pixel buffer, and the two
    // copies an animation keeps (the page behind it, the pixels under a frame).
    enum Allocation : int32 { kPixelBuffer = 0, kBackgroundCopy = 1, kUnderFrameCopy = 2 };
    // Asked before each of these allocations, with its bytes; false refuses it.
    using AllocationCheck = std::function<bool(Allocation what, size_t bytes)>;
    // The largest logical screen decoded, in pixels.
    static constexpr int64 kMaxPixels = int64(1) << 24;

    CGIF();
    virtual ~CGIF();
    CGIF(const CGIF&) = delete;
    CGIF& operator=(const CGIF&) = delete;

    // The bytes used: 0 = nothing now (more data or time needed), -1 = not GIF, or broken.
    virtual long Write(const uint8* data, long length, Pixels* pixels);
    // (0, 0, screen width, screen height); true when both are non-zero.
    virtual bool GetRect(ZRect* rect) const;
    // One past the highest row decoded so far (the screen height once a frame is complete).
    virtual int32 GetMaxYPos() const;

    // The page behind the image: a colour, or a background image at (x, y) inside it. The
    // caller keeps the background image alive while it is set. Called from the drawing
    // thread while the decoder runs on another: it waits for a fill from the old background
    // to end, so the caller may let the old one go once it returns.
    void SetBG(bool hasColor, long color, Pixels* image, float x, float y);
    // Start again at the header (the pixel buffer, the loop count and the frame pace stay).
    void Restart();
    void SetAllocationCheck(AllocationCheck check) { mAllocationCheck = std::move(check); }
    // Looping with passes left.
    bool LoopAnimation() const;
    bool IsAnimating() const;
    // Frames finished since the decoder was made.
    int32 FramesDone() const { return mFramesDone; }
    Error GetError() const { return mError; }
    static const char* ErrorName(Error error);

private:
    enum Phase { kHeader, kBlock, kDescriptor, kFrameStart, kImageData, kSkipData, kFrameDone, kTrailer, kIgnoreRest };

    long Step(const uint8* data, long length, Pixels* pixels);
    long Fail(Error error);
    long ReadHeader(const uint8* data, long length);
    bool Allowed(Allocation what, size_t bytes) const { return !mAllocationCheck || mAllocationCheck(what, bytes); }
    long ReadBlock(const uint8* data, long length);
    long ReadExtension(const uint8* data, long length);
    void ReadGraphicControl(const uint8* block);
    void ReadApplication(const uint8* data, long end);
    long ReadDescriptor(const uint8* data, long length);
    bool FrameMayStart();
    long StartFrame(const uint8* data, Pixels* pixels);
    void SetFrameColors(Pixels* pixels);
    void PrepareBuffer(Pixels* pixels);
    void DisposePrevious(Pixels* pixels);
    bool InitLZW(int32 codeSize);
    long DecodeData(const uint8* data, long length, Pixels* pixels);
    // Decodes one code into the rows: false when the frame's data end here.
    bool DecodeCode(int32 code, Pixels* pixels);
    void PutString(const uint8* string, int32 count, Pixels* pixels);
    void EndRow(Pixels* pixels);
    void EndEarly(Pixels* pixels);
    void CopyInterlacedRow(Pixels* pixels);
    long SkipData(const uint8* data, long length, Pixels* pixels);
    void FinishFrame(Pixels* pixels);
    ZRect FrameRect() const;

    Phase mPhase = kHeader;
    Error mError = kNoError;
    bool mCreated = false;
    int32 mFrames = 0;
    int32 mFramesDone = 0;
    int32 mScreenWidth = 0;
    int32 mScreenHeight = 0;
    int32 mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
    bool mInterlaced = false;
    // Frame pace in 1/100 s: when the current frame may start (0 = at once), and its delay.
    int64 mDue = 0;
    int32 mDelay = 0;
    bool mTransparent = false;
    int32 mTransparentIndex = 0;
    bool mBufferTransparent = false;
    // GIF disposal method + 1, at least 2: 2 keep, 3 restore the background, 4 restore the
    // pixels under the frame as they were before it.
    int32 mDisposal = 2;
    int32 mPreviousDisposal = 2;
    ZRect mPreviousRect;
    std::vector<uint8> mUnderFrame;
    std::vector<uint8> mBackground;
    bool mHaveBackground = false;
    // Read by the drawing thread.
    std::atomic<bool> mAnimated{false};
    std::atomic<bool> mLooping{false};
    std::atomic<int32> mLoopCount{0};
    uint8 mBackgroundIndex = 0;
    std::unique_ptr<uint8[]> mGlobalTable;
    int32 mGlobalEntries = 0;
    std::unique_ptr<uint8[]> mLocalTable;
    int32 mLocalEntries = 0;
    AllocationCheck mAllocationCheck;
    // The page behind, set by the drawing thread, read by the decoding thread: under mBGLock.
    std::mutex mBGLock;
    bool mBGHasColor = false;
    long mBGColor = 0;
    Pixels* mBGImage = nullptr;
    float mBGX = 0, mBGY = 0;

    // The image data: sub-block bytes not yet taken into the bit accumulator.
    uint8 mBlock[256] = {};
    int32 mBlockLength = 0;
    int32 mBlockPosition = 0;
    uint32 mBits = 0;
    int32 mBitCount = 0;
    bool mDataEnded = false;
    // LZW.
    int32 mMinCodeSize = 0, mCodeSize = 0, mClearCode = 0, mEndCode = 0;
    int32 mCodeLimit = 0, mNextCode = 0, mPreviousCode = -1;
    uint8 mFirstChar = 0;
    std::unique_ptr<uint16[]> mPrefix;
    std::unique_ptr<uint8[]> mSuffix;
    std::unique_ptr<uint16[]> mLength;
    std::unique_ptr<uint8[]> mString;
    // The next pixel and the rows reached.
    int32 mX = 0, mY = 0, mPass = 0;
    std::atomic<int32> mMaxY{0};
    uint8* mLine = nullptr;
    bool mRowsDone = false;
};
