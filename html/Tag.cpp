/*
 * Fills attribute records, which own their text, and finds them by code along their chain. Both
 * setters write every field, so nothing of a record's earlier content remains.
 */
#include "html/Tag.h"

#include <cstdlib>

#include "foundation/StringUtils.h"

Tag::~Tag()
{
    free(mString);
}

void Tag::SetAttribute(int32 code, int32 value, bool relative)
{
    free(mString);
    mString = nullptr;
    mNumeric = true;
    mRelative = relative;
    mCode = code;
    mNumber = value;
}

void Tag::SetAttributeStr(int32 code, const char* value)
{
    mString = SetStr(mString, value ? value : "");
    mNumeric = false;
    mRelative = false;
    mCode = code;
    mNumber = 0;
}

Tag* Tag::Find(int32 code)
{
    for (Tag* tag = static_cast<Tag*>(First()); tag; tag = tag->Next()) {
        if (tag->mCode == code)
            return tag;
    }
    return nullptr;
}

Tag* FindAttribute(Tag* attributes, int32 code)
{
    return attributes ? attributes->Find(code) : nullptr;
}

const char* AttributeText(Tag* attributes, int32 code)
{
    Tag* tag = FindAttribute(attributes, code);
    // A numeric record gives an empty text here, so null means only that the attribute is absent.
    return tag ? tag->String() : nullptr;
}
