/*
 * Replaces face names that are not installed, using pairs kept as files in a watched folder.
 * CreateFolderWatcher publishes one process-wide store and has Load fill it on a separate thread,
 * so mapping may begin before loading ends. sStoreLock guards the pointer to the store and is
 * taken before the store's own mItemLocker, which guards the items; code holding mItemLocker must
 * therefore not call MapFont.
 */
#include "platform/FontSubstitution.h"

#include <strings.h>

#include <mutex>

#include "foundation/ThreadHooks.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Font.h"
#include "zel/kernel/OS.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"
#include "zel/support/ZLocker.h"

namespace {

constexpr int32 kLoadPriority = 9;
constexpr bigtime_t kLoadPoll = 2'000;

std::mutex sStoreLock;
FontSubFolder* sStore = nullptr;

// Case is ignored, and an index the platform cannot answer is skipped.
bool IsInstalledFamily(const char* face)
{
    int32 count = count_font_families();
    for (int32 i = 0; i < count; i++) {
        font_family family;
        if (get_font_family(i, &family) == Z_OK && strcasecmp(family, face) == 0)
            return true;
    }
    return false;
}

}  // namespace

// A missing attribute becomes an empty string; Map passes over items whose original is empty.
void FontSubItem::ReadMessageAttributes(ZMessage* attributes)
{
    mOriginal = attributes->GetString(mSetup.originalAttribute, "");
    mReplacement = attributes->GetString(mSetup.replacementAttribute, "");
}

FontSubFolder::FontSubFolder(const ZEntry& folder, const FontSubstitutionSetup& setup, ZLooper* looper)
    : FolderWatcher(folder, setup.fileType, setup.appSignature, looper, FolderScope::TopLevel, ZCreateFolder::Yes,
                    FolderDelivery::Notices, FolderTypeFilter::FileTypeOnly),
      mSetup(setup)
{
}

FontSubFolder::~FontSubFolder()
{
    ZAutolock hold(mItemLocker);
    for (int32 i = 0; i < mItems.CountItems(); i++)
        delete static_cast<FolderItem*>(mItems.ItemAt(i));
    mItems.MakeEmpty();
}

FontSubFolder* FontSubFolder::CreateFolderWatcher(const FontSubstitutionSetup& setup, ZLooper* looper)
{
    ZPath settings;
    ZPath folder;
    if (find_directory(Z_USER_SETTINGS_DIRECTORY, &settings) != Z_OK ||
        folder.SetTo(settings.Path(), setup.folderName) != Z_OK)
        return nullptr;
    auto* store = new FontSubFolder(ZEntry(folder.Path()), setup, looper);
    {
        std::lock_guard<std::mutex> lock(sStoreLock);
        delete sStore;
        sStore = store;
    }
    thread_id loader = spawn_thread(InitThreadEntry, "FontSubstitution init", kLoadPriority, store);
    if (loader < 0) {
        // When no thread can be started, the caller loads the folder itself and returns only when
        // that is done.
        store->Load();
        return store;
    }
    // Registered before it is resumed, because the thread unregisters itself at its end and could
    // otherwise do so first.
    RegisterThread(loader);
    resume_thread(loader);
    return store;
}

void FontSubFolder::DeleteFolderWatcher()
{
    FontSubFolder* store = nullptr;
    {
        std::lock_guard<std::mutex> lock(sStoreLock);
        store = sStore;
        sStore = nullptr;
    }
    if (store) {
        // The wait is outside sStoreLock, so mapping on other threads is not held up for the five
        // seconds this may take.
        store->WaitForLoad(5'000'000);
        delete store;
    }
}

FontSubFolder* FontSubFolder::Current()
{
    std::lock_guard<std::mutex> lock(sStoreLock);
    return sStore;
}

int32 FontSubFolder::InitThreadEntry(void* store)
{
    static_cast<FontSubFolder*>(store)->Load();
    UnregisterThread(find_thread(nullptr));
    return 0;
}

void FontSubFolder::Load()
{
    bool created = false;
    if (Init(&created) == Z_OK && created) {
        // A null table seeds nothing, and a null original ends the table.
        for (const FontSubstitutionPair* pair = mSetup.builtIn; pair && pair->original; pair++) {
            ZMessage record;
            record.AddString(mSetup.originalAttribute, pair->original);
            record.AddString(mSetup.replacementAttribute, pair->replacement);
            AddFile(nullptr, record);
        }
    }
    // Set last, and also when Init failed: it tells a waiter that Load is done with the store,
    // whatever the outcome.
    mLoaded = true;
}

bool FontSubFolder::WaitForLoad(bigtime_t timeout)
{
    bigtime_t end = system_time() + timeout;
    while (!mLoaded) {
        if (system_time() >= end)
            return false;
        snooze(kLoadPoll);
    }
    return true;
}

FolderItem* FontSubFolder::CreateFolderItem()
{
    // Map casts the listed items to FontSubItem and relies on this type being made here.
    return new FontSubItem(mSetup);
}

ZString FontSubFolder::MapFont(const char* face, FontMapResult& result)
{
    if (!face) {
        result = FontMapResult::Unknown;
        return ZString();
    }
    // Held through the whole search so that the store cannot be deleted halfway. Without a store,
    // installed faces are still recognised.
    std::lock_guard<std::mutex> lock(sStoreLock);
    if (!sStore) {
        result = IsInstalledFamily(face) ? FontMapResult::Installed : FontMapResult::Unknown;
        return ZString(face);
    }
    return sStore->Map(face, result);
}

ZString FontSubFolder::Map(const char* face, FontMapResult& result)
{
    if (!face) {
        result = FontMapResult::Unknown;
        return ZString();
    }
    if (IsInstalledFamily(face)) {
        result = FontMapResult::Installed;
        return ZString(face);
    }
    ZAutolock hold(mItemLocker);
    for (int32 i = 0; i < mItems.CountItems(); i++) {
        auto* item = static_cast<FontSubItem*>(mItems.ItemAt(i));
        // A file pairing "Alpha" with "Beta" turns "ALPHA" into "Beta", as long as no family
        // called "Alpha" is installed.
        if (!item->Original().IsEmpty() && strcasecmp(item->Original().String(), face) == 0) {
            result = FontMapResult::Substituted;
            return item->Replacement();
        }
    }
    result = FontMapResult::Unknown;
    return ZString(face);
}
