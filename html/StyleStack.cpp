/*
 * Push saves the current style in the slot numbered mDepth and Pop reads that slot back, so the
 * depth alone decides which style returns.
 */
#include "html/StyleStack.h"

#include <cstdint>

StyleStack::StyleStack() = default;
StyleStack::~StyleStack() = default;

void StyleStack::Push()
{
    if (mDepth < kMaxSaved)
        Slot(mDepth) = mCurrent;
    // Counted even when nothing was saved, to keep pops paired: a push at depth 100 stores
    // nothing, and its pop yields the default style.
    if (mDepth < INT32_MAX)
        mDepth++;
}

void StyleStack::Pop(int32 floor)
{
    if (mDepth <= floor)
        return;
    mDepth--;
    mCurrent = SavedAt(mDepth);
}

void StyleStack::PushMerged(const Style& tagStyle)
{
    Push();
    mCurrent.Merge(tagStyle);
}

void StyleStack::RestoreDepth(int32 depth)
{
    mDepth = depth < 0 ? 0 : depth;
}

Style& StyleStack::Slot(int32 index)
{
    if (index < kInline)
        return mSaved[index];
    if (!mOverflow)
        mOverflow = std::make_unique<Overflow>();
    return (*mOverflow)[index - kInline];
}

const Style& StyleStack::SavedAt(int32 index) const
{
    if (index < 0 || index >= kMaxSaved)
        return gDefaultStyle;
    if (index < kInline)
        return mSaved[index];
    if (!mOverflow)
        return gDefaultStyle;
    return (*mOverflow)[index - kInline];
}
