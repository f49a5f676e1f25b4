/*
 * Fills and copies the options of a selection list.
 */
#include "layout/Option.h"

Option::Option(const Option* other)
    : mText(other->mText), mValue(other->mValue), mGroup(other->mGroup), mSelected(other->mSelected),
      mDefaultSelected(other->mDefaultSelected), mHasValue(other->mHasValue)
{
}

// Null texts are stored as empty ones. The default selection is left as it was, so a caller sets
// it separately.
void Option::Set(const char* text, bool hasValue, const char* value, bool selected, const char* group)
{
    mText = text ? text : "";
    mHasValue = hasValue;
    mValue = value ? value : "";
    mSelected = selected;
    mGroup = group ? group : "";
}

void Option::CopyList(const CLinkedList* from, CLinkedList& to)
{
    // Emptied before reading, so the two lists must be different ones.
    to.DeleteAll();
    if (!from)
        return;
    for (CLinkable* node = from->First(); node; node = node->Next())
        to.Add(new Option(static_cast<Option*>(node)));
}
