#include "app/PasswordWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/PasswordPanel.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Screen.h"

namespace {

ZRect CentredFrame(float width, float height)
{
    const ZRect screen = ZScreen().Frame();
    const float left = std::floor(screen.left + (screen.Width() + 1 - width) / 2);
    const float top = std::floor(screen.top + (screen.Height() + 1 - height) / 2);
    return ZRect(left, top, left + width - 1, top + height - 1);
}

// The first byte of a key message, which may carry it as "byte" alone.
char KeyByte(const ZMessage* message)
{
    const char* bytes = message->GetString("bytes", nullptr);
    return bytes != nullptr ? bytes[0] : char(message->GetInt8("byte", 0));
}

// The seam's side: each question gets a window of its own.
class WindowPasswordDialog : public PasswordDialog {
public:
    status_t Open(const PasswordPrompt& prompt, std::shared_ptr<PasswordReply> reply) override
    {
        // The store admits one question at a time; a caller going round it gets no window.
        if (PasswordWindow::Running())
            return Z_NOT_ALLOWED;
        (new PasswordWindow(prompt, std::move(reply)))->Show();
        return Z_OK;
    }
};

}  // namespace

std::atomic<bool> PasswordWindow::sRunning{false};

PasswordWindow::PasswordWindow(const PasswordPrompt& prompt, std::shared_ptr<PasswordReply> reply)
    : ZWindow(ZRect(0, 0, kWidth - 1, kMinHeight - 1), "", Z_MODAL_WINDOW_LOOK, Z_MODAL_APP_WINDOW_FEEL,
              Z_NOT_RESIZABLE | Z_NOT_ZOOMABLE | Z_NOT_MINIMIZABLE | Z_NOT_CLOSABLE),
      mReply(std::move(reply))
{
    sRunning.store(true);
    PasswordPanel* panel = new PasswordPanel(kWidth, prompt, &mAnswer);
    const float height = std::max(kMinHeight, panel->Frame().Height() + 1);
    const ZRect frame = CentredFrame(kWidth, height);
    MoveTo(frame.LeftTop());
    ResizeTo(frame.Width(), frame.Height());
    panel->ResizeTo(Bounds().Width(), Bounds().Height());
    AddChild(panel);
}

PasswordWindow::~PasswordWindow()
{
    // Gone first, then answered: the next question may open its window at once.
    sRunning.store(false);
    mReply->Answer(mAnswer);
    explicit_bzero(mAnswer.password.LockBuffer(mAnswer.password.Length()), size_t(mAnswer.password.Length()));
    mAnswer.password.UnlockBuffer(0);
}

void PasswordWindow::DispatchMessage(ZMessage* message, ZHandler* target)
{
    // Escape cancels, wherever the focus is.
    if (message->what == Z_KEY_DOWN && KeyByte(message) == Z_ESCAPE) {
        if (ZView* panel = FindView("PasswordPanel"))
            PostMessage(PasswordPanel::kCancel, panel);
        return;
    }
    ZWindow::DispatchMessage(message, target);
}

void InstallPasswordWindow()
{
    static WindowPasswordDialog* sDialog = new WindowPasswordDialog;
    PasswordDialog::Install(sDialog);
}
