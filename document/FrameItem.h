#pragma once
// One row or column of a frameset level: its size (pixels, percent, or '*' as -1), scrolling
// mode, margins, name, and either the URL of the frame's page or a nested level that fills
// it. The document builds the tree while the builder reads FRAMESET and FRAME; the view that
// shows the frame and the position it last showed are recorded here by the view.

#include <memory>

#include "foundation/LinkedList.h"
#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

class FrameList;
class HTMLView;

// What the view keeps of a frame between visits: its scroll position and the values of its
// form controls (a list of saved values, or none).
struct FrameExtra {
    int32 x = 0;
    int32 y = 0;
    std::unique_ptr<CLinkedList> savedValues;
};

class FrameItem : public CLinkable {
public:
    static constexpr int32 kStar = -1;
    enum Scrolling : int32 { kScrollNo = 0, kScrollYes = 1, kScrollAuto = 2 };

    FrameItem() = default;
    ~FrameItem() override;

    void SetIsCols(bool isCols) { mIsCols = isCols; }
    bool IsCols() const { return mIsCols; }
    void SetValue(int32 value, bool percent);
    int32 Value(bool* percent) const;
    void SetScrolling(int32 scrolling) { mScrolling = scrolling; }
    int32 Scrolling() const { return mScrolling; }
    void SetMarginWidth(int32 width) { mMarginWidth = width; }
    int32 MarginWidth() const { return mMarginWidth; }
    void SetMarginHeight(int32 height) { mMarginHeight = height; }
    int32 MarginHeight() const { return mMarginHeight; }
    // Null clears the name.
    void SetName(const char* name);
    // Null when the frame has no name.
    const char* Name() const { return mHasName ? mName.String() : nullptr; }
    // Setting a URL drops a nested level, and setting a level drops the URL.
    void SetURL(const char* url);
    const char* URL() const { return mHasURL ? mURL.String() : nullptr; }
    // Takes the caller's reference to the list.
    void SetFrames(FrameList* frames);
    FrameList* Frames() const { return mFrames; }
    void SetView(HTMLView* view) { mView = view; }
    HTMLView* View() const { return mView; }
    FrameExtra& GetExtra() { return mExtra; }
    void Reset();
    FrameItem* NextItem() const { return static_cast<FrameItem*>(Next()); }

    // Equal layout: nested levels, direction, size, scrolling, margins and names; URLs and
    // views are not compared.
    bool operator==(const FrameItem& other) const;

private:
    bool mIsCols = true;
    bool mPercent = false;
    bool mHasName = false;
    bool mHasURL = false;
    int32 mValue = kStar;
    int32 mScrolling = kScrollAuto;
    int32 mMarginWidth = 0;
    int32 mMarginHeight = 0;
    ZString mName;
    ZString mURL;
    FrameList* mFrames = nullptr;
    FrameExtra mExtra;
    HTMLView* mView = nullptr;
};
