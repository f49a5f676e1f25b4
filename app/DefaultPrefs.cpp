/*
 * Holds the built-in preference defaults as constant tables private to this file, with one small
 * accessor per table. An accessor returns only a pointer to the first row, so the caller walks
 * forward until it meets the row with a null name. The default window frame is a single row,
 * handed out by reference. The tables are constants with static storage, so the pointers stay
 * valid and can be read from any thread.
 */
#include "app/DefaultPrefs.h"

#include "app/Strings.h"

namespace {

// The closing null row must stay last: the accessor passes no length, so a walk without it would
// run past the array.
constexpr DefaultBoolPref kDefaultBoolPrefs[] = {
    {"ShowImages", true},
    {"ShowBGImages", true},
    {"UseBGColors", true},
    {"UseFGColors", true},
    {"ShowAnimations", true},
    {"UseFonts", true},
    {"UnderlineLinks", true},
    {"FilterEnabled", false},
    {"HTTPProxyActive", false},
    {"FTPProxyActive", false},
    {"SSLEnterWarning", true},
    {"SSLLeaveWarning", true},
    {"NewWindFromMouseInFront", true},
    {"PlaySounds", true},
    {"SaveWindowPos", true},
    {"HaikuErrorMessages", true},
    {"FullScreen", false},
    {"LookupLocalHostnames", false},
    {"EnableJavaScript", true},
    {nullptr, false},
};

// Zero is an ordinary value here ("LaunchCount"), so the end shows only in the name, not in the
// value.
constexpr DefaultInt32Pref kDefaultInt32Prefs[] = {
    {"Version", 2},
    {"MaxConnections", 3},
    {"HistoryLength", 1},
    {"HTTPProxyPort", 0},
    {"HTTPSProxyPort", 443},
    {"FTPProxyPort", 0},
    {"MaxCacheSize", 10},
    {"CacheOption", 1},
    {"LaunchCount", 0},
    {"NewWindowOption", 0},
    {"CookieOption", 0},
    {"FormSubmitOption", 2},
    {"DefaultEncoding", 14},
    {"NumTodaysLinks", 10},
    {"DrawOffscreen", 2},
    {"ScriptHeapLimit", 256},
    {nullptr, 0},
};

// An empty string is a real default and does not end the table; only the null name does.
constexpr DefaultStringPref kDefaultStringPrefs[] = {
    {"DefaultURL", kDefaultStartupURL},
    {"SearchURL", ""},
    {"DownloadDirectory", ""},
    {"HTTPProxyName", ""},
    {"FTPProxyName", ""},
    {"CacheLocation", kDefaultCacheLocation},
    {"BrowserString", ""},
    {nullptr, nullptr},
};

// Each face is followed by its size and its minimum size. The first row thus gives
// "WesternProFace" = "Dutch801 Rm BT", "WesternProSize" = 12 and "WesternProMinSize" = 9.
constexpr DefaultFontPref kDefaultFontPrefs[] = {
    {"Western", "Dutch801 Rm BT", 12, 9, "Courier10 BT", 12, 9},
    {"Japanese", "NOWGothic Bd BT", 12, 9, "NOWGothic Bd BT", 12, 9},
    {"Unicode", "Dutch801 Rm BT", 12, 9, "Courier10 BT", 12, 9},
    {"Greek", "Dutch801 Rm BT", 12, 9, "Courier10 BT", 12, 9},
    {"Cyrillic", "Dutch801 Rm BT", 12, 9, "Courier10 BT", 12, 9},
    {"CentralEuropean", "Dutch801 Rm BT", 12, 9, "Courier10 BT", 12, 9},
    {nullptr, nullptr, 0, 0, nullptr, 0, 0},
};

// Left, top, right, bottom: the right edge lies 612 from the left one, the bottom 568 below the
// top.
constexpr DefaultRectPref kDefaultWindowRectPref = {"DefaultBrowserWindowRect", ZRect(90, 32, 702, 600)};

}  // namespace

const DefaultBoolPref* GetDefaultBoolPrefs() { return kDefaultBoolPrefs; }
const DefaultInt32Pref* GetDefaultInt32Prefs() { return kDefaultInt32Prefs; }
const DefaultStringPref* GetDefaultStringPrefs() { return kDefaultStringPrefs; }
const DefaultFontPref* GetDefaultFontPrefs() { return kDefaultFontPrefs; }
const DefaultRectPref& GetDefaultWindowRectPref() { return kDefaultWindowRectPref; }
