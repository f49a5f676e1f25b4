#pragma once
// Every setting of the program, one typed field per key of the default tables (bool, int32,
// string, the window rectangle, and six fields per font group), read by key wherever a setting
// is needed and kept between runs as typed attributes of the settings file.
//
// The set is filled on the application thread before any window exists; afterwards windows,
// document workers and transfers read it from their own threads while the preferences window
// and the windows replace single fields. Every read and every replacement therefore takes the
// set's lock, and strings are copied out under it. Replacing never adds a field: the set of
// keys stays the defaults' for the life of the process.

#include "zel/app/ZMessage.h"
#include "zel/interface/Rect.h"
#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

// Empties the set, adds every default (bool table, int32 table, string table, the window
// rectangle, then per font group its six fields), installs the reader of
// "HaikuErrorMessages" for the error texts, and reads the settings file (ReadPrefs).
void InitPrefs();
// Reads the settings file over the defaults and pushes the settings that other subsystems
// keep into their links. The stored set is taken as a whole unless it holds a "Version" other
// than 2; "LaunchCount" is then raised by one. Without a settings folder nothing is read,
// pushed or counted.
void ReadPrefs();
// Pulls the settings other subsystems keep back into the set and writes the whole set to the
// settings file, replacing it in one step. On any failure the old file stays as it was and
// the failure is returned.
status_t WritePrefs();
// The settings file's path ("settings" in the folder "Kiravo" of the user settings folder,
// both made, private to the user, when missing), or an empty path and the failure.
status_t GetPrefsFile(ZString* path);

class Preferences {
public:
    Preferences() = default;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // As for a message: Z_NAME_NOT_FOUND, Z_BAD_TYPE; Z_INTERRUPTED when the calling thread
    // was cancelled while it waited for the lock. The output is left alone on failure.
    status_t FindBool(const char* name, bool* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindString(const char* name, ZString* value) const;
    status_t FindRect(const char* name, ZRect* value) const;

    // The value, or the default when it cannot be found.
    bool GetBool(const char* name, bool defaultValue) const;
    int32 GetInt32(const char* name, int32 defaultValue) const;
    ZString GetString(const char* name, const char* defaultValue) const;
    ZRect GetRect(const char* name, const ZRect& defaultValue) const;

    // Only an existing field of that type is replaced.
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceString(const char* name, const char* value);
    status_t ReplaceRect(const char* name, const ZRect& value);

    // A copy of the whole set, fields in their order.
    ZMessage Copy() const;

private:
    friend void InitPrefs();
    friend void ReadPrefs();

    // Takes `fields` as the whole set.
    void SetTo(const ZMessage& fields);

    template <typename Action>
    status_t Locked(Action action) const;

    mutable ZLocker mLock{"preferences"};
    ZMessage mFields;
};

extern Preferences gPreferences;
