/*
 * Runs a window as a looper: DispatchMessage routes input to the views under mTop, and
 * AfterMessage ends each turn by drawing leftover updates, running a due pulse and presenting
 * changed pixels. InvalidateArea gathers damage in mPendingUpdate, DoUpdate draws it into
 * mBackBuffer, NoteDrawn gathers touched pixels in mDrawn, and FlushDrawing hands that rectangle
 * to the display back end. Window state reaches the back end through mChannel, which is written
 * under its mutex, while the roster keeps frames, order and activation across windows. Pointers to
 * views are raw, so ViewDetached must clear them when a view leaves.
 */
#include "zel/interface/Window.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>

#include "zel/app/ZMessage.h"
#include "zel/interface/Button.h"
#include "zel/interface/DisplayBackEnd.h"
#include "zel/interface/DragSession.h"
#include "zel/interface/MenuBar.h"
#include "zel/interface/Screen.h"
#include "zel/interface/View.h"
#include "zel/interface/WindowChannel.h"
#include "zel/interface/WindowRoster.h"

namespace {

// A drop released over this window by a drag that another window tracked: "where" is the
// screen point.
constexpr uint32 kDropHere = '_DRP';
// Draws waiting updates, presents them and replies (the test interface waits on it).
constexpr uint32 kSynchronize = '_SYN';

// Command is left out because HandleShortcut demands it before the lookup; a shortcut added with
// or without it lands on the same entry. Other bits are masked away so they cannot make a lookup
// miss.
constexpr uint32 kShortcutModifiers = Z_SHIFT_KEY | Z_OPTION_KEY | Z_CONTROL_KEY;

// The titled type, and a value outside the list, leaves the switch and gets the titled look.
window_look LookOf(window_type type)
{
    switch (type) {
    case Z_MODAL_WINDOW: return Z_MODAL_WINDOW_LOOK;
    case Z_DOCUMENT_WINDOW: return Z_DOCUMENT_WINDOW_LOOK;
    case Z_BORDERED_WINDOW: return Z_BORDERED_WINDOW_LOOK;
    case Z_FLOATING_WINDOW: return Z_FLOATING_WINDOW_LOOK;
    case Z_UNTYPED_WINDOW: return Z_NO_BORDER_WINDOW_LOOK;
    case Z_TITLED_WINDOW: break;
    }
    return Z_TITLED_WINDOW_LOOK;
}

// Document, bordered and untyped windows differ from titled ones in look only, so they share the
// normal feel.
window_feel FeelOf(window_type type)
{
    switch (type) {
    case Z_MODAL_WINDOW: return Z_MODAL_APP_WINDOW_FEEL;
    case Z_FLOATING_WINDOW: return Z_FLOATING_APP_WINDOW_FEEL;
    default: return Z_NORMAL_WINDOW_FEEL;
    }
}

// Only the look decides: a window made with a titled look and a modal feel reports the titled
// type, while HandleActivation goes by mFeel.
window_type TypeOf(window_look look)
{
    switch (look) {
    case Z_MODAL_WINDOW_LOOK: return Z_MODAL_WINDOW;
    case Z_DOCUMENT_WINDOW_LOOK: return Z_DOCUMENT_WINDOW;
    case Z_BORDERED_WINDOW_LOOK: return Z_BORDERED_WINDOW;
    case Z_FLOATING_WINDOW_LOOK: return Z_FLOATING_WINDOW;
    case Z_NO_BORDER_WINDOW_LOOK: return Z_UNTYPED_WINDOW;
    case Z_TITLED_WINDOW_LOOK: break;
    }
    return Z_TITLED_WINDOW;
}

// NaN is replaced first, since std::clamp would let it through and converting it to an integer is
// undefined. The result runs from 0 to kMaxSide - 1; a length of 99.7 gives 99.
int32 PixelSide(float length)
{
    return int32(std::floor(std::clamp(std::isnan(length) ? 0.0f : length, 0.0f, float(ZBitmap::kMaxSide - 1))));
}

// White shows wherever no view has drawn yet. The result is never null, but its surface may be
// missing, so ApplySize tests IsValid before copying pixels.
std::unique_ptr<ZBitmap> MakeBackBuffer(float width, float height)
{
    auto buffer = std::make_unique<ZBitmap>(ZRect(0, 0, PixelSide(width), PixelSide(height)), Z_RGB32);
    if (cairo_surface_t* surface = buffer->CairoSurface()) {
        cairo_t* cairo = cairo_create(surface);
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_paint(cairo);
        cairo_destroy(cairo);
    }
    return buffer;
}

// Visits a parent before its children. The visitor is copied at each level, so one that gathers
// results must capture by reference, and it must leave the visited view alive because the children
// are read afterwards.
template <typename Visit>
void ForEachView(ZView* view, Visit visit)
{
    if (view == nullptr)
        return;
    visit(view);
    for (int32 i = 0; i < view->CountChildren(); i++)
        ForEachView(view->ChildAt(i), visit);
}

}  // namespace

ZWindow::ZWindow(ZRect frame, const char* title, window_type type, uint32 flags, uint32 workspaces)
    : ZLooper(title), mType(type), mLook(LookOf(type)), mFeel(FeelOf(type))
{
    Init(frame, title, flags, workspaces);
}

ZWindow::ZWindow(ZRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspaces)
    : ZLooper(title), mType(TypeOf(look)), mLook(look), mFeel(feel)
{
    Init(frame, title, flags, workspaces);
}

void ZWindow::Init(ZRect frame, const char* title, uint32 flags, uint32 workspaces)
{
    mFrame = frame;
    // An inverted frame collapses to zero size at its left top corner: (100, 100, 50, 300) becomes
    // (100, 100, 100, 300).
    if (!mFrame.IsValid())
        mFrame = ZRect(frame.left, frame.top, std::max(frame.left, frame.right), std::max(frame.top, frame.bottom));
    mTitle = title != nullptr ? title : "";
    mFlags = flags;
    mWorkspaces = workspaces;
    // The buffer must exist before the top view gets this window as its host, because
    // DrawingSurface dereferences it without a check.
    mBackBuffer = MakeBackBuffer(mFrame.Width(), mFrame.Height());
    // The top view has no parent to inherit from, so its host is set by hand. Making the window
    // its next handler lets messages that the views leave unhandled end up here.
    mTop = new ZView(Bounds(), "zel:top", Z_FOLLOW_ALL, 0);
    mTop->mIsTop = true;
    mTop->mHost = this;
    mTop->SetNextHandler(this);
    mChannel = std::make_shared<WindowChannel>(ID());
    mChannel->messenger = ZMessenger(this);
    // The channel is filled before it is announced, so the back end receives WindowChanged for it
    // once before WindowCreated.
    ChannelChanged();
    WindowRoster::Get().Add(this, mFrame);
    DisplayBackEnd::Get().WindowCreated(mChannel);
}

ZWindow::~ZWindow()
{
    // The window leaves the roster and the back end first, so neither can look it up while its
    // views are being deleted.
    WindowRoster::Get().Remove(this);
    DisplayBackEnd::Get().WindowDeleted(mChannel->id);
    // Views may invalidate areas as they go; a raised count keeps InvalidateArea from posting
    // updates to a dying looper.
    mUpdatesDisabled++;
    delete mTop;
    // The window owns the shortcut messages, so those still in the map are freed here.
    for (auto& entry : mShortcuts)
        delete entry.second.message;
}

thread_id ZWindow::Run()
{
    // Records a direct call too, so that a later Show does not start the loop a second time.
    mStarted = true;
    return ZLooper::Run();
}

// Hooks.

void ZWindow::WindowActivated(bool) {}
void ZWindow::FrameMoved(ZPoint) {}
void ZWindow::FrameResized(float, float) {}

// Minimizing leaves the show level alone: a minimized window still counts as shown in IsHidden.
void ZWindow::Minimize(bool minimize)
{
    mMinimized = minimize;
    ChannelChanged();
}

void ZWindow::Zoom(ZPoint origin, float width, float height)
{
    MoveTo(origin);
    ResizeTo(width, height);
}

void ZWindow::Zoom()
{
    // The second call goes back to the frame saved by the first, even if the window was moved or
    // resized in between, as nothing else clears mZoomed.
    if (mZoomed) {
        mZoomed = false;
        Zoom(mUnzoomedFrame.LeftTop(), mUnzoomedFrame.Width(), mUnzoomedFrame.Height());
        return;
    }
    ZRect screen = ZScreen().Frame();
    // The tightest limit wins: on a screen 1919 wide, with a zoom limit of 800 and a size limit of
    // 1000, the width becomes 800. ResizeTo then applies the minimum as well.
    float width = std::min({screen.Width(), mMaxZoomWidth, mMaxWidth});
    float height = std::min({screen.Height(), mMaxZoomHeight, mMaxHeight});
    mUnzoomedFrame = mFrame;
    mZoomed = true;
    Zoom(screen.LeftTop(), width, height);
}

// Showing, hiding, activation.

void ZWindow::Show()
{
    if (!Lock())
        return;
    // Calls to Show and Hide are counted: after two Hides from level 0 the level is 2, and only
    // the second Show brings it back to 0. An extra Show takes it to -1, so the next Hide reaches
    // just 0 and leaves the window visible.
    if (--mShowLevel == 0) {
        if (!mStarted)
            Run();
        WindowRoster::Get().SetShown(this, true);
        WindowRoster::Get().BringToFront(this);
        ChannelChanged();
        // DoUpdate draws nothing while the window is hidden, so the whole content is asked for
        // again now.
        InvalidateArea(ZRegion(Bounds()));
        // A window that avoids focus still comes to the front above; it just isn't made active.
        if ((mFlags & Z_AVOID_FOCUS) == 0)
            Activate(true);
    }
    Unlock();
}

void ZWindow::Hide()
{
    if (!Lock())
        return;
    // Only the step from 0 to 1 hides the window; deeper levels are merely counted.
    if (++mShowLevel == 1) {
        WindowRoster::Get().SetShown(this, false);
        ChannelChanged();
        if (mActive)
            Activate(false);
    }
    Unlock();
}

bool ZWindow::IsHidden() const
{
    return mShowLevel > 0;
}

// Works by message, so the window is not yet active or inactive when this returns; the change
// happens when HandleActivation runs in the looper.
void ZWindow::Activate(bool active)
{
    ZMessage message(Z_WINDOW_ACTIVATED);
    message.AddBool("active", active);
    PostMessage(&message);
}

bool ZWindow::IsFront() const
{
    return WindowRoster::Get().Front() == this;
}

void ZWindow::HandleActivation(bool active)
{
    if (active) {
        // The window may have been hidden after the activation was posted; it must not become
        // active then.
        if (IsHidden())
            return;
        ZMessenger previous = WindowRoster::Get().SetActive(this);
        WindowRoster::Get().BringToFront(this);
        {
            std::lock_guard<std::mutex> hold(mChannel->mutex);
            // One counter serves all windows, so a later raise has a higher stamp than an earlier
            // one, whichever window asked (until it wraps).
            static std::atomic<uint32> sRaiseStamp{0};
            mChannel->raiseRequests = ++sRaiseStamp;
        }
        DisplayBackEnd::Get().WindowChanged(*mChannel);
        // The previous window has its own looper, so it is told by message and runs its own
        // deactivation there.
        if (previous.IsValid()) {
            ZMessage message(Z_WINDOW_ACTIVATED);
            message.AddBool("active", false);
            previous.SendMessage(&message, static_cast<ZHandler*>(nullptr), 0);
        }
        // An alert waiting for its answer stays in front of the application's other
        // windows, also of one that opens after it.
        if (mFeel != Z_MODAL_APP_WINDOW_FEEL) {
            // The modal window handles this like any activation and in turn deactivates this one.
            // Since it has the modal feel it skips this branch, which keeps two alerts from
            // activating each other forever.
            ZMessenger modal = WindowRoster::Get().ShownModal(this);
            if (modal.IsValid()) {
                ZMessage message(Z_WINDOW_ACTIVATED);
                message.AddBool("active", true);
                modal.SendMessage(&message, static_cast<ZHandler*>(nullptr), 0);
            }
        }
    } else {
        WindowRoster::Get().ClearActive(this);
    }
    // Activating an active window raises it again above, but the hooks run only on a real change.
    if (mActive == active)
        return;
    mActive = active;
    WindowActivated(active);
    // The top view is internal to the window, so it gets no hook call.
    ForEachView(mTop, [active](ZView* view) {
        if (!view->IsTopView())
            view->WindowActivated(active);
    });
}

// Properties.

void ZWindow::SetTitle(const char* title)
{
    mTitle = title != nullptr ? title : "";
    ChannelChanged();
}

// Overwrites look and feel together, including a look set earlier with SetLook; SetLook in turn
// leaves the type as it was.
void ZWindow::SetType(window_type type)
{
    mType = type;
    mLook = LookOf(type);
    mFeel = FeelOf(type);
    ChannelChanged();
}

void ZWindow::SetLook(window_look look)
{
    mLook = look;
    ChannelChanged();
}

void ZWindow::SetFlags(uint32 flags)
{
    mFlags = flags;
    ChannelChanged();
}

void ZWindow::ClampToLimits(float* width, float* height) const
{
    *width = std::clamp(*width, mMinWidth, std::max(mMinWidth, mMaxWidth));
    *height = std::clamp(*height, mMinHeight, std::max(mMinHeight, mMaxHeight));
}

void ZWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    // One NaN rejects the whole call, since it would spoil later clamping.
    if (std::isnan(minWidth) || std::isnan(maxWidth) || std::isnan(minHeight) || std::isnan(maxHeight))
        return;
    mMinWidth = std::max(0.0f, minWidth);
    // A maximum below the minimum is raised to it: limits of 200 and 100 become 200 and 200.
    mMaxWidth = std::max(mMinWidth, maxWidth);
    mMinHeight = std::max(0.0f, minHeight);
    mMaxHeight = std::max(mMinHeight, maxHeight);
    // Sent separately because ResizeTo returns early, without telling the back end, when the
    // current size already fits.
    ChannelChanged();
    ResizeTo(mFrame.Width(), mFrame.Height());
}

void ZWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const
{
    if (minWidth != nullptr)
        *minWidth = mMinWidth;
    if (maxWidth != nullptr)
        *maxWidth = mMaxWidth;
    if (minHeight != nullptr)
        *minHeight = mMinHeight;
    if (maxHeight != nullptr)
        *maxHeight = mMaxHeight;
}

void ZWindow::SetZoomLimits(float maxWidth, float maxHeight)
{
    // Stored as given; the limits take effect at the next Zoom() and do not shrink a window that
    // is already zoomed.
    mMaxZoomWidth = maxWidth;
    mMaxZoomHeight = maxHeight;
}

void ZWindow::MoveTo(ZPoint where)
{
    // NaN never compares equal, so without its own test it would pass the position check and end
    // up in the frame.
    if (std::isnan(where.x) || std::isnan(where.y) || where == mFrame.LeftTop())
        return;
    mFrame.OffsetTo(where);
    WindowRoster::Get().SetFrame(this, mFrame);
    ChannelChanged();
    FrameMoved(where);
}

void ZWindow::ResizeTo(float width, float height)
{
    if (std::isnan(width) || std::isnan(height))
        return;
    ClampToLimits(&width, &height);
    ApplySize(width, height, false);
}

// Shared by ResizeTo and by resizes that come from the display; both callers clamp to the size
// limits first.
void ZWindow::ApplySize(float width, float height, bool fromDisplay)
{
    width = std::max(0.0f, width);
    height = std::max(0.0f, height);
    // Stops here for an unchanged size, so the buffer is kept and FrameResized is not called.
    if (width == mFrame.Width() && height == mFrame.Height())
        return;
    mFrame.right = mFrame.left + width;
    mFrame.bottom = mFrame.top + height;
    std::unique_ptr<ZBitmap> buffer = MakeBackBuffer(width, height);
    // The old pixels are carried over at the same place, so the content stays visible until the
    // views redraw; newly gained area stays white.
    if (buffer->IsValid() && mBackBuffer->IsValid()) {
        cairo_t* cairo = cairo_create(buffer->CairoSurface());
        cairo_set_source_surface(cairo, mBackBuffer->CairoSurface(), 0, 0);
        cairo_paint(cairo);
        cairo_destroy(cairo);
    }
    mBackBuffer = std::move(buffer);
    // Cached clipping belongs to the old surface and size, so it is made stale before the views
    // are laid out again.
    TreeChanged();
    mTop->ChangeFrame(Bounds());
    InvalidateArea(ZRegion(Bounds()));
    // The whole new buffer must be presented, even if updates are disabled. Assigning instead of
    // joining also drops an older area that may reach past a smaller window.
    mDrawn = Bounds();
    WindowRoster::Get().SetFrame(this, mFrame);
    if (!fromDisplay)
        ChannelChanged();
    else {
        // The back end already knows this size, so only the shared copy is refreshed and no
        // WindowChanged is sent back to it.
        std::lock_guard<std::mutex> hold(mChannel->mutex);
        mChannel->frame = mFrame;
    }
    FrameResized(width, height);
}

// Copies the whole outgoing state under the channel's mutex and notifies only after releasing it.
// Call this after changing a member copied here, or the back end keeps the old value. Pointer,
// buttons and raise stamp are left untouched.
void ZWindow::ChannelChanged()
{
    {
        std::lock_guard<std::mutex> hold(mChannel->mutex);
        mChannel->frame = mFrame;
        mChannel->title = mTitle;
        mChannel->shown = !IsHidden();
        mChannel->minimized = mMinimized;
        mChannel->resizable = (mFlags & Z_NOT_RESIZABLE) == 0;
        mChannel->bordered = mLook != Z_NO_BORDER_WINDOW_LOOK;
        mChannel->minWidth = mMinWidth;
        mChannel->maxWidth = mMaxWidth;
        mChannel->minHeight = mMinHeight;
        mChannel->maxHeight = mMaxHeight;
    }
    DisplayBackEnd::Get().WindowChanged(*mChannel);
}

// Views.

void ZWindow::AddChild(ZView* child, ZView* before)
{
    mTop->AddChild(child, before);
}

bool ZWindow::RemoveChild(ZView* child)
{
    return mTop->RemoveChild(child);
}

int32 ZWindow::CountChildren() const
{
    return mTop->CountChildren();
}

ZView* ZWindow::ChildAt(int32 index) const
{
    return mTop->ChildAt(index);
}

ZView* ZWindow::FindView(const char* name) const
{
    return mTop->FindView(name);
}

ZView* ZWindow::FindView(ZPoint point) const
{
    ZView* view = mTop->ViewAt(point);
    // A hit on the top view means that no added view lies there, so callers see null for bare
    // background.
    return view != mTop ? view : nullptr;
}

void ZWindow::ViewDetached(ZView* view)
{
    // The focus is also the looper's preferred handler, so both must be cleared together.
    if (mFocus == view) {
        mFocus = nullptr;
        SetPreferredHandler(nullptr);
    }
    if (mLastMouseView == view)
        mLastMouseView = nullptr;
    if (mDefaultButton == view)
        mDefaultButton = nullptr;
    if (mKeyMenuBar == view)
        mKeyMenuBar = nullptr;
    std::erase_if(mMaskedViews, [view](const MaskedView& masked) { return masked.view == view; });
    for (auto entry = mShortcuts.begin(); entry != mShortcuts.end();) {
        if (entry->second.target == view) {
            // A shortcut aimed at the leaving view goes too, with its message; erase returns the
            // next entry, so the loop advances by hand only when it keeps one.
            delete entry->second.message;
            entry = mShortcuts.erase(entry);
        } else {
            ++entry;
        }
    }
}

void ZWindow::SetFocus(ZView* view, bool focus)
{
    if (!focus) {
        if (mFocus == view) {
            mFocus = nullptr;
            SetPreferredHandler(nullptr);
        }
        return;
    }
    // A view must be given when focus is true; one that belongs to another window, or to none, is
    // refused.
    if (mFocus == view || view->Window() != this)
        return;
    if (mFocus != nullptr) {
        ZView* old = mFocus;
        old->MakeFocus(false);
        // MakeFocus is a hook and an override may not report back to SetFocus, so the old focus is
        // cleared here if it is still set.
        if (mFocus == old)
            mFocus = nullptr;
    }
    mFocus = view;
    SetPreferredHandler(view);
}

void ZWindow::SetDefaultButton(ZButton* button)
{
    ZButton* previous = mDefaultButton;
    mDefaultButton = button;
    // Both buttons are redrawn after the member has changed; the same button set twice is
    // invalidated only once.
    if (previous != nullptr && previous != button)
        previous->Invalidate();
    if (button != nullptr)
        button->Invalidate();
}

void ZWindow::PressDefaultButton()
{
    if (mDefaultButton != nullptr && mDefaultButton->IsEnabled() && !mDefaultButton->IsHidden())
        mDefaultButton->Invoke();
}

void ZWindow::NavigateFocus(bool backward)
{
    std::vector<ZView*> views;
    mTop->CollectNavigable(views);
    if (views.empty())
        return;
    auto current = std::find(views.begin(), views.end(), mFocus);
    int32 count = int32(views.size());
    int32 index;
    // Without a focus in the list, navigation starts at the first view, or at the last when going
    // backward. Otherwise it wraps: with 3 views, forward from 2 gives (2 + 1) % 3 = 0, and
    // backward from 0 gives (0 + 2) % 3 = 2. Adding count - 1 rather than subtracting 1 avoids a
    // negative remainder.
    if (current == views.end())
        index = backward ? count - 1 : 0;
    else
        index = (int32(current - views.begin()) + (backward ? count - 1 : 1)) % count;
    views[size_t(index)]->MakeFocus(true);
}

// Pulses.

void ZWindow::SetPulseRate(bigtime_t rate)
{
    // A negative rate becomes 0, which turns pulsing off. Otherwise the first pulse comes one full
    // period from now.
    mPulseRate = std::max<bigtime_t>(0, rate);
    mNextPulse = mPulseRate > 0 ? system_time() + mPulseRate : 0;
}

bool ZWindow::WantsPulse() const
{
    if (mPulseRate <= 0)
        return false;
    bool wanted = false;
    // Hidden views count here although DoPulse skips them, so the timer keeps running while they
    // are hidden.
    ForEachView(mTop, [&wanted](ZView* view) { wanted = wanted || (view->Flags() & Z_PULSE_NEEDED) != 0; });
    return wanted;
}

void ZWindow::DoPulse()
{
    // Counted from now and not from the missed time, so a late loop gives one pulse instead of a
    // burst.
    mNextPulse = system_time() + mPulseRate;
    std::vector<ZView*> views;
    ForEachView(mTop, [&views](ZView* view) {
        if ((view->Flags() & Z_PULSE_NEEDED) != 0 && !view->IsHidden())
            views.push_back(view);
    });
    // A Pulse hook may change the tree, which is why the views were collected first; one that has
    // left this window is passed over.
    for (ZView* view : views) {
        if (view->Window() == this)
            view->Pulse();
    }
}

// Reads the copies that AfterMessage publishes instead of walking the tree. An overdue pulse gives
// 0, so the loop does not wait.
bigtime_t ZWindow::LoopWaitTimeout() const
{
    if (!mWantsPulse.load())
        return Z_INFINITE_TIMEOUT;
    return std::max<bigtime_t>(0, mNextPulseAt.load() - system_time());
}

void ZWindow::LoopIdle()
{
    // The lock is tried last, only when a pulse is due, so each early return leaves nothing to
    // unlock.
    if (!mWantsPulse.load() || system_time() < mNextPulseAt.load() || !Lock())
        return;
    DoPulse();
    // Publishes the new pulse time, without which the loop would keep waking at once, and presents
    // what the hooks drew.
    AfterMessage();
    Unlock();
}

// Shortcuts.

void ZWindow::AddShortcut(uint32 key, uint32 modifiers, ZMessage* message, ZHandler* target)
{
    if (message == nullptr)
        return;
    // The window takes over the message. Letters are folded to lower case, so 'S' and 's' are one
    // key and Shift counts only through the modifiers.
    std::pair<uint32, uint32> code(uint32(std::tolower(int(key))), modifiers & kShortcutModifiers);
    auto existing = mShortcuts.find(code);
    // Adding the same combination again replaces the old entry, whose message must be freed first.
    if (existing != mShortcuts.end())
        delete existing->second.message;
    mShortcuts[code] = Shortcut{message, target};
}

void ZWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
    auto existing = mShortcuts.find({uint32(std::tolower(int(key))), modifiers & kShortcutModifiers});
    if (existing == mShortcuts.end())
        return;
    delete existing->second.message;
    mShortcuts.erase(existing);
}

bool ZWindow::HasShortcut(uint32 key, uint32 modifiers) const
{
    return mShortcuts.count({uint32(std::tolower(int(key))), modifiers & kShortcutModifiers}) > 0;
}

// True means the key was used up and must not reach a view.
bool ZWindow::HandleShortcut(ZMessage* message)
{
    uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
    if ((modifiers & Z_COMMAND_KEY) == 0)
        return false;
    const char* bytes = message->GetString("bytes", "");
    // Without a raw character the first byte of the text stands in; uint8 keeps a byte above 127
    // from turning negative.
    uint32 key = uint32(message->GetInt32("raw_char", uint8(bytes[0])));
    auto found = mShortcuts.find({uint32(std::tolower(int(key))), modifiers & kShortcutModifiers});
    // The window's own shortcuts win over the menu bar, which gets the modifiers unmasked.
    if (found == mShortcuts.end()) {
        ZMenuItem* item = mKeyMenuBar != nullptr ? mKeyMenuBar->FindShortcut(key, modifiers) : nullptr;
        ZMenu::Choose(item);
        return item != nullptr;
    }
    ZHandler* target = found->second.target != nullptr ? found->second.target : this;
    // A handler of this looper can be reached through its own queue; one elsewhere, or without a
    // looper, needs a messenger.
    if (target->Looper() == this)
        PostMessage(found->second.message, target);
    else
        ZMessenger(target).SendMessage(found->second.message, static_cast<ZHandler*>(nullptr), 0);
    return true;
}

// Updates.

cairo_surface_t* ZWindow::DrawingSurface() const
{
    return mBackBuffer->CairoSurface();
}

void ZWindow::InvalidateArea(const ZRegion& area)
{
    // The area is kept even when no message is posted: EnableUpdates or AfterMessage picks it up
    // later. One posted message covers all areas added before it is handled.
    mPendingUpdate.Include(area);
    if (mUpdatePosted || mUpdatesDisabled > 0)
        return;
    // Set only if the post succeeded; otherwise the flag would block later attempts.
    mUpdatePosted = PostMessage(Z_VIEW_UPDATE) == Z_OK;
}

void ZWindow::NoteDrawn(const ZRect& area)
{
    // An invalid rectangle means nothing is waiting. Otherwise the bounds grow around both: (0, 0,
    // 10, 10) and (50, 50, 60, 60) make (0, 0, 60, 60).
    mDrawn = mDrawn.IsValid() ? (mDrawn | area) : area;
}

void ZWindow::DoUpdate()
{
    // Cleared before the early return and before drawing, so an invalidation from here on can post
    // again.
    mUpdatePosted = false;
    if (mUpdatesDisabled > 0 || IsHidden())
        return;
    ZRegion update = mPendingUpdate;
    update.IntersectWith(ZRegion(Bounds()));
    // Emptied before drawing, so areas that a view invalidates while it draws wait for the next
    // update instead of being lost.
    mPendingUpdate.MakeEmpty();
    if (update.CountRects() == 0)
        return;
    SetCurrentUpdate(&update);
    mTop->DrawTree(update);
    // The pointer refers to a local region and must be gone before this returns. Each change also
    // bumps the generation, so clipping is rebuilt with and without the update area.
    SetCurrentUpdate(nullptr);
}

void ZWindow::FlushDrawing()
{
    // Inside a transaction mDrawn keeps growing, and the outermost EndViewTransaction presents it
    // at once.
    if (mTransactionLevel > 0 || !mDrawn.IsValid())
        return;
    ZRect area = mDrawn;
    mDrawn = ZRect();
    DisplayBackEnd::Get().Present(*mChannel, *mBackBuffer, area);
}

void ZWindow::UpdateIfNeeded()
{
    // Drawing directly is left to the window's own thread. An update message still queued later
    // finds nothing pending and draws nothing.
    if (find_thread(nullptr) != Thread())
        return;
    DoUpdate();
    FlushDrawing();
}

void ZWindow::BeginViewTransaction()
{
    mTransactionLevel++;
}

void ZWindow::EndViewTransaction()
{
    // An End without a Begin is ignored, so the level never drops below 0.
    if (mTransactionLevel > 0 && --mTransactionLevel == 0)
        FlushDrawing();
}

void ZWindow::DisableUpdates()
{
    mUpdatesDisabled++;
}

void ZWindow::EnableUpdates()
{
    // Areas gathered while updates were disabled had no message posted, so one is posted when the
    // last disable is undone.
    if (mUpdatesDisabled > 0 && --mUpdatesDisabled == 0 && NeedsUpdate() && !mUpdatePosted)
        mUpdatePosted = PostMessage(Z_VIEW_UPDATE) == Z_OK;
}

void ZWindow::Flush()
{
    FlushDrawing();
}

void ZWindow::Sync()
{
    // The waiting pixels must be handed over first, or the wait would not cover them.
    FlushDrawing();
    DisplayBackEnd::Get().WaitUntilDisplayed(*mChannel, 1'000'000);
}

// Messages.

void ZWindow::DispatchMessage(ZMessage* message, ZHandler* target)
{
    switch (message->what) {
    case Z_VIEW_UPDATE: DoUpdate(); break;
    case Z_MOUSE_DOWN: HandleMouseDown(message); break;
    case Z_MOUSE_UP: HandleMouseUp(message); break;
    case Z_MOUSE_MOVED: HandleMouseMoved(message); break;
    case Z_MOUSE_WHEEL_CHANGED: HandleWheel(message); break;
    case Z_KEY_DOWN: HandleKeyDown(message, target); break;
    case Z_KEY_UP: HandleKeyUp(message, target); break;
    case Z_WINDOW_ACTIVATED: HandleActivation(message->GetBool("active", true)); break;
    case Z_WINDOW_RESIZED: {
        float width = message->GetFloat("width", mFrame.Width());
        float height = message->GetFloat("height", mFrame.Height());
        // Sizes from the display obey the same limits as the program's own; a missing field keeps
        // the current size.
        ClampToLimits(&width, &height);
        ApplySize(width, height, true);
        break;
    }
    case Z_WINDOW_MOVED: {
        ZPoint where = message->GetPoint("where", mFrame.LeftTop());
        // Does not call ChannelChanged, so the move is not echoed to the back end. Unlike in
        // MoveTo, FrameMoved runs even when the position is unchanged, and it runs after the mutex
        // is released.
        if (where != mFrame.LeftTop()) {
            mFrame.OffsetTo(where);
            WindowRoster::Get().SetFrame(this, mFrame);
            std::lock_guard<std::mutex> hold(mChannel->mutex);
            mChannel->frame = mFrame;
        }
        FrameMoved(where);
        break;
    }
    case Z_PULSE: DoPulse(); break;
    case Z_ZOOM: Zoom(); break;
    case Z_MINIMIZE: Minimize(message->GetBool("minimize", true)); break;
    case kDropHere: DeliverDrop(message->GetPoint("where", ZPoint())); break;
    case kSynchronize:
        DoUpdate();
        FlushDrawing();
        message->SendReply(kSynchronize);
        break;
    default: ZLooper::DispatchMessage(message, target); break;
    }
    // Runs after every message, also those left to the looper, since their handlers may have drawn
    // or changed the tree.
    AfterMessage();
}

void ZWindow::AfterMessage()
{
    // Draws here when no update message is on its way, for example because posting it failed.
    if (NeedsUpdate() && !mUpdatePosted)
        DoUpdate();
    bool wantsPulse = WantsPulse();
    // Zero means that no pulse was ever scheduled; the first one then comes a full period later.
    if (wantsPulse && mNextPulse == 0)
        mNextPulse = system_time() + mPulseRate;
    if (wantsPulse && system_time() >= mNextPulse)
        DoPulse();
    // These copies are what LoopWaitTimeout and LoopIdle read between messages.
    mWantsPulse = wantsPulse;
    mNextPulseAt = mNextPulse;
    FlushDrawing();
}

void ZWindow::GetPointer(ZPoint* where, uint32* buttons) const
{
    std::lock_guard<std::mutex> hold(mChannel->mutex);
    *where = mChannel->pointer;
    *buttons = mChannel->buttons;
}

void ZWindow::SetMouseEventMask(ZView* view, uint32 mask, bool untilRelease)
{
    // A view has at most one entry; a new mask replaces the old one and moves it to the end, and a
    // mask of 0 just removes it.
    std::erase_if(mMaskedViews, [view](const MaskedView& masked) { return masked.view == view; });
    if (mask != 0)
        mMaskedViews.push_back(MaskedView{view, mask, untilRelease});
}

ZView* ZWindow::PointerTarget(ZPoint where) const
{
    // The newest view that asked for pointer events until release gets them wherever the pointer
    // is; walking backward finds it first.
    for (auto masked = mMaskedViews.rbegin(); masked != mMaskedViews.rend(); ++masked) {
        if (masked->untilRelease && (masked->mask & Z_POINTER_EVENTS) != 0)
            return masked->view;
    }
    return FindView(where);
}

// Returns a copy, so hooks may change the masks while the caller loops. The view that already got
// the event is passed as "except" to avoid a second delivery.
std::vector<ZView*> ZWindow::ViewsWithMask(uint32 mask, ZView* except) const
{
    std::vector<ZView*> views;
    for (const MaskedView& masked : mMaskedViews) {
        if ((masked.mask & mask) != 0 && masked.view != except &&
            std::find(views.begin(), views.end(), masked.view) == views.end())
            views.push_back(masked.view);
    }
    return views;
}

void ZWindow::HandleMouseDown(ZMessage* message)
{
    ZPoint where = message->GetPoint("where", ZPoint());
    if (!mActive) {
        HandleActivation(true);
        // The click that activates the window goes no further unless the window accepts first
        // clicks.
        if ((mFlags & Z_WILL_ACCEPT_FIRST_CLICK) == 0)
            return;
    }
    // Leftovers from an earlier press are dropped before the views are called, because MouseDown
    // may set a new mask for this press.
    std::erase_if(mMaskedViews, [](const MaskedView& masked) { return masked.untilRelease; });
    ZView* view = FindView(where);
    if (view != nullptr)
        view->MouseDown(view->ConvertFromWindow(where));
    for (ZView* other : ViewsWithMask(Z_POINTER_EVENTS, view)) {
        // An earlier hook may have taken this view out of the window.
        if (other->Window() == this)
            other->MouseDown(other->ConvertFromWindow(where));
    }
}

void ZWindow::HandleMouseUp(ZMessage* message)
{
    ZPoint where = message->GetPoint("where", ZPoint());
    // A view that holds the pointer gets the release even when it happens outside the view.
    ZView* view = PointerTarget(where);
    if (view != nullptr)
        view->MouseUp(view->ConvertFromWindow(where));
    for (ZView* other : ViewsWithMask(Z_POINTER_EVENTS, view)) {
        if (other->Window() == this)
            other->MouseUp(other->ConvertFromWindow(where));
    }
    // The masks end only after the release was delivered, since both lookups above depend on them.
    std::erase_if(mMaskedViews, [](const MaskedView& masked) { return masked.untilRelease; });
    // The drag goes on while another button is still down.
    if (uint32(message->GetInt32("buttons", 0)) == 0 && DragSession::IsActive())
        HandleDrop(ConvertToScreen(where));
}

void ZWindow::HandleMouseMoved(ZMessage* message)
{
    ZPoint where = message->GetPoint("where", ZPoint());
    ZMessage drag;
    const ZMessage* dragMessage = DragSession::CopyMessage(&drag) ? &drag : nullptr;
    ZView* under = FindView(where);
    ZView* tracker = PointerTarget(where);
    // The old view hears of the exit before the new one hears of the entry. Both get the same
    // point, each in its own coordinates.
    if (under != mLastMouseView) {
        if (mLastMouseView != nullptr)
            mLastMouseView->MouseMoved(mLastMouseView->ConvertFromWindow(where), Z_EXITED_VIEW, dragMessage);
        mLastMouseView = under;
        if (under != nullptr && under->Window() == this)
            under->MouseMoved(under->ConvertFromWindow(where), Z_ENTERED_VIEW, dragMessage);
    } else if (under != nullptr) {
        under->MouseMoved(under->ConvertFromWindow(where), Z_INSIDE_VIEW, dragMessage);
    }
    std::vector<ZView*> others = ViewsWithMask(Z_POINTER_EVENTS, under);
    // The tracker is added only if no mask lists it already, so each view gets one call per move;
    // "under" was served above and is excluded.
    if (tracker != nullptr && tracker != under && std::find(others.begin(), others.end(), tracker) == others.end())
        others.push_back(tracker);
    for (ZView* other : others) {
        if (other->Window() != this)
            continue;
        ZPoint point = other->ConvertFromWindow(where);
        other->MouseMoved(point, other->Bounds().Contains(point) ? Z_INSIDE_VIEW : Z_OUTSIDE_VIEW, dragMessage);
    }
}

void ZWindow::HandleWheel(ZMessage* message)
{
    ZPoint where;
    uint32 buttons;
    // The scroll goes to the view under the last known pointer position, not to the focus.
    GetPointer(&where, &buttons);
    if (ZView* view = FindView(where))
        view->MessageReceived(message);
}

// The view a key goes to: the message's own target when it is a view of this window, else
// the focus.
ZView* ZWindow::KeyView(ZHandler* target) const
{
    ZView* view = dynamic_cast<ZView*>(target);
    return (view != nullptr && view->Window() == this) ? view : mFocus;
}

void ZWindow::HandleKeyDown(ZMessage* message, ZHandler* target)
{
    // Shortcuts come first, so the focused view never sees a key that one used up.
    if (HandleShortcut(message))
        return;
    // A key message made by the program may carry the key as "byte" alone.
    char single[2] = {char(message->GetInt8("byte", int8(message->GetInt32("byte", 0)))), '\0'};
    // The fallback has one character at most; with no key data at all the text is empty and the
    // length 0.
    const char* bytes = message->GetString("bytes", single);
    int32 length = int32(strlen(bytes));
    uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
    // Option-Tab always moves the focus, even out of views that take Tab as text.
    if (bytes[0] == Z_TAB && (modifiers & Z_OPTION_KEY) != 0) {
        NavigateFocus((modifiers & Z_SHIFT_KEY) != 0);
        return;
    }
    ZView* view = KeyView(target);
    // Tab and Enter act on the window only when no view takes the key; otherwise the view decides
    // what they do.
    if (view != nullptr)
        view->KeyDown(bytes, length);
    else if (bytes[0] == Z_TAB)
        NavigateFocus((message->GetInt32("modifiers", 0) & Z_SHIFT_KEY) != 0);
    else if (bytes[0] == Z_ENTER)
        PressDefaultButton();
    for (ZView* other : ViewsWithMask(Z_KEYBOARD_EVENTS, view)) {
        if (other->Window() == this)
            other->KeyDown(bytes, length);
    }
}

void ZWindow::HandleKeyUp(ZMessage* message, ZHandler* target)
{
    const char* bytes = message->GetString("bytes", "");
    int32 length = int32(strlen(bytes));
    ZView* view = KeyView(target);
    // Shortcuts are not checked here, so a view can get the release of a key whose press went to a
    // shortcut.
    if (view != nullptr)
        view->KeyUp(bytes, length);
    for (ZView* other : ViewsWithMask(Z_KEYBOARD_EVENTS, view)) {
        if (other->Window() == this)
            other->KeyUp(bytes, length);
    }
}

// A drag ends: the window under the release point gets the drop.
void ZWindow::HandleDrop(ZPoint screenPoint)
{
    ZMessenger target;
    // Another window runs in its own thread, so it is reached only through the messenger filled in
    // here.
    ZWindow* window = WindowRoster::Get().WindowAtPoint(screenPoint, &target);
    if (window == this) {
        DeliverDrop(screenPoint);
    } else if (window != nullptr) {
        ZMessage message(kDropHere);
        message.AddPoint("where", screenPoint);
        // If the drop cannot be handed over, the session is ended here, or the drag would stay
        // active.
        if (target.SendMessage(&message, static_cast<ZHandler*>(nullptr), 0) != Z_OK)
            DragSession::Cancel();
    } else {
        DragSession::Cancel();
    }
}

void ZWindow::DeliverDrop(ZPoint screenPoint)
{
    ZMessage message;
    ZMessenger replyTo;
    // The drag may have ended before this message arrived; there is nothing to deliver then.
    if (!DragSession::Take(&message, &replyTo))
        return;
    ZView* view = FindView(ConvertFromScreen(screenPoint));
    message.MarkDropped(screenPoint);
    // With no view under the point the window itself gets the drop; answers go to the address that
    // came with the drag.
    ZMessenger(view != nullptr ? static_cast<ZHandler*>(view) : this).SendMessage(&message, replyTo, 0);
}

int32 ZWindow::CountWindows()
{
    return WindowRoster::Get().Count();
}

ZWindow* ZWindow::WindowAt(int32 index)
{
    return WindowRoster::Get().At(index);
}
