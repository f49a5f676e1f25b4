#pragma once
// The built-in preference defaults. Each table ends at a row whose name is null.

#include "zel/interface/Rect.h"
#include "zel/support/SupportDefs.h"

struct DefaultBoolPref {
    const char* name;
    bool value;
};

struct DefaultInt32Pref {
    const char* name;
    int32 value;
};

struct DefaultStringPref {
    const char* name;
    const char* value;
};

// One encoding group's fonts; its settings are named after the group followed by "ProFace",
// "ProSize", "ProMinSize", "FixFace", "FixSize" and "FixMinSize".
struct DefaultFontPref {
    const char* group;
    const char* proportionalFace;
    int32 proportionalSize;
    int32 proportionalMinSize;
    const char* fixedFace;
    int32 fixedSize;
    int32 fixedMinSize;
};

struct DefaultRectPref {
    const char* name;
    ZRect value;
};

const DefaultBoolPref* GetDefaultBoolPrefs();
const DefaultInt32Pref* GetDefaultInt32Prefs();
const DefaultStringPref* GetDefaultStringPrefs();
const DefaultFontPref* GetDefaultFontPrefs();
// The frame of a new browser window when none is given.
const DefaultRectPref& GetDefaultWindowRectPref();
