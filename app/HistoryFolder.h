#pragma once
// The visit history: a bookmark store on its own folder. Today's links lie at the top of
// the folder and earlier days each in a folder named by its date; links older than the
// kept number of days are deleted, today's list is bounded, and a visit to an older link
// brings it back to today. Days are local dates.
//
// The clock and the two numbers (days kept, today's links shown) are handed in, so the
// rules can be driven on any date.

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/BookmarkFolder.h"

struct HistoryRules {
    std::function<time_t()> now;
    std::function<int32()> daysKept;     // 0 keeps no history
    std::function<int32()> todaysLinks;  // links shown at the top before older ones move
};

class HistoryFolder : public BookmarkFolder {
public:
    HistoryFolder(const ZEntry& folder, const BookmarkSetup& setup, ZLooper* looper, uint32 changed,
                  HistoryRules rules);
    ~HistoryFolder() override;

    // Records a visit. Never waits for the folder: when it is busy the visit is written by a
    // thread of its own.
    void AddVisit(const char* url, const char* title);
    // The folder name for the day of `when` ("Fri, 18 Dec").
    static std::string DayFolderName(time_t when);
    // Local day number of `when`: years since 1900 times 365 plus the day of the year.
    static int64 DayNumber(time_t when);

    void HandleFileAdded(const char* fileName, ZMessage* notice, bool initializing) override;
    // A day folder goes with its last link.
    void HandleFileRemoved(const char* fileName, ZMessage* notice) override;

protected:
    void LoadEnded() override;

private:
    void WriteVisit(const std::string& url, const std::string& title);
    void CheckItemTime(const char* name, bool isDirectory, bool initializing);
    void MoveToDayFolder(BookmarkItem* item);
    time_t ModTime(const char* name) const;

    HistoryRules mRules;
    int32 mTodayCount = 0;
    // Work found while listing, done once the listing has ended: changing the folder while
    // it is listed would cut the listing short.
    std::vector<std::string> mRemoveAfterLoad;
    std::vector<std::string> mMoveAfterLoad;
};
