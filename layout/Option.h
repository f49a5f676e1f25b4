#pragma once
// One option of a selection list: the label shown, the value submitted, the option group it
// lies in, and whether it is selected now and was selected as the page wrote it. Option lists
// own their options.

#include "foundation/LinkedList.h"
#include "zel/support/ZString.h"

class Option : public CLinkable {
public:
    Option() = default;
    // A copy of every field.
    explicit Option(const Option* other);

    void Set(const char* text, bool hasValue, const char* value, bool selected, const char* group);

    const char* Text() const { return mText.String(); }
    const char* Value() const { return mValue.String(); }
    const char* Group() const { return mGroup.String(); }
    bool HasValue() const { return mHasValue; }
    bool IsSelected() const { return mSelected; }
    void SetSelected(bool selected) { mSelected = selected; }
    bool IsDefaultSelected() const { return mDefaultSelected; }
    void SetDefaultSelected(bool selected) { mDefaultSelected = selected; }
    Option* NextOption() const { return static_cast<Option*>(Next()); }

    // Empties `to` and fills it with copies of the options of `from` (which may be null).
    static void CopyList(const CLinkedList* from, CLinkedList& to);

private:
    ZString mText;
    ZString mValue;
    ZString mGroup;
    bool mSelected = false;
    bool mDefaultSelected = false;
    bool mHasValue = false;
};
