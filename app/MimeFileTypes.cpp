/*
 * Describes three file types in constant tables and passes them to the MIME table in one call.
 * Each entry of the type table points at one of the attribute arrays, which have static storage
 * and so stay valid after the call returns.
 */
#include "app/MimeFileTypes.h"

#include <iterator>

#include "app/Strings.h"
#include "zel/support/TypeConstants.h"

namespace {

constexpr MimeAttrDescription kFilterAttributes[] = {
    {kAdFilterSiteAttr, kAdFilterSiteAttrName, Z_STRING_TYPE, 100},
    {kAdFilterFilterAttr, kAdFilterFilterAttrName, Z_STRING_TYPE, 200},
    {kAdFilterActionAttr, kAdFilterActionAttrName, Z_STRING_TYPE, 100},
    {kAdFilterTagAttr, kAdFilterTagAttrName, Z_STRING_TYPE, 75},
    {kAdFilterAttrAttr, kAdFilterAttrAttrName, Z_STRING_TYPE, 75},
};

constexpr MimeAttrDescription kPasswordAttributes[] = {
    {kPasswordFTPAttr, kPasswordFTPAttrName, Z_BOOL_TYPE, 20},
    {kPasswordUserAttr, kPasswordUserAttrName, Z_STRING_TYPE, 100},
    {kPasswordAuthAttr, kPasswordAuthAttrName, Z_STRING_TYPE, 100, AttrColumn::Hidden},
    {kPasswordRealmAttr, kPasswordRealmAttrName, Z_STRING_TYPE, 100},
};

constexpr MimeAttrDescription kFontAttributes[] = {
    {kFontFontAttr, kFontFontAttrName, Z_STRING_TYPE, 100},
    {kFontMapsToAttr, kFontMapsToAttrName, Z_STRING_TYPE, 100},
};

}  // namespace

// Each attribute count is taken from its array (5, 4 and 2 here), so a row added to an array is
// counted by itself. The number of types is not: a fourth type also needs kOwnFileTypeCount
// raised.
const MimeFileTypeDescription kOwnFileTypes[kOwnFileTypeCount] = {
    {kAdFilterMimeType, kAdFilterMIMETypeShortDesc, kAdFilterMIMETypeLongDesc, kFilterAttributes,
     int32(std::size(kFilterAttributes))},
    {kPasswordMimeType, kPasswordMIMETypeShortDesc, kPasswordMIMETypeLongDesc, kPasswordAttributes,
     int32(std::size(kPasswordAttributes))},
    {kFontMimeType, kFontMIMETypeShortDesc, kFontMIMETypeLongDesc, kFontAttributes, int32(std::size(kFontAttributes))},
};

void RegisterOwnFileTypes()
{
    MimeType::SetOwnFileTypes(kOwnFileTypes, kOwnFileTypeCount, kApplicationSig);
}
