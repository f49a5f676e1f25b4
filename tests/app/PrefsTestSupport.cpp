/*
 * Gives each preference test a private home folder and direct access to attribute bytes. PrefsHome
 * redirects KIRAVO_HOME and, when destroyed, undoes the process-wide settings a test may have
 * changed, so that none leak into the next. The byte builders produce the stored form of a value,
 * and the read and write helpers bypass gPreferences, which lets tests check it from outside.
 */
#include "tests/app/PrefsTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/Haiku.h"
#include "app/PrefsLinks.h"
#include "zel/storage/NodeAttributes.h"
#include "zel/storage/ZFile.h"

namespace {

// 8080, for example, becomes 0x90, 0x1F, 0, 0.
void AppendLittleEndian(uint32 value, AttrBytes* bytes)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes->push_back(uint8(value >> shift));
}

void ResetLinks()
{
    SetProxyPrefsLink(ProxyProtocol::HTTP, nullptr);
    SetProxyPrefsLink(ProxyProtocol::FTP, nullptr);
    SetFontPrefsLink(nullptr);
    SetCachePrefsLink(nullptr);
    SetOpenPanelPrefsLink(nullptr);
}

}  // namespace

PrefsHome::PrefsHome()
{
    const char* previous = std::getenv("KIRAVO_HOME");
    mHadHome = previous != nullptr;
    // Copied before setenv, which may invalidate the pointer from getenv. The flag keeps an unset
    // variable distinct from an empty one.
    if (mHadHome)
        mPreviousHome = previous;
    setenv("KIRAVO_HOME", mDir.Path().c_str(), 1);
}

PrefsHome::~PrefsHome()
{
    // The links point to fakes owned by the test, which must not be called after it ends.
    ResetLinks();
    SetHaikuPreferenceReader(nullptr);
    set_attr_store_mode(AttrStoreMode::Automatic);
    if (mHadHome)
        setenv("KIRAVO_HOME", mPreviousHome.c_str(), 1);
    else
        unsetenv("KIRAVO_HOME");
}

void PrefsHome::MakeKiravoFolder() const
{
    std::filesystem::create_directories(KiravoFolder());
}

AttrBytes BoolBytes(bool value)
{
    return AttrBytes{uint8(value ? 1 : 0)};
}

AttrBytes Int32Bytes(int32 value)
{
    AttrBytes bytes;
    AppendLittleEndian(uint32(value), &bytes);
    return bytes;
}

AttrBytes StringBytes(const std::string& value)
{
    AttrBytes bytes(value.begin(), value.end());
    bytes.push_back(0);
    return bytes;
}

AttrBytes RectBytes(float left, float top, float right, float bottom)
{
    AttrBytes bytes;
    for (float side : {left, top, right, bottom}) {
        uint32 bits;
        // Copies the float's bit pattern; a cast would convert its value instead.
        std::memcpy(&bits, &side, sizeof(bits));
        AppendLittleEndian(bits, &bytes);
    }
    return bytes;
}

bool WriteTestAttr(const std::string& path, const char* name, type_code type, const AttrBytes& bytes)
{
    ZFile file(path.c_str(), Z_READ_WRITE | Z_CREATE_FILE);
    return file.InitCheck() == Z_OK && file.WriteAttr(name, type, 0, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

bool ReadTestAttr(const std::string& path, const char* name, type_code* type, AttrBytes* bytes)
{
    ZFile file(path.c_str(), Z_READ_ONLY);
    attr_info info;
    if (file.InitCheck() != Z_OK || file.GetAttrInfo(name, &info) != Z_OK)
        return false;
    // Sized from the attribute itself, so a value of unexpected length is returned whole for the
    // caller to judge.
    bytes->resize(size_t(info.size));
    *type = info.type;
    return file.ReadAttr(name, info.type, 0, bytes->data(), bytes->size()) == ssize_t(bytes->size());
}

std::vector<std::string> TestAttrNames(const std::string& path)
{
    std::vector<std::string> names;
    ZFile file(path.c_str(), Z_READ_ONLY);
    char name[Z_ATTR_NAME_LENGTH];
    // A file that cannot be opened gives an empty list.
    while (file.InitCheck() == Z_OK && file.GetNextAttrName(name) == Z_OK)
        names.push_back(name);
    return names;
}
