/*
 * Turns names into codes and codes back into names. The lookups upper-case their own copy of the
 * name and search a sorted table by halves; the reverse functions check the code's range and index
 * the same table. A separate table built at compile time answers which attributes hold numbers.
 */
#include "html/HTMLTags.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kBadTagName = "BAD TAG (Out of range)";
constexpr const char* kBadAttributeName = "BAD ATTRIBUTE (Out of range)";

constexpr int32 kNumericAttributes[] = {
    kAttrALink, kAttrBgColor, kAttrBorder, kAttrCellBorder, kAttrCellPadding,
    kAttrCellSpacing, kAttrChecked, kAttrColor, kAttrCols, kAttrColSpan, kAttrDownload,
    kAttrHeight, kAttrHSpace, kAttrIsMap, kAttrLeftMargin, kAttrLink, kAttrLoop,
    kAttrMarginHeight, kAttrMarginWidth, kAttrMaxLength, kAttrMultiple, kAttrNoShade,
    kAttrNoWrap, kAttrRows, kAttrRowSpan, kAttrSelected, kAttrSize, kAttrStart, kAttrTabIndex,
    kAttrText, kAttrTopMargin, kAttrValueType, kAttrVLink, kAttrVSpace, kAttrWidth};

// One byte per attribute code, 1 for the attributes read as numbers.
constexpr std::array<uint8, kAttributeCount + 1> kNumericByCode = [] {
    std::array<uint8, kAttributeCount + 1> table{};
    for (int32 code : kNumericAttributes)
        table[code] = 1;
    return table;
}();

int32 Lookup(ZString& name, const char* const* table, int32 count)
{
    if (name.IsEmpty())
        return 0;
    // The tables are upper case and strcmp minds case; the change reaches only the by-value copy
    // held by the calling lookup.
    name.ToUpper();
    return SearchToken(name.String(), table, count);
}

}  // namespace

int32 SearchToken(const char* name, const char* const* table, int32 count)
{
    int32 low = 1;
    int32 high = count;
    while (low <= high) {
        // Finding BR among the 85 tags tries 43, 21, 10, 15, 12 and then 13.
        int32 middle = low + (high - low) / 2;
        int order = strcmp(name, table[middle]);
        if (order == 0)
            return middle;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return 0;
}

// A missing name gives 0 here, not kTagUnknown.
int16 LookupTag(ZString name)
{
    return int16(Lookup(name, gTags, kTagCount));
}

int32 LookupAttribute(ZString name)
{
    return Lookup(name, gAttributes, kAttributeCount);
}

int32 LookupAttributeValue(ZString name)
{
    return Lookup(name, gAttributeValues, kAttributeValueCount);
}

const char* TagName(int32 code)
{
    // Widened before negating, since the lowest int32 has no positive counterpart.
    int64 absolute = code < 0 ? -int64(code) : code;
    return absolute > kTagCount ? kBadTagName : gTags[absolute];
}

const char* AttributeName(uint32 code)
{
    // A negative code arrives as a huge unsigned value and so fails this one test.
    return code > uint32(kAttributeCount) ? kBadAttributeName : gAttributes[code];
}

const char* AttributeValueName(uint32 code)
{
    return code > uint32(kAttributeValueCount) ? kBadAttributeName : gAttributeValues[code];
}

bool HasNumericValue(int16 attribute)
{
    return attribute >= 0 && attribute <= kAttributeCount && kNumericByCode[attribute] != 0;
}
