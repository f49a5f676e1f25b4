/*
 * Holds one frameset entry, whose content is either a URL or a nested FrameList, not both. SetURL
 * and SetFrames both pass through Reset, which gives back the counted reference to the old level
 * before the new content is stored. Comparison recurses through FrameList, so two items match when
 * the layouts beneath them match too.
 */
#include "document/FrameItem.h"

#include <algorithm>
#include <cstring>

#include "document/FrameList.h"

FrameItem::~FrameItem()
{
    Reset();
}

// A size cannot be negative, so nothing written can read as '*'.
void FrameItem::SetValue(int32 value, bool percent)
{
    // 40 stays 40 and -7 becomes 0, while kStar passes unchanged and drops the percent flag below.
    mValue = value == kStar ? kStar : std::max<int32>(value, 0);
    mPercent = value != kStar && percent;
}

int32 FrameItem::Value(bool* percent) const
{
    if (percent)
        *percent = mPercent;
    return mValue;
}

void FrameItem::SetName(const char* name)
{
    mHasName = name != nullptr;
    mName = name ? name : "";
}

void FrameItem::SetURL(const char* url)
{
    Reset();
    mHasURL = url != nullptr;
    mURL = url ? url : "";
}

void FrameItem::SetFrames(FrameList* frames)
{
    Reset();
    mFrames = frames;
}

void FrameItem::Reset()
{
    mHasURL = false;
    mURL = "";
    // The item owns one reference to its level, so it is released here and not deleted; a sharer
    // may still hold the list.
    if (mFrames)
        mFrames->Dereference();
    mFrames = nullptr;
}

bool FrameItem::operator==(const FrameItem& other) const
{
    if ((mFrames == nullptr) != (other.mFrames == nullptr))
        return false;
    if (mFrames && !(*mFrames == *other.mFrames))
        return false;
    return mIsCols == other.mIsCols && mValue == other.mValue && mPercent == other.mPercent &&
           mScrolling == other.mScrolling && mMarginWidth == other.mMarginWidth &&
           mMarginHeight == other.mMarginHeight && mHasName == other.mHasName && mName == other.mName;
}
