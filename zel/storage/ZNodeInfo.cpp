/*
 * Reads and writes a node's MIME type and preferred application as string attributes through
 * StringAttrs, once SetTo has accepted an open node.
 */
#include "zel/storage/ZNodeInfo.h"

#include "zel/storage/StringAttrs.h"
#include "zel/storage/ZMimeType.h"
#include "zel/storage/ZNode.h"
#include "zel/support/TypeConstants.h"

ZNodeInfo::ZNodeInfo(ZNode* node)
{
    SetTo(node);
}

status_t ZNodeInfo::SetTo(ZNode* node)
{
    mNode = node;
    // The node's status is read only here, not again in later calls. mNode is non-null exactly
    // when mStatus is Z_OK, so the other methods may dereference it after that one check.
    mStatus = !node ? Z_BAD_VALUE : node->InitCheck();
    if (mStatus != Z_OK)
        mNode = nullptr;
    return mStatus;
}

status_t ZNodeInfo::GetType(char* type) const
{
    if (mStatus != Z_OK)
        return mStatus;
    return StringAttrs::Read(*mNode, kTypeAttrName, type, Z_MIME_TYPE_LENGTH);
}

status_t ZNodeInfo::SetType(const char* type)
{
    if (mStatus != Z_OK)
        return mStatus;
    // Null skips the validity test because it asks for removal.
    if (type && !ZMimeType::IsValid(type))
        return Z_BAD_VALUE;
    return StringAttrs::Write(*mNode, kTypeAttrName, Z_MIME_STRING_TYPE, type);
}

status_t ZNodeInfo::GetPreferredApp(char* signature, app_verb verb) const
{
    if (mStatus != Z_OK)
        return mStatus;
    if (verb != Z_OPEN)
        return Z_BAD_VALUE;
    return StringAttrs::Read(*mNode, kPreferredAppAttrName, signature, Z_MIME_TYPE_LENGTH);
}

status_t ZNodeInfo::SetPreferredApp(const char* signature, app_verb verb)
{
    if (mStatus != Z_OK)
        return mStatus;
    // Z_OPEN is the only verb accepted, so the attribute needs no verb in its name.
    if (verb != Z_OPEN || (signature && !ZMimeType::IsValid(signature)))
        return Z_BAD_VALUE;
    return StringAttrs::Write(*mNode, kPreferredAppAttrName, Z_MIME_STRING_TYPE, signature);
}
