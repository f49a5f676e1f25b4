/*
 * Holds one saved form value and copies lists of them, nested lists included.
 */
#include "layout/InputValueItem.h"

InputValueItem::InputValueItem(const char* value, bool selected, CLinkedList* nested)
    : mValue(value ? value : ""), mSelected(selected), mNested(nested)
{
}

std::unique_ptr<CLinkedList> InputValueItem::CopyList(const CLinkedList* values)
{
    if (!values)
        return nullptr;
    auto copy = std::make_unique<CLinkedList>();
    for (CLinkable* node = values->First(); node; node = node->Next()) {
        auto* item = static_cast<InputValueItem*>(node);
        // The recursion ends where an item has no nested list; release() hands the copied list to
        // the new item, which deletes it.
        copy->Add(new InputValueItem(item->Value().String(), item->IsSelected(), CopyList(item->Nested()).release()));
    }
    return copy;
}
