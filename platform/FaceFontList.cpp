/*
 * Keeps fonts and their heights in one process-wide queue so that a repeated request need not load
 * the font again. Find searches under the lock, has Make build a missing entry, and copies font
 * and height out before unlocking. Entries leave in the order they were made, however often they
 * are asked for.
 */
#include "platform/FaceFontList.h"

#include <deque>
#include <string>

#include "zel/support/ZLocker.h"

namespace {

struct FontCacheEntry {
    std::string family;
    std::string styleName;
    int32 size;
    font_height height;
    ZFont font;
};

struct SharedList {
    ZLocker lock{"face fonts"};
    std::deque<FontCacheEntry> entries;
};

SharedList& Shared()
{
    static SharedList* list = new SharedList;  // drawing threads may outlive exit
    return *list;
}

// Sets the font to the family and style at the size, and gives its height.
void Load(const char* family, const char* styleName, int32 size, ZFont* font, font_height* height)
{
    font->SetSize(float(size));
    font->SetFamilyAndStyle(family, styleName);
    font->GetHeight(height);
}

// The caller must hold the list's lock and use the returned reference only while holding it, since
// a later Make may drop the entry.
const FontCacheEntry& Make(SharedList& list, const char* family, const char* styleName, int32 size)
{
    // Room is made before adding: at 256 entries one goes and one comes, so the count stays 256.
    if (int32(list.entries.size()) >= FaceFontList::kCapacity)
        list.entries.pop_front();
    FontCacheEntry entry{family, styleName, size, {}, ZFont()};
    Load(family, styleName, size, &entry.font, &entry.height);
    list.entries.push_back(std::move(entry));
    return list.entries.back();
}

}  // namespace

namespace FaceFontList {

void Find(const char* family, const char* styleName, int32 size, ZFont* font, font_height* height)
{
    SharedList& list = Shared();
    if (!list.lock.Lock()) {
        // A cancelled thread still measures, with a font of its own.
        Load(family, styleName, size, font, height);
        return;
    }
    const FontCacheEntry* found = nullptr;
    for (const FontCacheEntry& entry : list.entries) {
        if (entry.size == size && entry.family == family && entry.styleName == styleName) {
            found = &entry;
            break;
        }
    }
    if (!found)
        found = &Make(list, family, styleName, size);
    *font = found->font;
    *height = found->height;
    list.lock.Unlock();
}

int32 Count()
{
    SharedList& list = Shared();
    // A failed lock reads as 0, the same as an empty list.
    if (!list.lock.Lock())
        return 0;
    int32 count = int32(list.entries.size());
    list.lock.Unlock();
    return count;
}

}  // namespace FaceFontList
