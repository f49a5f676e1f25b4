#pragma once
// The font settings of the six encoding groups: for each, a proportional and a fixed-width
// face with the size that HTML size 3 takes and the smallest size any text may take, and the
// platform style names that give each face its regular, bold, italic and bold-italic forms.
//
// The settings are shared by every drawing port, document view and the preferences window,
// on their own threads, so they live behind one lock: readers get copies, never pointers
// into the shared records, and a writer replaces a group (or all six) in one step.

#include "zel/interface/Font.h"
#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

// Encoding groups, in the order of the preference keys.
enum EncodingIndex : uint32 {
    kWesternGroup = 0,
    kJapaneseGroup = 1,
    kUnicodeGroup = 2,
    kGreekGroup = 3,
    kCyrillicGroup = 4,
    kCentralEuropeanGroup = 5,
};
constexpr uint32 kEncodingGroupCount = 6;

// "Western" to "CentralEuropean": the groups' names in preference keys.
extern const char* const kEncodingGroupNames[kEncodingGroupCount];

struct FontSetting {
    font_family proportionalFace = {};
    int32 proportionalSize = 0;     // points, for HTML size 3
    int32 proportionalMinSize = 0;  // points
    font_family fixedFace = {};
    int32 fixedSize = 0;
    int32 fixedMinSize = 0;
};

// The four style names of one face; an empty name means the face has no such style.
struct FontSettingStyles {
    font_style regular = {};
    font_style bold = {};
    font_style italic = {};
    font_style boldItalic = {};
};

// Where the settings are kept between runs (the preferences): typed fields by key.
class FontSettingStore {
public:
    // False when the key is absent (or of another type); the output is then untouched.
    virtual bool FindString(const char* key, ZString* value) const = 0;
    virtual bool FindInt32(const char* key, int32* value) const = 0;
    virtual void ReplaceString(const char* key, const char* value) = 0;
    virtual void ReplaceInt32(const char* key, int32 value) = 0;

protected:
    ~FontSettingStore() = default;
};

namespace FontSettings {

// The group's setting (groups past the last read as Western). Before anything was read the
// settings are the built-in defaults: 12 points, minimum 9, "Dutch801 Rm BT" and
// "Courier10 BT", Japanese "NOWGothic Bd BT" for both.
FontSetting Get(uint32 group);
// The style names of the group's proportional or fixed face.
enum class FaceKind { Proportional, Fixed };
FontSettingStyles GetStyles(uint32 group, FaceKind kind);
// The group's setting and the style names of its face of that kind, read together, so a
// change in between never pairs a new face with the old face's names.
void GetWithStyles(uint32 group, FaceKind kind, FontSetting* setting, FontSettingStyles* styles);
// Replaces one group, or all six (as the preferences window applies them), and resolves the
// faces' style names.
void Set(uint32 group, const FontSetting& setting);
void SetAll(const FontSetting settings[kEncodingGroupCount]);

// Reads the group's six keys (its name followed by "ProFace", "ProSize", "ProMinSize",
// "FixFace", "FixSize", "FixMinSize"): a face that is present replaces the face (63 bytes
// at most), an absent one keeps it; a size is taken as found, 0 when absent.
void Read(const char* groupName, uint32 group, const FontSettingStore& store);
// Replaces the group's six keys with its setting.
void Write(const char* groupName, uint32 group, FontSettingStore& store);

// The four style names of an installed face: the platform's "Roman" or "Regular", "Bold",
// "Italic" and "Bold Italic", a later match replacing an earlier one; other names ignored.
void ResetFontStyles(const char* face, FontSettingStyles* styles);

}  // namespace FontSettings
