/*
 * Holds the program's menus and option lists as constant tables and hands them out as pointers to
 * their first row. No length goes with a pointer, so a reader walks the rows until IsEnd, tests
 * IsSeparator before using a row's other fields, and asks StartsEnabled for the starting state.
 * The same command code may stand in several tables under different titles, so a change to a code
 * has to be made in each table that uses it.
 */
#include "app/MenuTables.h"

#include <cstring>

#include "app/Strings.h"
#include "zel/app/AppDefs.h"
#include "zel/interface/InterfaceDefs.h"

namespace {

constexpr uint32 kCmd = MenuItem::kCommandKey;
constexpr uint32 kCmdShift = MenuItem::kCommandShiftKeys;
constexpr int32 kOff = MenuItem::kDisabled;
constexpr int32 kOn = MenuItem::kEnabled;
// For rows that open a window of their own or otherwise start enabled only when the program runs
// as an application.
constexpr int32 kNotInEmbrel = MenuItem::kEnabledUnlessEmbrel;


constexpr MenuItem kSeparator = {"-", 0, 0, 0, 0};
// Each row table must close with this row; without it a reader would run past the array.
constexpr MenuItem kEnd = {"", 0, 0, 0, 0};

// Page Setup and Print share the letter P and differ only in the Shift modifier, so the pair of
// key and modifiers must stay unique, not the key alone.
constexpr MenuItem kFileMenuItems[] = {
    {"New", 'onew', 'N', kCmd, kOn},
    {"Open Location…", 'opnl', 'L', kCmd, kOn},
    {"Open File…", 'opnf', 'O', kCmd, kOn},
    kSeparator,
    {"Save As…", 'save', 'S', kCmd, kOn},
    {"Close", 'clos', 'W', kCmd, kOn},
    kSeparator,
    {"Page Setup…", 'dpsu', 'P', kCmdShift, kOn},
    {"Print…", 'dpnt', 'P', kCmd, kOn},
    kSeparator,
    {"About Kiravo", '_ABR', 0, 0, kOn},
    kSeparator,
    {"Quit", 'dqit', 'Q', kCmd, kOn},
    kEnd,
};

// Find Again starts disabled, so it stays unusable until other code enables it.
constexpr MenuItem kEditMenuItems[] = {
    {"Cut", 'CCUT', 'X', kCmd, kOn},
    {"Copy", 'COPY', 'C', kCmd, kOn},
    {"Paste", 'PSTE', 'V', kCmd, kOn},
    {"Clear", 'cler', 0, 0, kOn},
    kSeparator,
    {"Select All", 'SALL', 'A', kCmd, kOn},
    kSeparator,
    {"Find…", 'find', 'F', kCmd, kOn},
    {kFindAgainItemTitle, 'fndg', 'G', kCmd, kOff},
    kSeparator,
    {"Preferences…", 'Prf!', 0, 0, kOn},
    kEnd,
};

// These commands are plain numbers, not four-character codes; 100 and 101 appear again in the
// generic pop-up menu. The closing separator sets off whatever is appended to the built menu.
constexpr MenuItem kGoMenuItems[] = {
    {kGoBackCommandTitle, 100, Z_LEFT_ARROW, kCmd, kOn},
    {kGoForwardCommandTitle, 101, Z_RIGHT_ARROW, kCmd, kOn},
    {"Home", 104, 'H', kCmd, kOn},
    {"Search", 105, 'S', kCmdShift, kOn},
    kSeparator,
    kEnd,
};

constexpr MenuItem kBookmarksMenuItems[] = {
    {"Add to Bookmarks", 'adbk', 'B', kCmd, kOn},
    {"Show Bookmarks", 'SBkm', 0, 0, kOn},
    kSeparator,
    kEnd,
};

// Command-Shift-H is used here because Command-H already belongs to Home in the Go menu.
constexpr MenuItem kOptionsMenuItems[] = {
    {kFullScreenCommandTitle, 'fscr', 0, 0, kOn},
    kSeparator,
    {"Show HTML", 'ophm', 'H', kCmdShift, kOn},
    {"Reload Page", 103, 'R', kCmd, kOn},
    {kLoadImagesCommandTitle, 'limg', 'I', kCmd, kOff},
    kSeparator,
    kEnd,
};

// Each row has its own code and no shortcut; the table marks no row as the chosen one.
constexpr MenuItem kEncodingsMenuItems[] = {
    {"Central European (ISO 8859-2)", 'ISO2', 0, 0, kOn},
    {"Cyrillic (ISO 8859-5)", 'ISO5', 0, 0, kOn},
    {"Cyrillic (KOI8-R)", 'KOI8', 0, 0, kOn},
    {"Cyrillic (MS-DOS 866)", 'D866', 0, 0, kOn},
    {"Cyrillic (Windows 1251)", '1251', 0, 0, kOn},
    {"Greek (ISO-8859-7)", 'ISO7', 0, 0, kOn},
    {"Japanese (Auto Detect)", 'AutJ', 0, 0, kOn},
    {"Japanese (Shift-JIS)", 'SJIS', 0, 0, kOn},
    {"Japanese (EUC)", 'EUC!', 0, 0, kOn},
    {"Unicode", 'UNIC', 0, 0, kOn},
    {"Unicode (UTF-8)", 'UTF8', 0, 0, kOn},
    {"Western (ISO 8859-1)", 'ISO1', 0, 0, kOn},
    {"Western (Mac Roman)", 'MacR', 0, 0, kOn},
    kEnd,
};

constexpr MenuItem kTextFileMenuItems[] = {
    {"New", 'onew', 'N', kCmd, kOn},
    kSeparator,
    {"Save As…", 'save', 'S', kCmd, kOn},
    {"Close", 'clos', 'W', kCmd, kOn},
    kSeparator,
    {"Page Setup…", 'dpsu', 'P', kCmdShift, kOn},
    {"Print…", 'dpnt', 'P', kCmd, kOn},
    kSeparator,
    {"Quit", 'dqit', 'Q', kCmd, kOn},
    kEnd,
};

// Same codes as the browser's Edit menu, but the rows that would change the text start disabled,
// while Copy, Select All and Find remain usable.
constexpr MenuItem kTextEditMenuItems[] = {
    {"Cut", 'CCUT', 'X', kCmd, kOff},
    {"Copy", 'COPY', 'C', kCmd, kOn},
    {"Paste", 'PSTE', 'V', kCmd, kOff},
    {"Clear", 'cler', 0, 0, kOff},
    kSeparator,
    {"Select All", 'SALL', 'A', kCmd, kOn},
    kSeparator,
    {"Find…", 'find', 'F', kCmd, kOn},
    {kFindAgainItemTitle, 'fndg', 'G', kCmd, kOff},
    kEnd,
};

// Close sends the standard quit request here instead of the 'clos' code of the other two File
// menus.
constexpr MenuItem kDownloadFileMenuItems[] = {
    {"New Browser Window", 'onew', 'N', kCmd, kOn},
    kSeparator,
    {"Close", Z_QUIT_REQUESTED, 'W', kCmd, kOn},
    kEnd,
};

// No shortcuts here, unlike the window menu rows that have the same commands.
constexpr MenuItem kGenericPopupMenu[] = {
    {kGoBackCommandTitle, 100, 0, 0, kOn},
    {kGoForwardCommandTitle, 101, 0, 0, kOn},
    kSeparator,
    {"Add This Page To Bookmarks", 'adbk', 0, 0, kOn},
    kEnd,
};

constexpr MenuItem kImagePopupMenu[] = {
    {"New Window With This Image", 'hoin', 0, 0, kNotInEmbrel},
    {"Save This Image As...", 'hopi', 0, 0, kOn},
    kEnd,
};

// In an embrel the two New Window rows and the bookmark row start disabled; opening, saving and
// copying the link, and saving the image, stay enabled.
constexpr MenuItem kImageLinkPopupMenu[] = {
    {"Open This Link", 'hopn', 0, 0, kOn},
    {"New Window With This Link", 'holn', 0, 0, kNotInEmbrel},
    kSeparator,
    {"Add Link To Bookmarks", 'habm', 0, 0, kNotInEmbrel},
    {"Save This Link As...", 'hsav', 0, 0, kOn},
    {"Copy Link Location", 'hcpy', 0, 0, kOn},
    kSeparator,
    {"New Window With This Image", 'hoin', 0, 0, kNotInEmbrel},
    {"Save This Image As...", 'hopi', 0, 0, kOn},
    kEnd,
};

// The linked-image menu without its image rows.
constexpr MenuItem kLinkPopupMenu[] = {
    {"Open This Link", 'hopn', 0, 0, kOn},
    {"New Window With This Link", 'holn', 0, 0, kNotInEmbrel},
    kSeparator,
    {"Add Link To Bookmarks", 'habm', 0, 0, kNotInEmbrel},
    {"Save This Link As...", 'hsav', 0, 0, kOn},
    {"Copy Link Location", 'hcpy', 0, 0, kOn},
    kEnd,
};

// The leading separator divides these rows from any placed before them. Codes are shared with
// other menus: 'hopn' is Open This Link elsewhere, 'save' is Save As and 'ophm' is Show HTML, so
// the handler can't tell the rows apart by code alone.
constexpr MenuItem kFramePopupMenuItems[] = {
    kSeparator,
    {"Show Only This Frame", 'hopn', 0, 0, kNotInEmbrel},
    {"Save Frame As...", 'save', 0, 0, kOn},
    {"Show HTML for This Frame", 'ophm', 0, 0, kNotInEmbrel},
    {"Reload This Frame", 'rfrm', 0, 0, kNotInEmbrel},
    kEnd,
};

// The Show Filters row has the same code in the frame submenu below.
constexpr MenuItem kAdFilterImageSubmenuItems[] = {
    {"Filter This Image in All Sites", 'hfas', 0, 0, kOn},
    {"Filter This Image in This Site", 'hfts', 0, 0, kOn},
    {"Show Filters", 'hsfl', 0, 0, kOn},
    kEnd,
};

constexpr MenuItem kAdFilterFrameSubmenuItems[] = {
    {"Filter This Frame in This Site", 'hffs', 0, 0, kOn},
    {"Show Filters", 'hsfl', 0, 0, kOn},
    kEnd,
};

// Row order carries meaning, since a choice's value is its position: Western is 0 and Central
// European 5. Inserting a row in the middle would shift the meaning of the values after it.
constexpr MenuItem kPrefEncodings[] = {
    {"Western", 'WEnc', 0, 0, kOn},
    {"Unicode", 'UEnc', 0, 0, kOn},
    {"Japanese", 'JEnc', 0, 0, kOn},
    {"Greek", 'GEnc', 0, 0, kOn},
    {"Cyrillic", 'CEnc', 0, 0, kOn},
    {"Central European", 'EEnc', 0, 0, kOn},
    kEnd,
};

// Here Every time is 0 and Never is 3.
constexpr MenuItem kPrefCacheOptions[] = {
    {"Every time", 'CEtm', 0, 0, kOn},
    {"Once per session", 'COps', 0, 0, kOn},
    {"Once per day", 'COpd', 0, 0, kOn},
    {"Never", 'CNev', 0, 0, kOn},
    kEnd,
};

constexpr MenuItem kPrefNewWindowOptions[] = {
    {"Clone current window", 'NWcl', 0, 0, kOn},
    {"Open home page", 'NWhm', 0, 0, kOn},
    {"Open blank page", 'NWbl', 0, 0, kOn},
    kEnd,
};

// Never comes first here, as 0, though it is last in the cache list, so a value can't be carried
// from one list to another.
constexpr MenuItem kPrefFormSubmitOptions[] = {
    {"Never", 'FSnv', 0, 0, kOn},
    {"When sending more than one line", 'FSol', 0, 0, kOn},
    {"Always", 'FSal', 0, 0, kOn},
    kEnd,
};

constexpr MenuItem kPrefCookieOptions[] = {
    {"Accept", 'Cacc', 0, 0, kOn},
    {"Reject", 'Crjt', 0, 0, kOn},
    {"Ask", 'Cask', 0, 0, kOn},
    kEnd,
};

// Text, not numbers, and ended by a null pointer instead of an end row, so IsEnd doesn't apply; 7
// is at position 0 and 24 at position 6.
constexpr const char* kPrefFontSizes[] = {"7", "9", "10", "12", "14", "18", "24", nullptr};

}  // namespace

bool MenuItem::IsEnd() const
{
    // A null title ends the table just as an empty one does, so title[0] is never read through a
    // null pointer.
    return title == nullptr || title[0] == '\0';
}

bool MenuItem::IsSeparator() const
{
    // The whole title must be "-"; a title that merely begins with a dash is an ordinary row.
    return title != nullptr && std::strcmp(title, "-") == 0;
}

bool MenuItem::StartsEnabled(RunningAs runningAs) const
{
    // Disabled wins in both modes. A row with kEnabledUnlessEmbrel gives true for Application and
    // false for Embrel, and one with kEnabled gives true for both.
    if (enabled == kDisabled)
        return false;
    return enabled != kEnabledUnlessEmbrel || runningAs == RunningAs::Application;
}

// The tables have static storage, so the pointers these functions return stay valid for the whole
// run and must not be freed.
const MenuItem* GetFileMenuItems() { return kFileMenuItems; }
const MenuItem* GetEditMenuItems() { return kEditMenuItems; }
const MenuItem* GetGoMenuItems() { return kGoMenuItems; }
const MenuItem* GetBookmarksMenuItems() { return kBookmarksMenuItems; }
const MenuItem* GetOptionsMenuItems() { return kOptionsMenuItems; }
const MenuItem* GetEncodingsMenuItems() { return kEncodingsMenuItems; }
const MenuItem* GetTextFileMenuItems() { return kTextFileMenuItems; }
const MenuItem* GetTextEditMenuItems() { return kTextEditMenuItems; }
const MenuItem* GetDownloadFileMenuItems() { return kDownloadFileMenuItems; }

const MenuItem* GetGenericPopupMenu() { return kGenericPopupMenu; }
const MenuItem* GetImagePopupMenu() { return kImagePopupMenu; }
const MenuItem* GetImageLinkPopupMenu() { return kImageLinkPopupMenu; }
const MenuItem* GetLinkPopupMenu() { return kLinkPopupMenu; }
const MenuItem* GetFramePopupMenuItems() { return kFramePopupMenuItems; }
const MenuItem* GetAdFilterImageSubmenuItems() { return kAdFilterImageSubmenuItems; }
const MenuItem* GetAdFilterFrameSubmenuItems() { return kAdFilterFrameSubmenuItems; }

const MenuItem* GetPrefEncodings() { return kPrefEncodings; }
const MenuItem* GetPrefCacheOptions() { return kPrefCacheOptions; }
const MenuItem* GetPrefNewWindowOptions() { return kPrefNewWindowOptions; }
const MenuItem* GetPrefFormSubmitOptions() { return kPrefFormSubmitOptions; }
const MenuItem* GetPrefCookieOptions() { return kPrefCookieOptions; }

const char* const* GetPrefFontSizes() { return kPrefFontSizes; }
