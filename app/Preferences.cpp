/*
 * Keeps the program's settings in one locked message and moves them between the built-in defaults,
 * the settings file and the subsystems that hold their own copies. Start-up fills the set with the
 * defaults, lays the file's values over a copy, and puts that copy in place only if its version is
 * accepted. Saving goes the other way: from the links into the set, then from a copy of the set
 * into the file. The defaults must come first, because a value can only replace a field that
 * already exists.
 */
#include "app/Preferences.h"

#include <cstring>
#include <string>

#include "app/DefaultPrefs.h"
#include "app/Haiku.h"
#include "app/PrefsFile.h"
#include "app/PrefsLinks.h"
#include "app/Strings.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZPath.h"

Preferences gPreferences;

namespace {

constexpr int32 kAcceptedVersion = 2;

// Two writers (the application at 'Wprf' and the preferences window) must not interleave
// their pull and write, or an older set could replace a newer one.
ZLocker sWriteLock("preferences file");

// Each key is the group's name plus a suffix, so "Western" gives "WesternProFace",
// "WesternProSize" and so on. The temporary string lives until its Add call returns, which keeps
// the c_str() pointer valid for that long.
void AddFontDefaults(const DefaultFontPref& row, ZMessage* fields)
{
    auto key = [&row](const char* suffix) { return std::string(row.group) + suffix; };
    fields->AddString(key("ProFace").c_str(), row.proportionalFace);
    fields->AddInt32(key("ProSize").c_str(), row.proportionalSize);
    fields->AddInt32(key("ProMinSize").c_str(), row.proportionalMinSize);
    fields->AddString(key("FixFace").c_str(), row.fixedFace);
    fields->AddInt32(key("FixSize").c_str(), row.fixedSize);
    fields->AddInt32(key("FixMinSize").c_str(), row.fixedMinSize);
}

ZMessage DefaultFields()
{
    ZMessage fields;
    // Every table ends with a row whose name or group is null. The order of these steps becomes
    // the order of the fields in the set.
    for (const DefaultBoolPref* row = GetDefaultBoolPrefs(); row->name != nullptr; ++row)
        fields.AddBool(row->name, row->value);
    for (const DefaultInt32Pref* row = GetDefaultInt32Prefs(); row->name != nullptr; ++row)
        fields.AddInt32(row->name, row->value);
    for (const DefaultStringPref* row = GetDefaultStringPrefs(); row->name != nullptr; ++row)
        fields.AddString(row->name, row->value);
    fields.AddRect(GetDefaultWindowRectPref().name, GetDefaultWindowRectPref().value);
    for (const DefaultFontPref* row = GetDefaultFontPrefs(); row->group != nullptr; ++row)
        AddFontDefaults(*row, &fields);
    return fields;
}

// Looks in the table and not in the set, so that HaikuSetting has an answer even when the set's
// lock is not obtained. A table without the key gives false.
bool DefaultHaikuSetting()
{
    for (const DefaultBoolPref* row = GetDefaultBoolPrefs(); row->name != nullptr; ++row) {
        if (std::strcmp(row->name, "HaikuErrorMessages") == 0)
            return row->value;
    }
    return false;
}

// Called by transfers on their own threads.
bool HaikuSetting()
{
    return gPreferences.GetBool("HaikuErrorMessages", DefaultHaikuSetting());
}

void CountLaunch()
{
    // The sum below is made in uint32 because signed overflow is undefined: 2147483647 becomes
    // 2147483648, which is -2147483648 as an int32. The new count stays in memory until WritePrefs
    // saves it.
    const int32 count = gPreferences.GetInt32("LaunchCount", 0);
    // A count read from a damaged file may stand at the top of the range; it wraps.
    gPreferences.ReplaceInt32("LaunchCount", int32(uint32(count) + 1));
}

}  // namespace

void InitPrefs()
{
    gPreferences.SetTo(DefaultFields());
    SetHaikuPreferenceReader(HaikuSetting);
    ReadPrefs();
}

void ReadPrefs()
{
    ZString path;
    if (GetPrefsFile(&path) != Z_OK)
        return;
    // The file is read into a copy because its version is known only after the walk; a rejected
    // file then leaves the set untouched. If the file cannot be opened, the copy simply keeps the
    // current values.
    ZMessage stored = gPreferences.Copy();
    ReadPrefsFile(path.String(), &stored);
    int32 version;
    // A file without a "Version" attribute is judged by the value the copy took from the set.
    if (stored.FindInt32("Version", &version) == Z_OK && version == kAcceptedVersion)
        gPreferences.SetTo(stored);
    // The links are fed from gPreferences, so this has to follow SetTo. After a rejected file they
    // receive the defaults.
    PushPrefsToLinks();
    CountLaunch();
    OfferDownloadFolderToPanel();
}

status_t WritePrefs()
{
    ZAutolock writing(sWriteLock);
    if (!writing.IsLocked())
        return Z_INTERRUPTED;
    // Must come before the copy below, or the file would miss what the subsystems changed while
    // running.
    PullPrefsFromLinks();
    ZString path;
    const status_t status = GetPrefsFile(&path);
    return status == Z_OK ? WritePrefsFile(path.String(), gPreferences.Copy()) : status;
}

status_t GetPrefsFile(ZString* path)
{
    // Emptied first and filled only after every step has succeeded, so a failure never leaves a
    // partly built path.
    path->SetTo("");
    ZPath folder;
    status_t status = find_directory(Z_USER_SETTINGS_DIRECTORY, &folder, ZCreateFolder::Yes);
    if (status == Z_OK)
        status = folder.Append(kApplicationName);
    if (status == Z_OK)
        status = create_directory(folder.Path(), 0700);
    if (status == Z_OK)
        status = folder.Append(kSettingsFolderName);
    if (status == Z_OK)
        path->SetTo(folder.Path());
    return status;
}

// Runs the action while holding the set's lock and passes its status on; without the lock the
// action does not run at all. It is const so that the Find methods can use it, while the replacing
// methods change mFields through their own non-const this.
template <typename Action>
status_t Preferences::Locked(Action action) const
{
    ZAutolock lock(mLock);
    return lock.IsLocked() ? action() : Z_INTERRUPTED;
}

status_t Preferences::FindBool(const char* name, bool* value) const
{
    return Locked([&] { return mFields.FindBool(name, value); });
}

status_t Preferences::FindInt32(const char* name, int32* value) const
{
    return Locked([&] { return mFields.FindInt32(name, value); });
}

status_t Preferences::FindString(const char* name, ZString* value) const
{
    return Locked([&] { return mFields.FindString(name, value); });
}

status_t Preferences::FindRect(const char* name, ZRect* value) const
{
    return Locked([&] { return mFields.FindRect(name, value); });
}

// The status can be dropped because a failed find leaves the value at the default it was given.
// The other Get methods work the same way.
bool Preferences::GetBool(const char* name, bool defaultValue) const
{
    bool value = defaultValue;
    FindBool(name, &value);
    return value;
}

int32 Preferences::GetInt32(const char* name, int32 defaultValue) const
{
    int32 value = defaultValue;
    FindInt32(name, &value);
    return value;
}

ZString Preferences::GetString(const char* name, const char* defaultValue) const
{
    ZString value(defaultValue);
    FindString(name, &value);
    return value;
}

ZRect Preferences::GetRect(const char* name, const ZRect& defaultValue) const
{
    ZRect value = defaultValue;
    FindRect(name, &value);
    return value;
}

status_t Preferences::ReplaceBool(const char* name, bool value)
{
    return Locked([&] { return mFields.ReplaceBool(name, value); });
}

status_t Preferences::ReplaceInt32(const char* name, int32 value)
{
    return Locked([&] { return mFields.ReplaceInt32(name, value); });
}

status_t Preferences::ReplaceString(const char* name, const char* value)
{
    return Locked([&] { return mFields.ReplaceString(name, value); });
}

status_t Preferences::ReplaceRect(const char* name, const ZRect& value)
{
    return Locked([&] { return mFields.ReplaceRect(name, value); });
}

// The lock is held only for the copying, so callers can do slow file work on the result without
// blocking readers. If the lock is not obtained, the result is an empty message.
ZMessage Preferences::Copy() const
{
    ZMessage copy;
    Locked([&] {
        copy = mFields;
        return Z_OK;
    });
    return copy;
}

void Preferences::SetTo(const ZMessage& fields)
{
    Locked([&] {
        mFields = fields;
        return Z_OK;
    });
}
