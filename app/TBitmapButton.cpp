/*
 * Draws a toolbar button by passing its icon id, state and tint to DrawToolbarIcon, and animates
 * the stop icon. The window's pulse drives the animation: Pulse moves mPulseStep on and
 * invalidates, and the next Draw looks that step up in kPulseTable. AttachedToWindow and
 * SetEnabled both request pulses, because the button may be enabled before it has a window whose
 * rate can be set.
 */
#include "app/TBitmapButton.h"

#include "app/ToolbarIcons.h"
#include "zel/interface/Window.h"
#include "zel/kernel/OS.h"

const float TBitmapButton::kPulseTable[kPulseSteps] = {1.1f, 1.1f, 1.1f, 1.2f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f,
    1.8f, 1.9f, 2.0f, 1.9f, 1.8f, 1.7f, 1.6f, 1.5f, 1.4f, 1.3f, 1.2f, 1.2f, 1.1f, 1.1f, 1.1f, 1.0f};

// An icon id outside 0..5, such as -1 or 6, is stored as kReloadIcon, so IconId() then returns 1.
TBitmapButton::TBitmapButton(ZRect frame, const char* name, int32 iconId, ZMessage* message, uint32 resizingMode)
    : ZControl(frame, name, "", message, resizingMode, Z_WILL_DRAW | Z_NAVIGABLE),
      mIconId(iconId < 0 || iconId > kSearchIcon ? kReloadIcon : iconId)
{
}

void TBitmapButton::AttachedToWindow()
{
    ZControl::AttachedToWindow();
    SetViewColor(Z_TRANSPARENT_32_BIT);
    SetLowColor(210, 210, 210);
    if (mIconId == kStopIcon && IsEnabled()) {
        SetFlags(Flags() | Z_PULSE_NEEDED);
        Window()->SetPulseRate(kPulseInterval);
    }
}

void TBitmapButton::Draw(ZRect updateRect)
{
    (void)updateRect;
    SetHighColor(210, 210, 210);
    FillRect(Bounds());
    IconState state = !IsEnabled() ? IconState::Inactive : IsPressed() ? IconState::Down : IconState::Up;
    // Only an enabled, unpressed stop icon is tinted: step 12 gives the peak of 2.0 and step 25
    // gives 1.0, the plain colour.
    float tint = mIconId == kStopIcon && state == IconState::Up ? kPulseTable[mPulseStep] : 1.0f;
    DrawToolbarIcon(this, mIconId, state, ZPoint(0, 0), tint);
    if (IsFocus() && IsEnabled()) {
        ZRect mark = Bounds().InsetByCopy(2, 2);
        mark.right -= 1;
        mark.bottom -= 1;
        SetHighColor(0, 0, 229);
        StrokeRect(mark);
    }
}

void TBitmapButton::SetEnabled(bool enabled)
{
    if (enabled == IsEnabled())
        return;
    if (!enabled && IsFocus())
        MakeFocus(false);
    ZControl::SetEnabled(enabled);
    if (mIconId == kStopIcon) {
        // Each change of state restarts the pulse at the table's first step.
        mPulseStep = 0;
        if (enabled) {
            SetFlags(Flags() | Z_PULSE_NEEDED);
            if (Window())
                Window()->SetPulseRate(kPulseInterval);
        } else {
            SetFlags(Flags() & ~uint32(Z_PULSE_NEEDED));
        }
    }
    if (Window())
        Invalidate();
}

void TBitmapButton::MakeFocus(bool focus)
{
    ZControl::MakeFocus(focus);
    if (Window())
        Invalidate();
}

void TBitmapButton::Pulse()
{
    if (mIconId != kStopIcon || !IsEnabled() || IsPressed())
        return;
    bigtime_t now = system_time();
    // The pulse rate belongs to the whole window, so pulses that come sooner than kPulseInterval
    // after the last step are skipped.
    if (now - mLastPulse < kPulseInterval)
        return;
    mPulseStep = mPulseStep >= kPulseSteps - 1 ? 0 : mPulseStep + 1;
    mLastPulse = now;
    Invalidate();
}
