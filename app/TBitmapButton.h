#pragma once
// A toolbar picture button: its picture (ToolbarIcons) in the up, down or inactive state;
// pressing inside and releasing inside sends its message, releasing outside sends nothing.
// The stop button pulses while it is enabled (a page is loading).

#include "zel/interface/Control.h"

class TBitmapButton : public ZControl {
public:
    // Tint factors of the stop button's pulse, one per step.
    static constexpr int32 kPulseSteps = 26;
    static const float kPulseTable[kPulseSteps];
    static constexpr bigtime_t kPulseInterval = 100'000;

    TBitmapButton(ZRect frame, const char* name, int32 iconId, ZMessage* message, uint32 resizingMode);

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void SetEnabled(bool enabled) override;
    void MakeFocus(bool focus = true) override;
    void Pulse() override;

    int32 IconId() const { return mIconId; }
    int32 PulseStep() const { return mPulseStep; }
    // The state the picture shows now.
    bool ShowsPressed() const { return IsPressed(); }

private:
    int32 mIconId;
    int32 mPulseStep = 0;
    bigtime_t mLastPulse = 0;
};
