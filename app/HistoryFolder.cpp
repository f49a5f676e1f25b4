/*
 * Sorts visited links into today's list and dated folders, mostly by reacting to notices about
 * files. AddVisit only writes, changes or moves a link file; the notice that follows reaches
 * HandleFileAdded, where CheckItemTime deletes the link, files it under its day or counts it for
 * today. While the folder is being listed, expired entries and links from earlier days are queued
 * by name, and LoadEnded works through them. A link's date is its file's modification time.
 */
#include "app/HistoryFolder.h"

#include <sys/stat.h>

#include <cstring>

#include "app/BookmarkNames.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"
#include "zel/support/ZLocker.h"

namespace {

// Counted in bytes, so a title in a multi-byte script keeps fewer than 48 characters.
constexpr int32 kHistoryTitleBytes = 48;

// Names are paths relative to the history folder, so a slash means that the entry lies inside a
// day folder.
bool IsTopLevel(const char* name)
{
    return strchr(name, '/') == nullptr;
}

}  // namespace

HistoryFolder::HistoryFolder(const ZEntry& folder, const BookmarkSetup& setup, ZLooper* looper, uint32 changed,
                             HistoryRules rules)
    : BookmarkFolder(folder, setup, looper, changed), mRules(std::move(rules))
{
}

HistoryFolder::~HistoryFolder()
{
    // Visits still being written use this object's rules, so they must end before its members are
    // destroyed; the base destructor would run too late for that.
    WaitForWriters();
}

std::string HistoryFolder::DayFolderName(time_t when)
{
    struct tm local = {};
    localtime_r(&when, &local);
    char name[64] = "";
    strftime(name, sizeof(name), "%a, %d %b", &local);
    return name;
}

// The year change needs no special case after a 365-day year: 31 Dec 2023 gives 123 * 365 + 364 =
// 45259 and 1 Jan 2024 gives 124 * 365 = 45260.
int64 HistoryFolder::DayNumber(time_t when)
{
    struct tm local = {};
    localtime_r(&when, &local);
    return int64(local.tm_year) * 365 + local.tm_yday;
}

// A file that stat cannot read yields 0, a date around 1970, which CheckItemTime takes for a very
// old link.
time_t HistoryFolder::ModTime(const char* name) const
{
    std::string path = std::string(FolderPath().Path()) + "/" + name;
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

void HistoryFolder::HandleFileAdded(const char* fileName, ZMessage* notice, bool initializing)
{
    if (!fileName || !*fileName)
        return;
    bool isDirectory = notice->GetBool(kFolderNoticeIsDirectory, false);
    ZAutolock hold(mItemLocker);
    // Tested only while listing: later on, an empty folder may be one that MoveToDayFolder has
    // just made for a link still on its way.
    if (isDirectory && initializing) {
        std::string top(fileName);
        top = top.substr(0, top.find('/'));
        int32 count = 0;
        if (CountSubfiles(top.c_str(), count) == Z_OK && count == 0) {
            mRemoveAfterLoad.push_back(top);
            return;
        }
    }
    BookmarkFolder::HandleFileAdded(fileName, notice, initializing);
    // The base class decides whether the file becomes an item; without one there is nothing to
    // date.
    if (ItemNamed(fileName))
        CheckItemTime(fileName, isDirectory, initializing);
}

void HistoryFolder::HandleFileRemoved(const char* fileName, ZMessage* notice)
{
    BookmarkFolder::HandleFileRemoved(fileName, notice);
    if (!fileName || IsTopLevel(fileName))
        return;
    std::string top(fileName);
    top = top.substr(0, top.find('/'));
    // Today's folder stays while it is empty: links are about to move into it, and one
    // made again under the same name at once could lose the first link moved in.
    if (top == DayFolderName(mRules.now()))
        return;
    int32 count = 0;
    // A folder that cannot be counted is left alone, as it may still hold links.
    if (CountSubfiles(top.c_str(), count) == Z_OK && count == 0)
        RemoveFile(top.c_str());
}

void HistoryFolder::CheckItemTime(const char* name, bool isDirectory, bool initializing)
{
    int64 today = DayNumber(mRules.now());
    int64 day = DayNumber(ModTime(name));
    // A link dated after today comes from a clock set back, not from an old visit: it
    // counts as today's instead of being deleted with the whole history.
    int64 age = today > day ? today - day : 0;
    int32 kept = mRules.daysKept();
    // Today is one of the kept days: with 7 kept, ages 0 to 6 stay and age 7 goes. With 0 kept,
    // even today's links go.
    if (kept <= 0 || age > kept - 1) {
        if (initializing)
            mRemoveAfterLoad.push_back(name);
        else
            RemoveFile(name);
        return;
    }
    if (isDirectory || !IsTopLevel(name))
        return;
    if (age != 0) {
        if (initializing)
            mMoveAfterLoad.push_back(name);
        else if (BookmarkItem* item = ItemNamed(name))
            MoveToDayFolder(item);
        return;
    }
    // The new link is counted first: with a limit of 20, the 21st makes the count 21, and moving
    // one active top-level link out brings it back to 20.
    if (++mTodayCount <= mRules.todaysLinks())
        return;
    for (int32 i = 0; i < mItems.CountItems(); i++) {
        auto* item = static_cast<BookmarkItem*>(mItems.ItemAt(i));
        if (!item->Name().IsEmpty() && IsTopLevel(item->Name().String()) && item->active && !item->isDirectory) {
            mTodayCount--;
            MoveToDayFolder(item);
            break;
        }
    }
}

void HistoryFolder::MoveToDayFolder(BookmarkItem* item)
{
    // The folder follows the link's own date, not the current one, so a link pushed out by the
    // limit goes into today's folder.
    std::string day = DayFolderName(ModTime(item->Name().String()));
    AddDirectory(day.c_str());
    // Cleared before the move, so that the search in CheckItemTime does not pick the same link
    // again while its file is on the way.
    item->active = false;
    MoveFile(item->Name().String(), day.c_str(), MoveName::MakeUnique);
}

void HistoryFolder::LoadEnded()
{
    ZAutolock hold(mItemLocker);
    for (const std::string& name : mMoveAfterLoad) {
        // Looked up again by name, because the item may have gone since it was queued.
        if (BookmarkItem* item = ItemNamed(name.c_str()))
            MoveToDayFolder(item);
    }
    for (const std::string& name : mRemoveAfterLoad)
        RemoveFile(name.c_str());
    mMoveAfterLoad.clear();
    mRemoveAfterLoad.clear();
}

void HistoryFolder::AddVisit(const char* url, const char* title)
{
    if (!url || !*url || mRules.daysKept() <= 0)
        return;
    // Copied into strings held by the closure, as the write may run after the caller's buffers are
    // gone.
    std::string link(url);
    std::string shown(CutAtCharacter(BookmarkTitle(url, title).String(), kHistoryTitleBytes).String());
    RunWhenLoaded([this, link, shown] { WriteVisit(link, shown); });
}

void HistoryFolder::WriteVisit(const std::string& url, const std::string& title)
{
    ZMessage record;
    record.AddString(Setup().urlAttribute, url.c_str());
    record.AddString(Setup().titleAttribute, title.c_str());
    BookmarkItem* item = nullptr;
    // The address alone identifies a link, so a visit under a new title changes the existing file
    // instead of adding a second one.
    for (int32 i = 0; i < mItems.CountItems() && !item; i++) {
        auto* candidate = static_cast<BookmarkItem*>(mItems.ItemAt(i));
        if (!candidate->isDirectory && candidate->url == url.c_str())
            item = candidate;
    }
    if (!item) {
        // The item comes with the file's notice: a file that cannot be written leaves no
        // item behind.
        AddFile(BookmarkFileName(title.c_str()).String(), record);
        return;
    }
    if (item->title != title.c_str())
        ChangeFile(item->Name().String(), record);
    if (!IsTopLevel(item->Name().String())) {
        // Must come before the move: CheckItemTime reads this time when the file turns up at the
        // top, and with the old date would send it straight back to its day folder or delete it.
        TouchFile(item->Name().String());
        MoveFile(item->Name().String(), "", MoveName::MakeUnique);
    }
}
