#pragma once
// A MIME type and what the system's MIME database records for it: descriptions, the
// preferred application, descriptions of the attributes its files carry, and icons.
//
// The database is a small store of our own: the folder "zel/mime" under the user settings
// folder holds a folder per supertype ("text") and in it a file per type ("plain"), names in
// lower case, since MIME types ignore letter case. Each item is an attribute of that node:
// "META:TYPE" (the type as installed), "META:S:DESC", "META:L:DESC", "META:PREF_APP",
// "META:ATTR_INFO" (a flattened message) and "META:L:ICON" / "META:M:ICON" (32 x 32 and
// 16 x 16 colour-mapped pixels, one byte each). Setting an item installs the type first.

#include <string>

#include "zel/storage/StorageDefs.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/support/Errors.h"

class ZMessage;

enum icon_size { Z_MINI_ICON = 16, Z_LARGE_ICON = 32 };

class ZMimeType {
public:
    ZMimeType() = default;
    explicit ZMimeType(const char* type);

    // Z_BAD_VALUE for anything IsValid refuses.
    status_t SetTo(const char* type);
    void Unset();
    status_t InitCheck() const { return mStatus; }
    // The type as given; null while not initialised.
    const char* Type() const { return mStatus == Z_OK ? mType : nullptr; }

    // A supertype ("text") or a full type ("text/plain") of RFC 2045 token characters, at
    // most Z_MIME_TYPE_LENGTH - 1 of them, neither part empty nor starting with '.'.
    static bool IsValid(const char* type);
    bool IsValid() const { return mStatus == Z_OK; }
    bool IsSupertypeOnly() const;
    status_t GetSupertype(ZMimeType* supertype) const;

    bool IsInstalled() const;
    status_t Install();
    // Removes the type with everything recorded for it (a supertype only when it holds no
    // types any more: Z_DIRECTORY_NOT_EMPTY otherwise).
    status_t Delete();

    // Text items fill buffers of Z_MIME_TYPE_LENGTH bytes and answer Z_ENTRY_NOT_FOUND when
    // the type or the item is missing. Setting null removes the item.
    status_t GetShortDescription(char* description) const;
    status_t SetShortDescription(const char* description);
    status_t GetLongDescription(char* description) const;
    status_t SetLongDescription(const char* description);
    status_t GetPreferredApp(char* signature, app_verb verb = Z_OPEN) const;
    status_t SetPreferredApp(const char* signature, app_verb verb = Z_OPEN);
    // The attribute descriptions replace the message's contents.
    status_t GetAttrInfo(ZMessage* info) const;
    status_t SetAttrInfo(const ZMessage* info);
    // `bits` holds size x size bytes.
    status_t GetIcon(uint8* bits, icon_size size) const;
    status_t SetIcon(const uint8* bits, icon_size size);

    bool operator==(const ZMimeType& other) const;
    bool operator==(const char* type) const;

private:
    status_t NodePath(std::string* path) const;
    status_t OpenInstalled(ZNode* node) const;
    status_t OpenForChange(ZNode* node);
    status_t ReadText(const char* name, char* buffer) const;
    status_t WriteText(const char* name, type_code type, const char* text);
    status_t WriteItem(const char* name, type_code type, const void* data, size_t size);

    char mType[Z_MIME_TYPE_LENGTH] = {};
    status_t mStatus = Z_NO_INIT;
};
