/*
 * Keeps one frameset level as a linked list of FrameItems, filled from size lists by AddSizes.
 * Lookup by position walks the links, while lookup by name and comparison also descend into the
 * levels nested in the items.
 */
#include "document/FrameList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kSeparators[] = " \t\r\n\f\v,";

}  // namespace

FrameList::FrameList(const char* url) : mURL(url ? url : "")
{
}

FrameList::~FrameList()
{
    DeleteAll();
}

int32 FrameList::CountItems() const
{
    int32 count = 0;
    for (FrameItem* item = FirstItem(); item; item = item->NextItem())
        count++;
    return count;
}

FrameItem* FrameList::ItemAt(int32 index) const
{
    FrameItem* item = FirstItem();
    for (; item && index > 0; index--)
        item = item->NextItem();
    // A negative index skips the loop and fails this test; one past the end runs out of items, so
    // both give null.
    return index == 0 ? item : nullptr;
}

FrameItem* FrameList::FindFrame(const char* name) const
{
    if (!name)
        return nullptr;
    for (FrameItem* item = FirstItem(); item; item = item->NextItem()) {
        if (item->Name() && strcmp(item->Name(), name) == 0)
            return item;
        // The item's own name is tried before its nested level, and that level before the next
        // sibling.
        if (item->Frames()) {
            if (FrameItem* found = item->Frames()->FindFrame(name))
                return found;
        }
    }
    return nullptr;
}

bool FrameList::operator==(const FrameList& other) const
{
    FrameItem* a = FirstItem();
    FrameItem* b = other.FirstItem();
    for (; a && b; a = a->NextItem(), b = b->NextItem()) {
        if (!(*a == *b))
            return false;
    }
    // The loop stops at the end of the shorter list, so equality needs both to have run out
    // together.
    return !a && !b;
}

void FrameList::AddSizes(const char* sizes, bool isCols)
{
    // Counting starts from the items already present, so kMaxItems limits the level across
    // repeated calls, not one list.
    int32 count = CountItems();
    const char* p = sizes ? sizes : "";
    while (*p && count < kMaxItems) {
        if (strchr(kSeparators, *p)) {
            p++;
            continue;
        }
        const char* entryEnd = p + strcspn(p, kSeparators);
        int32 value = FrameItem::kStar;
        bool percent = false;
        if (memchr(p, '*', size_t(entryEnd - p))) {
            p = entryEnd;
        } else {
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it, so a stale ERANGE would turn a
            // good number into INT32_MAX.
            errno = 0;
            long number = strtol(p, &end, 10);
            // Stepping over one character guarantees progress. For "30%,*" strtol stops at '%',
            // giving 30 percent; the next pass finds no number at '%' and skips it, then the
            // comma, and '*' follows.
            if (end == p) {
                p++;
                continue;
            }
            value = int32(number < 0 ? 0 : (number > INT32_MAX || errno == ERANGE ? INT32_MAX : number));
            percent = *end == '%';
            p = end;
        }
        auto* item = new FrameItem;
        item->SetIsCols(isCols);
        item->SetValue(value, percent);
        Add(item);
        count++;
    }
}
