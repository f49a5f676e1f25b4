#pragma once
// The seam between the site-password store and the window that asks the user for a user
// name and password. The application implements PasswordDialog with its window and
// installs it at start-up; the store opens it through RunPasswordDialog, which admits one
// dialog at a time and keeps the asking network thread waiting until the user answers.
// While no dialog is installed (tests, the command-line fetcher) every question counts as
// cancelled.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

enum class CredentialKind { HTTP, FTP };

// What the dialog shows: the realm of the challenge (for FTP the host), the host that asks
// and whether the connection to it is secure.
struct PasswordPrompt {
    ZString realm;
    ZString host;
    bool secure = false;
    CredentialKind kind = CredentialKind::HTTP;
};

struct PasswordAnswer {
    bool confirmed = false;
    ZString user;
    ZString password;
    bool remember = false;  // the "Remember password" box
};

// Where the dialog leaves its answer. Answer is called once, from any thread (the
// dialog's window thread); later calls are ignored.
class PasswordReply {
public:
    void Answer(const PasswordAnswer& answer);
    // Waits for the answer; false (nothing answered) when the waiting thread is cancelled.
    bool Wait(PasswordAnswer* answer);

private:
    std::mutex mLock;
    std::condition_variable mAnswered;
    bool mDone = false;
    PasswordAnswer mAnswer;
};

class PasswordDialog {
public:
    virtual ~PasswordDialog() = default;

    // Shows a dialog for the prompt and returns at once; the dialog answers `reply` when it
    // closes, whichever way (the asker may have stopped waiting by then, which is why the
    // reply is shared). An error means no dialog was shown (the question counts as
    // cancelled).
    virtual status_t Open(const PasswordPrompt& prompt, std::shared_ptr<PasswordReply> reply) = 0;

    // Not owned; null removes the dialog. It must outlive every question.
    static void Install(PasswordDialog* dialog);
    static PasswordDialog* Installed();

    // Held while a dialog is open: a second question waits here for the first to close.
    static ZLocker sPasswordLock;
};

// Opens the installed dialog and waits for the user. True when the user confirmed; for FTP
// an empty password counts as cancelled.
bool RunPasswordDialog(const PasswordPrompt& prompt, PasswordAnswer* answer);
