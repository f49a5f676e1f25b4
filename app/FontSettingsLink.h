#pragma once
// The font settings' link to the preferences: the six fields of each encoding group are read
// into the shared font settings after the settings file is read, and written back before it
// is written. The application installs one with SetFontPrefsLink at start-up.

#include "app/PrefsLinks.h"

class FontSettingsLink : public FontPrefsLink {
public:
    void SetFontSetting(const char* groupName, uint32 group) override;
    void GetFontSetting(const char* groupName, uint32 group) override;
};
