/*
 * Holds the font settings of the encoding groups in one process-wide record, together with the
 * style names found for each face. Access runs as an action passed to Locked, which holds the
 * mutex and fills in the defaults on first use. Changes go through Assign, so a face and its style
 * names are replaced together. Read and Write carry one group between this record and a store.
 */
#include "platform/FontSettings.h"

#include <cstring>
#include <mutex>

const char* const kEncodingGroupNames[kEncodingGroupCount] = {
    "Western", "Japanese", "Unicode", "Greek", "Cyrillic", "CentralEuropean",
};

namespace {

constexpr int32 kDefaultSize = 12;
constexpr int32 kDefaultMinSize = 9;

struct Group {
    FontSetting setting;
    FontSettingStyles proportional;
    FontSettingStyles fixed;
};

// Family and style names are both at most 63 bytes and a zero.
void CopyName(char* out, const char* name)
{
    // A null name gives an empty string, and a name over 63 bytes is cut to its first 63.
    size_t length = name ? strnlen(name, Z_FONT_FAMILY_LENGTH) : 0;
    if (length > 0)
        memcpy(out, name, length);
    out[length] = '\0';
}

FontSetting DefaultSetting(uint32 group)
{
    FontSetting setting;
    bool japanese = group == kJapaneseGroup;
    CopyName(setting.proportionalFace, japanese ? "NOWGothic Bd BT" : "Dutch801 Rm BT");
    CopyName(setting.fixedFace, japanese ? "NOWGothic Bd BT" : "Courier10 BT");
    setting.proportionalSize = setting.fixedSize = kDefaultSize;
    setting.proportionalMinSize = setting.fixedMinSize = kDefaultMinSize;
    return setting;
}

class SharedSettings {
public:
    // The mutex is not recursive: an action must not call Get, Set or anything else that comes
    // back here, or the thread deadlocks.
    template <typename Action>
    auto Locked(Action action)
    {
        std::lock_guard<std::mutex> hold(mLock);
        // Defaults go in before the action runs, so a first Set is not overwritten by them later
        // and the groups it leaves alone are filled.
        if (!mReady) {
            for (uint32 group = 0; group < kEncodingGroupCount; group++)
                Assign(group, DefaultSetting(group));
            mReady = true;
        }
        // The return type is deduced as a value, so a record handed back is copied while the lock
        // is still held.
        return action(mGroups);
    }

    // Takes no lock itself, so it must run inside Locked, and the group must already be in range.
    void Assign(uint32 group, const FontSetting& setting)
    {
        Group& entry = mGroups[group];
        entry.setting = setting;
        // The stored style names are refreshed only here, so a change in a face's installed styles
        // shows after the next assignment.
        FontSettings::ResetFontStyles(setting.proportionalFace, &entry.proportional);
        FontSettings::ResetFontStyles(setting.fixedFace, &entry.fixed);
    }

private:
    std::mutex mLock;
    bool mReady = false;
    Group mGroups[kEncodingGroupCount];
};

SharedSettings& Shared()
{
    static SharedSettings* settings = new SharedSettings;  // drawing threads may outlive exit
    return *settings;
}

// Readers fall back to Western, so group 9 reads as group 0; Set, Read and Write refuse such a
// group instead.
uint32 Clamp(uint32 group)
{
    return group < kEncodingGroupCount ? group : kWesternGroup;
}

// Joins the two parts with nothing between: "Greek" and "ProSize" give "GreekProSize".
ZString Key(const char* groupName, const char* field)
{
    ZString key(groupName);
    key << field;
    return key;
}

}  // namespace

namespace FontSettings {

FontSetting Get(uint32 group)
{
    return Shared().Locked([group](Group* groups) { return groups[Clamp(group)].setting; });
}

FontSettingStyles GetStyles(uint32 group, FaceKind kind)
{
    return Shared().Locked([group, kind](Group* groups) {
        const Group& entry = groups[Clamp(group)];
        return kind == FaceKind::Fixed ? entry.fixed : entry.proportional;
    });
}

void GetWithStyles(uint32 group, FaceKind kind, FontSetting* setting, FontSettingStyles* styles)
{
    Shared().Locked([&](Group* groups) {
        const Group& entry = groups[Clamp(group)];
        *setting = entry.setting;
        *styles = kind == FaceKind::Fixed ? entry.fixed : entry.proportional;
    });
}

void Set(uint32 group, const FontSetting& setting)
{
    if (group >= kEncodingGroupCount)
        return;
    SharedSettings& shared = Shared();
    shared.Locked([&](Group*) { shared.Assign(group, setting); });
}

void SetAll(const FontSetting settings[kEncodingGroupCount])
{
    SharedSettings& shared = Shared();
    // One hold of the lock covers the whole loop, so no reader sees some groups new and others
    // old.
    shared.Locked([&](Group*) {
        for (uint32 group = 0; group < kEncodingGroupCount; group++)
            shared.Assign(group, settings[group]);
    });
}

void Read(const char* groupName, uint32 group, const FontSettingStore& store)
{
    if (group >= kEncodingGroupCount)
        return;
    FontSetting setting = Get(group);
    ZString face;
    if (store.FindString(Key(groupName, "ProFace").String(), &face))
        CopyName(setting.proportionalFace, face.String());
    // Each size is cleared first because FindInt32 leaves its output alone when the key is absent;
    // otherwise the former size would stay.
    setting.proportionalSize = 0;
    store.FindInt32(Key(groupName, "ProSize").String(), &setting.proportionalSize);
    setting.proportionalMinSize = 0;
    store.FindInt32(Key(groupName, "ProMinSize").String(), &setting.proportionalMinSize);
    if (store.FindString(Key(groupName, "FixFace").String(), &face))
        CopyName(setting.fixedFace, face.String());
    setting.fixedSize = 0;
    store.FindInt32(Key(groupName, "FixSize").String(), &setting.fixedSize);
    setting.fixedMinSize = 0;
    store.FindInt32(Key(groupName, "FixMinSize").String(), &setting.fixedMinSize);
    // Nothing is shared until all six fields are gathered; Set then resolves the style names of
    // the faces just read.
    Set(group, setting);
}

void Write(const char* groupName, uint32 group, FontSettingStore& store)
{
    if (group >= kEncodingGroupCount)
        return;
    FontSetting setting = Get(group);
    store.ReplaceString(Key(groupName, "ProFace").String(), setting.proportionalFace);
    store.ReplaceInt32(Key(groupName, "ProSize").String(), setting.proportionalSize);
    store.ReplaceInt32(Key(groupName, "ProMinSize").String(), setting.proportionalMinSize);
    store.ReplaceString(Key(groupName, "FixFace").String(), setting.fixedFace);
    store.ReplaceInt32(Key(groupName, "FixSize").String(), setting.fixedSize);
    store.ReplaceInt32(Key(groupName, "FixMinSize").String(), setting.fixedMinSize);
}

void ResetFontStyles(const char* face, FontSettingStyles* styles)
{
    *styles = FontSettingStyles();
    int32 count = count_font_styles(face);
    for (int32 index = 0; index < count; index++) {
        font_style name;
        if (get_font_style(face, index, &name) != Z_OK)
            continue;
        // The match is exact, case included, so "bold" or "Bold Condensed" fills no slot and
        // leaves the names as they are.
        if (strcmp(name, "Roman") == 0 || strcmp(name, "Regular") == 0)
            CopyName(styles->regular, name);
        else if (strcmp(name, "Bold") == 0)
            CopyName(styles->bold, name);
        else if (strcmp(name, "Italic") == 0)
            CopyName(styles->italic, name);
        else if (strcmp(name, "Bold Italic") == 0)
            CopyName(styles->boldItalic, name);
    }
}

}  // namespace FontSettings
