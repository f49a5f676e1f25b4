#pragma once
// One saved value of a form control (its text, its check state, or for a selection list a
// nested list of option items), kept in the back/forward history and handed to the
// builder when the page is shown again.

#include <memory>

#include "foundation/LinkedList.h"
#include "zel/support/ZString.h"

class InputValueItem : public CLinkable {
public:
    // Takes ownership of nested, which may be null.
    InputValueItem(const char* value, bool selected, CLinkedList* nested);

    const ZString& Value() const { return mValue; }
    bool IsSelected() const { return mSelected; }
    CLinkedList* Nested() const { return mNested.get(); }

    // A copy of a whole list of saved values, nested lists included; null for null.
    static std::unique_ptr<CLinkedList> CopyList(const CLinkedList* values);

private:
    ZString mValue;
    bool mSelected;
    std::unique_ptr<CLinkedList> mNested;
};
