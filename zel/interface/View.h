#pragma once
// A view: a rectangle of a window (or of a bitmap that accepts views) that draws itself and
// receives the mouse and keys over it. Views form a tree; a child's frame is in its parent's
// coordinates, and a view's bounds are its own coordinates, whose left-top is the scrolling
// origin. Later children lie on top of earlier ones; a parent never draws over its children.
//
// Every call below that touches the window (drawing, geometry, focus, invalidation) needs the
// window locked; the window's own thread holds the lock while it delivers messages.

#include <atomic>
#include <bit>
#include <optional>
#include <vector>

#include "zel/app/ZArchivable.h"
#include "zel/app/ZHandler.h"
#include "zel/interface/Font.h"
#include "zel/interface/GraphicsDefs.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/Painter.h"
#include "zel/interface/Rect.h"
#include "zel/interface/Region.h"

class ViewHost;
class ZBitmap;
class ZMessage;
class ZScrollBar;
class ZWindow;

// Resizing modes: each four-bit field names the edge of the parent that one edge of the view
// keeps its distance to when the parent is resized. From the top bits down the fields are the
// view's top, left, bottom and right edge; edge numbers are below (0 counts as top or left).
enum : uint32 {
    Z_EDGE_TOP = 1,
    Z_EDGE_LEFT = 2,
    Z_EDGE_BOTTOM = 3,
    Z_EDGE_RIGHT = 4,
    Z_EDGE_H_CENTER = 5,
    Z_EDGE_V_CENTER = 6,
};

constexpr uint32 z_resizing_mode(uint32 top, uint32 left, uint32 bottom, uint32 right)
{
    return (top << 12) | (left << 8) | (bottom << 4) | right;
}

enum : uint32 {
    Z_FOLLOW_NONE = 0,
    Z_FOLLOW_LEFT = z_resizing_mode(0, Z_EDGE_LEFT, 0, Z_EDGE_LEFT),
    Z_FOLLOW_RIGHT = z_resizing_mode(0, Z_EDGE_RIGHT, 0, Z_EDGE_RIGHT),
    Z_FOLLOW_LEFT_RIGHT = z_resizing_mode(0, Z_EDGE_LEFT, 0, Z_EDGE_RIGHT),
    Z_FOLLOW_H_CENTER = z_resizing_mode(0, Z_EDGE_H_CENTER, 0, Z_EDGE_H_CENTER),
    Z_FOLLOW_TOP = z_resizing_mode(Z_EDGE_TOP, 0, Z_EDGE_TOP, 0),
    Z_FOLLOW_BOTTOM = z_resizing_mode(Z_EDGE_BOTTOM, 0, Z_EDGE_BOTTOM, 0),
    Z_FOLLOW_TOP_BOTTOM = z_resizing_mode(Z_EDGE_TOP, 0, Z_EDGE_BOTTOM, 0),
    Z_FOLLOW_V_CENTER = z_resizing_mode(Z_EDGE_V_CENTER, 0, Z_EDGE_V_CENTER, 0),
    Z_FOLLOW_LEFT_TOP = Z_FOLLOW_LEFT | Z_FOLLOW_TOP,  // 0x1212
    Z_FOLLOW_ALL = Z_FOLLOW_LEFT_RIGHT | Z_FOLLOW_TOP_BOTTOM,  // 0x1234
};

// View flags.
enum : uint32 {
    Z_FULL_UPDATE_ON_RESIZE = 0x80000000,  // all of the view is drawn again after a resize
    Z_WILL_DRAW = 0x20000000,              // Draw is called for invalidated areas
    Z_PULSE_NEEDED = 0x10000000,           // Pulse is called at the window's pulse rate
    Z_FRAME_EVENTS = 0x04000000,           // FrameMoved and FrameResized are called
    Z_NAVIGABLE = 0x02000000,              // keyboard navigation stops at the view
    Z_NAVIGABLE_JUMP = 0x01000000,         // ... and at it when jumping between groups
};

// Where the pointer is relative to the view, for MouseMoved.
enum : uint32 {
    Z_ENTERED_VIEW = 0,
    Z_INSIDE_VIEW = 1,
    Z_EXITED_VIEW = 2,
    Z_OUTSIDE_VIEW = 3,
};

// Event masks: the view gets these events even when the pointer is elsewhere or another
// view has the focus.
enum : uint32 {
    Z_POINTER_EVENTS = 0x1,
    Z_KEYBOARD_EVENTS = 0x2,
};

// Which properties of a font SetFont takes.
enum : uint32 {
    Z_FONT_FAMILY_AND_STYLE = 0x1,
    Z_FONT_SIZE = 0x2,
    Z_FONT_SPACING = 0x4,
    Z_FONT_ALL = 0xff,
};

// Registers the instantiation functions of the interface kit's archivable classes.
bool register_interface_classes();

class ZView : public ZHandler, public ZArchivable {
public:
    ZView(ZRect frame, const char* name, uint32 resizingMode, uint32 flags);
    // From an archive: name, frame, resizing mode, flags, colours and, when archived deep,
    // the children.
    explicit ZView(ZMessage* archive);
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;
    // Deletes the children; a view still in a tree leaves it first.
    ~ZView() override;

    // Hooks.
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void AllDetached();
    // Draws the part of the view inside updateRect (view coordinates); drawing is clipped to
    // what needs drawing. The default draws nothing.
    virtual void Draw(ZRect updateRect);
    virtual void MouseDown(ZPoint where);
    virtual void MouseUp(ZPoint where);
    // `dragMessage` is the message being dragged, if any.
    virtual void MouseMoved(ZPoint where, uint32 transit, const ZMessage* dragMessage);
    // The default moves the focus on Tab (backwards with Shift), presses the window's
    // default button on Enter and ignores other keys.
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    virtual void Pulse();
    virtual void FrameMoved(ZPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void WindowActivated(bool active);
    virtual void MakeFocus(bool focus = true);
    // The default scrolls the vertical scroll bar on wheel messages and passes everything
    // else to the next handler (the parent view, then the window).
    void MessageReceived(ZMessage* message) override;

    // The tree.
    void AddChild(ZView* child, ZView* before = nullptr);
    bool RemoveChild(ZView* child);
    bool RemoveSelf();
    int32 CountChildren() const { return int32(mChildren.size()); }
    ZView* ChildAt(int32 index) const;
    // Null for a view directly in a window or bitmap.
    ZView* Parent() const;
    ZView* NextSibling() const;
    ZView* PreviousSibling() const;
    // This view or the first descendant with that name, depth first.
    ZView* FindView(const char* name) const;
    ZWindow* Window() const;

    // Geometry.
    ZRect Frame() const { return mFrame; }
    ZRect Bounds() const;
    ZPoint LeftTop() const { return mOrigin; }
    void MoveTo(ZPoint where);
    void MoveTo(float x, float y) { MoveTo(ZPoint(x, y)); }
    void MoveBy(float dx, float dy) { MoveTo(mFrame.left + dx, mFrame.top + dy); }
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh) { ResizeTo(mFrame.Width() + dw, mFrame.Height() + dh); }
    virtual void ScrollTo(ZPoint where);
    void ScrollTo(float x, float y) { ScrollTo(ZPoint(x, y)); }
    void ScrollBy(float dx, float dy) { ScrollTo(ZPoint(mOrigin.x + dx, mOrigin.y + dy)); }
    void SetResizingMode(uint32 mode) { mResizingMode = mode; }
    uint32 ResizingMode() const { return mResizingMode; }
    virtual void SetFlags(uint32 flags);
    uint32 Flags() const { return mFlags; }
    virtual void Show();
    virtual void Hide();
    // Hidden itself or inside a hidden view (or a hidden window).
    bool IsHidden() const;
    virtual void GetPreferredSize(float* width, float* height);
    void ResizeToPreferred();

    // Coordinates. A view in a bitmap uses the bitmap's coordinates as its "screen".
    ZPoint ConvertToScreen(ZPoint point) const;
    ZRect ConvertToScreen(ZRect rect) const;
    ZPoint ConvertFromScreen(ZPoint point) const;
    ZRect ConvertFromScreen(ZRect rect) const;
    ZPoint ConvertToParent(ZPoint point) const;
    ZRect ConvertToParent(ZRect rect) const;
    ZPoint ConvertFromParent(ZPoint point) const;
    ZRect ConvertFromParent(ZRect rect) const;
    ZPoint ConvertToWindow(ZPoint point) const;
    ZRect ConvertToWindow(ZRect rect) const;
    ZPoint ConvertFromWindow(ZPoint point) const;

    // Colours and drawing state. The view colour fills invalidated areas before Draw;
    // Z_TRANSPARENT_32_BIT leaves them as they are.
    // The colour is set by the window's thread and read by a page's drawing threads.
    void SetViewColor(rgb_color color) { mViewColor.store(std::bit_cast<uint32>(color), std::memory_order_relaxed); }
    void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor(make_color(r, g, b, a)); }
    rgb_color ViewColor() const { return std::bit_cast<rgb_color>(mViewColor.load(std::memory_order_relaxed)); }
    // A bitmap repeated behind everything the view draws, over the view colour, from the
    // origin of the view's coordinates (so it scrolls with them); null removes it. The
    // caller keeps the bitmap alive while it is set.
    void SetViewBitmap(const ZBitmap* bitmap) { mViewBitmap = bitmap; }
    const ZBitmap* ViewBitmap() const { return mViewBitmap; }
    void SetHighColor(rgb_color color) { mState.high = color; }
    void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetHighColor(make_color(r, g, b, a)); }
    rgb_color HighColor() const { return mState.high; }
    void SetLowColor(rgb_color color) { mState.low = color; }
    void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetLowColor(make_color(r, g, b, a)); }
    rgb_color LowColor() const { return mState.low; }
    void SetDrawingMode(drawing_mode mode) { mState.mode = mode; }
    drawing_mode DrawingMode() const { return mState.mode; }
    // Negative and non-numeric sizes are taken as 0, which draws as 1.
    void SetPenSize(float size);
    float PenSize() const { return mState.penSize; }
    void MovePenTo(ZPoint where) { mPen = where; }
    void MovePenTo(float x, float y) { mPen = ZPoint(x, y); }
    void MovePenBy(float dx, float dy) { mPen += ZPoint(dx, dy); }
    ZPoint PenLocation() const { return mPen; }
    void SetFont(const ZFont* font, uint32 mask = Z_FONT_ALL);
    void GetFont(ZFont* font) const;
    void SetFontSize(float size) { mFont.SetSize(size); }
    void GetFontHeight(font_height* height) const { mFont.GetHeight(height); }
    float StringWidth(const char* text) const { return mFont.StringWidth(text); }
    float StringWidth(const char* text, int32 length) const { return mFont.StringWidth(text, length); }

    // Drawing. Lines and strings start at the pen (when no start is given) and leave the pen
    // at their end.
    void StrokeLine(ZPoint to, const pattern& fill = Z_SOLID_HIGH);
    void StrokeLine(ZPoint from, ZPoint to, const pattern& fill = Z_SOLID_HIGH);
    void BeginLineArray(int32 count);
    void AddLine(ZPoint from, ZPoint to, rgb_color color);
    void EndLineArray();
    void StrokeRect(ZRect rect, const pattern& fill = Z_SOLID_HIGH);
    void FillRect(ZRect rect, const pattern& fill = Z_SOLID_HIGH);
    void FillRegion(const ZRegion* region, const pattern& fill = Z_SOLID_HIGH);
    void InvertRect(ZRect rect);
    void StrokeEllipse(ZRect rect, const pattern& fill = Z_SOLID_HIGH);
    void StrokeEllipse(ZPoint center, float xRadius, float yRadius, const pattern& fill = Z_SOLID_HIGH);
    void FillEllipse(ZRect rect, const pattern& fill = Z_SOLID_HIGH);
    void FillEllipse(ZPoint center, float xRadius, float yRadius, const pattern& fill = Z_SOLID_HIGH);
    void StrokeArc(ZRect rect, float startAngle, float arcAngle, const pattern& fill = Z_SOLID_HIGH);
    void FillArc(ZRect rect, float startAngle, float arcAngle, const pattern& fill = Z_SOLID_HIGH);
    void StrokePolygon(const ZPoint* points, int32 count, bool closed = true, const pattern& fill = Z_SOLID_HIGH);
    void FillPolygon(const ZPoint* points, int32 count, const pattern& fill = Z_SOLID_HIGH);
    void DrawString(const char* text);
    void DrawString(const char* text, ZPoint where);
    void DrawString(const char* text, int32 length);
    void DrawString(const char* text, int32 length, ZPoint where);
    void DrawBitmap(const ZBitmap* bitmap, ZRect source, ZRect destination);
    void DrawBitmap(const ZBitmap* bitmap, ZRect destination);
    void DrawBitmap(const ZBitmap* bitmap, ZPoint where);
    void DrawBitmap(const ZBitmap* bitmap);
    // Drawing is never deferred here, so the asynchronous forms draw at once as well.
    void DrawBitmapAsync(const ZBitmap* bitmap, ZRect source, ZRect destination);
    void DrawBitmapAsync(const ZBitmap* bitmap, ZRect destination);
    void DrawBitmapAsync(const ZBitmap* bitmap, ZPoint where);

    // Limits drawing to the region (view coordinates) besides the view's visible area;
    // null removes the limit.
    void ConstrainClippingRegion(const ZRegion* region);
    // The region drawing is limited to now, in view coordinates.
    void GetClippingRegion(ZRegion* region) const;

    // Asks for Draw of the area; invalidating from any thread that holds the window lock
    // leads to one Draw on the window's thread.
    void Invalidate();
    void Invalidate(ZRect rect);
    void Invalidate(const ZRegion* region);
    // Shows what has been drawn so far.
    void Flush() const;
    void Sync() const;

    // Events.
    // The pointer in view coordinates and the buttons held now.
    void GetMouse(ZPoint* location, uint32* buttons, bool checkMessageQueue = true);
    // From MouseDown: the view gets the events of the mask until the buttons are released.
    status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
    // The view gets the events of the mask until told otherwise.
    status_t SetEventMask(uint32 mask, uint32 options = 0);
    uint32 EventMask() const { return mEventMask; }
    bool IsFocus() const;
    // Drags a copy of the message while a mouse button is held; where the buttons are
    // released, the view under the pointer receives it as a dropped message, and replies go
    // to replyTo (this view when null).
    void DragMessage(const ZMessage* message, ZRect dragRect, ZHandler* replyTo = nullptr);

    // The scroll bars that target this view.
    ZScrollBar* ScrollBar(orientation direction) const;

private:
    friend class ZWindow;
    friend class ZScrollBar;
    friend class BitmapViewHost;
    friend class ZPrintJob;

    // Where drawing goes while the view is printed.
    struct PrintTarget {
        cairo_surface_t* surface;
        ZPoint offset;  // view coordinates to page coordinates
        ZRegion clip;   // page coordinates
    };
    // Draws the view and its children into the page: `offset` maps the view's coordinates to
    // the page's, and nothing reaches the page outside `clip`.
    void PrintTree(cairo_surface_t* surface, ZPoint offset, const ZRegion& clip);

    void AttachTo(ViewHost* host);
    void DetachFromHost();
    void CallAttachedHooks();
    void CallDetachedHooks();
    void ParentResized(float dw, float dh);
    void ChangeFrame(const ZRect& frame);
    ZPoint HostOffset() const;
    ZRect FrameInHost() const;
    const ZRegion& VisibleRegion() const;
    const ZRegion& DrawingRegion() const;
    ZRegion ClippingRegion() const;
    template <typename Operation>
    void Paint(Operation operation);
    void DrawTree(const ZRegion& update);
    void TileViewBitmap(const ZRegion& area, ZPoint offset);
    ZView* ViewAt(ZPoint hostPoint);
    void CollectNavigable(std::vector<ZView*>& views);
    void SetScrollBar(ZScrollBar* bar, orientation direction);
    bool IsTopView() const { return mIsTop; }
    void ChangeHideLevel(int32 delta);

    ViewHost* mHost = nullptr;
    ZView* mParent = nullptr;
    std::vector<ZView*> mChildren;
    ZRect mFrame;
    ZPoint mOrigin;
    uint32 mResizingMode;
    uint32 mFlags;
    int32 mHideLevel = 0;
    bool mIsTop = false;
    // The colour's four bytes as one word, which every compiler makes a plain atomic.
    std::atomic<uint32> mViewColor{0xFFFFFFFFu};
    const ZBitmap* mViewBitmap = nullptr;
    DrawState mState;
    ZPoint mPen;
    ZFont mFont;
    std::optional<ZRegion> mUserClip;

    struct LineSegment {
        ZPoint from;
        ZPoint to;
        rgb_color color;
    };
    std::vector<LineSegment> mLineArray;
    bool mInLineArray = false;

    mutable ZRegion mVisible;
    mutable uint32 mVisibleGeneration = 0;
    mutable ZRegion mDrawing;
    mutable uint32 mDrawingGeneration = 0;

    const PrintTarget* mPrint = nullptr;
    ZScrollBar* mHorizontalBar = nullptr;
    ZScrollBar* mVerticalBar = nullptr;
    uint32 mEventMask = 0;
};
