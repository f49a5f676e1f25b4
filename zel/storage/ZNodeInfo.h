#pragma once
// What the system knows of a file beyond its bytes: its MIME type and the application
// that prefers to open it. Both are attributes of the node ("ZELOS:TYPE" and
// "ZELOS:PREF_APP", MIME strings with their NUL).

#include "zel/storage/StorageDefs.h"
#include "zel/support/Errors.h"

class ZNode;

enum app_verb { Z_OPEN = 0 };

class ZNodeInfo {
public:
    ZNodeInfo() = default;
    // The node is borrowed and must outlive this object.
    explicit ZNodeInfo(ZNode* node);

    status_t SetTo(ZNode* node);
    status_t InitCheck() const { return mStatus; }

    // `type` holds Z_MIME_TYPE_LENGTH bytes; Z_ENTRY_NOT_FOUND when the node has no type.
    status_t GetType(char* type) const;
    // A valid MIME type (ZMimeType::IsValid) or null to remove it.
    status_t SetType(const char* type);
    status_t GetPreferredApp(char* signature, app_verb verb = Z_OPEN) const;
    status_t SetPreferredApp(const char* signature, app_verb verb = Z_OPEN);

private:
    ZNode* mNode = nullptr;
    status_t mStatus = Z_NO_INIT;
};

// The attribute names, for code that reads them alongside others.
constexpr char kTypeAttrName[] = "ZELOS:TYPE";
constexpr char kPreferredAppAttrName[] = "ZELOS:PREF_APP";
