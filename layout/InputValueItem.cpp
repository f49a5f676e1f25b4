#include "layout/InputValueItem.h"

InputValueItem::InputValueItem(const char* value, bool selected, CLinkedList* nested)
    : mValue(value ? value : ""), mSelected(selected), mNested(nested)
{
}
