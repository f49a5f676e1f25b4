/*
 * Keeps one MIME type name and reads or writes what is recorded for it as attributes of a file or
 * folder in a small store on disk. NodePath maps the name to that place and the rest builds on it:
 * getters open the node with OpenInstalled and fail when it is missing, while setters go through
 * OpenForChange, which installs a missing type first. Text passes through ReadText and WriteText,
 * icons and attribute descriptions through WriteItem as raw bytes. Only the name is held in
 * memory, so each getter reads the store afresh.
 */
#include "zel/storage/ZMimeType.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "zel/app/ZMessage.h"
#include "zel/storage/PlatformFolders.h"
#include "zel/storage/StringAttrs.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZNode.h"
#include "zel/support/TypeConstants.h"

namespace {

// These names and the two icon type codes are stored with the data; changing one makes items
// recorded earlier unreadable.
constexpr char kTypeItem[] = "META:TYPE";
constexpr char kShortDescriptionItem[] = "META:S:DESC";
constexpr char kLongDescriptionItem[] = "META:L:DESC";
constexpr char kPreferredAppItem[] = "META:PREF_APP";
constexpr char kAttrInfoItem[] = "META:ATTR_INFO";
constexpr char kLargeIconItem[] = "META:L:ICON";
constexpr char kMiniIconItem[] = "META:M:ICON";
constexpr type_code kLargeIconType = 'ICON';
constexpr type_code kMiniIconType = 'MICN';

bool IsTokenChar(char c)
{
    // The range test drops space, control characters and non-ASCII bytes, whether char is signed
    // or not. It must come before strchr, which would also find a zero byte, at the end of the
    // list.
    return c > 0x20 && c < 0x7f && !strchr("()<>@,;:\\\"/[]?=", c);
}

// Since '/' is no token character, a second slash fails here. With a leading dot refused as well,
// a part is never "." or "..", which matters because NodePath uses the parts as file names.
bool IsValidPart(const char* start, size_t length)
{
    if (length == 0 || start[0] == '.')
        return false;
    for (size_t i = 0; i < length; i++) {
        if (!IsTokenChar(start[i]))
            return false;
    }
    return true;
}

std::string Lower(const char* text, size_t length)
{
    std::string result(text, length);
    // tolower is undefined for negative values other than EOF, hence the cast.
    for (char& c : result)
        c = char(tolower(static_cast<unsigned char>(c)));
    return result;
}

// Anything but the large size counts as mini, so callers check `size` beforehand.
const char* IconItem(icon_size size, type_code* type)
{
    *type = size == Z_LARGE_ICON ? kLargeIconType : kMiniIconType;
    return size == Z_LARGE_ICON ? kLargeIconItem : kMiniIconItem;
}

}  // namespace

ZMimeType::ZMimeType(const char* type)
{
    SetTo(type);
}

bool ZMimeType::IsValid(const char* type)
{
    if (!type)
        return false;
    // strnlen stops at the limit, so an overlong text is not read to its end. A length equal to
    // the limit is refused, as mType needs a byte for the terminating zero.
    size_t length = strnlen(type, size_t(Z_MIME_TYPE_LENGTH));
    if (length >= size_t(Z_MIME_TYPE_LENGTH))
        return false;
    const char* slash = strchr(type, '/');
    if (!slash)
        return IsValidPart(type, length);
    size_t superLength = size_t(slash - type);
    // For "text/plain" the length is 10 and the slash is at 4, leaving 10 - 4 - 1 = 5 characters
    // for the second part.
    return IsValidPart(type, superLength) && IsValidPart(slash + 1, length - superLength - 1);
}

status_t ZMimeType::SetTo(const char* type)
{
    Unset();
    if (!IsValid(type))
        return mStatus = Z_BAD_VALUE;
    strcpy(mType, type);
    return mStatus = Z_OK;
}

void ZMimeType::Unset()
{
    mType[0] = '\0';
    mStatus = Z_NO_INIT;
}

bool ZMimeType::IsSupertypeOnly() const
{
    return mStatus == Z_OK && !strchr(mType, '/');
}

status_t ZMimeType::GetSupertype(ZMimeType* supertype) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (!supertype)
        return Z_BAD_VALUE;
    const char* slash = strchr(mType, '/');
    if (!slash)
        return Z_BAD_VALUE;
    // The part is copied before SetTo clears its object, so `supertype` may be this very object.
    return supertype->SetTo(std::string(mType, size_t(slash - mType)).c_str());
}

status_t ZMimeType::NodePath(std::string* path) const
{
    if (mStatus != Z_OK)
        return mStatus;
    std::string folder;
    status_t status = platform_folder("mime", &folder, ZCreateFolder::No);
    if (status != Z_OK)
        return status;
    // "Text/Plain" becomes text/plain below the store's folder, so spellings that differ only in
    // case share one node.
    const char* slash = strchr(mType, '/');
    if (!slash) {
        *path = folder + "/" + Lower(mType, strlen(mType));
        return Z_OK;
    }
    *path = folder + "/" + Lower(mType, size_t(slash - mType)) + "/" + Lower(slash + 1, strlen(slash + 1));
    return Z_OK;
}

bool ZMimeType::IsInstalled() const
{
    std::string path;
    struct stat st;
    // A supertype counts as installed once its folder exists, which installing one of its types
    // brings about too.
    return NodePath(&path) == Z_OK && stat(path.c_str(), &st) == 0;
}

status_t ZMimeType::Install()
{
    std::string path;
    status_t status = NodePath(&path);
    if (status != Z_OK)
        return status;
    if (IsSupertypeOnly()) {
        status = create_directory(path.c_str(), 0700);
    } else {
        status = create_directory(path.substr(0, path.rfind('/')).c_str(), 0700);
        // Without O_TRUNC or O_EXCL, installing a type again keeps its file and recorded items.
        // The descriptor is closed at once, because the node is set from the path below.
        int fd = status == Z_OK ? open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
        if (status == Z_OK && fd < 0)
            status = ZStatusFromErrno(errno);
        if (fd >= 0)
            close(fd);
    }
    ZNode node;
    if (status == Z_OK)
        status = node.SetTo(path.c_str());
    // Records the name as given, since the path has lost its letter case.
    if (status == Z_OK)
        status = StringAttrs::Write(node, kTypeItem, Z_MIME_STRING_TYPE, mType);
    return status;
}

status_t ZMimeType::Delete()
{
    std::string path;
    status_t status = NodePath(&path);
    if (status != Z_OK)
        return status;
    ZEntry entry(path.c_str());
    if (!entry.Exists())
        return Z_ENTRY_NOT_FOUND;
    // Remove uses rmdir for a supertype's folder, which fails while types are left in it.
    return entry.Remove();
}

status_t ZMimeType::OpenInstalled(ZNode* node) const
{
    std::string path;
    status_t status = NodePath(&path);
    if (status != Z_OK)
        return status;
    return node->SetTo(path.c_str());
}

status_t ZMimeType::OpenForChange(ZNode* node)
{
    status_t status = OpenInstalled(node);
    // Only a missing type is installed; other errors are passed on.
    if (status == Z_ENTRY_NOT_FOUND) {
        status = Install();
        if (status == Z_OK)
            status = OpenInstalled(node);
    }
    return status;
}

status_t ZMimeType::ReadText(const char* name, char* buffer) const
{
    if (!buffer)
        return Z_BAD_VALUE;
    ZNode node;
    status_t status = OpenInstalled(&node);
    return status == Z_OK ? StringAttrs::Read(node, name, buffer, Z_MIME_TYPE_LENGTH) : status;
}

status_t ZMimeType::WriteText(const char* name, type_code type, const char* text)
{
    // The same limit as the buffer ReadText fills, so what is accepted here fits there with its
    // terminating zero.
    if (text && strlen(text) >= size_t(Z_MIME_TYPE_LENGTH))
        return Z_BAD_VALUE;
    ZNode node;
    status_t status = OpenForChange(&node);
    return status == Z_OK ? StringAttrs::Write(node, name, type, text) : status;
}

status_t ZMimeType::WriteItem(const char* name, type_code type, const void* data, size_t size)
{
    ZNode node;
    status_t status = OpenForChange(&node);
    if (status != Z_OK)
        return status;
    if (!data) {
        status = node.RemoveAttr(name);
        // Removing an item that was never set counts as success.
        return status == Z_ENTRY_NOT_FOUND ? Z_OK : status;
    }
    ssize_t written = node.WriteAttr(name, type, 0, data, size);
    if (written < 0)
        return status_t(written);
    return size_t(written) == size ? Z_OK : Z_PARTIAL_WRITE;
}

status_t ZMimeType::GetShortDescription(char* description) const
{
    return ReadText(kShortDescriptionItem, description);
}

status_t ZMimeType::SetShortDescription(const char* description)
{
    return WriteText(kShortDescriptionItem, Z_STRING_TYPE, description);
}

status_t ZMimeType::GetLongDescription(char* description) const
{
    return ReadText(kLongDescriptionItem, description);
}

status_t ZMimeType::SetLongDescription(const char* description)
{
    return WriteText(kLongDescriptionItem, Z_STRING_TYPE, description);
}

status_t ZMimeType::GetPreferredApp(char* signature, app_verb verb) const
{
    if (verb != Z_OPEN)
        return Z_BAD_VALUE;
    return ReadText(kPreferredAppItem, signature);
}

status_t ZMimeType::SetPreferredApp(const char* signature, app_verb verb)
{
    if (verb != Z_OPEN || (signature && !IsValid(signature)))
        return Z_BAD_VALUE;
    return WriteText(kPreferredAppItem, Z_MIME_STRING_TYPE, signature);
}

status_t ZMimeType::GetAttrInfo(ZMessage* info) const
{
    if (!info)
        return Z_BAD_VALUE;
    ZNode node;
    status_t status = OpenInstalled(&node);
    attr_info item;
    if (status == Z_OK)
        status = node.GetAttrInfo(kAttrInfoItem, &item);
    if (status != Z_OK)
        return status;
    // Sized from the attribute's own information; a read that yields another length is treated as
    // bad data.
    std::vector<char> bytes(size_t(item.size));
    ssize_t got = node.ReadAttr(kAttrInfoItem, Z_MESSAGE_TYPE, 0, bytes.data(), bytes.size());
    if (got < 0)
        return status_t(got);
    if (size_t(got) != bytes.size())
        return Z_BAD_DATA;
    // Unflattened apart, so that bad data leaves the caller's message as it was.
    ZMessage stored;
    status = stored.Unflatten(bytes.data(), ssize_t(bytes.size()));
    if (status == Z_OK)
        *info = std::move(stored);
    return status;
}

status_t ZMimeType::SetAttrInfo(const ZMessage* info)
{
    if (!info)
        return WriteItem(kAttrInfoItem, Z_MESSAGE_TYPE, nullptr, 0);
    ssize_t size = info->FlattenedSize();
    if (size < 0)
        return status_t(size);
    std::vector<char> bytes(static_cast<size_t>(size));
    status_t status = info->Flatten(bytes.data(), size);
    return status == Z_OK ? WriteItem(kAttrInfoItem, Z_MESSAGE_TYPE, bytes.data(), bytes.size()) : status;
}

status_t ZMimeType::GetIcon(uint8* bits, icon_size size) const
{
    if (!bits || (size != Z_LARGE_ICON && size != Z_MINI_ICON))
        return Z_BAD_VALUE;
    type_code type;
    const char* name = IconItem(size, &type);
    ZNode node;
    status_t status = OpenInstalled(&node);
    attr_info item;
    if (status == Z_OK)
        status = node.GetAttrInfo(name, &item);
    if (status != Z_OK)
        return status;
    // 32 x 32 gives 1024 bytes and 16 x 16 gives 256; an attribute of another size or type is
    // refused before `bits` is written.
    size_t bytes = size_t(size) * size_t(size);
    if (item.type != type || item.size != off_t_z(bytes))
        return Z_BAD_DATA;
    ssize_t got = node.ReadAttr(name, type, 0, bits, bytes);
    if (got < 0)
        return status_t(got);
    return size_t(got) == bytes ? Z_OK : Z_BAD_DATA;
}

status_t ZMimeType::SetIcon(const uint8* bits, icon_size size)
{
    if (size != Z_LARGE_ICON && size != Z_MINI_ICON)
        return Z_BAD_VALUE;
    type_code type;
    const char* name = IconItem(size, &type);
    // Null `bits` reaches WriteItem as null data and so removes the icon.
    return WriteItem(name, type, bits, size_t(size) * size_t(size));
}

bool ZMimeType::operator==(const ZMimeType& other) const
{
    // Ignores letter case, as NodePath does. An object without a type equals nothing, not even
    // itself.
    return mStatus == Z_OK && other.mStatus == Z_OK && strcasecmp(mType, other.mType) == 0;
}

bool ZMimeType::operator==(const char* type) const
{
    return mStatus == Z_OK && type && strcasecmp(mType, type) == 0;
}
