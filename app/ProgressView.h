#pragma once
// The status line at the bottom of a browser window ("Progress"): one line of text from a
// ProgressText, and at its left end a padlock while the page came over a secure connection.
// The document view posts every change to it ('prog', 'prgs', 'prcl', 'prlk').

#include "app/ProgressText.h"
#include "zel/interface/View.h"

class ProgressView : public ZView {
public:
    static constexpr float kTextStart = 6;
    static constexpr float kTextStartWithPadlock = 19;

    ProgressView(ZRect frame, const char* name, uint32 resizingMode, bool showsPadlock);

    void AttachedToWindow() override;
    void MessageReceived(ZMessage* message) override;
    void Draw(ZRect updateRect) override;
    void MouseDown(ZPoint where) override;

    void SetStatus(int32 status, int32 done, int32 of);
    void SetStatusStr(const char* text);
    void ClearStatus();
    void SetDefaultStatus(const char* text);
    const char* GetStatus() const { return mText.Text(); }
    const char* GetDefaultStatus() const { return mText.DefaultText(); }
    bool IsSecure() const { return mSecure; }
    float TextStart() const { return mTextStart; }

private:
    // Redraws the part of the line the last change touched.
    void TextChanged(const ZString& old, bool changed);
    void DrawPadlock();

    ProgressText mText;
    float mTextStart;
    bool mShowsPadlock;
    bool mSecure = false;
};
