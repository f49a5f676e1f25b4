#pragma once
// The rows every menu, pop-up menu and option list of the program is built from.

#include "zel/support/SupportDefs.h"

// Whether the code runs inside another application as an embedded view (an embrel).
enum class RunningAs { Application, Embrel };

// One menu row. A title "-" is a separator, whose other fields are not read; an empty title
// ends the table.
struct MenuItem {
    static constexpr uint32 kNoModifiers = 0;
    static constexpr uint32 kCommandKey = 2;
    static constexpr uint32 kCommandShiftKeys = 3;

    static constexpr int32 kDisabled = 0;
    static constexpr int32 kEnabled = 1;
    static constexpr int32 kEnabledUnlessEmbrel = 2;

    const char* title;
    int32 command;
    char shortcut;
    uint32 modifiers;
    int32 enabled;

    bool IsEnd() const;
    bool IsSeparator() const;
    // Any value other than the two disabling ones counts as enabled.
    bool StartsEnabled(RunningAs runningAs) const;
};

// Window menus.
const MenuItem* GetFileMenuItems();
const MenuItem* GetEditMenuItems();
const MenuItem* GetGoMenuItems();
const MenuItem* GetBookmarksMenuItems();
const MenuItem* GetOptionsMenuItems();
const MenuItem* GetEncodingsMenuItems();
const MenuItem* GetTextFileMenuItems();
const MenuItem* GetTextEditMenuItems();
const MenuItem* GetDownloadFileMenuItems();

// Pop-up menus of the document view.
const MenuItem* GetGenericPopupMenu();
const MenuItem* GetImagePopupMenu();
const MenuItem* GetImageLinkPopupMenu();
const MenuItem* GetLinkPopupMenu();
const MenuItem* GetFramePopupMenuItems();
const MenuItem* GetAdFilterImageSubmenuItems();
const MenuItem* GetAdFilterFrameSubmenuItems();

// Option lists of the preferences window; a choice's value is its position.
const MenuItem* GetPrefEncodings();
const MenuItem* GetPrefCacheOptions();
const MenuItem* GetPrefNewWindowOptions();
const MenuItem* GetPrefFormSubmitOptions();
const MenuItem* GetPrefCookieOptions();

// Font size choices, ended by a null entry.
const char* const* GetPrefFontSizes();
