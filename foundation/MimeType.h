#pragma once
// The table of MIME types used when no server says what a resource is: each row knows its
// type's file-name suffix and the bytes its files start with. MatchMime runs the tests in
// a fixed order (signatures, then suffixes, then the two content tests), and the class
// also repairs server-given types and installs the program's own file types in the
// platform's MIME database.

#include <string>

#include "foundation/LinkedList.h"
#include "zel/support/ZString.h"

class ZMessage;

// Whether the file manager may show an attribute as a column (and edit it there). Secrets,
// even protected ones, are never shown.
enum class AttrColumn { Shown, Hidden };

// One attribute of a file type, as the file manager is to show it.
struct MimeAttrDescription {
    const char* name;
    const char* publicName;
    type_code type;
    int32 width;
    AttrColumn column = AttrColumn::Shown;
};

// One of the program's own file types (its settings files).
struct MimeFileTypeDescription {
    const char* type;
    const char* shortDescription;
    const char* longDescription;
    const MimeAttrDescription* attributes;
    int32 attributeCount;
};

// Items InstallMimeIfNeeded sets again even when the database has them already.
enum : uint32 {
    kForceLargeIcon = 1,
    kForceMiniIcon = 2,
    kForceShortDescription = 4,
    kForceLongDescription = 8,
    kForcePreferredApp = 16,
    kForceAttrInfo = 32,
};

class MimeType : public CLinkable {
public:
    // `signature` holds `signatureLength` raw bytes (NULs included) that must stand at
    // byte `offset` of a file of the type; null for a type known by its suffix only.
    MimeType(const char* type, const char* description, const char* suffix, const char* signature,
             int32 signatureLength, int32 offset);
    ~MimeType() override;

    const char* GetMimeType() const { return mType.String(); }
    const char* GetDescription() const { return mDescription.String(); }

    // Whether the signature stands at its offset within the `length` bytes of `data`.
    virtual bool MatchSignature(const void* data, int32 length) const;
    // Whether `extension` contains the suffix anywhere (".tiff" matches ".tif").
    virtual bool MatchSuffix(const char* extension) const;

    // Builds the table and installs the program's file types; does its work once.
    static void InitMimes();
    // The row for a resource of that name starting with those bytes; never null.
    static const MimeType* MatchMime(const char* fileName, const void* data, int32 length);
    static void DetermineFileType(const char* fileName, const char* data, int32 length, ZString& type);
    // A server's Content-Type without its parameters; "application/octet-stream" when that
    // leaves nothing, and "application/gzip" in any letter case as "application/x-gzip".
    static ZString RepairMimeType(const ZString& contentType);

    // The application calls this at start-up with its file types (their texts belong to
    // the program's strings), for InitMimes to install. The tables must stay alive.
    static void SetOwnFileTypes(const MimeFileTypeDescription* types, int32 count, const char* preferredApp);
    // Installs `type` in the platform's MIME database, or, when it is there, sets again the
    // items given that the database lacks or `force` names. Icons are 8-bit colour-mapped,
    // 32 x 32 and 16 x 16; any item may be null. True when it installed or updated the type.
    static bool InstallMimeIfNeeded(const char* type, const uint8* largeIcon, const uint8* miniIcon,
                                    const char* shortDescription, const char* longDescription,
                                    const char* preferredApp, const ZMessage* attributeInfo, uint32 force);
    // The attribute descriptions of a file type as the platform takes them.
    static ZMessage AttrInfoMessage(const MimeFileTypeDescription& type);

    // The content tests: text in ASCII or UTF-8, and text that looks like a web page.
    static bool LooksLikeText(const char* data, int32 length);
    static bool SmellsLikeHTML(const char* data, int32 length);

private:
    ZString mType;
    ZString mDescription;
    ZString mSuffix;
    std::string mSignature;
    int32 mOffset;
};
