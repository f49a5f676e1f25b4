#pragma once
// The location field ("url"): Enter opens what was typed (TypedURL) in the window's content
// view and leaves the whole text selected; the document view posts the shown page's address
// ('html'), which replaces the text unless the user has typed since the last one.

#include "zel/interface/TextControl.h"

class URLTextControl : public ZTextControl {
public:
    explicit URLTextControl(ZRect frame);

    void AttachedToWindow() override;
    void MessageReceived(ZMessage* message) override;
    status_t Invoke(const ZMessage* message = nullptr) override;
    void Draw(ZRect updateRect) override;

    bool IsTyped() const { return mTyped; }

private:
    bool mTyped = false;
    bool mSettingText = false;
};
