#pragma once
// The strip at the top of a browser window ("URLView"): the page icon, the location field
// and the picture buttons Back, Forward, Stop, Reload, Search (when preference "SearchURL" is
// set) and Home, which send the navigation commands to the content view.

#include "zel/interface/View.h"

class TBitmapButton;
class URLTextControl;

enum : uint32 {
    kGoBackCommand = 100,
    kGoForwardCommand = 101,
    kStopLoadingCommand = 102,
    kReloadCommand = 103,
    kGoHomeCommand = 104,
    kGoSearchCommand = 105,
};

class URLView : public ZView {
public:
    static constexpr float kHeight = 27;
    enum ButtonIndex : int32 { kBack = 0, kForward, kStop, kReload, kHome, kSearch, kButtonCount };

    URLView(ZRect frame, const char* name);

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void FrameResized(float width, float height) override;
    // A press on the page icon drags the field's address out as a link.
    void MouseDown(ZPoint where) override;
    void MessageReceived(ZMessage* message) override;

    static constexpr ZRect kPageIconRect{5, 5, 21, 21};

    void SetTargetForButtons(ZHandler* handler);
    // Other indexes are ignored, and so is a button the strip does not have.
    void SetButtonEnabled(int32 index, bool enabled);
    TBitmapButton* Button(int32 index) const;
    URLTextControl* TextControl() const { return mTextControl; }

private:
    void InitData();

    URLTextControl* mTextControl = nullptr;
    float mLastWidth;
};
