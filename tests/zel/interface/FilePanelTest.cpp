// File panels driven as a user would: walking folders, opening files and saving, with the
// question before a file is replaced.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/interface/FilePanel.h"
#include "zel/interface/ListView.h"
#include "zel/interface/TextControl.h"
#include "zel/storage/ZPath.h"

namespace {

// Each test gets a fresh folder with a.txt, b.txt and sub/c.txt. Panels are separate windows that
// send to the recorder in mWindow. A test's panel is a local variable, so it is gone before the
// recorder and the folder are.
class FilePanels : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteTestFile(mDir.File("a.txt"), "a"));
        ASSERT_TRUE(WriteTestFile(mDir.File("b.txt"), "b"));
        ASSERT_EQ(mkdir(mDir.File("sub").c_str(), 0700), 0);
        ASSERT_TRUE(WriteTestFile(mDir.File("sub/c.txt"), "c"));
        // No views are needed: this window only runs the recorder that the panels report to.
        mWindow.Show({});
    }

    void TearDown() override
    {
        // The scripted answers and recorded texts aren't part of the fixture object, so leftovers
        // would carry over into the next test.
        DisplayTest::ScriptAlertAnswers({});
        DisplayTest::TakeScriptedAlertTexts();
    }

    // Sets the folder before showing and waits for the panel to go idle, so callers can use the
    // list at once. The caller owns the panel.
    std::unique_ptr<ZFilePanel> Make(file_panel_mode mode)
    {
        ZMessenger target(mWindow.Recorder());
        auto panel = std::make_unique<ZFilePanel>(mode, &target);
        panel->SetPanelDirectory(mDir.Path().c_str());
        panel->Show();
        DisplayTest::WaitUntilIdle(panel->Window());
        return panel;
    }

    // The list's entries as shown.
    std::vector<std::string> Listed(ZFilePanel* panel)
    {
        // Pending input may still change the folder, so this waits first. It then copies the texts
        // under the lock, because the items belong to the panel's list.
        DisplayTest::WaitUntilIdle(panel->Window());
        ZWindow* window = panel->Window();
        window->Lock();
        ZListView* list = static_cast<ZListView*>(window->FindView("entries"));
        std::vector<std::string> names;
        for (int32 i = 0; i < list->CountItems(); i++)
            names.push_back(static_cast<ZStringItem*>(list->ItemAt(i))->Text());
        window->Unlock();
        return names;
    }

    // Clicks the row (double-clicks with clicks 2).
    void ClickRow(ZFilePanel* panel, int32 row, uint32 modifiers = 0, int32 clicks = 1)
    {
        ZWindow* window = panel->Window();
        window->Lock();
        ZListView* list = static_cast<ZListView*>(window->FindView("entries"));
        // Item frames are in the list's own coordinates while mouse input is given in the
        // window's.
        ZRect frame = list->ConvertToWindow(list->ItemFrame(row));
        // The lock is released before any input is sent, so that the window can handle it.
        window->Unlock();
        ZPoint where(frame.left + 10, (frame.top + frame.bottom) / 2);
        for (int32 i = 1; i <= clicks; i++) {
            // Each press carries its click count: a double click is a press and release with count
            // 1, then another pair with count 2.
            DisplayTest::MouseDown(window, where, Z_PRIMARY_MOUSE_BUTTON, modifiers, i);
            DisplayTest::MouseUp(window, where, 0, modifiers);
        }
        DisplayTest::WaitUntilIdle(window);
    }

    // Waits until the panel has also handled what its buttons posted to it on the way.
    static void Settle(ZFilePanel* panel)
    {
        DisplayTest::WaitUntilIdle(panel->Window());
        DisplayTest::WaitUntilIdle(panel->Window());
    }

    // Answers an empty string when the ref is missing, so the caller's comparison fails with a
    // readable difference.
    std::string PathOfRef(const ZMessage& message, const char* name, int32 index = 0)
    {
        entry_ref ref;
        if (message.FindRef(name, index, &ref) != Z_OK)
            return "";
        return ZPath(&ref).Path();
    }

    TempDir mDir;
    ControlWindow mWindow;
};

TEST_F(FilePanels, AnOpenPanelWalksFoldersAndSendsTheChosenFiles)
{
    std::unique_ptr<ZFilePanel> panel = Make(Z_OPEN_PANEL);
    EXPECT_TRUE(panel->IsShowing());
    // The parent entry comes first, then folders, then files. The row numbers used below follow
    // from this: 1 is sub/, 2 and 3 are the files.
    EXPECT_EQ(Listed(panel.get()), (std::vector<std::string>{"../", "sub/", "a.txt", "b.txt"}));
    ClickRow(panel.get(), 2);
    // Shift extends the selection, so both files travel as two refs in a single message.
    ClickRow(panel.get(), 3, Z_SHIFT_KEY);
    DisplayTest::TypeKey(panel->Window(), "\n");
    // The message comes by way of the panel's window, so waiting for the recorder's own window to
    // go idle wouldn't be enough.
    std::vector<ZMessage> sent = mWindow.SentUntil(Z_REFS_RECEIVED);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(PathOfRef(sent[0], "refs", 0), mDir.File("a.txt"));
    EXPECT_EQ(PathOfRef(sent[0], "refs", 1), mDir.File("b.txt"));
    Settle(panel.get());
    EXPECT_FALSE(panel->IsShowing());

    panel->Show();
    // Double-clicking a folder enters it instead of sending it.
    ClickRow(panel.get(), 1, 0, 2);  // into sub/
    EXPECT_EQ(Listed(panel.get()), (std::vector<std::string>{"../", "c.txt"}));
    ClickRow(panel.get(), 0, 0, 2);  // and back up
    EXPECT_EQ(Listed(panel.get()).size(), 4u);
}

TEST_F(FilePanels, ASavePanelAsksBeforeReplacing)
{
    if (std::string(DisplayTest::BackEndName()) != "offscreen")
        GTEST_SKIP() << "the question is answered by script";
    std::unique_ptr<ZFilePanel> panel = Make(Z_SAVE_PANEL);
    panel->SetSaveText("a.txt");
    // The answer has to be ready before Enter is typed, as the question comes up while the panel
    // handles that key. The numbers are button indexes.
    DisplayTest::ScriptAlertAnswers({0});  // Cancel: nothing is sent, the panel stays
    DisplayTest::TypeKey(panel->Window(), "\n");
    Settle(panel.get());
    EXPECT_EQ(DisplayTest::TakeScriptedAlertTexts(),
              std::vector<std::string>{"\"a.txt\" already exists. Do you want to replace it?"});
    EXPECT_TRUE(panel->IsShowing());
    EXPECT_TRUE(mWindow.Sent().empty());

    DisplayTest::ScriptAlertAnswers({1});  // Replace
    DisplayTest::TypeKey(panel->Window(), "\n");
    std::vector<ZMessage> sent = mWindow.SentUntil(Z_SAVE_REQUESTED);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(PathOfRef(sent[0], "directory"), mDir.Path());
    EXPECT_STREQ(sent[0].GetString("name", ""), "a.txt");
    // Taking the texts also clears them, so the check at the end of the test sees only questions
    // asked after this one.
    EXPECT_EQ(DisplayTest::TakeScriptedAlertTexts().size(), 1u);

    // A new name goes without a question; names that are no names go nowhere.
    for (const char* refused : {"../x", "..", ""}) {
        panel->Show();
        panel->SetSaveText(refused);
        DisplayTest::TypeKey(panel->Window(), "\n");
        Settle(panel.get());
        EXPECT_TRUE(mWindow.Sent().empty()) << refused;
    }
    panel->SetSaveText("new.txt");
    DisplayTest::TypeKey(panel->Window(), "\n");
    sent = mWindow.SentUntil(Z_SAVE_REQUESTED);
    EXPECT_STREQ(sent.back().GetString("name", ""), "new.txt");
    EXPECT_TRUE(DisplayTest::TakeScriptedAlertTexts().empty());
}

TEST_F(FilePanels, CancelHidesThePanelAndSaysSo)
{
    std::unique_ptr<ZFilePanel> panel = Make(Z_SAVE_PANEL);
    ZWindow* window = panel->Window();
    window->Lock();
    ZView* cancel = window->FindView("cancel");
    // The button is found by name and its bounds converted, so the test doesn't depend on the
    // panel's layout.
    ZRect frame = cancel->ConvertToWindow(cancel->Bounds());
    window->Unlock();
    DisplayTest::Click(window, ZPoint(frame.left + 5, frame.top + 5));
    std::vector<ZMessage> sent = mWindow.SentUntil(Z_CANCEL);
    // The cancel message carries the code of the request that was given up. The cast makes the
    // signed field comparable with the unsigned code.
    EXPECT_EQ(uint32(sent.back().GetInt32("old_what", 0)), Z_SAVE_REQUESTED);
    Settle(panel.get());
    EXPECT_FALSE(panel->IsShowing());
}

}  // namespace
