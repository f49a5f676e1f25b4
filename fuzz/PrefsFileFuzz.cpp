// Any attributes on the settings file, as another version, another program or damage may
// leave them: reading must keep every setting's type, a save must succeed and read back as
// what was saved, and attributes that are no settings must come through the save byte for
// byte. Both attribute stores are tried.
//
// Input: one byte choosing the store (bit 0: the sidecar store alone) and whether a short
// raw user attribute is set (bit 1, extended attributes only), then attributes, each a byte choosing the name, a byte
// choosing the type, a byte of length and that many bytes of value.

#include <sys/xattr.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/PrefsFile.h"
#include "app/Preferences.h"
#include "fuzz/FuzzFiles.h"
#include "zel/storage/NodeAttributes.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"
#include "zel/support/TypeConstants.h"

namespace {

constexpr const char* kNames[] = {"ShowImages", "MaxConnections", "DefaultURL", "DefaultBrowserWindowRect",
                                  "FullScreen", "Stranger", "x"};
constexpr type_code kTypes[] = {Z_BOOL_TYPE, Z_INT32_TYPE, Z_STRING_TYPE, Z_RECT_TYPE, Z_RAW_TYPE, Z_MESSAGE_TYPE};

// The program's own settings of the names above, with their defaults, taken once. A few
// keep each run short: every field is one attribute to write.
const ZMessage& Defaults()
{
    static const ZMessage& defaults = *[] {
        InitPrefs();
        ZMessage all = gPreferences.Copy();
        auto* some = new ZMessage;
        for (const char* name : kNames) {
            type_code type;
            const void* value;
            ssize_t size;
            if (all.GetInfo(name, &type) == Z_OK && all.FindData(name, type, 0, &value, &size) == Z_OK)
                some->AddData(name, type, value, size, type != Z_STRING_TYPE);
        }
        return some;
    }();
    return defaults;
}

std::vector<char> Flat(const ZMessage& message)
{
    std::vector<char> bytes(size_t(message.FlattenedSize()));
    message.Flatten(bytes.data(), ssize_t(bytes.size()));
    return bytes;
}

// The attributes of the file that are no settings, with their values.
std::vector<NamedAttrValue> Foreign(const std::string& path, const ZMessage& fields)
{
    ZFile file(path.c_str(), Z_READ_ONLY);
    std::vector<NamedAttrValue> all, foreign;
    file.ReadAllAttrs(&all);
    for (NamedAttrValue& attribute : all) {
        if (!fields.HasData(attribute.first.c_str(), Z_ANY_TYPE))
            foreign.push_back(std::move(attribute));
    }
    return foreign;
}

// The bytes of the short raw user attribute, or "none".
std::string RawBytes(const std::string& path)
{
    char bytes[8];
    ssize_t size = getxattr(path.c_str(), "user.raw", bytes, sizeof(bytes));
    return size < 0 ? std::string("none") : std::string(bytes, size_t(size));
}

bool SameValues(const std::vector<NamedAttrValue>& a, const std::vector<NamedAttrValue>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i].first != b[i].first || a[i].second.type != b[i].second.type || a[i].second.data != b[i].second.data)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzHome();
    Defaults();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    set_attr_store_mode(data[0] & 1 ? AttrStoreMode::SidecarOnly : AttrStoreMode::Automatic);
    const std::string path = FuzzHome() + "/settings";
    ZEntry(path.c_str()).Remove();
    {
        ZFile file(path.c_str(), Z_READ_WRITE | Z_CREATE_FILE);
        for (size_t at = 1; at + 3 <= size;) {
            const char* name = kNames[data[at] % std::size(kNames)];
            type_code type = kTypes[data[at + 1] % std::size(kTypes)];
            size_t length = std::min<size_t>(data[at + 2], size - at - 3);
            file.WriteAttr(name, type, 0, data + at + 3, length);
            at += 3 + length;
        }
        // A user attribute too short for a type code, as only another program writes it (on
        // a file system with user attributes).
        if ((data[0] & 3) == 2)
            setxattr(path.c_str(), "user.raw", data + 1, std::min<size_t>(size - 1, 3), 0);
    }
    const ZMessage& defaults = Defaults();
    ZMessage fields = Defaults();
    if (ReadPrefsFile(path.c_str(), &fields) != Z_OK)
        abort();
    for (int32 i = 0; i < defaults.CountNames(Z_ANY_TYPE); i++) {
        const char* name;
        type_code type, now;
        defaults.GetInfo(Z_ANY_TYPE, i, &name, &type);
        if (fields.GetInfo(name, &now) != Z_OK || now != type)
            abort();
    }
    std::vector<NamedAttrValue> foreign = Foreign(path, fields);
    std::string raw = RawBytes(path);
    if (WritePrefsFile(path.c_str(), fields) != Z_OK)
        abort();
    ZMessage again = Defaults();
    if (ReadPrefsFile(path.c_str(), &again) != Z_OK || Flat(again) != Flat(fields) ||
        !SameValues(Foreign(path, fields), foreign) || RawBytes(path) != raw)
        abort();
    return 0;
}
