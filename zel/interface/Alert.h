#pragma once
// An alert: a small modal window with a message and one to three buttons. Go shows it and
// waits until a button is pressed (any thread may call it; the alert deletes itself) and
// answers the button's index, counted from the left. The last button is the default, so
// Enter presses it; SetShortcut gives any button a key of its own (Escape, say).
//
// With the offscreen display, answers can be scripted (DisplayTest::ScriptAlertAnswers):
// while one is waiting, Go takes it at once without showing the alert, and the alert's text
// is logged for the test to read.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zel/interface/Window.h"

class ZButton;
class ZInvoker;
class ZTextView;

enum alert_type : uint32 {
    Z_EMPTY_ALERT = 0,
    Z_INFO_ALERT,
    Z_IDEA_ALERT,
    Z_WARNING_ALERT,
    Z_STOP_ALERT,
};

enum button_width : uint32 {
    Z_WIDTH_AS_USUAL = 0,
    Z_WIDTH_FROM_WIDEST,
    Z_WIDTH_FROM_LABEL,
};

class ZAlert : public ZWindow {
public:
    ZAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width width = Z_WIDTH_AS_USUAL, alert_type type = Z_INFO_ALERT);
    ~ZAlert() override;

    // Shows the alert, waits for a button and answers its index (-1 when the alert closed
    // otherwise). The alert is gone afterwards.
    int32 Go();
    // Shows the alert and returns at once; the button pressed is sent through the invoker
    // (owned by the alert) with "which" (int32) added.
    status_t Go(ZInvoker* invoker);

    void SetShortcut(int32 index, char key);
    char Shortcut(int32 index) const;
    ZButton* ButtonAt(int32 index) const;
    int32 CountButtons() const { return int32(mButtons.size()); }
    ZTextView* TextView() const { return mText; }
    const char* Text() const;

    void MessageReceived(ZMessage* message) override;
    void DispatchMessage(ZMessage* message, ZHandler* target) override;
    // Releases the caller waiting in Go. A subclass's Quit runs first, so whatever it takes
    // from the alert's controls is in place when Go returns.
    void Quit() override;

    // The script of answers for the offscreen display (see above).
    static void ScriptAnswers(const std::vector<int32>& answers);
    static std::vector<std::string> TakeScriptedTexts();

private:
    struct Waiter;

    void Answer(int32 index);
    void ReleaseWaiter();
    // Hides the alert once answered or closed, before anyone hears of it.
    void LeaveScreen();
    void LayOut(button_width width, alert_type type);
    static bool TakeScriptedAnswer(const char* text, int32* answer);

    std::vector<ZButton*> mButtons;
    std::vector<char> mShortcuts;
    ZTextView* mText = nullptr;
    std::shared_ptr<Waiter> mWaiter;
    std::unique_ptr<ZInvoker> mInvoker;
};
