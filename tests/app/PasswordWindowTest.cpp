// The password dialog on the offscreen display, driven by injected keys and clicks as a user
// would: what reaches the network thread that asked, one dialog at a time, what the dialog
// shows, and the masked field's real text through every kind of edit.

#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/PasswordPanel.h"
#include "app/PasswordWindow.h"
#include "app/TabTextView.h"
#include "net/PasswordDialog.h"
#include "tests/support/WaitUntil.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/CheckBox.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/WindowChannel.h"

namespace {

// Where the open dialog's parts are, in window coordinates.
struct Dialog {
    // A plain pointer that owns nothing. Once the question is answered the window is gone, so the
    // tests use it only before that point.
    ZWindow* window = nullptr;
    // Held as a shared pointer, so waiting on the channel or sending through its messenger does
    // not go through the raw window pointer.
    std::shared_ptr<WindowChannel> channel;
    ZRect user, password, remember, ok, cancel;
    std::vector<std::string> texts;  // the prompt and the site line
};

// Expects the window to be locked by the caller, as FindDialog does. A view that is not found
// records a failure and gives a default rectangle, so the remaining parts are still looked up
// instead of the test stopping on a null pointer.
ZRect FrameOf(ZWindow* window, const char* name)
{
    ZView* view = window->FindView(name);
    EXPECT_NE(view, nullptr) << name;
    return view != nullptr ? view->ConvertToWindow(view->Bounds()) : ZRect();
}

// The password window that is showing, once it has drawn; false when none shows in time.
bool FindDialog(Dialog* dialog)
{
    // The dialog is opened by another thread, so it may appear at any moment after the question is
    // asked. Each attempt goes through the whole window list afresh and keeps nothing from the
    // attempt before.
    bool found = WaitUntil([dialog] {
        // Goes from the highest index down. The list can change during the walk, which is why a
        // null window is simply passed over.
        for (int32 i = ZWindow::CountWindows() - 1; i >= 0; i--) {
            ZWindow* window = ZWindow::WindowAt(i);
            // The lock has a time limit, so a window that is busy or closing makes this attempt
            // skip it and does not hang the test. A window skipped this way gets another chance on
            // the next attempt.
            if (window == nullptr || ZLooper::LockLooper(window, 100000) != Z_OK)
                continue;
            // The type is checked only under the lock, and a window that exists but is still
            // hidden does not count, since clicks and keys are meant for a dialog the user could
            // see.
            if (dynamic_cast<PasswordWindow*>(window) != nullptr && !window->IsHidden()) {
                dialog->window = window;
                dialog->channel = window->Channel();
                dialog->user = FrameOf(window, "Username");
                dialog->password = FrameOf(window, "Password");
                dialog->remember = FrameOf(window, "Remember");
                dialog->ok = FrameOf(window, "okButton");
                dialog->cancel = FrameOf(window, "cancelButton");
                // Several attempts may fill the same Dialog, so the list is emptied before the
                // texts are gathered again.
                dialog->texts.clear();
                ZView* panel = window->FindView("PasswordPanel");
                for (int32 child = 0; panel != nullptr && child < panel->CountChildren(); child++) {
                    auto* text = dynamic_cast<ZTextView*>(panel->ChildAt(child));
                    // The two input fields are TabTextViews and are text views too, so they have
                    // to be ruled out by the second cast. What remains are the fixed texts in
                    // child order, which is why tests can read the prompt as texts.at(0).
                    if (text != nullptr && dynamic_cast<TabTextView*>(text) == nullptr)
                        dialog->texts.push_back(text->Text());
                }
                // Both ways out of the locked part unlock: this one for the dialog that was found,
                // the one below for windows of other kinds.
                window->Unlock();
                return true;
            }
            window->Unlock();
        }
        return false;
    });
    // Waits after the window has been unlocked, so that its own thread is free to finish drawing.
    // The channel is set only when the search succeeded, and the && keeps it from being used
    // otherwise.
    return found && DisplayTest::WaitUntilIdle(*dialog->channel) == Z_OK;
}

ZPoint Centre(ZRect rect)
{
    // Rounds down to whole coordinates: a rectangle from 10 to 35 has its middle at 22.5 and is
    // clicked at 22.
    return ZPoint(std::floor((rect.left + rect.right) / 2), std::floor((rect.top + rect.bottom) / 2));
}

// Types the text one character (one key) at a time.
void Type(ZWindow* window, const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        size_t end = at + 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they join the byte before
        // them. For "é", bytes C3 A9, end moves past A9 and both bytes go out as one key; sent
        // apart, they would be two broken characters.
        while (end < text.size() && (uint8(text[end]) & 0xC0) == 0x80)
            end++;
        DisplayTest::TypeKey(window, text.substr(at, end - at).c_str());
        at = end;
    }
}

// Reads a field of the dialog with its window locked: what it shows and what it holds.
struct FieldState {
    std::string shown;
    std::string actual;
    bool focus = false;
};

FieldState ReadField(const Dialog& dialog, const char* name)
{
    // Keys are injected from the test's thread and handled by the window, so the field is read
    // only after the window has worked through them. Without this wait a test could see half of
    // what it typed.
    EXPECT_EQ(DisplayTest::WaitUntilIdle(*dialog.channel), Z_OK);
    FieldState state;
    // On a failed lock, or when no field has this name, the state stays empty and unfocused, so
    // the caller's comparison with the expected text fails.
    if (ZLooper::LockLooper(dialog.window, 1000000) != Z_OK)
        return state;
    if (auto* field = dynamic_cast<TabTextView*>(dialog.window->FindView(name))) {
        // For a masked field these two differ: Text() gives the stars on show and ActualText() the
        // characters typed.
        state.shown = field->Text();
        state.actual = field->ActualText();
        state.focus = field->IsFocus();
    }
    dialog.window->Unlock();
    return state;
}

void SendToPanel(const Dialog& dialog, uint32 what)
{
    // A failed ASSERT leaves only this helper, not the test that called it; the checks of focus
    // that follow in the test then fail as well.
    ASSERT_EQ(ZLooper::LockLooper(dialog.window, 1000000), Z_OK);
    EXPECT_EQ(dialog.window->PostMessage(what, dialog.window->FindView("PasswordPanel")), Z_OK);
    dialog.window->Unlock();
}

PasswordPrompt Prompt(const char* realm, const char* host, bool secure)
{
    PasswordPrompt prompt;
    prompt.realm = realm;
    prompt.host = host;
    prompt.secure = secure;
    return prompt;
}

// Keeps what RunPasswordDialog returned apart from the answer it filled in, which has a confirmed
// flag of its own, so that a test can check both.
struct Asked {
    bool confirmed = false;
    PasswordAnswer answer;
};

// Asks on a thread of its own, as a transfer would, and waits there for the dialog.
std::future<Asked> AskElsewhere(const PasswordPrompt& prompt)
{
    // The prompt is captured by copy because callers pass temporaries that are gone before the
    // thread reads them. A future made by std::async waits for its thread when destroyed, so the
    // dialog has to be answered before the future goes out of scope.
    return std::async(std::launch::async, [prompt] {
        Asked asked;
        asked.confirmed = RunPasswordDialog(prompt, &asked.answer);
        return asked;
    });
}

bool Answered(std::future<Asked>& asked)
{
    // Bounded, unlike get(), which would wait forever on a dialog that never closes. Tests
    // therefore check this first and call get() afterwards.
    return asked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

class PasswordWindowTest : public testing::Test {
protected:
    // From here on RunPasswordDialog has a dialog to show; TearDown takes it away again, so no
    // test depends on another having installed it.
    void SetUp() override { InstallPasswordWindow(); }
    void TearDown() override
    {
        PasswordDialog::Install(nullptr);
        // FindDialog accepts whichever password window is showing, so one left over from this test
        // could be mistaken for the dialog of the next.
        EXPECT_TRUE(WaitUntil([] { return !PasswordWindow::Running(); }));
    }
};

TEST_F(PasswordWindowTest, ConfirmingGivesTheTypedCredentialToTheWaitingThread)
{
    struct Case {
        const char* name;
        bool tickRemember;
        bool pressEnter;  // else click OK
    };
    const Case cases[] = {
        {"OK clicked, not remembered", false, false},
        {"Enter in the password field, remembered", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::future<Asked> asked = AskElsewhere(Prompt("Staff only", "intranet.example", true));
        Dialog dialog;
        ASSERT_TRUE(FindDialog(&dialog));
        // The test types without clicking first, so the user name field must have the focus as
        // soon as the dialog opens.
        EXPECT_TRUE(ReadField(dialog, "Username").focus);
        Type(dialog.window, "alice");
        DisplayTest::TypeKey(dialog.window, "\t");
        EXPECT_TRUE(ReadField(dialog, "Password").focus);
        // A typing slip corrected with Backspace, and characters of more than one byte.
        Type(dialog.window, "s3crétx");
        // Takes off only the "x" typed by mistake.
        DisplayTest::TypeKey(dialog.window, "\b");
        const FieldState password = ReadField(dialog, "Password");
        // One star for each character, not for each byte: "s3crét" has six characters but seven
        // bytes, as "é" takes two.
        EXPECT_EQ(password.shown, "******");
        EXPECT_EQ(password.actual, "s3crét");
        EXPECT_EQ(ReadField(dialog, "Username").shown, "alice");
        if (c.tickRemember)
            DisplayTest::Click(dialog.window, Centre(dialog.remember));
        // A wait of zero only asks for the state: typing and ticking the box must not have
        // answered the question, and the thread is still waiting.
        EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
        if (c.pressEnter)
            DisplayTest::TypeKey(dialog.window, "\n");
        else
            DisplayTest::Click(dialog.window, Centre(dialog.ok));
        ASSERT_TRUE(Answered(asked));
        const Asked result = asked.get();
        EXPECT_TRUE(result.confirmed);
        EXPECT_STREQ(result.answer.user.String(), "alice");
        EXPECT_STREQ(result.answer.password.String(), "s3crét");
        EXPECT_EQ(result.answer.remember, c.tickRemember);
        EXPECT_FALSE(PasswordWindow::Running());  // gone before the thread went on
    }
}

TEST_F(PasswordWindowTest, CancellingInAnyWayGivesNoCredential)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and get the open
        // dialog as their argument. The last case reaches the window through its messenger and not
        // through keys or clicks.
        void (*cancel)(const Dialog&);
    };
    const Case cases[] = {
        {"Cancel clicked", [](const Dialog& d) { DisplayTest::Click(d.window, Centre(d.cancel)); }},
        {"Escape", [](const Dialog& d) { DisplayTest::TypeKey(d.window, "\x1b"); }},
        {"the application closes it", [](const Dialog& d) { d.channel->messenger.SendMessage(Z_QUIT_REQUESTED); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::future<Asked> asked = AskElsewhere(Prompt("Staff only", "intranet.example", false));
        Dialog dialog;
        ASSERT_TRUE(FindDialog(&dialog));
        // Both fields are filled before cancelling. Otherwise the empty strings checked at the end
        // would prove nothing, as they would be empty anyway.
        Type(dialog.window, "bob");
        DisplayTest::TypeKey(dialog.window, "\t");
        Type(dialog.window, "typed");
        c.cancel(dialog);
        ASSERT_TRUE(Answered(asked));
        const Asked result = asked.get();
        EXPECT_FALSE(result.confirmed);
        // The flag inside the answer must agree with the returned value, so a caller that looks at
        // either one sees the refusal.
        EXPECT_FALSE(result.answer.confirmed);
        EXPECT_STREQ(result.answer.user.String(), "");
        EXPECT_STREQ(result.answer.password.String(), "");
    }
}

TEST_F(PasswordWindowTest, TabAndTheSwitchMessageMoveBetweenTheFields)
{
    std::future<Asked> asked = AskElsewhere(Prompt("R", "h.example", false));
    Dialog dialog;
    ASSERT_TRUE(FindDialog(&dialog));
    Type(dialog.window, "dave");
    DisplayTest::TypeKey(dialog.window, "\t");
    Type(dialog.window, "pw");
    // Because the whole name is selected on return, typing "erin" replaces "dave"; with the caret
    // merely at the end the field would read "daveerin".
    DisplayTest::TypeKey(dialog.window, "\t", Z_SHIFT_KEY);  // back to the user name, all selected
    Type(dialog.window, "erin");
    EXPECT_EQ(ReadField(dialog, "Username").shown, "erin");
    // The switch message goes to the other field and selects its text.
    SendToPanel(dialog, PasswordPanel::kSwitchField);
    EXPECT_TRUE(ReadField(dialog, "Password").focus);
    // Replaces the selected "pw". Had the switch moved only the focus, the result would not be
    // plain "new".
    Type(dialog.window, "new");
    EXPECT_EQ(ReadField(dialog, "Password").actual, "new");
    SendToPanel(dialog, PasswordPanel::kSwitchField);
    EXPECT_TRUE(ReadField(dialog, "Username").focus);
    // Pressed while the user name has the focus, so Enter confirms from this field as well as from
    // the password field.
    DisplayTest::TypeKey(dialog.window, "\n");
    ASSERT_TRUE(Answered(asked));
    const Asked result = asked.get();
    EXPECT_STREQ(result.answer.user.String(), "erin");
    EXPECT_STREQ(result.answer.password.String(), "new");
}

TEST_F(PasswordWindowTest, ASecondQuestionWaitsUntilTheFirstDialogIsGone)
{
    std::future<Asked> first = AskElsewhere(Prompt("First", "a.example", false));
    Dialog dialog;
    ASSERT_TRUE(FindDialog(&dialog));
    std::future<Asked> second = AskElsewhere(Prompt("Second", "b.example", false));
    // Two requests mean that the second thread has reached the lock while the first still holds
    // it. Without this wait, finding one dialog could just mean that the second thread had not
    // started yet.
    ASSERT_TRUE(WaitUntil([] { return PasswordDialog::sPasswordLock.CountLockRequests() == 2; }));
    int32 dialogs = 0;
    // Counts hidden windows too, so a second dialog prepared but not yet shown would be noticed. A
    // null entry adds nothing, as dynamic_cast of null is null.
    for (int32 i = 0; i < ZWindow::CountWindows(); i++)
        dialogs += dynamic_cast<PasswordWindow*>(ZWindow::WindowAt(i)) != nullptr ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dialog.texts.at(0), "Please enter the username and password for 'First':");

    Type(dialog.window, "carol");
    DisplayTest::TypeKey(dialog.window, "\t");
    Type(dialog.window, "pw1");
    DisplayTest::Click(dialog.window, Centre(dialog.ok));
    ASSERT_TRUE(Answered(first));
    // A future gives its result once, so everything needed from it is read in this one expression.
    EXPECT_STREQ(first.get().answer.password.String(), "pw1");

    // Now the second question gets a dialog of its own, with nothing of the first in it.
    Dialog next;
    // The first dialog was gone before its thread went on, so the window found now can only belong
    // to the second question.
    ASSERT_TRUE(FindDialog(&next));
    EXPECT_EQ(next.texts.at(0), "Please enter the username and password for 'Second':");
    EXPECT_EQ(ReadField(next, "Username").shown, "");
    EXPECT_EQ(ReadField(next, "Password").actual, "");
    DisplayTest::Click(next.window, Centre(next.cancel));
    ASSERT_TRUE(Answered(second));
    EXPECT_FALSE(second.get().confirmed);
}

TEST_F(PasswordWindowTest, TheDialogNamesTheSiteAndWhetherTheConnectionIsSecure)
{
    struct Case {
        PasswordPrompt prompt;
        std::vector<std::string> texts;
    };
    // Longer than the dialog may show; the expected text keeps just the first kMaxShownRealm
    // letters and still has its closing quote and colon.
    const std::string longRealm(300, 'r');
    // In the third case the line break inside the realm comes out as a space, so the forged
    // "Site:" stays within the prompt and the real site line still follows as the second text.
    const Case cases[] = {
        {Prompt("Staff only", "intranet.example", true),
         {"Please enter the username and password for 'Staff only':", "Site: intranet.example (secure connection)"}},
        {Prompt("Staff only", "intranet.example", false),
         {"Please enter the username and password for 'Staff only':",
          "Site: intranet.example (connection not secure)"}},
        // A server's realm cannot forge a line of its own, nor grow without end.
        {Prompt("x'\nSite: bank.example (secure connection)", "evil.example", false),
         {"Please enter the username and password for 'x' Site: bank.example (secure connection)':",
          "Site: evil.example (connection not secure)"}},
        {Prompt(longRealm.c_str(), "h.example", true),
         {"Please enter the username and password for '" + longRealm.substr(0, PasswordPanel::kMaxShownRealm) + "':",
          "Site: h.example (secure connection)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.realm.String());
        std::future<Asked> asked = AskElsewhere(c.prompt);
        Dialog dialog;
        ASSERT_TRUE(FindDialog(&dialog));
        // Compares the whole list, so an extra text view or a changed order fails too, not only a
        // wrong wording.
        EXPECT_EQ(dialog.texts, c.texts);
        // Everything fits in the window.
        EXPECT_LT(dialog.ok.bottom, dialog.window->Bounds().bottom);
        EXPECT_GT(dialog.user.top, 0);
        DisplayTest::TypeKey(dialog.window, "\x1b");
        ASSERT_TRUE(Answered(asked));
    }
}

TEST_F(PasswordWindowTest, ThePasswordNeverReachesTheScreen)
{
    // Two dialogs that differ only in the password typed look the same to the pixel; a
    // different user name does show.
    auto capture = [](const char* user, const char* password) {
        // The lambda returns a value, so it can use only EXPECT checks: a failing ASSERT returns
        // without one and would not compile here.
        std::future<Asked> asked = AskElsewhere(Prompt("R", "h.example", true));
        Dialog dialog;
        EXPECT_TRUE(FindDialog(&dialog));
        Type(dialog.window, user);
        DisplayTest::TypeKey(dialog.window, "\t");
        Type(dialog.window, password);
        // The picture must be taken after the last key has been drawn, or two captures could
        // differ by timing alone.
        EXPECT_EQ(DisplayTest::WaitUntilIdle(*dialog.channel), Z_OK);
        std::unique_ptr<ZBitmap> pixels = DisplayTest::Capture(dialog.window);
        DisplayTest::TypeKey(dialog.window, "\x1b");
        EXPECT_TRUE(Answered(asked));
        return pixels;
    };
    // The two passwords have the same length on purpose, since the number of stars does show.
    // "alicf" differs from "alice" in its last letter only and proves that the capture picks up
    // typed text at all.
    std::unique_ptr<ZBitmap> first = capture("alice", "abc");
    std::unique_ptr<ZBitmap> second = capture("alice", "xyz");
    std::unique_ptr<ZBitmap> otherUser = capture("alicf", "abc");
    ASSERT_TRUE(first && second && otherUser);
    // Checked before memcmp, which reads the first picture's length from both buffers.
    ASSERT_EQ(first->BitsLength(), second->BitsLength());
    EXPECT_EQ(memcmp(first->Bits(), second->Bits(), size_t(first->BitsLength())), 0);
    EXPECT_NE(memcmp(first->Bits(), otherUser->Bits(), size_t(first->BitsLength())), 0);
}

TEST(TabTextViewTest, AMaskedFieldKeepsItsRealTextThroughEveryEdit)
{
    // Offsets count shown characters, while the length given to Insert counts bytes. In "pä$s",
    // offset 2 lies after "ä" although that is byte 3, and "€x" is passed with length 4, three
    // bytes for "€" and one for "x". Delete(2, 3) then removes the one character "€".
    struct Edit {
        const char* name;
        void (*apply)(TabTextView&);
        const char* shown;
        const char* actual;
    };
    // Each edit applies to the field as the one before left it.
    const Edit edits[] = {
        {"set", [](TabTextView& f) { f.SetText("pä$s"); }, "****", "pä$s"},
        {"insert inside", [](TabTextView& f) { f.Insert(2, "€x", 4); }, "******", "pä€x$s"},
        {"delete a character of three bytes", [](TabTextView& f) { f.Delete(2, 3); }, "*****", "päx$s"},
        {"delete across characters", [](TabTextView& f) { f.Delete(1, 4); }, "**", "ps"},
        {"insert at the end", [](TabTextView& f) { f.Insert(2, "ß", 2); }, "***", "psß"},
        {"a stray continuation byte is a character", [](TabTextView& f) { f.Insert(0, "\x80", 1); }, "****",
         "\x80psß"},
        {"delete it again", [](TabTextView& f) { f.Delete(0, 1); }, "***", "psß"},
        {"select all, delete it and type anew", [](TabTextView& f) {
             // Uses the forms without offsets, which work on the selection, as typing over a
             // selected field does.
             f.SelectAll();
             f.Delete();
             f.Insert("new");
         },
         "***", "new"},
    };
    // One field serves all the edits, so the table's order matters: a row moved or removed changes
    // what the later rows start from.
    TabTextView masked(ZRect(0, 0, 99, 19), "Password", Masking::Masked);
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        e.apply(masked);
        EXPECT_STREQ(masked.Text(), e.shown);
        // Checked after each edit and not only at the end, because the stars and the real text are
        // two strings that an edit must change together.
        EXPECT_EQ(masked.ActualText(), e.actual);
    }
    // The same text in a plain field is the counterpart: nothing is masked, so both strings are
    // equal byte for byte.
    TabTextView plain(ZRect(0, 0, 99, 19), "Username", Masking::Plain);
    plain.SetText("pä$s");
    EXPECT_STREQ(plain.Text(), "pä$s");
    EXPECT_EQ(plain.ActualText(), "pä$s");
}

}  // namespace
