#pragma once
// How a view puts a document on the screen: Draw, through a bitmap of the offscreen pool for
// large updates; the redraw requests of whoever lays the document out (UpdateDocRect); the
// view's own scroll bars, which stand in its parent beside it; scrolling to a point or just
// far enough to show one; relayout when the frame changes; and the font of a text style in
// the view's encoding.
//
// The document view of the browser builds on this; the hooks below are where it adds its
// worker, its frames and its reparsing. Used alone (tests, the PNG renderer), the view lays
// out on its own window's thread.
//
// The view holds a reference to its document. Everything here runs under the window lock;
// the document lock is taken inside it.

#include "html/Style.h"
#include "zel/interface/Font.h"
#include "zel/interface/View.h"

class Document;
class ZScrollBar;
class ZelDrawPort;

// How the view was made to scroll.
enum class PageScrolling : int32 {
    Never = 0,           // no scroll bar ever
    AsNeeded = 1,        // bars while the document needs them
    VerticalAlways = 2,  // a vertical bar that stays; horizontal as needed
};

// The scroll bar policy in force now.
enum PageScrollMode : int32 {
    kScrollModeNever = 0,
    kScrollModeAlways = 1,
    kScrollModeAsNeeded = 2,
    kScrollModeAsNeededToo = 3,
};

class PageView : public ZView {
public:
    static constexpr float kBarThickness = 14;
    static constexpr float kSmallStep = 12;
    static constexpr float kExtraWidth = 8;
    // How close to the right and bottom edges a point may come before MakeVisible scrolls.
    static constexpr float kVisibleRightMargin = 20;
    static constexpr float kVisibleBottomMargin = 30;
    // Asks for a relayout whether or not the frame changed (the preferences changed).
    static constexpr uint32 kRelayoutView = 'RlVw';

    PageView(ZRect frame, const char* name, PageScrolling scrolling, uint32 resizingMode = Z_FOLLOW_ALL);
    ~PageView() override;

    // Takes a reference to the document (null shows none) and points its drawing port here.
    void SetDocument(Document* document);
    Document* GetDocument() const { return mDocument; }
    void SetEncoding(uint32 encoding) { mEncoding = encoding; }
    uint32 GetEncoding() const { return mEncoding; }
    // The next drawing of the document repaints the whole view.
    void SetFreshDocument() { mFreshDocument = true; }
    // Where the history keeps this page's scroll position (null: nowhere).
    void SetScrollRecord(ZPoint* record) { mScrollRecord = record; }
    // A fragment is being scrolled to: drawing waits while the view is not there yet.
    void SetFragmentPending(bool pending) { mFragmentPending = pending; }
    // A position to scroll to once the document is long (wide) enough; -1 for none.
    void SetRestorePosition(float x, float y);
    void SetPrinting(bool printing) { mPrinting = printing; }

    void AttachedToWindow() override;
    void MessageReceived(ZMessage* message) override;
    void Draw(ZRect update) override;
    // Asks for a redraw of a rectangle of the document.
    void UpdateDocRect(const ZRect& rect);

    void UpdateScrollBars();
    void CreateScrollBar(orientation direction);
    void DestroyScrollBar(orientation direction);
    void ResetScrollBars();
    void SetScrolling(int32 mode);
    int32 ScrollMode() const { return mScrollMode; }
    ZScrollBar* Bar(orientation direction) const;

    // Scrolls within the document's range and records the point for the history.
    void ScrollTo(ZPoint where) override;
    using ZView::ScrollTo;
    // Scrolls so the point is shown with room to spare before the right and bottom edges.
    void MakeVisible(float x, float y);

    void FrameResized(float width, float height) override;
    void RelayoutView(bool reparse);
    // Lays the document out again at `width` (the view's width when negative).
    void RealRelayoutView(float width, bool invalidate);
    // Forces the next relayout, as a change of preferences does.
    void ForgetLayout() { mLastLayout = ZRect(0, 0, 0, 0); }

    // The font the page would use for the style in the view's encoding.
    void GetFontFromStyle(const Style& style, ZFont* font) const;

protected:
    // The farthest the page can be scrolled as it is laid out now.
    ZPoint Limit() const;
    // Hooks for the browser's document view.
    virtual bool ShowsFrameset() const { return false; }
    // Parses the document's data again, for a new encoding.
    virtual void Reparse() {}
    // Has RealRelayoutView(-1, true) run; alone, at once.
    virtual void PostRelayout() { RealRelayoutView(-1, true); }
    // Lays out the frames of a frameset in the frame given.
    virtual void RelayoutFrames(const ZRect&) {}
    // One step of laying out what has arrived, without redrawing; alone, the whole document.
    virtual void DoWork();

private:
    ZelDrawPort* Port() const;
    void SyncOffscreenFlag();
    bool DrawOffscreen(const ZRect& update, const ZRect& rect);
    void DrawDirect(const ZRect& rect);
    void UpdateVerticalBar(float docHeight, ZRect frame);
    void UpdateHorizontalBar(float usedWidth, ZRect frame);
    static float HorizontalRange(float usedWidth, float frameWidth);
    void SetBar(ZScrollBar* bar, float range, float proportion, float page, float* restore);
    void ScrollWithin();

    Document* mDocument = nullptr;
    uint32 mEncoding = 0;
    PageScrolling mScrolling;
    int32 mScrollMode;
    float mRestoreX = -1;
    float mRestoreY = -1;
    ZRect mLastLayout{0, 0, -1, -1};
    ZPoint* mScrollRecord = nullptr;
    bool mFreshDocument = false;
    bool mFragmentPending = false;
    bool mPrinting = false;
    ZScrollBar* mVertical = nullptr;
    ZScrollBar* mHorizontal = nullptr;
};
