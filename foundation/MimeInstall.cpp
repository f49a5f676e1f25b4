// Installing file types in the platform's MIME database, for MimeType.

#include "foundation/MimeType.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/ZMimeType.h"

namespace {

// One byte per pixel of an 8-bit icon: 32 x 32 makes 1024 bytes.
constexpr int32 kLargeIconBytes = Z_LARGE_ICON * Z_LARGE_ICON;

// The caller's pointers, borrowed for one call. A null item is neither looked up nor set, so it
// cannot trigger an update or erase what the database holds.
struct MimeItems {
    const uint8* largeIcon;
    const uint8* miniIcon;
    const char* shortDescription;
    const char* longDescription;
    const char* preferredApp;
    const ZMessage* attributeInfo;
};

// The large buffer holds either size.
bool LacksIcon(const ZMimeType& mime, icon_size size)
{
    // The bits are fetched just to learn whether the lookup succeeds, then dropped.
    uint8 bits[kLargeIconBytes];
    return mime.GetIcon(bits, size) != Z_OK;
}

// Takes the getter as a member pointer, so that the short and the long description share one
// probe. Any error from the getter counts as a missing text.
bool LacksText(const ZMimeType& mime, status_t (ZMimeType::*get)(char*) const)
{
    char text[Z_MIME_TYPE_LENGTH];
    return (mime.*get)(text) != Z_OK;
}

bool LacksPreferredApp(const ZMimeType& mime)
{
    char signature[Z_MIME_TYPE_LENGTH];
    return mime.GetPreferredApp(signature) != Z_OK;
}

bool LacksAttrInfo(const ZMimeType& mime)
{
    ZMessage info;
    return mime.GetAttrInfo(&info) != Z_OK;
}

// Whether an item given is missing from the database or forced.
bool NeedsUpdate(const ZMimeType& mime, const MimeItems& items, uint32 force)
{
    // A force bit skips the database lookup for its item, and the first item that needs work ends
    // the whole test. With force 0 and just a short description given, the answer is whether that
    // text is missing.
    return (items.largeIcon && ((force & kForceLargeIcon) || LacksIcon(mime, Z_LARGE_ICON))) ||
           (items.miniIcon && ((force & kForceMiniIcon) || LacksIcon(mime, Z_MINI_ICON))) ||
           (items.shortDescription &&
            ((force & kForceShortDescription) || LacksText(mime, &ZMimeType::GetShortDescription))) ||
           (items.longDescription &&
            ((force & kForceLongDescription) || LacksText(mime, &ZMimeType::GetLongDescription))) ||
           (items.preferredApp && ((force & kForcePreferredApp) || LacksPreferredApp(mime))) ||
           (items.attributeInfo && ((force & kForceAttrInfo) || LacksAttrInfo(mime)));
}

// Sets every item given; false when the database refused one.
bool SetItems(ZMimeType& mime, const MimeItems& items)
{
    // Each call below stands to the left of `&& ok`, so an earlier failure does not skip a later
    // item: when an icon is refused, the texts are still set and the answer is false.
    bool ok = true;
    if (items.largeIcon)
        ok = mime.SetIcon(items.largeIcon, Z_LARGE_ICON) == Z_OK && ok;
    if (items.miniIcon)
        ok = mime.SetIcon(items.miniIcon, Z_MINI_ICON) == Z_OK && ok;
    if (items.shortDescription)
        ok = mime.SetShortDescription(items.shortDescription) == Z_OK && ok;
    if (items.longDescription)
        ok = mime.SetLongDescription(items.longDescription) == Z_OK && ok;
    if (items.preferredApp)
        ok = mime.SetPreferredApp(items.preferredApp) == Z_OK && ok;
    if (items.attributeInfo)
        ok = mime.SetAttrInfo(items.attributeInfo) == Z_OK && ok;
    return ok;
}

}  // namespace

bool MimeType::InstallMimeIfNeeded(const char* type, const uint8* largeIcon, const uint8* miniIcon,
                                   const char* shortDescription, const char* longDescription,
                                   const char* preferredApp, const ZMessage* attributeInfo, uint32 force)
{
    ZMimeType mime(type);
    if (mime.InitCheck() != Z_OK)
        return false;
    MimeItems items{largeIcon, miniIcon, shortDescription, longDescription, preferredApp, attributeInfo};
    // An installed type that has all the items given, with none of them forced, answers false
    // without a write, so false does not always mean failure. Otherwise SetItems writes all the
    // items given.
    if (mime.IsInstalled()) {
        if (!NeedsUpdate(mime, items, force))
            return false;
    } else if (mime.Install() != Z_OK) {
        return false;
    }
    // False here can still leave the type installed and some of its items set; nothing is rolled
    // back.
    return SetItems(mime, items);
}

// Each pass adds one value under every field name, so the values at index i of all the fields
// together describe attribute i. Skipping a field for one attribute would shift the values of
// those after it.
ZMessage MimeType::AttrInfoMessage(const MimeFileTypeDescription& type)
{
    ZMessage info;
    for (int32 i = 0; i < type.attributeCount; ++i) {
        const MimeAttrDescription& attribute = type.attributes[i];
        info.AddString("attr:name", attribute.name);
        info.AddString("attr:public_name", attribute.publicName);
        info.AddInt32("attr:type", int32(attribute.type));
        const bool shown = attribute.column == AttrColumn::Shown;
        info.AddBool("attr:viewable", shown);
        info.AddBool("attr:editable", shown);
        info.AddInt32("attr:width", attribute.width);
        info.AddInt32("attr:alignment", 0);
    }
    return info;
}
