#pragma once
// A window: a looper with its own thread that owns a tree of views and a back buffer the
// views draw into with Cairo while the window is locked. Invalidated areas are drawn in one
// update on the window's thread (Draw of every view they touch, parents first); what is
// drawn reaches the display after each message, at Flush or Sync, and at the end of a view
// transaction. The frame is the drawing area in screen coordinates, exactly as set; its
// bounds start at (0, 0).
//
// A window's thread starts with its first Show. Quit ends the thread and deletes the window
// with its views; before the first Show, Quit deletes it at once.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zel/app/ZLooper.h"
#include "zel/app/ZMessenger.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/Rect.h"
#include "zel/interface/Region.h"
#include "zel/interface/ViewHost.h"

class ZButton;
class ZMenuBar;
class ZMessage;
class ZView;
struct WindowChannel;

enum window_type : uint32 {
    Z_UNTYPED_WINDOW = 0,
    Z_TITLED_WINDOW = 1,
    Z_MODAL_WINDOW = 3,
    Z_DOCUMENT_WINDOW = 11,
    Z_BORDERED_WINDOW = 20,
    Z_FLOATING_WINDOW = 21,
};

enum window_look : uint32 {
    Z_TITLED_WINDOW_LOOK = 1,
    Z_MODAL_WINDOW_LOOK = 3,
    Z_FLOATING_WINDOW_LOOK = 7,
    Z_DOCUMENT_WINDOW_LOOK = 11,
    Z_NO_BORDER_WINDOW_LOOK = 19,
    Z_BORDERED_WINDOW_LOOK = 20,
};

enum window_feel : uint32 {
    Z_NORMAL_WINDOW_FEEL = 0,
    Z_MODAL_APP_WINDOW_FEEL = 1,
    Z_MODAL_SUBSET_WINDOW_FEEL = 2,
    Z_MODAL_ALL_WINDOW_FEEL = 3,
    Z_FLOATING_APP_WINDOW_FEEL = 4,
    Z_FLOATING_SUBSET_WINDOW_FEEL = 5,
    Z_FLOATING_ALL_WINDOW_FEEL = 6,
};

// Window flags.
enum : uint32 {
    Z_NOT_MOVABLE = 0x1,
    Z_NOT_RESIZABLE = 0x2,
    Z_WILL_ACCEPT_FIRST_CLICK = 0x10,  // a click that activates the window is also delivered
    Z_NOT_CLOSABLE = 0x20,
    Z_NOT_ZOOMABLE = 0x40,
    Z_AVOID_FRONT = 0x80,
    Z_AVOID_FOCUS = 0x2000,
    Z_NOT_MINIMIZABLE = 0x4000,
    Z_ASYNCHRONOUS_CONTROLS = 0x80000,  // controls track the mouse through messages
};

enum : uint32 {
    Z_CURRENT_WORKSPACE = 0,
    Z_ALL_WORKSPACES = 0xffffffff,
};

class ZWindow : public ZLooper, public ViewHost {
public:
    ZWindow(ZRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspaces = Z_CURRENT_WORKSPACE);
    ZWindow(ZRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspaces = Z_CURRENT_WORKSPACE);
    ~ZWindow() override;

    void DispatchMessage(ZMessage* message, ZHandler* target) override;
    thread_id Run() override;

    // Hooks.
    virtual void WindowActivated(bool active);
    virtual void FrameMoved(ZPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void Minimize(bool minimize);
    virtual void Zoom(ZPoint origin, float width, float height);

    // Showing and hiding nest: each Hide needs a Show. The first Show starts the thread and,
    // unless the window avoids the focus, activates it.
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    bool IsMinimized() const { return mMinimized; }
    void Activate(bool active = true);
    bool IsActive() const { return mActive; }
    // Whether this is the frontmost shown window.
    bool IsFront() const;
    // Toggles between the largest frame the zoom limits and the screen allow and the frame
    // before zooming.
    void Zoom();

    void SetTitle(const char* title);
    const char* Title() const { return mTitle.c_str(); }
    void SetType(window_type type);
    window_type Type() const { return mType; }
    void SetLook(window_look look);
    window_look Look() const { return mLook; }
    void SetFeel(window_feel feel) { mFeel = feel; }
    window_feel Feel() const { return mFeel; }
    void SetFlags(uint32 flags);
    uint32 Flags() const { return mFlags; }
    uint32 Workspaces() const { return mWorkspaces; }
    void SetWorkspaces(uint32 workspaces) { mWorkspaces = workspaces; }

    // Limits on Width() and Height() of the frame; a frame outside them is resized.
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
    void SetZoomLimits(float maxWidth, float maxHeight);

    ZRect Frame() const { return mFrame; }
    ZRect Bounds() const { return ZRect(0, 0, mFrame.Width(), mFrame.Height()); }
    void MoveTo(ZPoint where);
    void MoveTo(float x, float y) { MoveTo(ZPoint(x, y)); }
    void MoveBy(float dx, float dy) { MoveTo(mFrame.left + dx, mFrame.top + dy); }
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh) { ResizeTo(mFrame.Width() + dw, mFrame.Height() + dh); }
    ZPoint ConvertToScreen(ZPoint point) const { return point + mFrame.LeftTop(); }
    ZRect ConvertToScreen(ZRect rect) const { return rect.OffsetByCopy(mFrame.left, mFrame.top); }
    ZPoint ConvertFromScreen(ZPoint point) const { return point - mFrame.LeftTop(); }
    ZRect ConvertFromScreen(ZRect rect) const { return rect.OffsetByCopy(-mFrame.left, -mFrame.top); }

    // Views directly in the window.
    void AddChild(ZView* child, ZView* before = nullptr);
    bool RemoveChild(ZView* child);
    int32 CountChildren() const;
    ZView* ChildAt(int32 index) const;
    ZView* FindView(const char* name) const;
    // The deepest shown view under the point (window coordinates), or null.
    ZView* FindView(ZPoint point) const;
    ZView* CurrentFocus() const { return mFocus; }

    // The button that Enter presses when no focused view takes the key (null: none).
    void SetDefaultButton(ZButton* button);
    ZButton* DefaultButton() const { return mDefaultButton; }
    // The menu bar whose items' shortcuts the window's command keys choose (the first menu
    // bar added to the window unless set).
    void SetKeyMenuBar(ZMenuBar* bar) { mKeyMenuBar = bar; }
    ZMenuBar* KeyMenuBar() const { return mKeyMenuBar; }

    // Pulses reach views with Z_PULSE_NEEDED; the default rate is 500,000 µs, 0 stops them.
    void SetPulseRate(bigtime_t rate);
    bigtime_t PulseRate() const { return mPulseRate; }

    // Command-key shortcuts: the key (a character, matched ignoring case) with the command
    // key and exactly the given extra modifiers (Z_SHIFT_KEY, Z_OPTION_KEY, Z_CONTROL_KEY)
    // sends the message to the target (the window when null). The window owns the message.
    void AddShortcut(uint32 key, uint32 modifiers, ZMessage* message, ZHandler* target = nullptr);
    void RemoveShortcut(uint32 key, uint32 modifiers);
    bool HasShortcut(uint32 key, uint32 modifiers) const;

    // Draws waiting updates now when called on the window's thread.
    void UpdateIfNeeded();
    bool NeedsUpdate() const { return mPendingUpdate.CountRects() > 0; }
    // Drawing between Begin and End reaches the display at once at the end.
    void BeginViewTransaction();
    void EndViewTransaction();
    bool InViewTransaction() const { return mTransactionLevel > 0; }
    void DisableUpdates();
    void EnableUpdates();
    void Flush();
    void Sync();

    // The application's windows in the order they were made (safe from any thread; lock a
    // window before using it).
    static int32 CountWindows();
    static ZWindow* WindowAt(int32 index);

    // ViewHost.
    cairo_surface_t* DrawingSurface() const override;
    void InvalidateArea(const ZRegion& area) override;
    void NoteDrawn(const ZRect& area) override;
    ZWindow* HostWindow() override { return this; }
    void ViewDetached(ZView* view) override;

    // For the display back ends and the test interface.
    const std::shared_ptr<WindowChannel>& Channel() const { return mChannel; }

protected:
    bigtime_t LoopWaitTimeout() const override;
    void LoopIdle() override;

private:
    friend class ZView;

    struct Shortcut {
        ZMessage* message;
        ZHandler* target;  // null: the window
    };

    void Init(ZRect frame, const char* title, uint32 flags, uint32 workspaces);
    void ApplySize(float width, float height, bool fromDisplay);
    void ChannelChanged();
    void DoUpdate();
    void FlushDrawing();
    void DoPulse();
    bool WantsPulse() const;
    void HandleActivation(bool active);
    void HandleMouseDown(ZMessage* message);
    void HandleMouseUp(ZMessage* message);
    void HandleMouseMoved(ZMessage* message);
    void HandleWheel(ZMessage* message);
    ZView* KeyView(ZHandler* target) const;
    void HandleKeyDown(ZMessage* message, ZHandler* target);
    void HandleKeyUp(ZMessage* message, ZHandler* target);
    void HandleDrop(ZPoint screenPoint);
    void DeliverDrop(ZPoint screenPoint);
    void AfterMessage();
    bool HandleShortcut(ZMessage* message);
    void SetFocus(ZView* view, bool focus);
    void PressDefaultButton();
    void NavigateFocus(bool backward);
    void SetMouseEventMask(ZView* view, uint32 mask, bool untilRelease);
    void GetPointer(ZPoint* where, uint32* buttons) const;
    ZView* PointerTarget(ZPoint where) const;
    std::vector<ZView*> ViewsWithMask(uint32 mask, ZView* except) const;
    void ClampToLimits(float* width, float* height) const;

    std::shared_ptr<WindowChannel> mChannel;
    std::unique_ptr<ZBitmap> mBackBuffer;
    ZView* mTop = nullptr;
    ZRect mFrame;
    std::string mTitle;
    window_type mType = Z_TITLED_WINDOW;
    window_look mLook = Z_TITLED_WINDOW_LOOK;
    window_feel mFeel = Z_NORMAL_WINDOW_FEEL;
    uint32 mFlags = 0;
    uint32 mWorkspaces = Z_CURRENT_WORKSPACE;
    float mMinWidth = 0, mMaxWidth = 32767, mMinHeight = 0, mMaxHeight = 32767;
    float mMaxZoomWidth = 32767, mMaxZoomHeight = 32767;
    ZRect mUnzoomedFrame;
    bool mZoomed = false;

    // Changed on the window's thread, asked from any.
    std::atomic<int32> mShowLevel{1};
    bool mActive = false;
    bool mMinimized = false;
    bool mStarted = false;

    ZView* mFocus = nullptr;
    ZView* mLastMouseView = nullptr;
    ZButton* mDefaultButton = nullptr;
    ZMenuBar* mKeyMenuBar = nullptr;
    struct MaskedView {
        ZView* view;
        uint32 mask;
        bool untilRelease;
    };
    std::vector<MaskedView> mMaskedViews;

    ZRegion mPendingUpdate;
    bool mUpdatePosted = false;
    int32 mUpdatesDisabled = 0;
    ZRect mDrawn;
    int32 mTransactionLevel = 0;

    bigtime_t mPulseRate = 500000;
    bigtime_t mNextPulse = 0;
    // What the loop reads between messages, without the lock.
    std::atomic<bool> mWantsPulse{false};
    std::atomic<bigtime_t> mNextPulseAt{0};

    std::map<std::pair<uint32, uint32>, Shortcut> mShortcuts;
};
