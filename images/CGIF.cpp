#include "images/CGIF.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "draw/Pixels.h"
#include "images/ImageServices.h"
#include "zel/kernel/OS.h"

namespace {

constexpr int32 kTableSize = 4096;
constexpr long kHeaderBytes = 13;
constexpr long kDescriptorBytes = 10;
constexpr int32 kKeep = 2;
constexpr int32 kRestoreBackground = 3;
constexpr int32 kRestorePrevious = 4;
// An animation more than this far behind its pace (1/100 s) starts its pace again from now.
constexpr int64 kCatchUp = 100;
// Interlaced rows: pass p starts at row kPassStart[p] of the frame and steps kPassStep[p].
constexpr int32 kPassStart[4] = {0, 4, 2, 1};
constexpr int32 kPassStep[4] = {8, 8, 4, 2};

int32 Little16(const uint8* bytes)
{
    return int32(bytes[0]) | (int32(bytes[1]) << 8);
}

// Hundredths of a second on the process clock.
int64 Now()
{
    return system_time() / 10'000;
}

// A colour table of 2 << (flags & 7) entries follows when flags has 0x80.
int32 TableEntries(uint8 flags)
{
    return (flags & 0x80) ? 2 << (flags & 7) : 0;
}

// The palette of a GIF that has no colour table at all: a grey ramp, so that every index
// shows as something defined.
const uint8* DefaultTable()
{
    static uint8 sTable[Pixels::kColorTableBytes];
    static bool sMade = [] {
        for (int32 i = 0; i < Pixels::kColorCount; i++)
            sTable[i * 3] = sTable[i * 3 + 1] = sTable[i * 3 + 2] = uint8(i);
        return true;
    }();
    (void)sMade;
    return sTable;
}

// The position just past a run of data sub-blocks that starts at `position` and ends with a
// zero length, or -1 when not all of it is within `length`.
long SubBlocksEnd(const uint8* data, long length, long position)
{
    while (position < length) {
        uint8 size = data[position];
        if (size == 0)
            return position + 1;
        position += 1 + size;
    }
    return -1;
}

}  // namespace

CGIF::CGIF() = default;
CGIF::~CGIF() = default;

const char* CGIF::ErrorName(Error error)
{
    switch (error) {
        case kNoError: return "no error";
        case kBadSignature: return "not a GIF file";
        case kBadBlock: return "unknown block";
        case kTooLarge: return "image too large";
        case kNoMemory: return "out of memory";
        case kOverBudget: return "larger than the page's pictures may hold";
    }
    return "unknown error";
}

long CGIF::Fail(Error error)
{
    mError = error;
    return -1;
}

long CGIF::Write(const uint8* data, long length, Pixels* pixels)
{
    if (mError != kNoError)
        return -1;
    // Each finished frame pauses the caller before the next one.
    if (mPhase == kFrameDone) {
        mPhase = ShowAnimations() ? kBlock : kIgnoreRest;
        return 0;
    }
    long used = 0;
    while (used < length) {
        Phase before = mPhase;
        long step = Step(data + used, length - used, pixels);
        if (step < 0)
            return -1;
        used += step;
        if (mPhase == kFrameDone || (step == 0 && mPhase == before))
            break;
    }
    return used;
}

// One unit of the phase, from at least one byte of data.
long CGIF::Step(const uint8* data, long length, Pixels* pixels)
{
    switch (mPhase) {
        case kHeader: return ReadHeader(data, length);
        case kBlock: return ReadBlock(data, length);
        case kDescriptor: return ReadDescriptor(data, length);
        case kFrameStart: return FrameMayStart() ? StartFrame(data, pixels) : 0;
        case kImageData: return DecodeData(data, length, pixels);
        case kSkipData: return SkipData(data, length, pixels);
        case kFrameDone: return 0;
        case kTrailer:
        case kIgnoreRest: return length;
    }
    return 0;
}

long CGIF::ReadHeader(const uint8* data, long length)
{
    if (length < kHeaderBytes)
        return 0;
    if (memcmp(data, "GIF87a", 6) != 0 && memcmp(data, "GIF89a", 6) != 0)
        return Fail(kBadSignature);
    int32 entries = TableEntries(data[10]);
    long used = kHeaderBytes + entries * 3;
    if (length < used)
        return 0;
    if (!mCreated) {
        mScreenWidth = Little16(data + 6);
        mScreenHeight = Little16(data + 8);
        if (int64(mScreenWidth) * mScreenHeight > kMaxPixels)
            return Fail(kTooLarge);
    }
    mBackgroundIndex = data[11];
    mFrames = 0;
    mInterlaced = false;
    mTransparent = false;
    mDisposal = kKeep;
    mPreviousDisposal = kKeep;
    mGlobalEntries = entries;
    if (entries) {
        mGlobalTable.reset(new (std::nothrow) uint8[Pixels::kColorTableBytes]());
        if (!mGlobalTable)
            return Fail(kNoMemory);
        memcpy(mGlobalTable.get(), data + kHeaderBytes, size_t(entries) * 3);
    }
    mPhase = kBlock;
    return used;
}

long CGIF::ReadBlock(const uint8* data, long length)
{
    switch (data[0]) {
        case ',':
            mPhase = kDescriptor;
            return ReadDescriptor(data, length);
        case ';':
            mPhase = kTrailer;
            if (mLooping && mLoopCount > 0)
                mLoopCount--;
            return 1;
        case '!':
            return ReadExtension(data, length);
        default:
            return Fail(kBadBlock);
    }
}

// An extension is taken only when all its sub-blocks are there.
long CGIF::ReadExtension(const uint8* data, long length)
{
    if (length < 3)
        return 0;
    long end = SubBlocksEnd(data, length, 2);
    if (end < 0)
        return 0;
    uint8 label = data[1];
    // A graphic control block of any other size is skipped like an unknown extension.
    if (label == 0xF9 && data[2] == 4)
        ReadGraphicControl(data + 2);
    else if (label == 0xFF)
        ReadApplication(data, end);
    return end;
}

void CGIF::ReadGraphicControl(const uint8* block)
{
    uint8 flags = block[1];
    mTransparent = flags & 1;
    mDisposal = std::max(kKeep, ((flags >> 2) & 7) + 1);
    mDelay = Little16(block + 2);
    mTransparentIndex = block[4];
}

void CGIF::ReadApplication(const uint8* data, long end)
{
    long position = 2;
    bool first = true;
    while (position < end && data[position] != 0) {
        uint8 size = data[position];
        const uint8* block = data + position + 1;
        if (first && size == 11 && memmem(block, 11, "NETSCAPE", 8)) {
            mLooping = true;
            mAnimated = true;
        } else if (!first && size == 3 && block[0] == 1 && mLooping && !mCreated) {
            int32 count = Little16(block + 1);
            mLoopCount = count == 0 ? -1 : count;
        }
        first = false;
        position += 1 + size;
    }
}

long CGIF::ReadDescriptor(const uint8* data, long length)
{
    if (length < kDescriptorBytes)
        return 0;
    uint8 flags = data[9];
    int32 entries = TableEntries(flags);
    long used = kDescriptorBytes + entries * 3;
    if (length < used)
        return 0;
    mLeft = Little16(data + 1);
    mTop = Little16(data + 3);
    mWidth = Little16(data + 5);
    mHeight = Little16(data + 7);
    mInterlaced = flags & 0x40;
    if (!mCreated) {
        if (mScreenWidth <= 0)
            mScreenWidth = mWidth;
        if (mScreenHeight <= 0)
            mScreenHeight = mHeight;
        if (int64(mScreenWidth) * mScreenHeight > kMaxPixels)
            return Fail(kTooLarge);
    }
    mLocalTable.reset();
    mLocalEntries = entries;
    if (entries) {
        mLocalTable.reset(new (std::nothrow) uint8[Pixels::kColorTableBytes]());
        if (!mLocalTable)
            return Fail(kNoMemory);
        memcpy(mLocalTable.get(), data + kDescriptorBytes, size_t(entries) * 3);
    }
    mPhase = kFrameStart;
    return used;
}

// A frame waits until its time has come; an animation that fell more than a second behind
// starts its pace again from now instead of racing through the frames it missed.
bool CGIF::FrameMayStart()
{
    int64 now = Now();
    if (mDue != 0 && mDue > now)
        return false;
    int64 start = (mDue == 0 || mDue + kCatchUp < now) ? now : mDue;
    mDue = mDelay ? start + mDelay : 0;
    return true;
}

long CGIF::StartFrame(const uint8* data, Pixels* pixels)
{
    if (mTransparent) {
        pixels->SetTransparencyIndex(int16(mTransparentIndex));
        mBufferTransparent = true;
    } else if (mBufferTransparent) {
        pixels->SetTransparencyIndex(-1);
    }
    if (!mCreated) {
        size_t screenBytes = size_t(std::max(mScreenWidth, 0)) * size_t(std::max(mScreenHeight, 0)) * 4;
        if (mScreenWidth > 0 && mScreenHeight > 0 && !Allowed(kPixelBuffer, screenBytes))
            return Fail(kOverBudget);
        if (mScreenWidth <= 0 || mScreenHeight <= 0 || !pixels->Create(mScreenWidth, mScreenHeight, 8))
            return Fail(mScreenWidth <= 0 || mScreenHeight <= 0 ? kTooLarge : kNoMemory);
        mCreated = true;
    }
    SetFrameColors(pixels);
    if (mFrames == 0)
        PrepareBuffer(pixels);
    else
        DisposePrevious(pixels);
    mFrames++;
    if (mFrames >= 2)
        mAnimated = true;
    mPreviousDisposal = mDisposal;
    mPreviousRect = FrameRect();
    if (mDisposal == kRestorePrevious) {
        // Without the copy the frame is left in place, as if kept.
        if (Allowed(kUnderFrameCopy, size_t(mWidth) * size_t(mHeight) * 4))
            pixels->SaveRect(mPreviousRect, mUnderFrame);
        else
            mUnderFrame.clear();
    }
    mX = mLeft;
    mY = mTop;
    mMaxY = std::max(mMaxY.load(), std::min(mTop, mScreenHeight));
    mPass = 0;
    mBitCount = 0;
    mBits = 0;
    mBlockLength = mBlockPosition = 0;
    mDataEnded = false;
    mRowsDone = mWidth == 0 || mHeight == 0;
    mLine = pixels->GetLineAddr(mY);
    if (!InitLZW(data[0]) && mError != kNoError)
        return -1;
    mPhase = mRowsDone ? kSkipData : kImageData;
    return 1;
}

void CGIF::SetFrameColors(Pixels* pixels)
{
    if (mLocalTable)
        pixels->SetColorTable(mLocalTable.get(), mLocalEntries);
    else if (mGlobalTable)
        pixels->SetColorTable(mGlobalTable.get(), mGlobalEntries);
    else
        pixels->SetColorTable(DefaultTable());
}

// The first frame after the header starts from the page behind an animation (its background
// image or colour), else from transparent pixels. An animation keeps that start to restore
// frames that are disposed of to the background.
void CGIF::PrepareBuffer(Pixels* pixels)
{
    std::lock_guard<std::mutex> lock(mBGLock);
    if (mAnimated && mBGImage)
        pixels->FillWithPattern(mBGImage, int32(mBGX), int32(mBGY));
    else if (mAnimated && mBGHasColor)
        pixels->Erase(int32(mBGColor), false);
    else
        pixels->Erase(mBackgroundIndex, true);
    mHaveBackground = mAnimated && Allowed(kBackgroundCopy, size_t(mScreenWidth) * size_t(mScreenHeight) * 4);
    if (mHaveBackground)
        pixels->SaveRect(ZRect(0, 0, float(mScreenWidth), float(mScreenHeight)), mBackground);
}

void CGIF::DisposePrevious(Pixels* pixels)
{
    if (mPreviousDisposal == kRestorePrevious) {
        pixels->RestoreRect(mPreviousRect, mUnderFrame);
    } else if (mPreviousDisposal == kRestoreBackground) {
        if (!mHaveBackground) {
            PrepareBuffer(pixels);
            return;
        }
        std::vector<uint8> area;
        ZRect whole(0, 0, float(mScreenWidth), float(mScreenHeight));
        ZRect rect = mPreviousRect & whole;
        if (!(rect.left < rect.right && rect.top < rect.bottom))
            return;
        // The saved background is whole rows of the screen: cut the frame's rectangle out.
        size_t pixelBytes = mBackground.size() / (size_t(mScreenWidth) * size_t(mScreenHeight));
        size_t rowBytes = size_t(rect.right - rect.left) * pixelBytes;
        for (int32 y = int32(rect.top); y < int32(rect.bottom); y++) {
            size_t offset = (size_t(y) * size_t(mScreenWidth) + size_t(rect.left)) * pixelBytes;
            area.insert(area.end(), mBackground.begin() + long(offset), mBackground.begin() + long(offset + rowBytes));
        }
        pixels->RestoreRect(rect, area);
    }
}

ZRect CGIF::FrameRect() const
{
    return ZRect(float(mLeft), float(mTop), float(mLeft + mWidth), float(mTop + mHeight));
}

bool CGIF::InitLZW(int32 codeSize)
{
    if (!mPrefix) {
        mPrefix.reset(new (std::nothrow) uint16[kTableSize]);
        mSuffix.reset(new (std::nothrow) uint8[kTableSize]);
        mLength.reset(new (std::nothrow) uint16[kTableSize]);
        mString.reset(new (std::nothrow) uint8[kTableSize]);
        if (!mPrefix || !mSuffix || !mLength || !mString) {
            mError = kNoMemory;
            return false;
        }
    }
    // Code sizes outside 1..11 leave no room for the table: the frame's data are broken.
    if (codeSize < 1 || codeSize > 11) {
        mRowsDone = true;
        return false;
    }
    mMinCodeSize = codeSize;
    mClearCode = 1 << codeSize;
    mEndCode = mClearCode + 1;
    for (int32 i = 0; i < mClearCode; i++) {
        mPrefix[i] = 0;
        mSuffix[i] = uint8(i);
        mLength[i] = 1;
    }
    mNextCode = mClearCode + 2;
    mCodeSize = codeSize + 1;
    mCodeLimit = 1 << mCodeSize;
    mPreviousCode = -1;
    return true;
}

long CGIF::DecodeData(const uint8* data, long length, Pixels* pixels)
{
    long used = 0;
    while (!mRowsDone) {
        while (mBitCount < mCodeSize) {
            if (mBlockPosition < mBlockLength) {
                mBits |= uint32(mBlock[mBlockPosition++]) << mBitCount;
                mBitCount += 8;
                continue;
            }
            if (mDataEnded) {
                EndEarly(pixels);
                break;
            }
            if (used >= length || used + 1 + data[used] > length)
                return used;
            uint8 size = data[used];
            memcpy(mBlock, data + used + 1, size);
            mBlockLength = size;
            mBlockPosition = 0;
            mDataEnded = size == 0;
            used += 1 + size;
        }
        if (mRowsDone)
            break;
        int32 code = int32(mBits & ((1u << mCodeSize) - 1));
        mBits >>= mCodeSize;
        mBitCount -= mCodeSize;
        if (!DecodeCode(code, pixels))
            EndEarly(pixels);
    }
    if (mDataEnded)
        FinishFrame(pixels);
    else
        mPhase = kSkipData;
    return used;
}

bool CGIF::DecodeCode(int32 code, Pixels* pixels)
{
    if (code == mClearCode) {
        mNextCode = mClearCode + 2;
        mCodeSize = mMinCodeSize + 1;
        mCodeLimit = 1 << mCodeSize;
        mPreviousCode = -1;
        return true;
    }
    if (code == mEndCode)
        return false;
    if (mPreviousCode < 0) {
        if (code >= mClearCode)
            return false;
        mFirstChar = uint8(code);
        mPreviousCode = code;
        PutString(&mFirstChar, 1, pixels);
        return true;
    }
    if (code > mNextCode || (code == mNextCode && mNextCode >= kTableSize))
        return false;
    // The string of a code not yet in the table is the previous string plus its first byte.
    int32 known = code == mNextCode ? mPreviousCode : code;
    int32 count = mLength[known];
    int32 total = count + (known != code ? 1 : 0);
    // Usually the string fits in the row: it is written there directly, last byte first.
    bool direct = mLine && mX + total <= std::min(mLeft + mWidth, mScreenWidth);
    uint8* start = direct ? mLine + mX : mString.get() + kTableSize - total;
    uint8* out = start + count;
    for (int32 c = known; out > start; c = mPrefix[c])
        *--out = mSuffix[c];
    mFirstChar = *start;
    if (known != code)
        start[count] = mFirstChar;
    if (mNextCode < kTableSize) {
        mPrefix[mNextCode] = uint16(mPreviousCode);
        mSuffix[mNextCode] = mFirstChar;
        mLength[mNextCode] = uint16(mLength[mPreviousCode] + 1);
        mNextCode++;
        if (mNextCode >= mCodeLimit && mCodeSize < 12) {
            mCodeSize++;
            mCodeLimit <<= 1;
        }
    }
    mPreviousCode = code;
    if (!direct) {
        PutString(start, total, pixels);
    } else {
        mX += total;
        if (mX >= mLeft + mWidth)
            EndRow(pixels);
    }
    return true;
}

void CGIF::PutString(const uint8* string, int32 count, Pixels* pixels)
{
    int32 right = mLeft + mWidth;
    while (count > 0 && !mRowsDone) {
        int32 run = std::min(count, right - mX);
        if (mLine && mX < mScreenWidth) {
            int32 visible = std::min(run, mScreenWidth - mX);
            memcpy(mLine + mX, string, size_t(visible));
        }
        string += run;
        count -= run;
        mX += run;
        if (mX >= right)
            EndRow(pixels);
    }
}

void CGIF::EndRow(Pixels* pixels)
{
    if (mLine) {
        pixels->ClipLine(std::min(mLeft, mScreenWidth), std::min(mLeft + mWidth, mScreenWidth));
        pixels->EndLine(mY, -1);
        if (mInterlaced && !mTransparent && !mLooping && !mAnimated)
            CopyInterlacedRow(pixels);
    }
    mX = mLeft;
    int32 bottom = mTop + mHeight;
    if (!mInterlaced) {
        mY++;
    } else {
        mY += kPassStep[mPass];
        while (mY >= bottom && mPass < 3) {
            mPass++;
            mY = mTop + kPassStart[mPass];
        }
    }
    mMaxY = std::max(mMaxY.load(), std::min(mY, mScreenHeight));
    if (mY >= bottom) {
        mRowsDone = true;
        mLine = nullptr;
        return;
    }
    mLine = pixels->GetLineAddr(mY);
}

// Data that end before the frame's last pixel show the pixels of the row they reached.
void CGIF::EndEarly(Pixels* pixels)
{
    if (mLine && mX > mLeft && mLeft < mScreenWidth) {
        pixels->ClipLine(mLeft, std::min(mX, mScreenWidth));
        pixels->EndLine(mY, -1);
    }
    mRowsDone = true;
    mLine = nullptr;
}

// A single interlaced picture shows whole at once and sharpens with each pass: each row is
// also copied into the rows below it that later passes fill, never past the frame.
void CGIF::CopyInterlacedRow(Pixels* pixels)
{
    static constexpr int32 kCopies[4] = {7, 3, 1, 0};
    int32 last = std::min({mY + kCopies[mPass], mTop + mHeight - 1, mScreenHeight - 1});
    for (int32 row = mY + 1; row <= last; row++)
        pixels->EndLine(mY, row);
}

// After the frame's last row or an early end code, the rest of its sub-blocks are skipped.
long CGIF::SkipData(const uint8* data, long length, Pixels* pixels)
{
    long position = 0;
    while (position < length) {
        uint8 size = data[position];
        if (size == 0) {
            FinishFrame(pixels);
            return position + 1;
        }
        if (position + 1 + size > length)
            break;
        position += 1 + size;
    }
    return position;
}

void CGIF::FinishFrame(Pixels* pixels)
{
    pixels->Finalize();
    mMaxY = mScreenHeight;
    mFramesDone++;
    mTransparent = false;
    mDisposal = kKeep;
    mDelay = 0;
    mPhase = kFrameDone;
}

bool CGIF::GetRect(ZRect* rect) const
{
    rect->Set(0, 0, float(mScreenWidth), float(mScreenHeight));
    return mScreenWidth != 0 && mScreenHeight != 0;
}

int32 CGIF::GetMaxYPos() const
{
    return mMaxY;
}

void CGIF::SetBG(bool hasColor, long color, Pixels* image, float x, float y)
{
    std::lock_guard<std::mutex> lock(mBGLock);
    mBGHasColor = hasColor;
    mBGColor = color;
    mBGImage = image;
    mBGX = x;
    mBGY = y;
}

void CGIF::Restart()
{
    mPhase = kHeader;
}

bool CGIF::LoopAnimation() const
{
    return mLooping && mLoopCount != 0;
}

bool CGIF::IsAnimating() const
{
    if ((mLooping && mLoopCount == 0) || (!mLooping && !mAnimated))
        return false;
    return ShowAnimations();
}
