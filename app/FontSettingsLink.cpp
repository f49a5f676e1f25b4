/*
 * Adapts the global preferences to the store interface that the font settings use. SetFontSetting
 * goes from the preferences to the font settings, GetFontSetting the other way. The adapter has no
 * state, so each call makes its own on the stack.
 */
#include "app/FontSettingsLink.h"

#include "app/Preferences.h"
#include "platform/FontSettings.h"

namespace {

// The preferences as the font settings read and write them.
class PreferencesStore : public FontSettingStore {
public:
    bool FindString(const char* key, ZString* value) const override
    {
        // Any status other than Z_OK is reported simply as not found.
        return gPreferences.FindString(key, value) == Z_OK;
    }
    bool FindInt32(const char* key, int32* value) const override
    {
        return gPreferences.FindInt32(key, value) == Z_OK;
    }
    void ReplaceString(const char* key, const char* value) override { gPreferences.ReplaceString(key, value); }
    void ReplaceInt32(const char* key, int32 value) override { gPreferences.ReplaceInt32(key, value); }
};

}  // namespace

void FontSettingsLink::SetFontSetting(const char* groupName, uint32 group)
{
    PreferencesStore store;
    FontSettings::Read(groupName, group, store);
}

void FontSettingsLink::GetFontSetting(const char* groupName, uint32 group)
{
    PreferencesStore store;
    FontSettings::Write(groupName, group, store);
}
