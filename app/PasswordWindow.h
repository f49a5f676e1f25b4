#pragma once
// The password dialog: a modal window without title, centred on the screen, holding one
// PasswordPanel. It answers its reply when it is gone, whichever way it closed (OK, Cancel,
// Escape, or the application quitting), so the network thread that asked waits until the
// window no longer exists, and at most one exists at a time.

#include <atomic>
#include <memory>

#include "net/PasswordDialog.h"
#include "zel/interface/Window.h"

class PasswordWindow : public ZWindow {
public:
    static constexpr float kWidth = 260;
    static constexpr float kMinHeight = 180;

    PasswordWindow(const PasswordPrompt& prompt, std::shared_ptr<PasswordReply> reply);
    ~PasswordWindow() override;

    // Whether a password window exists.
    static bool Running() { return sRunning.load(); }

    void DispatchMessage(ZMessage* message, ZHandler* target) override;

private:
    static std::atomic<bool> sRunning;

    std::shared_ptr<PasswordReply> mReply;
    PasswordAnswer mAnswer;  // filled by the panel's OK
};

// Makes the password window the dialog the site-password store opens. The application calls
// it once at start-up; the dialog lives as long as the process.
void InstallPasswordWindow();
