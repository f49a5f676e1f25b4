#pragma once
// A folder of record files (bookmarks, history, passwords, filter rules, font
// substitutions), one file per record with its data in typed attributes and empty
// contents. A FolderWatcher lists the folder when it starts, keeps one FolderItem per file,
// writes new files, and follows every change made to the folder from outside through node
// monitoring.
//
// Changes reach the looper (the application) as folder notices. The node-monitor messages
// are turned into them by a filter that all watchers of one looper share; the looper's
// handler hands each notice to every watcher's MessageReceived, and a watcher acts only on
// the notices that name it. A synchronous watcher's start-up listing calls its handlers
// directly on the listing thread instead.
//
// Notice fields:
//   "Filename"        string, the path relative to the folder
//   "FolderWatcher"   pointer to the watcher
//   "IsDirectory"     bool
//   "IsInitializing"  bool, true while the watcher lists its folder at start
//   "AttrData"        message, the file's attributes ('FWfa' and 'FWfc', when readable)
//
// A change that gives several notices (a renamed record: removed under the old name, added
// under the new) hands them to the looper's handler in that order.

#include <functional>
#include <memory>
#include <vector>

#include "foundation/FolderItem.h"
#include "foundation/NodeEntry.h"
#include "zel/app/ZMessageFilter.h"
#include "zel/app/ZMessenger.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZPath.h"
#include "zel/support/ZList.h"
#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

class MessageFilterEntry;
class ZDirectory;
class ZEntry;
class ZFile;
class ZLooper;
class ZMessage;

enum FolderWatcherNotifyCode : uint32 {
    kFolderFileAdded = 'FWfa',    // a record file (or a subfolder of a recursive watcher) came
    kFolderFileChanged = 'FWfc',  // a record file's attributes changed
    kFolderFileRemoved = 'FWfr',  // a record file or subfolder went away
};

constexpr char kFolderNoticeFilename[] = "Filename";
constexpr char kFolderNoticeWatcher[] = "FolderWatcher";
constexpr char kFolderNoticeIsDirectory[] = "IsDirectory";
constexpr char kFolderNoticeIsInitializing[] = "IsInitializing";
constexpr char kFolderNoticeAttrData[] = "AttrData";

// Whether subfolders are watched (and announced) too.
enum class FolderScope { TopLevel, Recursive };
// Whether the start-up listing calls the watcher's handlers directly, on its own thread.
enum class FolderDelivery { Notices, Synchronous };
// Whether files whose MIME type differs from the watcher's file type are ignored.
enum class FolderTypeFilter { AnyType, FileTypeOnly };

class FolderWatcher {
public:
    // Whether an entry is announced.
    enum class Report { No, Yes };
    // Whether a notice is only filled in, or also handed on.
    enum class Delivery { FillOnly, Send };
    // Whether MoveFile keeps the name or makes it unique in the target folder.
    enum class MoveName { Keep, MakeUnique };

    // Nothing is watched until Init. `looper` receives the notices and must outlive the
    // watcher.
    FolderWatcher(const ZEntry& folder, const char* fileType, const char* appSignature, ZLooper* looper,
                  FolderScope scope, ZCreateFolder createIfMissing, FolderDelivery delivery,
                  FolderTypeFilter typeFilter);
    virtual ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Installs the looper's shared filter, makes the folder when it is missing (mode 0700;
    // then *created is true) and lists it, announcing every record with "IsInitializing".
    // Call it from the looper's thread or from a thread of the store; a looper that cannot
    // be locked gives Z_ERROR.
    status_t Init(bool* created = nullptr);

    // Base handling of the notices; the stores override what they need.
    virtual void MessageReceived(ZMessage* notice);
    // The item with that file name, or null; callers hold mItemLocker.
    virtual FolderItem* FindItem(const char* fileName);
    // An existing item that a new file stands for; the base class has none.
    virtual FolderItem* FindItem(const ZMessage& attributes);
    // A new item of the store's kind; a plain watcher keeps no items and answers null.
    virtual FolderItem* CreateFolderItem();
    virtual void HandleFileAdded(const char* fileName, ZMessage* notice, bool initializing);
    virtual void HandleFileRemoved(const char* fileName, ZMessage* notice);
    virtual void HandleFileChanged(const char* fileName, ZMessage* notice);

    // Record files. Names are relative to the folder and must stay inside it (Z_BAD_VALUE
    // otherwise). A new file is written out of sight and moved into place whole; its item
    // arrives with the folder's 'FWfa', not from AddFile. `name` may come from outside text
    // and is cleaned first (CleanRecordName); an empty name gives a name of wall-clock
    // microseconds. The final name goes to *fileNameOut when that is given.
    status_t AddFile(const char* name, const ZMessage& record, ZString* fileNameOut = nullptr);
    // Writes the record's fields as attributes; attributes not in the record are kept.
    status_t ChangeFile(const char* name, const ZMessage& record);
    // One field per attribute in the file's order; one that cannot be read, is larger than
    // 1 MB, or would not survive the trip in a notice (a message attribute that is no whole
    // message) is left out alone. "" reads the folder itself.
    status_t ReadAttributes(const char* name, ZMessage& out);
    // ReadAttributes for a file at any path.
    static status_t ReadFileAttributes(const char* path, ZMessage& out);
    // Each field's first item as an attribute of the same name and type; a short write is
    // Z_PARTIAL_WRITE.
    static status_t WriteAttributes(ZFile& file, const ZMessage& record);
    status_t RemoveFile(const char* name);
    // Sets the modification time to now.
    status_t TouchFile(const char* name);
    status_t GetItemEntry(const char* name, ZEntry& out);
    // Moves `from` (absolute when it starts with '/', else relative to the folder) into the
    // subfolder `toSubfolder` ("" for the folder itself); existing files are never
    // replaced. *nameOut gets the new name (MakeUnique) or `from` (Keep), when given.
    status_t MoveFile(const char* from, const char* toSubfolder, MoveName naming, ZString* nameOut = nullptr);
    // Makes the subfolder (mode 0700); a recursive watcher watches it at once.
    status_t AddDirectory(const char* name);
    status_t CountSubfiles(const char* subfolder, int32& count);
    // `name` cleaned, or "name N" with the first N from 1 that is free; without a name the
    // wall-clock microseconds, counting up while taken.
    static status_t GetUniqueFilename(const ZDirectory& dir, const char* name, ZString& out);

    // Watching. WatchDirectory watches a folder and what lies in it (subfolders only for a
    // recursive watcher); entries not watched before are announced as asked, the folder
    // itself through `self` and what lies in it through `children`.
    status_t WatchDirectory(const ZEntry& dir, Report self, Report children, bool initializing);
    // Stops watching that entry and, for a subfolder, everything below it; Z_ERROR when it
    // is not watched.
    status_t StopWatching(const char* name);
    // True for a subfolder of a recursive watcher and for a file whose MIME type cannot be
    // read; false only for another subfolder, or, with the type filter, another file type.
    bool MatchFileType(const ZEntry& entry) const;
    // The entry's path below the folder ("" for the folder itself); Z_ERROR outside it.
    status_t GetRelativePathname(const ZEntry& entry, ZString& out) const;

    // The watcher that watches that node, with its relative name; null when none does.
    static FolderWatcher* FindFolderWatcher(const node_ref& node, ZString* nameOut);
    // The watcher that watches that directory as its folder or one of its subfolders.
    static FolderWatcher* FindFolderWatcher(const ZDirectory& dir);

    // Fill `notice` (emptied first) for `name`. With Delivery::Send a synchronous watcher
    // calls its own handler and any other delivers the notice to its looper, waiting for
    // room in its queue for as long as the looper keeps taking messages (a looper that
    // takes none for half a minute ends the wait with Z_TIMED_OUT). On the looper's own
    // thread the notice is dispatched at once, since the queue would not drain.
    status_t SendEntryAddedMessage(ZMessage& notice, const char* name, bool isDirectory, Delivery delivery,
                                   bool initializing);
    status_t SendEntryChangedMessage(ZMessage& notice, const char* name, bool isDirectory, Delivery delivery,
                                     bool initializing);
    status_t SendEntryRemovedMessage(ZMessage& notice, const char* name, bool isDirectory, Delivery delivery,
                                     bool initializing);

    // The Z_NODE_MONITOR hook: turns node-monitor messages about watched folders into folder
    // notices and always lets the message through. When one change gives several notices,
    // all but the last are dispatched to the target at once and the message becomes the
    // last; messages no watcher knows pass unchanged.
    static filter_result MessageFilter(ZMessage* message, ZHandler** target, ZMessageFilter* filter);

    const ZPath& FolderPath() const { return mFolderPath; }

protected:
    // One item per record file, guarded by mItemLocker.
    ZList mItems;
    ZLocker mItemLocker;

private:
    friend class MessageFilterEntry;

    // Announces one entry a walk has just started to watch; a failure ends the walk.
    using Reporter = std::function<status_t(const char* name, bool isDirectory)>;
    using NoticeList = std::vector<ZMessage>;

    void InstallFilter();
    void ReleaseFilter();
    static void FilterDeleted(MessageFilterEntry* filter);
    static MessageFilterEntry* FilterFor(int32 looperId);

    status_t PathFor(const char* name, ZString* path) const;
    status_t SetFileType(ZFile& file) const;
    status_t DeliverToLooper(ZMessage& notice);
    void FillNotice(ZMessage& notice, uint32 what, const char* name, bool isDirectory, bool initializing);

    status_t WatchEntry(const ZEntry& entry, const Reporter* self, const Reporter* children);
    status_t WatchChildren(const ZEntry& dir, const Reporter* report);
    // Adds a node entry unless the node is watched already (answering whether it was
    // added). *announceNow tells whether to announce it: when `announce` is asked and the
    // handlers do not know it yet.
    bool AddNode(const node_ref& node, const ZString& name, bool isDirectory, bool announce, bool* announceNow);
    void ForgetTree(const ZString& name, NoticeList* removed);
    bool Holds(const node_ref& node) const;
    NodeEntry* SearchFileList(const char* name) const;
    int32 SearchFileList(const node_ref& node, ZString* nameOut) const;
    static FolderWatcher* FindDirectoryWatcher(const node_ref& dir, ZString* dirName);

    // The steps of MessageFilter, by opcode.
    static void EntryCreated(const ZMessage& message, NoticeList& notices);
    static void EntryRemoved(const ZMessage& message, NoticeList& notices);
    static void EntryMoved(const ZMessage& message, NoticeList& notices);
    static void AttrChanged(const ZMessage& message, NoticeList& notices);
    void WatchNewEntry(const ZString& dirName, const char* leaf, NoticeList& notices);
    void FollowTypeChange(const node_ref& node, const ZString& name, NoticeList& notices);

    ZPath mFolderPath;
    ZString mFileType;
    ZString mAppSignature;
    ZLooper* mLooper;
    ZMessenger mMessenger;
    bool mCreateIfMissing;
    bool mRecursive;
    bool mSynchronous;
    bool mTypeFilter;
    bool mFilterInstalled = false;
    // Every watched node, in the order the walks found them; guarded by sListLocker.
    std::vector<std::unique_ptr<NodeEntry>> mNodes;

    // The registry of all watchers and of the filters they share, and every watcher's
    // mNodes. Held only for a lookup or an update, never while calling out.
    static ZLocker sListLocker;
    static std::vector<FolderWatcher*> sFolderWatcherList;
    static std::vector<MessageFilterEntry*> sMessageFilterList;
};
