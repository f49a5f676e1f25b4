#pragma once
// One parsed attribute of a start tag. A tag's attributes form a chain of these records;
// a tag without attributes has no chain.

#include "foundation/LinkedList.h"
#include "zel/support/SupportDefs.h"

class Tag : public CLinkable {
public:
    Tag() = default;
    ~Tag() override;

    // A numeric record; relative when the number was written with '%' or a sign.
    void SetAttribute(int32 code, int32 value, bool relative);
    // A string record holding a fresh copy of value (null is taken as empty).
    void SetAttributeStr(int32 code, const char* value);

    // The first record with this code in the whole chain, searched from its first record.
    Tag* Find(int32 code);
    Tag* Next() const { return static_cast<Tag*>(CLinkable::Next()); }

    // Code 0 marks an attribute that was not understood or was given no value.
    int32 Code() const { return mCode; }
    bool IsNumeric() const { return mNumeric; }
    bool IsRelative() const { return mRelative; }
    // The number of a numeric record; 0 for a string record.
    int32 Value() const { return mNumber; }
    // The text of a string record; empty for a numeric record, never null.
    const char* String() const { return mString ? mString : ""; }

private:
    bool mNumeric = true;
    bool mRelative = false;
    int32 mCode = 0;
    int32 mNumber = 0;
    char* mString = nullptr;  // owned, C allocator
};

// The attribute with the code in a chain of attributes that may be empty (null), or null.
Tag* FindAttribute(Tag* attributes, int32 code);
// That attribute's text, or null when the chain has no such attribute.
const char* AttributeText(Tag* attributes, int32 code);
