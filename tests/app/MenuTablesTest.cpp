/*
 * Checks the tables that describe the menus, row by row, without opening a window. Each getter
 * returns a pointer to the first row, and the walks go on until IsEnd, so a table without its end
 * row would be read past its end. The general rules run over the list of getters in kMenus, while
 * the later tests pick rows by position and have to follow when rows are inserted or moved.
 */
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MenuTables.h"
#include "app/Strings.h"

namespace {

// The name serves the failure messages. The getter is kept instead of its rows so that a test can
// tell which menu it has by comparing the function.
struct MenuCase {
    const char* name;
    const MenuItem* (*get)();
};

// The tests for separators, row values and distinct commands loop over this list, so a new menu
// has to be added here to be covered by them.
const MenuCase kMenus[] = {
    {"File", GetFileMenuItems},
    {"Edit", GetEditMenuItems},
    {"Go", GetGoMenuItems},
    {"Bookmarks", GetBookmarksMenuItems},
    {"View", GetOptionsMenuItems},
    {"Encodings", GetEncodingsMenuItems},
    {"TextFile", GetTextFileMenuItems},
    {"TextEdit", GetTextEditMenuItems},
    {"DownloadFile", GetDownloadFileMenuItems},
    {"GenericPopup", GetGenericPopupMenu},
    {"ImagePopup", GetImagePopupMenu},
    {"ImageLinkPopup", GetImageLinkPopupMenu},
    {"LinkPopup", GetLinkPopupMenu},
    {"FrameRows", GetFramePopupMenuItems},
    {"ImageFilter", GetAdFilterImageSubmenuItems},
    {"FrameFilter", GetAdFilterFrameSubmenuItems},
    {"PrefEncodings", GetPrefEncodings},
    {"PrefCacheOptions", GetPrefCacheOptions},
    {"PrefNewWindowOptions", GetPrefNewWindowOptions},
    {"PrefFormSubmitOptions", GetPrefFormSubmitOptions},
    {"PrefCookieOptions", GetPrefCookieOptions},
};

// One key combination does one thing in a window: the menus of the browser window share
// one set of shortcuts, and so do the menus of the text window.
TEST(MenuTables, NoTwoCommandsOfAWindowShareAShortcut)
{
    const std::vector<std::vector<const MenuItem* (*)()>> windows = {
        {GetFileMenuItems, GetEditMenuItems, GetGoMenuItems, GetBookmarksMenuItems, GetOptionsMenuItems},
        {GetTextFileMenuItems, GetTextEditMenuItems},
    };
    for (const auto& menus : windows) {
        // The key is the character together with its modifiers, so one letter may serve twice with
        // different modifiers. The set starts afresh for each window, which lets the text window
        // reuse the browser window's shortcuts. A second insert of the same pair returns false and
        // fails with the row's title.
        std::set<std::pair<char, uint32>> keys;
        for (auto get : menus) {
            for (const MenuItem* row = get(); !row->IsEnd(); ++row) {
                if (row->shortcut != 0) {
                    EXPECT_TRUE(keys.insert({row->shortcut, row->modifiers}).second) << row->title;
                }
            }
        }
        // Tables without a single shortcut would pass the loop above unnoticed.
        EXPECT_FALSE(keys.empty());
    }
}

// A menu never opens on a line, nor shows two lines in a row. The frame rows are added
// below another pop-up menu's, so they open with the line between the two.
TEST(MenuTables, SeparatorsOnlyStandBetweenCommands)
{
    for (const MenuCase& menu : kMenus) {
        SCOPED_TRACE(menu.name);
        const MenuItem* rows = menu.get();
        // One comparison covers both cases: the frame rows must open with a separator, and every
        // other menu must not.
        EXPECT_EQ(rows[0].IsSeparator(), menu.get == GetFramePopupMenuItems);
        // Looking at row[1] stays inside the table, because the loop stops at the end row and that
        // row is at most one ahead.
        for (const MenuItem* row = rows; !row->IsEnd(); ++row)
            EXPECT_FALSE(row->IsSeparator() && row[1].IsSeparator()) << "after " << (row - rows);
    }
}

TEST(MenuTables, RowsUseOnlyKnownModifiersAndEnabledValues)
{
    for (const MenuCase& menu : kMenus) {
        for (const MenuItem* row = menu.get(); !row->IsEnd(); ++row) {
            // A separator has no command or shortcut, so the rules for commands do not apply to
            // it.
            if (row->IsSeparator())
                continue;
            SCOPED_TRACE(std::string(menu.name) + ": " + row->title);
            EXPECT_NE(row->command, 0);
            EXPECT_TRUE(row->modifiers == 0 || row->modifiers == 2 || row->modifiers == 3);
            // Character and modifiers are either both set or both zero; one without the other
            // fails.
            EXPECT_EQ(row->shortcut != 0, row->modifiers != 0) << "a shortcut needs its keys";
            EXPECT_TRUE(row->enabled >= 0 && row->enabled <= 2);
        }
    }
}

TEST(MenuTables, CommandsWithinAMenuAreDistinct)
{
    for (const MenuCase& menu : kMenus) {
        SCOPED_TRACE(menu.name);
        // Commands are distinct within one menu only. The same command may stand in several menus,
        // as the link and linked-image menus show, so the set is made anew for each.
        std::set<int32> commands;
        for (const MenuItem* row = menu.get(); !row->IsEnd(); ++row) {
            if (!row->IsSeparator()) {
                EXPECT_TRUE(commands.insert(row->command).second) << row->title;
            }
        }
    }
}

TEST(MenuTables, LinkMenuIsTheLinkedImageMenuUpToCopyLinkLocation)
{
    const MenuItem* link = GetLinkPopupMenu();
    const MenuItem* linkedImage = GetImageLinkPopupMenu();
    // Rows 0 to 5 are shared by the two menus, and row 5 is "Copy Link Location".
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(link[i].title, linkedImage[i].title);
        EXPECT_EQ(link[i].command, linkedImage[i].command);
        EXPECT_EQ(link[i].enabled, linkedImage[i].enabled);
    }
    EXPECT_STREQ(link[5].title, "Copy Link Location");
    const MenuItem* image = GetImagePopupMenu();
    // The linked-image menu takes up the image commands at row 7, so its rows 7 and 8 must equal
    // rows 0 and 1 of the image menu.
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(linkedImage[7 + i].title, image[i].title);
        EXPECT_EQ(linkedImage[7 + i].command, image[i].command);
        EXPECT_EQ(linkedImage[7 + i].enabled, image[i].enabled);
    }
}

TEST(MenuTables, EnabledTwoIsDisabledOnlyWhileRunningAsAnEmbrel)
{
    struct Case {
        int32 enabled;
        bool inApplication;
        bool inEmbrel;
    };
    // Two values are special: 0 is disabled in both modes and 2 in the embrel alone. Values
    // outside the known range, such as 7 and -1, count as enabled.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {7, true, true}, {-1, true, true}};
    for (const Case& c : cases) {
        const MenuItem row = {"Row", 'test', 0, 0, c.enabled};
        EXPECT_EQ(row.StartsEnabled(RunningAs::Application), c.inApplication) << c.enabled;
        EXPECT_EQ(row.StartsEnabled(RunningAs::Embrel), c.inEmbrel) << c.enabled;
    }
}

TEST(MenuTables, SeparatorAndEndRowsAreToldApart)
{
    // A separator's title is exactly "-", so "-x" is an ordinary row. An empty title and a null
    // title both end a table, which means the title has to be checked for null before its text is
    // compared.
    const MenuItem separator = {"-", 0, 0, 0, 0};
    const MenuItem end = {"", 0, 0, 0, 0};
    const MenuItem nullTitle = {nullptr, 0, 0, 0, 0};
    const MenuItem dashTitle = {"-x", 'cmnd', 0, 0, 1};
    EXPECT_TRUE(separator.IsSeparator());
    EXPECT_FALSE(separator.IsEnd());
    EXPECT_TRUE(end.IsEnd());
    EXPECT_FALSE(end.IsSeparator());
    EXPECT_TRUE(nullTitle.IsEnd());
    EXPECT_FALSE(nullTitle.IsSeparator());
    EXPECT_FALSE(dashTitle.IsSeparator());
}

TEST(MenuTables, NamedTitlesAreTheSharedTexts)
{
    // Windows find these rows by title, so the rows must carry the very constants.
    EXPECT_EQ(GetGoMenuItems()[0].title, kGoBackCommandTitle);
    // These compare addresses, not text: a row with an equal string stored elsewhere would fail.
    EXPECT_EQ(GetGoMenuItems()[1].title, kGoForwardCommandTitle);
    EXPECT_EQ(GetGenericPopupMenu()[0].title, kGoBackCommandTitle);
    EXPECT_EQ(GetOptionsMenuItems()[0].title, kFullScreenCommandTitle);
    EXPECT_EQ(GetOptionsMenuItems()[4].title, kLoadImagesCommandTitle);
    EXPECT_EQ(GetEditMenuItems()[8].title, kFindAgainItemTitle);
    EXPECT_EQ(GetEditMenuItems()[8].enabled, MenuItem::kDisabled);
    EXPECT_EQ(GetOptionsMenuItems()[4].enabled, MenuItem::kDisabled);
}

TEST(MenuTables, FontSizesEndAtTheirNullEntry)
{
    // The list holds plain strings and ends with a null pointer instead of an end row. The
    // comparison also fixes the order of the sizes.
    const char* const* sizes = GetPrefFontSizes();
    std::vector<std::string> read;
    while (*sizes != nullptr)
        read.push_back(*sizes++);
    EXPECT_EQ(read, (std::vector<std::string>{"7", "9", "10", "12", "14", "18", "24"}));
}

}  // namespace
