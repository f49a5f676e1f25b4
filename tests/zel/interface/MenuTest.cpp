// Menus: items and their marks, pop-up menus run synchronously on a window's thread and
// answered through the test interface, submenus, keys, menu bars with shortcuts, and menu
// fields.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/interface/MenuBar.h"
#include "zel/interface/MenuField.h"
#include "zel/interface/MenuWindow.h"
#include "zel/interface/PopUpMenu.h"

namespace {

// The first code asks the owner view to run its menu; the second marks the reply and is what ends
// the wait in SentUntil.
constexpr uint32 kOpenPopUp = 'OpPu';
constexpr uint32 kPopUpAnswer = 'PuAn';

// The tests choose by index, so the order here matters: 0 Apple, 1 Pear, 2 the separator, 3 the
// submenu "More" (0 Fig, 1 Kiwi), 4 Plum, disabled. Inserting an item shifts the numbers used
// below. The caller owns the menu.
ZPopUpMenu* MakeFruit(bool radio = true)
{
    ZPopUpMenu* menu = new ZPopUpMenu("Fruit", radio, false);
    menu->AddItem(new ZMenuItem("Apple", new ZMessage('appl')));
    menu->AddItem(new ZMenuItem("Pear", new ZMessage('pear')));
    menu->AddSeparatorItem();
    // The submenu is added as a menu, not as an item; the parent makes the item that opens it.
    // That is why ItemAt(3) and SubmenuAt(3) both answer for the same place.
    ZMenu* more = new ZMenu("More");
    more->AddItem(new ZMenuItem("Fig", new ZMessage('fig ')));
    more->AddItem(new ZMenuItem("Kiwi", new ZMessage('kiwi')));
    menu->AddItem(more);
    ZMenuItem* off = new ZMenuItem("Plum", new ZMessage('plum'));
    off->SetEnabled(false);
    menu->AddItem(off);
    return menu;
}

// Runs the pop-up on its window's thread when told to, and reports the label chosen.
class PopUpOwner : public ZView {
public:
    // The view takes over the menu and deletes it; the report handler is only borrowed.
    PopUpOwner(ZPopUpMenu* menu, ZHandler* report)
        : ZView(ZRect(0, 0, 50, 50), "owner", Z_FOLLOW_NONE, Z_WILL_DRAW), mMenu(menu), mReport(report)
    {
    }
    ~PopUpOwner() override { delete mMenu; }

    void MessageReceived(ZMessage* message) override
    {
        if (message->what != kOpenPopUp) {
            ZView::MessageReceived(message);
            return;
        }
        // Go holds this thread until the menu is closed, so clicks and keys have to come from the
        // test's thread. It answers null when the menu closes without a choice.
        ZMenuItem* item = mMenu->Go(ConvertToScreen(ZPoint(10, 10)), message->GetBool("deliver", false));
        ZMessage answer(kPopUpAnswer);
        // A label is sent in either case, so a closed menu still ends the test's wait, and
        // "(none)" can't be mistaken for an item of MakeFruit.
        answer.AddString("label", item != nullptr ? item->Label() : "(none)");
        // Posted after Go has returned, so a message that a delivering Go sends to the same
        // recorder comes before this answer.
        Window()->PostMessage(&answer, mReport);
    }

    ZPopUpMenu* mMenu;
    ZHandler* mReport;
};

class PopUpMenus : public testing::Test {
protected:
    // The menu is set up completely before the window shows. From then on it is used on the
    // window's thread, so the tests read it through Locked.
    void SetUp() override
    {
        mMenu = MakeFruit();
        mMenu->SetTargetForItems(mWindow.Recorder());
        mOwner = new PopUpOwner(mMenu, mWindow.Recorder());
        mWindow.Show({mOwner});
    }

    // A failed test may leave a menu open, and its owner's window waiting in Go: close it.
    void TearDown() override
    {
        // One Escape goes out in each round, as a submenu may be open over its parent. The loop
        // ends at the first round without an open menu, and ten rounds bound it if a menu refuses
        // to close.
        for (int i = 0; i < 10; i++) {
            ZWindow* menu = DisplayTest::OpenMenu(100'000);
            if (menu == nullptr)
                break;
            DisplayTest::TypeKey(menu, "\x1b");
        }
    }

    // Posts the request instead of calling Go here: a direct call would block the test before it
    // could click. It returns without waiting for the menu to open.
    void Open(bool deliver = false)
    {
        ZMessage open(kOpenPopUp);
        open.AddBool("deliver", deliver);
        mWindow->PostMessage(&open, mOwner);
    }

    // What the pop-up answered, and anything sent before.
    std::vector<ZMessage> Answer() { return mWindow.SentUntil(kPopUpAnswer); }

    ControlWindow mWindow;
    ZPopUpMenu* mMenu = nullptr;
    PopUpOwner* mOwner = nullptr;
};

TEST_F(PopUpMenus, GoAnswersTheClickedItemWithoutSendingIt)
{
    Open();
    ASSERT_EQ(DisplayTest::ChooseMenuItem(1), Z_OK);
    std::vector<ZMessage> sent = Answer();
    // The one message is the answer itself. The items do target this recorder, so a 'pear' sent by
    // mistake would make it two.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].GetString("label", ""), "Pear");
    // Without delivery the choice leaves no mark either, even though the menu is in radio mode.
    EXPECT_EQ(mWindow.Locked([this] { return mMenu->FindMarked(); }), nullptr);
}

TEST_F(PopUpMenus, ADeliveringGoMarksTheItemAndSendsItsMessage)
{
    Open(true);
    ASSERT_EQ(DisplayTest::ChooseMenuItem(0), Z_OK);
    std::vector<ZMessage> sent = Answer();
    // The item's own message comes first, then the owner's answer.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].what, 'appl');
    // MakeFruit puts no "index" into the message; it is added on sending and gives the item's
    // place in its menu.
    EXPECT_EQ(sent[0].GetInt32("index", -1), 0);
    EXPECT_STREQ(sent[1].GetString("label", ""), "Apple");
    EXPECT_STREQ(mWindow.Locked([this] { return mMenu->FindMarked()->Label(); }), "Apple");
}

// The second choice goes to the menu opened last, so index 1 means Kiwi there and not Pear. The Go
// of the outer menu returns the submenu's item.
TEST_F(PopUpMenus, SubmenusOpenFromTheirItems)
{
    Open();
    ASSERT_EQ(DisplayTest::ChooseMenuItem(3), Z_OK);  // "More"
    ASSERT_EQ(DisplayTest::ChooseMenuItem(1), Z_OK);  // "Kiwi" in the submenu
    std::vector<ZMessage> sent = Answer();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].GetString("label", ""), "Kiwi");
}

// Z_OK from ChooseMenuItem doesn't mean that an item was accepted: both calls succeed and the menu
// stays open. Escape is needed to make Go return, with null, before an answer can arrive.
TEST_F(PopUpMenus, DisabledItemsAndSeparatorsCannotBeChosen)
{
    Open();
    ASSERT_EQ(DisplayTest::ChooseMenuItem(4), Z_OK);  // "Plum", disabled
    ASSERT_EQ(DisplayTest::ChooseMenuItem(2), Z_OK);  // the separator
    ZWindow* menu = DisplayTest::OpenMenu();
    ASSERT_NE(menu, nullptr);  // still open
    DisplayTest::TypeKey(menu, "\x1b");
    std::vector<ZMessage> sent = Answer();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].GetString("label", ""), "(none)");
}

// Types each case's keys into the newest menu and compares the label Go answers with. The cases
// share one menu, which works because a Go without delivery leaves no mark behind for the next
// case.
TEST_F(PopUpMenus, TheKeysMoveChooseAndWalkSubmenus)
{
    struct KeyCase {
        const char* name;
        std::vector<std::string> keys;  // "<": wait for another menu to be the newest
        const char* chosen;
    };
    // TypeKey takes a C string, so each arrow key's character becomes a string of length one.
    std::string down(1, Z_DOWN_ARROW), up(1, Z_UP_ARROW), right(1, Z_RIGHT_ARROW), left(1, Z_LEFT_ARROW);
    // The keys stop only at Apple, Pear and More. Up, up therefore goes from More past the
    // separator to Pear. In the submenu case three downs reach More, right opens it, and two more
    // downs pass Fig and stop at Kiwi. After left the selection is still on More, so a single up
    // gives Pear.
    const KeyCase cases[] = {
        {"down twice and enter", {down, down, "\n"}, "Pear"},
        {"up starts at the last enabled item and skips the separator", {up, up, "\n"}, "Pear"},
        {"right opens the submenu", {down, down, down, right, "<", down, down, "\n"}, "Kiwi"},
        {"left closes the submenu again", {up, right, "<", left, "<", up, "\n"}, "Pear"},
        {"escape closes without a choice", {down, "\x1b"}, "(none)"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        ZWindow* menu = DisplayTest::OpenMenu();
        ASSERT_NE(menu, nullptr);
        std::string opened;
        for (const std::string& key : c.keys) {
            if (key == "<") {
                ZWindow* previous = menu;
                auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                // Keys must go to the menu now in front, so this polls until the newest menu is a
                // different window. The same test serves for a submenu opening and for one
                // closing. A null also ends the loop, hence the second assertion below.
                while (menu == previous && std::chrono::steady_clock::now() < deadline)
                    menu = DisplayTest::OpenMenu();
                ASSERT_NE(menu, previous);
                ASSERT_NE(menu, nullptr);
                continue;
            }
            DisplayTest::TypeKey(menu, key.c_str());
        }
        std::vector<ZMessage> sent = Answer();
        ASSERT_FALSE(sent.empty());
        // The answer is what SentUntil waits for, so it is the last message.
        EXPECT_STREQ(sent.back().GetString("label", ""), c.chosen);
    }
}

// Works on a menu that is in no window, so no thread but the test's uses it and no lock is taken.
TEST(Menus, ItemsMarksAndSearches)
{
    std::unique_ptr<ZPopUpMenu> menu(MakeFruit());
    ZMenuItem* apple = menu->ItemAt(0);
    ZMenuItem* pear = menu->ItemAt(1);
    apple->SetMarked(true);
    pear->SetMarked(true);
    EXPECT_FALSE(apple->IsMarked());  // radio mode
    EXPECT_EQ(menu->FindMarked(), pear);
    // With radio mode off, marking Apple leaves Pear's mark alone, so both are marked from here
    // on.
    menu->SetRadioMode(false);
    apple->SetMarked(true);
    EXPECT_TRUE(pear->IsMarked());

    // The search goes down into submenus, by label or by message code, and gives null when nothing
    // matches.
    EXPECT_EQ(menu->FindItem("Kiwi"), menu->SubmenuAt(3)->ItemAt(1));
    EXPECT_EQ(menu->FindItem('fig '), menu->SubmenuAt(3)->ItemAt(0));
    EXPECT_EQ(menu->FindItem("Grape"), nullptr);
    EXPECT_EQ(menu->IndexOf(menu->SubmenuAt(3)), 3);
    EXPECT_EQ(menu->SubmenuAt(3)->Supermenu(), menu.get());
    // The refused call must not add Apple a second time; the count at the end depends on that.
    EXPECT_FALSE(menu->AddItem(apple));  // already in a menu
    EXPECT_FALSE(menu->ItemAt(2)->IsEnabled());  // the separator

    // A disabled menu disables its items, in submenus too.
    menu->SetEnabled(false);
    // Fig was never disabled itself; its answer follows from the outermost menu, two levels up.
    EXPECT_FALSE(menu->SubmenuAt(3)->ItemAt(0)->IsEnabled());
    menu->SetEnabled(true);

    // Label from marked: the item that opens a submenu takes its marked label.
    ZMenu* more = menu->SubmenuAt(3);
    // Marking Kiwi inside the submenu changes the label of the parent's item from "More" to
    // "Kiwi".
    more->SetRadioMode(true);
    more->SetLabelFromMarked(true);
    more->ItemAt(1)->SetMarked(true);
    EXPECT_STREQ(menu->ItemAt(3)->Label(), "Kiwi");

    // The cast makes the argument an index beyond doubt, as a bare 0 is also a null pointer
    // constant. The removed item belongs to the caller.
    std::unique_ptr<ZMenuItem> removed(menu->RemoveItem(int32(0)));
    EXPECT_EQ(removed.get(), apple);
    EXPECT_EQ(apple->Menu(), nullptr);
    // Five entries less Apple; the separator counts as one and so does the submenu, whatever it
    // holds.
    EXPECT_EQ(menu->CountItems(), 4);
}

class MenuBars : public testing::Test {
protected:
    void SetUp() override
    {
        mBar = new ZMenuBar(ZRect(0, 0, 299, 20), "bar");
        ZMenu* file = new ZMenu("File");
        // A shortcut implies the command key. The last argument adds further modifiers, so Save As
        // needs shift as well.
        file->AddItem(new ZMenuItem("New", new ZMessage('onew'), 'N'));
        file->AddItem(new ZMenuItem("Save As", new ZMessage('save'), 'S', Z_SHIFT_KEY));
        ZMenuItem* close = new ZMenuItem("Close", new ZMessage('clos'), 'W');
        // Close is there for the case in which a shortcut finds a disabled item.
        close->SetEnabled(false);
        file->AddItem(close);
        mBar->AddItem(file);
        mBar->AddItem(new ZMenu("Edit"));
        // Setting the target on the bar also reaches the items inside File, whose messages the
        // tests expect at the recorder.
        mBar->SetTargetForItems(mWindow.Recorder());
        mWindow.Show({mBar});
    }

    ControlWindow mWindow;
    ZMenuBar* mBar = nullptr;
};

TEST_F(MenuBars, ClickingATitleOpensItsMenuBelow)
{
    ZRect title = mWindow.Locked([this] { return mBar->ItemAt(0)->Frame(); });
    // The window has taken the bar as its key menu bar without being told to.
    EXPECT_EQ(mWindow.Locked([this] { return mWindow->KeyMenuBar(); }), mBar);
    // The title's frame is in the bar's coordinates. They can be used as window coordinates
    // because the bar sits at the window's origin; moving the bar would need a conversion here and
    // below.
    DisplayTest::Click(mWindow.Get(), ZPoint(title.left + 5, title.top + 5));
    ZWindow* menu = DisplayTest::OpenMenu();
    ASSERT_NE(menu, nullptr);
    ZRect screen = mWindow->ConvertToScreen(title);
    EXPECT_EQ(menu->Frame().left, screen.left);
    // Edges are inclusive: screen.bottom is the title's last row, so the menu starts one row
    // further down.
    EXPECT_EQ(menu->Frame().top, screen.bottom + 1);
    ASSERT_EQ(DisplayTest::ChooseMenuItem(0), Z_OK);
    std::vector<ZMessage> sent = mWindow.SentUntil('onew');
    EXPECT_EQ(sent.size(), 1u);
}

// The modifiers must fit exactly as far as the cases go: "s" without shift finds nothing, and "n"
// without the command key is an ordinary key.
TEST_F(MenuBars, ShortcutsChooseEnabledItemsWithTheirModifiers)
{
    struct ShortcutCase {
        const char* key;
        uint32 modifiers;
        uint32 expected;  // 0: nothing
    };
    const ShortcutCase cases[] = {
        {"n", Z_COMMAND_KEY, 'onew'},
        {"s", Z_COMMAND_KEY | Z_SHIFT_KEY, 'save'},
        {"s", Z_COMMAND_KEY, 0},
        {"w", Z_COMMAND_KEY, 0},  // disabled
        {"n", 0, 0},
    };
    for (const ShortcutCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.modifiers));
        DisplayTest::TypeKey(mWindow.Get(), c.key, c.modifiers);
        // Each case expects only its own message, so Sent has to hand over what was recorded and
        // forget it. Otherwise 'onew' would still be there when 'save' is counted.
        std::vector<ZMessage> sent = mWindow.Sent();
        if (c.expected == 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].what, c.expected);
        }
    }
}

TEST(MenuFields, TheChosenItemIsMarkedShownAndSent)
{
    ControlWindow window;
    ZPopUpMenu* menu = new ZPopUpMenu("Encoding");
    // All three items send the same code, so only the "index" in the message tells which one was
    // chosen.
    for (const char* name : {"Western", "Unicode", "Japanese"})
        menu->AddItem(new ZMenuItem(name, new ZMessage('enc ')));
    menu->SetTargetForItems(window.Recorder());
    ZMenuField* field = new ZMenuField(ZRect(10, 10, 250, 34), "field", "Encoding", menu);
    window.Show({field});
    EXPECT_EQ(window.Locked([menu] { return menu->FindMarked(); }), nullptr);
    // The point lies inside the field's frame, well to the right of its left edge, where the label
    // begins.
    DisplayTest::Click(window.Get(), ZPoint(200, 20));
    ASSERT_EQ(DisplayTest::ChooseMenuItem(1), Z_OK);
    std::vector<ZMessage> sent = window.SentUntil('enc ');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetInt32("index", -1), 1);
    EXPECT_STREQ(window.Locked([menu] { return menu->FindMarked()->Label(); }), "Unicode");

    // The keyboard opens it too; choosing another moves the mark.
    window.Locked([field] { field->MakeFocus(); });
    DisplayTest::TypeKey(window.Get(), " ");
    ASSERT_EQ(DisplayTest::ChooseMenuItem(2), Z_OK);
    // Called for its wait alone: the mark is read only after the second choice has been sent.
    window.SentUntil('enc ');
    EXPECT_STREQ(window.Locked([menu] { return menu->FindMarked()->Label(); }), "Japanese");
    EXPECT_FALSE(window.Locked([menu] { return menu->ItemAt(1)->IsMarked(); }));
}

}  // namespace

namespace {

TEST_F(MenuBars, AnotherWindowTakingTheFocusClosesTheMenu)
{
    ZRect title = mWindow.Locked([this] { return mBar->ItemAt(0)->Frame(); });
    DisplayTest::Click(mWindow.Get(), ZPoint(title.left + 5, title.top + 5));
    ASSERT_NE(DisplayTest::OpenMenu(), nullptr);
    // Activating the menu's own parent window is enough to take the focus from the menu.
    mWindow->Activate(true);
    mWindow.Idle();
    // Gone, not merely busy: a menu still closing would take the next click.
    ASSERT_TRUE(DisplayTest::WaitForMenusToClose());
    mWindow.Idle();
    // Closing in this way counts as no choice, so no item's message may arrive.
    EXPECT_TRUE(mWindow.Sent().empty());
    // The bar opens its menu again afterwards. It hears that the session ended only after
    // the menu's window is gone, and ignores clicks on its titles until then: the click is
    // repeated until a menu opens (a click while one is open does nothing).
    ZWindow* reopened = nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (reopened == nullptr && std::chrono::steady_clock::now() < deadline) {
        DisplayTest::Click(mWindow.Get(), ZPoint(title.left + 5, title.top + 5));
        // Null means that no menu came up within this wait, and the loop clicks again.
        reopened = DisplayTest::OpenMenu(100'000);
    }
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(DisplayTest::ChooseMenuItem(0), Z_OK);
    EXPECT_EQ(mWindow.SentUntil('onew').size(), 1u);
}

}  // namespace
