// Selection lists on the screen: pop-up menus with their option groups and scrolling lists,
// chosen from with the mouse in an offscreen window.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/HTMLTags.h"
#include "layout/AnchorDocument.h"
#include "layout/LayoutDocument.h"
#include "layout/Option.h"
#include "platform/ListView.h"
#include "platform/MenuView.h"
#include "platform/ZelDrawPort.h"
#include "platform/ZelSelect.h"
#include "tests/platform/FormControlsSupport.h"
#include "zel/interface/ListView.h"
#include "zel/interface/MenuItem.h"
#include "zel/interface/PopUpMenu.h"

namespace {

using SelectLists = FormPage;

// Choices in a pop-up: each is a path of item indices through the menu and its submenus.
struct MenuCase {
    // Also turned into the name of the generated test, so it must stay distinct once punctuation
    // and spaces are replaced.
    const char* name;
    const char* select;
    std::vector<std::vector<int32>> choices;
    const char* submitted;
    bool byKey = false;  // Space in the focused pop-up opens it
};

// With no choices the menu is never opened, which tests the default. In the row with two groups
// labelled G, both feed one submenu: item 0 of the menu is G, and item 1 inside it is g2. In the
// multiple row, B and C are turned on and B is turned off again, which leaves C.
const MenuCase kMenuCases[] = {
    {"first shown when none is selected", "<select name=s><option>A<option>B</select>", {}, "s=A"},
    {"a choice replaces the selection", "<select name=s><option>A<option value=b>B<option>C</select>", {{1}},
        "s=b"},
    {"choosing the chosen item changes nothing", "<select name=s><option>A<option selected>B</select>", {{1}},
        "s=B"},
    {"separator counts as an option", "<select name=s><option>A<option>-<option>B</select>", {{2}}, "s=B"},
    {"groups written apart keep their options apart",
        "<select name=s><optgroup label=G><option>g1</optgroup><option>b<optgroup label=G><option>g2</optgroup>"
        "</select>",
        {{0, 1}}, "s=g2"},
    {"a multiple pop-up turns items over", "<select name=s multiple><option>A<option>B<option>C</select>",
        {{1}, {2}, {1}}, "s=C"},
    {"space opens the menu", "<select name=s><option>A<option>B</select>", {{1}}, "s=B", true},
};

class MenuTable : public FormPage, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTable, ChoicesInThePopUpReachTheSubmission)
{
    const MenuCase& test = GetParam();
    // An ASSERT inside Open would only leave Open, so the wrapper is needed to stop this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(Open(std::string("<form action=/go>") + test.select + "</form>"));
    auto* select = Input<ZelSelect>(0);
    // The type is checked here once, which is what the static cast further down relies on.
    ASSERT_TRUE(select && dynamic_cast<MenuView*>(select->View()));
    for (const auto& path : test.choices) {
        // The menu runs on the window's thread: no waiting for the window until it is gone.
        if (test.byKey) {
            ASSERT_TRUE(Window()->Lock());
            select->View()->MakeFocus(true);
            // The key press is handled on the window's thread, so the lock must be released before
            // it is sent.
            Window()->Unlock();
            DisplayTest::KeyDown(Window(), " ");
        } else {
            ZPoint where = InWindow(select->View());
            DisplayTest::MouseDown(Window(), where);
            DisplayTest::MouseUp(Window(), where);
        }
        // Each index picks from the menu open at that moment. For {0, 1} the first pick goes into
        // the submenu and the second chooses the option, so an open menu is required before both.
        for (int32 index : path) {
            ASSERT_TRUE(DisplayTest::OpenMenu());
            ASSERT_EQ(DisplayTest::ChooseMenuItem(index), Z_OK);
        }
        ASSERT_TRUE(DisplayTest::WaitForMenusToClose());
        // Lets the window finish handling the choice before the next path or the submission reads
        // the selection.
        Idle();
    }
    EXPECT_EQ(Submission(nullptr), test.submitted);
    // The marks show the glyph's selection, item i for option i.
    ASSERT_TRUE(Window()->Lock());
    auto* menu = static_cast<MenuView*>(select->View());
    // ItemAt counts in option order even across submenus: in the row with two G groups, item 2 is
    // g2, although it is second in its submenu.
    for (int32 i = 0; i < select->GetNumOptions(); i++)
        EXPECT_EQ(menu->ItemAt(i)->IsMarked(), select->OptionAt(i)->IsSelected()) << i;
    Window()->Unlock();
}

INSTANTIATE_TEST_SUITE_P(PopUps, MenuTable, testing::ValuesIn(kMenuCases),
    [](const testing::TestParamInfo<MenuCase>& info) {
        // Test names may not contain spaces or punctuation, so "space opens the menu" becomes
        // "space_opens_the_menu". The cast to uint8 matters because isalnum is undefined for
        // negative characters.
        std::string name;
        for (const char* c = info.param.name; *c; c++)
            name += isalnum(uint8(*c)) ? *c : '_';
        return name;
    });

TEST_F(SelectLists, GroupsBecomeSubmenusAndIndexesReachTheirOwnItems)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form><select name=s><optgroup label=One><option>a<option>b<option>c</optgroup>"
                                 "<optgroup label=Two><option>d<option>e<option>f</optgroup></select></form>"));
    auto* select = Input<ZelSelect>(0);
    ASSERT_TRUE(select);
    ASSERT_TRUE(Window()->Lock());
    auto* menu = static_cast<MenuView*>(select->View());
    // The menu itself holds the two groups, not the six options.
    ASSERT_EQ(menu->Menu()->CountItems(), 2);
    EXPECT_STREQ(menu->Menu()->ItemAt(1)->Label(), "Two");
    // The first group takes indexes 0 to 2, so index 4 is item 4 - 3 = 1 of the second submenu,
    // the option "e".
    select->SetSelectedIndex(4);
    ZMenu* two = menu->Menu()->SubmenuAt(1);
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->ItemAt(1)->IsMarked());
    // Checking all six also catches a mark left behind on another option, in either submenu.
    for (int32 i = 0; i < 6; i++)
        EXPECT_EQ(menu->ItemAt(i)->IsMarked(), i == 4) << i;
    Window()->Unlock();
    EXPECT_EQ(Submission(nullptr), "s=e");
}

struct ListCase {
    const char* name;
    const char* select;
    std::vector<std::pair<int32, uint32>> clicks;  // item index, modifiers
    const char* submitted;
};

// In the multiple row a plain click selects "a", and the click with the command key adds "c"
// without clearing it. In the last row an option is selected, but without a name there is nothing
// to send it under.
const ListCase kListCases[] = {
    {"a click selects", "<select name=s size=3><option>a<option value=B>b<option>c</select>", {{1, 0}}, "s=B"},
    {"a second click replaces", "<select name=s size=3><option>a<option>b<option>c</select>", {{0, 0}, {2, 0}},
        "s=c"},
    {"the command key adds to a multiple list", "<select name=s size=3 multiple><option>a<option>b<option>c</select>",
        {{0, 0}, {2, Z_COMMAND_KEY}}, "s=a&s=c"},
    {"an unnamed list sends nothing", "<select size=3><option>a<option>b</select>", {{1, 0}}, ""},
};

class ListTable : public FormPage, public testing::WithParamInterface<ListCase> {};

TEST_P(ListTable, ClicksInTheListReachTheSubmission)
{
    const ListCase& test = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(std::string("<form action=/go>") + test.select + "</form>"));
    auto* select = Input<ZelSelect>(0);
    ASSERT_TRUE(select);
    // A select with a size of 3 must be shown as a scrolling list, not as a pop-up.
    auto* list = dynamic_cast<ListView*>(select->View());
    ASSERT_TRUE(list);
    for (auto [index, modifiers] : test.clicks) {
        ASSERT_TRUE(Window()->Lock());
        // The frame is read under the lock, which is released before the click because the
        // window's thread has to handle that.
        ZRect item = list->List()->ItemFrame(index);
        Window()->Unlock();
        // A few pixels in from the corner keeps the click inside the item rather than on its edge.
        Click(list->List(), ZPoint(item.left + 3, item.top + 2), modifiers);
    }
    EXPECT_EQ(Submission(nullptr), test.submitted);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListTable, testing::ValuesIn(kListCases),
    [](const testing::TestParamInfo<ListCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; c++)
            name += isalnum(uint8(*c)) ? *c : '_';
        return name;
    });

TEST_F(SelectLists, SizesResetAndListsWithoutViews)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form><select name=e size=4></select>"
                                 "<select name=s size=4><option>a<option selected>b<option>c<option>d<option>e</select>"
                                 "<select name=p><option>x<option selected>y</select></form>"));
    auto* empty = Input<ZelSelect>(0);
    auto* list = Input<ZelSelect>(1);
    auto* popUp = Input<ZelSelect>(2);
    ASSERT_TRUE(empty && list && popUp);
    ASSERT_TRUE(Window()->Lock());
    EXPECT_EQ(empty->View()->Bounds().Width(), 50);
    // The glyph is 8 pixels wider than its view, and an empty list still takes up room on the
    // page.
    EXPECT_EQ(empty->GetWidth(), 58);
    EXPECT_EQ(empty->GetHeight(), 56);
    auto* listView = static_cast<ListView*>(list->View());
    // Frames include both edges, so a height of 13.4 means rows of 13 + 1 = 14 pixels. Four such
    // rows and 3 pixels more give a view height of 59.
    float row = std::floor(listView->List()->ItemFrame(0).Height()) + 1;
    // The height follows the size attribute, not the five options.
    EXPECT_EQ(list->View()->Bounds().Height(), 4 * row + 3);
    EXPECT_TRUE(listView->List()->IsItemSelected(1));
    // Changes made from code must move the highlight in the view too, and in a single-choice list
    // the old one has to go.
    list->SetSelectedIndex(3);
    popUp->SetSelectedIndex(0);
    EXPECT_TRUE(listView->List()->IsItemSelected(3));
    EXPECT_FALSE(listView->List()->IsItemSelected(1));
    Window()->Unlock();
    // The list without options adds nothing, not even its name.
    EXPECT_EQ(Submission(nullptr), "s=d&p=x");
    ASSERT_TRUE(mPage->GetDocument()->LockDocAndWindow());
    // Passing one control resets its whole form: the pop-up also returns to "y". The call is made
    // with both document and window locked, so the window lock taken earlier had to be released
    // first.
    mPage->GetDocument()->FormReset(list);
    mPage->GetDocument()->UnlockDocAndWindow();
    EXPECT_EQ(Submission(nullptr), "s=b&p=y");
    ASSERT_TRUE(Window()->Lock());
    EXPECT_TRUE(listView->List()->IsItemSelected(1));
    EXPECT_FALSE(listView->List()->IsItemSelected(3));
    // Takes the views away while the glyphs live on, so the calls below run on a select without a
    // view.
    mPage->View()->SetDocument(nullptr);
    EXPECT_EQ(list->View(), nullptr);
    // The selection is kept in the glyph, so index 4 still reaches the submission as "e". Focus
    // must cope with having no view to act on.
    list->SetSelectedIndex(4);
    list->Focus();
    Window()->Unlock();
    EXPECT_EQ(Submission(nullptr), "s=e&p=y");
}

// A minimal document for a select built by hand: its locks succeed without locking anything, and
// it counts handler runs instead of running scripts.
class ScriptedDocument : public LayoutDocument, public AnchorDocument {
public:
    bool Lock() override { return true; }
    void Unlock() override {}
    bool IsLocked() override { return true; }
    void AddBlinkGlyph(TextGlyph*) override {}
    void RemoveBlinkGlyph(TextGlyph*) override {}
    bool LockDocAndWindow() override { return true; }
    void UnlockDocAndWindow() override {}
    void InitJavaScript() override {}
    bool ExecuteHandler(const char* text) override
    {
        // Counted before Choose is called, so a handler run set off by that choice would show up
        // as an extra count.
        handled++;
        // The handler chooses an option itself, as page scripts do.
        if (select && std::string(text) == "choose")
            select->Choose(0);
        return true;
    }
    ImageMap* GetImageMaps() override { return nullptr; }

    int32 handled = 0;
    // Not owned. While it is null, the handler only counts.
    ZelSelect* select = nullptr;
};

TEST_F(SelectLists, OnChangeRunsForEachChangeOnlyAndNeverForItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(Open("<p>page</p>"));
    ScriptedDocument document;
    ZelDrawPort port;
    // The one document serves as all three constructor arguments. It is declared earlier, so it
    // outlives the select that refers to it.
    auto select = std::make_unique<ZelSelect>(&document, &document, &document);
    document.select = select.get();
    select->SetAttributeStr(kAttrOnChange, "choose");
    select->SetAttributeStr(kAttrName, "s");
    for (const char* label : {"a", "b", "c"})
        select->AddOption(label, false, "", false);
    ASSERT_TRUE(Window()->Lock());
    // Layout puts the select's view into the view the port draws in, so the port must have the
    // page's view first.
    port.SetView(mPage->View());
    select->Layout(&port);
    select->SetLeft(10);
    select->SetTop(10);
    Window()->Unlock();
    struct Step {
        int32 item;
        // A running total, not a count for this step.
        int32 handled;
    } steps[] = {{2, 1}, {0, 1}, {1, 2}};
    // Choosing "c" runs the handler once, and it puts the choice back to "a". Choosing "a" then
    // changes nothing, so the total stays 1. Choosing "b" brings it to 2.
    for (const Step& step : steps) {
        ZPoint where = InWindow(select->View());
        DisplayTest::MouseDown(Window(), where);
        DisplayTest::MouseUp(Window(), where);
        ASSERT_TRUE(DisplayTest::OpenMenu());
        ASSERT_EQ(DisplayTest::ChooseMenuItem(step.item), Z_OK);
        ASSERT_TRUE(DisplayTest::WaitForMenusToClose());
        Idle();
        // The handler moved the choice back to "a" each time, without running again.
        EXPECT_EQ(document.handled, step.handled) << step.item;
        EXPECT_EQ(select->GetSelectedIndex(), 0);
    }
    ASSERT_TRUE(Window()->Lock());
    port.SetView(nullptr);
    // Destroyed while the page is alive and its window locked, because the select has to take its
    // own view out of the page; the child count below confirms that it did.
    select.reset();
    EXPECT_EQ(mPage->View()->CountChildren(), 0);
    Window()->Unlock();
}

}  // namespace
