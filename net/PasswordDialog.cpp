/*
 * Asks for credentials by opening the installed dialog and blocking the calling thread on a reply
 * object that both sides share. The dialog pointer is atomic, a static lock lets one question
 * through at a time, and the reply's mutex and condition variable carry the answer between
 * threads.
 */
#include "net/PasswordDialog.h"

#include <atomic>

#include "zel/kernel/Clock.h"

namespace {

std::atomic<PasswordDialog*> sDialog{nullptr};

}  // namespace

ZLocker PasswordDialog::sPasswordLock("Password dialog");

void PasswordDialog::Install(PasswordDialog* dialog)
{
    sDialog.store(dialog);
}

PasswordDialog* PasswordDialog::Installed()
{
    return sDialog.load();
}

void PasswordReply::Answer(const PasswordAnswer& answer)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (mDone)
        return;
    mAnswer = answer;
    mDone = true;
    mAnswered.notify_all();
}

bool PasswordReply::Wait(PasswordAnswer* answer)
{
    // The user may take as long as they like; only cancelling the thread ends the wait.
    ZBlockingWait wait(mLock, mAnswered, Z_INFINITE_TIMEOUT);
    std::unique_lock<std::mutex> hold(mLock);
    // The condition is tested under the lock, so an answer given before the wait begins is not
    // missed.
    if (wait.Wait(hold, [this] { return mDone; }) != Z_OK)
        return false;
    *answer = mAnswer;
    return true;
}

bool RunPasswordDialog(const PasswordPrompt& prompt, PasswordAnswer* answer)
{
    *answer = PasswordAnswer();
    ZAutolock oneAtATime(PasswordDialog::sPasswordLock);
    // Read only once the lock is held, so a question that had to queue sees a dialog replaced or
    // removed meanwhile.
    PasswordDialog* dialog = PasswordDialog::Installed();
    if (!oneAtATime.IsLocked() || dialog == nullptr)
        return false;
    auto reply = std::make_shared<PasswordReply>();
    if (dialog->Open(prompt, reply) != Z_OK || !reply->Wait(answer))
        return false;
    return answer->confirmed && (prompt.kind == CredentialKind::HTTP || !answer->password.IsEmpty());
}
