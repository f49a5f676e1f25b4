/*
 * Builds a modal window from a text and up to three labels and turns a button press into an index.
 * The press travels as a message from the button to MessageReceived and on to Answer, which stores
 * or sends the index and calls Quit. The blocking Go sleeps on a Waiter it shares with the alert
 * until ReleaseWaiter wakes it; the other Go leaves the result to an invoker. Both try the script
 * before showing the window; its answers and logged texts are static lists guarded by one mutex.
 */
#include "zel/interface/Alert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "zel/app/ZInvoker.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Button.h"
#include "zel/interface/DisplayBackEnd.h"
#include "zel/interface/Screen.h"
#include "zel/interface/TextView.h"

namespace {

constexpr uint32 kButtonPressed = '_ALB';
constexpr float kWidth = 310;
constexpr float kInset = 10;
constexpr float kMarkWidth = 40;  // where the type's mark sits, left of the text

std::mutex& ScriptLock()
{
    // Allocated and never deleted, like the two lists below, so that they stay usable while static
    // objects are destroyed at exit.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<int32>& ScriptedAnswers()
{
    static auto* answers = new std::vector<int32>;
    return *answers;
}

std::vector<std::string>& ScriptedTexts()
{
    static auto* texts = new std::vector<std::string>;
    return *texts;
}

rgb_color MarkColor(alert_type type)
{
    switch (type) {
    case Z_WARNING_ALERT: return make_color(240, 190, 0);
    case Z_STOP_ALERT: return make_color(200, 30, 30);
    case Z_IDEA_ALERT: return make_color(60, 160, 60);
    default: return make_color(60, 110, 200);
    }
}

// The type's mark: a coloured square at the left of the alert.
class AlertMark : public ZView {
public:
    AlertMark(ZRect frame, alert_type type) : ZView(frame, "_mark_", Z_FOLLOW_LEFT_TOP, Z_WILL_DRAW), mType(type)
    {
        SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    }
    void Draw(ZRect) override
    {
        if (mType == Z_EMPTY_ALERT)
            return;
        SetHighColor(MarkColor(mType));
        FillRect(ZRect(0, 0, 23, 23));
    }

private:
    alert_type mType;
};

}  // namespace

// Held by shared_ptr from both Go and the alert, because the alert may be deleted before the
// caller wakes and reads the answer. The answer stays -1 unless a button sets it.
struct ZAlert::Waiter {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    int32 answer = -1;
};

ZAlert::ZAlert(const char* title, const char* text, const char* button0, const char* button1, const char* button2,
               button_width width, alert_type type)
    : ZWindow(ZRect(0, 0, kWidth - 1, 99), title, Z_MODAL_WINDOW_LOOK, Z_MODAL_APP_WINDOW_FEEL,
              Z_NOT_RESIZABLE | Z_NOT_ZOOMABLE | Z_NOT_MINIMIZABLE)
{
    ZView* back = new ZView(Bounds(), "_back_", Z_FOLLOW_ALL, Z_WILL_DRAW);
    back->SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    AddChild(back);
    if (type != Z_EMPTY_ALERT)
        back->AddChild(new AlertMark(ZRect(kInset, kInset, kInset + 23, kInset + 23), type));
    // With a mark the text starts at x = 10 + 40 = 50, without one at 10.
    float left = type != Z_EMPTY_ALERT ? kInset + kMarkWidth : kInset;
    ZRect textFrame(left, kInset, kWidth - 1 - kInset, kInset + 40);
    mText = new ZTextView(textFrame, "_text_", textFrame.OffsetToCopy(0, 0), Z_FOLLOW_LEFT_RIGHT, Z_WILL_DRAW);
    mText->SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    mText->MakeEditable(false);
    mText->MakeSelectable(false);
    mText->SetText(text != nullptr ? text : "");
    back->AddChild(mText);
    // The first null label ends the row: a third label after a null second one is not used.
    for (const char* label : {button0, button1, button2}) {
        if (label == nullptr)
            break;
        ZMessage* pressed = new ZMessage(kButtonPressed);
        // The count before the push is this button's index, so the first button sends 0.
        // mShortcuts grows in step, which lets one index serve both vectors.
        pressed->AddInt32("which", int32(mButtons.size()));
        ZButton* button = new ZButton(ZRect(0, 0, 74, 24), label, label, pressed);
        button->SetTarget(this);
        mButtons.push_back(button);
        mShortcuts.push_back(0);
        back->AddChild(button);
    }
    LayOut(width, type);
}

ZAlert::~ZAlert()
{
    ReleaseWaiter();
}

void ZAlert::LayOut(button_width width, alert_type)
{
    // The text view is as tall as its lines; the buttons sit below it at the right.
    float textHeight = mText->TextHeight(0, mText->CountLines() - 1);
    // The minimum of 24 keeps the buttons below the mark, whose square is 24 pixels high, even
    // when the text is a single short line.
    mText->ResizeTo(mText->Frame().Width(), std::max(textHeight, 24.0f));
    float widest = 0;
    for (ZButton* button : mButtons) {
        float preferred;
        button->GetPreferredSize(&preferred, nullptr);
        widest = std::max(widest, preferred);
    }
    float right = kWidth - 1 - kInset;
    float top = mText->Frame().bottom + kInset;
    float height = 0;
    // Buttons are placed from the right edge leftwards, the last one first. With right = 299 and a
    // width of 75, a button covers x 225 to 299 and the next one ends at 299 - 83 = 216, which
    // leaves 8 pixels between them.
    for (auto button = mButtons.rbegin(); button != mButtons.rend(); ++button) {
        float preferred, buttonHeight;
        (*button)->GetPreferredSize(&preferred, &buttonHeight);
        float buttonWidth = width == Z_WIDTH_FROM_WIDEST ? widest : (width == Z_WIDTH_FROM_LABEL ? preferred : std::max(preferred, 75.0f));
        (*button)->MoveTo(right - buttonWidth + 1, top);
        (*button)->ResizeTo(buttonWidth - 1, buttonHeight - 1);
        right -= buttonWidth + 8;
        height = std::max(height, buttonHeight);
    }
    ResizeTo(kWidth - 1, top + height + kInset - 1);
    ZRect screen = ZScreen().Frame();
    // Centred across the screen, with a third of the spare height above the alert.
    MoveTo(std::floor((screen.Width() - Frame().Width()) / 2), std::floor((screen.Height() - Frame().Height()) / 3));
}

const char* ZAlert::Text() const
{
    return mText->Text();
}

ZButton* ZAlert::ButtonAt(int32 index) const
{
    return index >= 0 && index < CountButtons() ? mButtons[size_t(index)] : nullptr;
}

void ZAlert::SetShortcut(int32 index, char key)
{
    if (index >= 0 && index < CountButtons())
        mShortcuts[size_t(index)] = key;
}

char ZAlert::Shortcut(int32 index) const
{
    return index >= 0 && index < CountButtons() ? mShortcuts[size_t(index)] : 0;
}

int32 ZAlert::Go()
{
    int32 scripted;
    // The scripted path skips Show but still quits, so the alert is used up just as if a button
    // had been pressed.
    if (TakeScriptedAnswer(Text(), &scripted)) {
        Lock();
        Quit();
        return scripted;
    }
    auto waiter = std::make_shared<Waiter>();
    Lock();
    // Set before Show, so that the waiter is in place before a button can be pressed.
    mWaiter = waiter;
    if (!mButtons.empty())
        mButtons.back()->MakeDefault(true);
    Unlock();
    Show();
    // From here on only the local waiter is touched, since the alert can be deleted at any moment.
    // The done flag covers an answer that came before the wait began.
    std::unique_lock<std::mutex> hold(waiter->lock);
    waiter->answered.wait(hold, [&waiter] { return waiter->done; });
    return waiter->answer;
}

status_t ZAlert::Go(ZInvoker* invoker)
{
    mInvoker.reset(invoker);
    int32 scripted;
    if (TakeScriptedAnswer(Text(), &scripted)) {
        // The alert owns the invoker, so it is used before Quit. Sending a copy leaves the
        // invoker's own message without the added field.
        if (mInvoker != nullptr && mInvoker->Message() != nullptr) {
            ZMessage message(*mInvoker->Message());
            message.AddInt32("which", scripted);
            mInvoker->Invoke(&message);
        }
        Lock();
        Quit();
        return Z_OK;
    }
    Lock();
    if (!mButtons.empty())
        mButtons.back()->MakeDefault(true);
    Unlock();
    Show();
    return Z_OK;
}

void ZAlert::DispatchMessage(ZMessage* message, ZHandler* target)
{
    if (message->what == Z_KEY_DOWN) {
        const char* bytes = message->GetString("bytes", "");
        // A shortcut is one char, so only a key that yields exactly one byte can match; longer
        // sequences go on to the window. If two buttons share a key, the lower index wins, and 0
        // stands for no shortcut.
        for (int32 i = 0; i < CountButtons() && bytes[0] != '\0' && bytes[1] == '\0'; i++) {
            if (mShortcuts[size_t(i)] != 0 && mShortcuts[size_t(i)] == bytes[0]) {
                mButtons[size_t(i)]->Invoke();
                // A matched key stops here, so the window does not handle it a second time.
                return;
            }
        }
    }
    ZWindow::DispatchMessage(message, target);
}

void ZAlert::MessageReceived(ZMessage* message)
{
    if (message->what == kButtonPressed)
        Answer(message->GetInt32("which", -1));
    else
        ZWindow::MessageReceived(message);
}

// Records the index but leaves done false, so Go keeps sleeping until Quit reaches ReleaseWaiter.
// Without an invoker message or a waiter, the step for it is skipped.
void ZAlert::Answer(int32 index)
{
    LeaveScreen();
    if (mInvoker != nullptr && mInvoker->Message() != nullptr) {
        ZMessage message(*mInvoker->Message());
        message.AddInt32("which", index);
        mInvoker->Invoke(&message);
    }
    if (mWaiter != nullptr) {
        std::lock_guard<std::mutex> hold(mWaiter->lock);
        mWaiter->answer = index;
    }
    Quit();
}

void ZAlert::Quit()
{
    // The waiting caller is released only here, so that a subclass's Quit has taken what it
    // reads from the alert before the caller goes on (closed without a button: -1). The alert
    // leaves the screen first: once Go has returned, the answered alert must not be taken for
    // a later one still to be answered.
    LeaveScreen();
    ReleaseWaiter();
    ZWindow::Quit();
}

void ZAlert::LeaveScreen()
{
    // Answer calls this and then Quit does again; the test spares the second call another Hide.
    if (!IsHidden())
        Hide();
}

// Called from Quit and again from the destructor, which covers an alert deleted without Quit.
// Dropping mWaiter makes the later call do nothing.
void ZAlert::ReleaseWaiter()
{
    if (mWaiter == nullptr)
        return;
    std::lock_guard<std::mutex> hold(mWaiter->lock);
    mWaiter->done = true;
    mWaiter->answered.notify_all();
    mWaiter.reset();
}

void ZAlert::ScriptAnswers(const std::vector<int32>& answers)
{
    std::lock_guard<std::mutex> hold(ScriptLock());
    ScriptedAnswers() = answers;
}

std::vector<std::string> ZAlert::TakeScriptedTexts()
{
    std::lock_guard<std::mutex> hold(ScriptLock());
    // The exchange empties the log, so a text is handed out once.
    return std::exchange(ScriptedTexts(), {});
}

// Takes the oldest answer and logs the text under the same lock, so the two lists stay in step.
// With the script {1, 0} the first alert gets 1, the second 0, and a third finds the list empty
// and is shown. On false, *answer is left unset.
bool ZAlert::TakeScriptedAnswer(const char* text, int32* answer)
{
    if (strcmp(DisplayBackEnd::Get().Name(), "offscreen") != 0)
        return false;
    std::lock_guard<std::mutex> hold(ScriptLock());
    if (ScriptedAnswers().empty())
        return false;
    *answer = ScriptedAnswers().front();
    ScriptedAnswers().erase(ScriptedAnswers().begin());
    ScriptedTexts().push_back(text);
    return true;
}
