#pragma once
// The builder's current text style and the styles saved under it. Each style-changing tag
// pushes the current style before changing it and pops it at its closing tag. At most
// kMaxSaved styles are kept: deeper pushes are only counted, and their pops restore the
// default style.

#include <memory>

#include "html/Style.h"
#include "foundation/CArray.h"

class StyleStack {
public:
    static constexpr int32 kMaxSaved = 100;

    StyleStack();
    ~StyleStack();
    StyleStack(const StyleStack&) = delete;
    StyleStack& operator=(const StyleStack&) = delete;

    Style& Current() { return mCurrent; }
    const Style& Current() const { return mCurrent; }
    int32 Depth() const { return mDepth; }

    void Push();
    // Restores the style saved last, unless the depth is at floor already: a container
    // (a table cell) passes the depth it was opened at, so that a stray closing tag inside
    // it never pops a style pushed outside it.
    void Pop(int32 floor);
    // Push, then merge a tag's style into the current one.
    void PushMerged(const Style& tagStyle);
    // Sets the depth back to one saved earlier (when a container closes); the saved
    // styles are left as they are.
    void RestoreDepth(int32 depth);

private:
    static constexpr int32 kInline = 32;
    using Overflow = CArray<Style, kInline>;

    Style& Slot(int32 index);
    const Style& SavedAt(int32 index) const;

    Style mCurrent;
    int32 mDepth = 0;
    Style mSaved[kInline];
    std::unique_ptr<Overflow> mOverflow;  // slots from kInline up, made on first need
};
