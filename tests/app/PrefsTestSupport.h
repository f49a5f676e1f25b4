#pragma once
// Helpers for the preference tests: a private user settings folder per test, and typed
// attributes written and read directly, byte for byte.

#include <string>
#include <vector>

#include "tests/support/TempHome.h"
#include "zel/support/SupportDefs.h"

using AttrBytes = std::vector<uint8>;

// While it lives, KIRAVO_HOME names a fresh folder; afterwards the previous value is back, no
// preference link or haiku reader is installed, and the attribute store is automatic again.
class PrefsHome {
public:
    PrefsHome();
    ~PrefsHome();
    PrefsHome(const PrefsHome&) = delete;
    PrefsHome& operator=(const PrefsHome&) = delete;

    const std::string& Home() const { return mDir.Path(); }
    std::string SettingsFolder() const { return Home() + "/config/settings"; }
    std::string KiravoFolder() const { return SettingsFolder() + "/Kiravo"; }
    std::string SettingsFile() const { return KiravoFolder() + "/settings"; }
    // Makes the Kiravo folder, as an earlier run would have.
    void MakeKiravoFolder() const;

private:
    TempDir mDir;
    std::string mPreviousHome;
    bool mHadHome;
};

AttrBytes BoolBytes(bool value);
AttrBytes Int32Bytes(int32 value);
AttrBytes StringBytes(const std::string& value);  // with its NUL
AttrBytes RectBytes(float left, float top, float right, float bottom);

// Creates the file when missing; false on any failure.
bool WriteTestAttr(const std::string& path, const char* name, type_code type, const AttrBytes& bytes);
// False when the file or the attribute cannot be read.
bool ReadTestAttr(const std::string& path, const char* name, type_code* type, AttrBytes* bytes);
std::vector<std::string> TestAttrNames(const std::string& path);
