#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MenuTables.h"
#include "app/Strings.h"

namespace {

int CountRows(const MenuItem* rows)
{
    int count = 0;
    while (!rows[count].IsEnd())
        ++count;
    return count;
}

struct MenuCase {
    const char* name;
    const MenuItem* (*get)();
    int rows;       // before the end row
    int separators;
};

const MenuCase kMenus[] = {
    {"File", GetFileMenuItems, 13, 4},
    {"Edit", GetEditMenuItems, 11, 3},
    {"Go", GetGoMenuItems, 5, 1},
    {"Bookmarks", GetBookmarksMenuItems, 3, 1},
    {"View", GetOptionsMenuItems, 6, 2},
    {"Encodings", GetEncodingsMenuItems, 13, 0},
    {"TextFile", GetTextFileMenuItems, 9, 3},
    {"TextEdit", GetTextEditMenuItems, 9, 2},
    {"DownloadFile", GetDownloadFileMenuItems, 3, 1},
    {"GenericPopup", GetGenericPopupMenu, 4, 1},
    {"ImagePopup", GetImagePopupMenu, 2, 0},
    {"ImageLinkPopup", GetImageLinkPopupMenu, 9, 2},
    {"LinkPopup", GetLinkPopupMenu, 6, 1},
    {"FrameRows", GetFramePopupMenuItems, 5, 1},
    {"ImageFilter", GetAdFilterImageSubmenuItems, 3, 0},
    {"FrameFilter", GetAdFilterFrameSubmenuItems, 2, 0},
    {"PrefEncodings", GetPrefEncodings, 6, 0},
    {"PrefCacheOptions", GetPrefCacheOptions, 4, 0},
    {"PrefNewWindowOptions", GetPrefNewWindowOptions, 3, 0},
    {"PrefFormSubmitOptions", GetPrefFormSubmitOptions, 3, 0},
    {"PrefCookieOptions", GetPrefCookieOptions, 3, 0},
};

TEST(MenuTables, EveryTableEndsAtItsEmptyTitle)
{
    for (const MenuCase& menu : kMenus) {
        SCOPED_TRACE(menu.name);
        const MenuItem* rows = menu.get();
        ASSERT_EQ(CountRows(rows), menu.rows);
        EXPECT_STREQ(rows[menu.rows].title, "");
        int separators = 0;
        for (int i = 0; i < menu.rows; ++i)
            separators += rows[i].IsSeparator() ? 1 : 0;
        EXPECT_EQ(separators, menu.separators);
    }
}

TEST(MenuTables, RowsUseOnlyKnownModifiersAndEnabledValues)
{
    for (const MenuCase& menu : kMenus) {
        for (const MenuItem* row = menu.get(); !row->IsEnd(); ++row) {
            if (row->IsSeparator())
                continue;
            SCOPED_TRACE(std::string(menu.name) + ": " + row->title);
            EXPECT_NE(row->command, 0);
            EXPECT_TRUE(row->modifiers == 0 || row->modifiers == 2 || row->modifiers == 3);
            EXPECT_EQ(row->shortcut != 0, row->modifiers != 0) << "a shortcut needs its keys";
            EXPECT_TRUE(row->enabled >= 0 && row->enabled <= 2);
        }
    }
}

TEST(MenuTables, CommandsWithinAMenuAreDistinct)
{
    for (const MenuCase& menu : kMenus) {
        SCOPED_TRACE(menu.name);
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
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(link[i].title, linkedImage[i].title);
        EXPECT_EQ(link[i].command, linkedImage[i].command);
        EXPECT_EQ(link[i].enabled, linkedImage[i].enabled);
    }
    EXPECT_STREQ(link[5].title, "Copy Link Location");
    const MenuItem* image = GetImagePopupMenu();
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
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {7, true, true}, {-1, true, true}};
    for (const Case& c : cases) {
        const MenuItem row = {"Row", 'test', 0, 0, c.enabled};
        EXPECT_EQ(row.StartsEnabled(RunningAs::Application), c.inApplication) << c.enabled;
        EXPECT_EQ(row.StartsEnabled(RunningAs::Embrel), c.inEmbrel) << c.enabled;
    }
}

TEST(MenuTables, SeparatorAndEndRowsAreToldApart)
{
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
    const char* const* sizes = GetPrefFontSizes();
    std::vector<std::string> read;
    while (*sizes != nullptr)
        read.push_back(*sizes++);
    EXPECT_EQ(read, (std::vector<std::string>{"7", "9", "10", "12", "14", "18", "24"}));
}

}  // namespace
