#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "foundation/UResourceCache.h"
#include "foundation/UResourceImp.h"
#include "tests/foundation/ResourceTestSupport.h"
#include "tests/support/VirtualClock.h"
#include "zel/kernel/OS.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/storage/ZPath.h"

namespace {

const CacheNames kNames{"Kiravo", "NetCache", "CacheLog", "Cookies", "application/x-vnd.Zel-KRVO"};

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

int Mode(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

std::string NameOf(UResourceImp* resource)
{
    resource->Lock();
    std::string name = resource->GetCacheName() ? resource->GetCacheName() : "";
    resource->Unlock();
    return name;
}

void Join(thread_id thread)
{
    status_t result;
    ASSERT_GT(thread, 0);
    wait_for_thread(thread, &result);
}

// A cache on a fresh folder, installed as the resource layer's cache.
class DiskCacheTest : public testing::Test {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { Shut(); }

    void Open()
    {
        mCache = std::make_unique<UResourceCache>(kNames);
        mCache->SetCacheLocation(mFolder.c_str());
        mCache->SetCacheOption(3);
        ResourceServices services;
        services.cache = mCache.get();
        InstallResourceServices(services);
    }
    // Waits for the cache's threads and lets it go.
    void Shut()
    {
        InstallResourceServices(ResourceServices());
        mCache.reset();
    }
    thread_id Init(int32 launchCount = 1) { return mCache->Init(launchCount); }

    // A resource fetched as a page would be: filed, written, flushed complete. The caller
    // holds one reference.
    UResourceImp* Fetch(const char* url, const std::string& bytes, const char* type = "text/html")
    {
        auto* resource = new UResourceImp(url, nullptr, nullptr, nullptr);
        resource->RefCount(1);
        resource->SetContentType(type);
        resource->SetCacheOnDisk(true);
        mCache->Add(resource);
        resource->SetContentLength(long(bytes.size()));
        resource->Lock();
        resource->Write(bytes.data(), long(bytes.size()), Notify::No);
        resource->Unlock();
        resource->Flush(kStoreComplete);
        return resource;
    }
    void FetchAndDrop(const char* url, const std::string& bytes) { Fetch(url, bytes)->RefCount(-1); }

    void WriteIndex(const std::string& lines)
    {
        ASSERT_EQ(Z_OK, create_directory(mFolder.c_str(), 0700));
        ASSERT_TRUE(WriteTestFile(File("CacheLog"), "--Cache Log--\n" + lines + "--Cache Log--\n"));
    }
    std::string File(const std::string& name) const { return mFolder + "/" + name; }

    TempDir mDir;
    std::string mFolder = mDir.File("NetCache");
    std::unique_ptr<UResourceCache> mCache;
};

TEST_F(DiskCacheTest, TheIndexCarriesEveryEntryIntoTheNextRun)
{
    Join(Init());
    UResourceImp* page = Fetch("http://h.test/page", "alpha");
    UResourceImp* image = Fetch("http://h.test/i.gif", "GIF8", "image/gif");
    std::string imageName = NameOf(image);
    page->RefCount(-1);
    image->RefCount(-1);
    UResourceImp* again = mCache->Cached("http://h.test/i.gif", false);
    ASSERT_NE(nullptr, again);
    again->RefCount(-1);
    ASSERT_EQ(Z_OK, mCache->Close());

    EXPECT_EQ(0700, Mode(mFolder));
    EXPECT_EQ(0600, Mode(File(imageName)));
    ZFile file(File(imageName).c_str(), Z_READ_ONLY);
    char type[Z_MIME_TYPE_LENGTH] = {};
    ZNodeInfo(&file).GetType(type);
    EXPECT_STREQ("image/gif", type);
    std::string index = ReadTestFile(File("CacheLog"));
    EXPECT_EQ(0u, index.find("--Cache Log--\n"));
    EXPECT_TRUE(index.ends_with(" http://h.test/i.gif image/gif 4 2\n--Cache Log--\n")) << index;

    Shut();
    Open();
    Join(Init());
    EXPECT_EQ(9, mCache->CacheSize());
    UResourceImp* back = mCache->Cached("http://h.test/i.gif", false);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ("GIF8", ResourceBytes(back));
    EXPECT_STREQ("image/gif", back->GetContentType());
    EXPECT_EQ(4, back->GetContentLength());
    EXPECT_EQ(3, back->GetUsageCount());
    EXPECT_EQ(kStoreComplete, back->GetStatus());
    back->RefCount(-1);
    EXPECT_TRUE(mCache->HasBeenVisited("http://h.test/page"));
    EXPECT_FALSE(mCache->HasBeenVisited("http://h.test/other"));
}

TEST_F(DiskCacheTest, HostileIndexLinesNeverReachOutsideTheFolder)
{
    ASSERT_TRUE(WriteTestFile(mDir.File("victim"), "keep me"));
    WriteIndex("1 2 2147483647 17 http://h.test/ok text/plain 5 1\n"
               "1 2 2147483647 ../victim http://h.test/evil text/plain 7 1\n"
               "1 2 2147483647 17 http://h.test/same-file text/plain 5 1\n"
               "1 2 2147483647 18 http://h.test/ok text/plain 5 1\n"
               "1 2 2147483647 19 http://h.test/no-file text/plain 5 1\n"
               "1 2 2147483647 20 http://h.test/\x01ctl text/plain 5 1\n" +
               std::string("\0\0\xff garbage\n", 12) + std::string(9000, '7') + "\n");
    ASSERT_TRUE(WriteTestFile(File("17"), "hello"));
    ASSERT_TRUE(WriteTestFile(File("18"), "other"));
    ASSERT_TRUE(WriteTestFile(File("20"), "ctl"));
    Join(Init());

    EXPECT_NE(nullptr, mCache->Lookup("http://h.test/ok"));
    for (const char* url : {"http://h.test/evil", "http://h.test/same-file", "http://h.test/no-file"})
        EXPECT_EQ(nullptr, mCache->Lookup(url)) << url;
    EXPECT_EQ(5, mCache->CacheSize()) << "only the file of the one entry believed";

    Join(mCache->EraseCache());
    EXPECT_EQ(nullptr, mCache->Lookup("http://h.test/ok"));
    EXPECT_FALSE(Exists(File("17")));
    EXPECT_TRUE(Exists(mDir.File("victim")));
    EXPECT_TRUE(Exists(File("18"))) << "named by no entry: left to the sweep";
    EXPECT_EQ(0, mCache->CacheSize());
}

TEST_F(DiskCacheTest, StaleEntriesAreHandedOutOnlyWhenExpiryIsIgnored)
{
    WriteIndex("1 2 1000 21 http://h.test/stale text/plain 1 1\n"
               "1 2 2147483647 22 http://h.test/fresh text/plain 1 1\n"
               "1 2 -1 23 http://h.test/session text/plain 1 1\n");
    for (const char* name : {"21", "22", "23"})
        ASSERT_TRUE(WriteTestFile(File(name), "x"));
    Join(Init());
    struct Case {
        const char* url;
        bool fresh;
    } cases[] = {{"http://h.test/stale", false}, {"http://h.test/fresh", true}, {"http://h.test/session", false}};
    for (const Case& c : cases) {
        UResourceImp* fresh = mCache->Cached(c.url, false);
        EXPECT_EQ(c.fresh, fresh != nullptr) << c.url;
        if (fresh)
            fresh->RefCount(-1);
        UResourceImp* any = mCache->Cached(c.url, true);
        ASSERT_NE(nullptr, any) << c.url;
        EXPECT_EQ("x", ResourceBytes(any));
        any->RefCount(-1);
    }
}

TEST_F(DiskCacheTest, AnAbortedOrVanishedEntryIsNeverHandedOut)
{
    Join(Init());
    UResourceImp* aborted = Fetch("http://h.test/aborted", "a");
    aborted->SetStatus(kStoreAborted);
    EXPECT_EQ(nullptr, mCache->Cached("http://h.test/aborted", true));
    aborted->RefCount(-1);

    FetchAndDrop("http://h.test/gone", "bytes");
    UResourceImp* gone = mCache->Lookup("http://h.test/gone");
    ASSERT_NE(nullptr, gone);
    ASSERT_EQ(0, unlink(File(NameOf(gone)).c_str()));
    EXPECT_EQ(nullptr, mCache->Cached("http://h.test/gone", true));
    EXPECT_EQ(nullptr, mCache->Lookup("http://h.test/gone")) << "a dead entry not in use goes at once";
}

TEST_F(DiskCacheTest, StartupCleaningSweepsEveryTwentiethLaunchAndTrimsOtherwise)
{
    struct Case {
        int32 launchCount;
        bool sweep;
    } cases[] = {{0, true}, {1, false}, {19, false}, {20, true}, {40, true}};
    for (const Case& c : cases) {
        Shut();
        Open();
        WriteIndex("1 2 2147483647 17 http://h.test/ok text/plain 5 1\n");
        for (const char* name : {"17", "99", "Cookies", "notes", "99999999999999999"})
            ASSERT_TRUE(WriteTestFile(File(name), "hello"));
        Join(Init(c.launchCount));
        EXPECT_EQ(!c.sweep, Exists(File("99"))) << "launch " << c.launchCount;
        for (const char* kept : {"17", "Cookies", "notes", "CacheLog", "99999999999999999"})
            EXPECT_TRUE(Exists(File(kept))) << kept << ", launch " << c.launchCount;
    }
}

// A damaged index is kept aside and a whole one written in its place; its whole lines still
// count, and the data files no entry names are swept at this start, whatever the launch
// count (before, they stayed behind for ever with the damaged index overwritten).
TEST_F(DiskCacheTest, ADamagedIndexIsSetAsideAndTheFilesNoEntryNamesAreSwept)
{
    const std::string entry = "1 2 2147483647 17 http://h.test/ok text/plain 5 1\n";
    struct Case {
        const char* what;
        std::string index;
        bool entryKept;
    } cases[] = {
        {"carriage returns", std::string(100000, '\r'), false},
        {"cut short after a line end", "--Cache Log--\n" + entry, true},
        {"cut short inside a line", "--Cache Log--\n" + entry + "1 2 21474", true},
        {"no opening marker", entry + "--Cache Log--\n", true},
        {"foreign bytes", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + "\n" + entry + "\xff\xfe", true},
    };
    for (const Case& c : cases) {
        Shut();
        Open();
        ASSERT_EQ(Z_OK, create_directory(mFolder.c_str(), 0700));
        std::remove(File("CacheLog.damaged").c_str());
        ASSERT_TRUE(WriteTestFile(File("CacheLog"), c.index));
        for (const char* name : {"17", "99"})
            ASSERT_TRUE(WriteTestFile(File(name), "hello"));
        Join(Init(1));  // a launch that would only trim

        EXPECT_EQ(ReadTestFile(File("CacheLog.damaged")), c.index) << c.what;
        EXPECT_EQ(c.entryKept, mCache->Lookup("http://h.test/ok") != nullptr) << c.what;
        EXPECT_EQ(c.entryKept, Exists(File("17"))) << c.what;
        EXPECT_FALSE(Exists(File("99"))) << c.what;
        ASSERT_EQ(Z_OK, mCache->Close()) << c.what;
        const std::string written = ReadTestFile(File("CacheLog"));
        EXPECT_EQ(written.rfind("--Cache Log--\n", 0), 0u) << c.what;
        EXPECT_EQ(c.entryKept, written.find(" 17 http://h.test/ok ") != std::string::npos) << c.what;
    }
}

TEST_F(DiskCacheTest, AWholeIndexIsNeitherSetAsideNorSweptOutOfTurn)
{
    WriteIndex("1 2 2147483647 17 http://h.test/ok text/plain 5 1\n");
    for (const char* name : {"17", "99"})
        ASSERT_TRUE(WriteTestFile(File(name), "hello"));
    Join(Init(1));
    EXPECT_FALSE(Exists(File("CacheLog.damaged")));
    EXPECT_TRUE(Exists(File("99")));
}

TEST_F(DiskCacheTest, TheTrimDeletesTheLowestScoresFirstAndSparesEntriesInUse)
{
    Join(Init());
    UResourceImp* inUse = Fetch("http://h.test/a", "aaaaa");
    FetchAndDrop("http://h.test/b", "bbbbb");
    FetchAndDrop("http://h.test/c", "ccccc");
    FetchAndDrop("http://h.test/d", "ddddd");
    for (int i = 0; i < 3; i++)
        mCache->Cached("http://h.test/d", true)->RefCount(-1);
    EXPECT_EQ(20, mCache->CacheSize());

    mCache->SetMaxCacheSize(10);
    Join(mCache->CleanCache(CleanKind::Trim));
    EXPECT_EQ(10, mCache->CacheSize());
    EXPECT_EQ(inUse, mCache->Lookup("http://h.test/a"));
    EXPECT_NE(nullptr, mCache->Lookup("http://h.test/d"));
    EXPECT_EQ(nullptr, mCache->Lookup("http://h.test/b"));
    EXPECT_EQ(nullptr, mCache->Lookup("http://h.test/c"));
    inUse->RefCount(-1);
}

TEST_F(DiskCacheTest, WritingBeyondTheLimitStartsTheTrim)
{
    Join(Init());
    mCache->SetMaxCacheSize(8);
    FetchAndDrop("http://h.test/old", "12345");
    FetchAndDrop("http://h.test/new", "67890");
    Shut();  // waits for the trim
    Open();
    Join(Init());
    EXPECT_LE(mCache->CacheSize(), 8);
}

TEST_F(DiskCacheTest, TheEraserLeavesOnlyEntriesInUseAndTheLockFree)
{
    Join(Init());
    Join(mCache->EraseCache());
    UResourceImp* inUse = Fetch("http://h.test/a", "aaaaa");
    FetchAndDrop("http://h.test/b", "bbbbb");
    std::string bName = NameOf(mCache->Lookup("http://h.test/b"));
    Join(mCache->EraseCache());
    EXPECT_EQ(inUse, mCache->Lookup("http://h.test/a"));
    EXPECT_EQ(nullptr, mCache->Lookup("http://h.test/b"));
    EXPECT_FALSE(Exists(File(bName)));
    bool locked = false;
    std::thread other([&] {
        locked = mCache->Lock();
        if (locked)
            mCache->Unlock();
    });
    other.join();
    EXPECT_TRUE(locked);
    inUse->RefCount(-1);
}

TEST_F(DiskCacheTest, ADisplacedEntryInUseIsDeadAndGoesWithItsLastReference)
{
    Join(Init());
    UResourceImp* first = Fetch("http://h.test/p", "old");
    std::string firstName = NameOf(first);
    UResourceImp* second = Fetch("http://h.test/p", "new");
    EXPECT_TRUE(first->IsDead());
    EXPECT_EQ(second, mCache->Lookup("http://h.test/p"));
    EXPECT_TRUE(Exists(File(firstName)));
    first->RefCount(-1);
    EXPECT_FALSE(Exists(File(firstName)));
    EXPECT_EQ(3, mCache->CacheSize());
    second->RefCount(-1);
    UResourceImp* cached = mCache->Cached("http://h.test/p", true);
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ("new", ResourceBytes(cached));
    cached->RefCount(-1);
}

TEST_F(DiskCacheTest, APurgedEntryGoesWhenItIsNoLongerInUse)
{
    Join(Init());
    FetchAndDrop("http://h.test/idle", "1");
    UResourceImp* busy = Fetch("http://h.test/busy", "2");
    std::string busyName = NameOf(busy);
    mCache->Purge("http://h.test/idle");
    mCache->Purge("http://h.test/busy");
    EXPECT_EQ(nullptr, mCache->Lookup("http://h.test/idle"));
    EXPECT_EQ(busy, mCache->Lookup("http://h.test/busy"));
    EXPECT_EQ(nullptr, mCache->Cached("http://h.test/busy", true));
    busy->RefCount(-1);
    EXPECT_EQ(nullptr, mCache->Lookup("http://h.test/busy"));
    EXPECT_FALSE(Exists(File(busyName)));
}

TEST_F(DiskCacheTest, TheIndexLeavesOutDeadEntriesPasswordsAndUnsafeURLs)
{
    Join(Init());
    FetchAndDrop("http://h.test/kept", "1");
    FetchAndDrop("ftp://user:secret@h.test/f", "2");
    FetchAndDrop("http://h.test/a b", "3");
    UResourceImp* dead = Fetch("http://h.test/dead", "4");
    mCache->Purge("http://h.test/dead");
    ASSERT_TRUE(WriteTestFile(File("CacheLog"), "old contents"));
    ASSERT_EQ(Z_OK, mCache->Close());
    std::string index = ReadTestFile(File("CacheLog"));
    EXPECT_NE(std::string::npos, index.find("http://h.test/kept"));
    for (const char* absent : {"secret", "a b", "dead", "old contents"})
        EXPECT_EQ(std::string::npos, index.find(absent)) << absent;
    dead->RefCount(-1);
}

TEST_F(DiskCacheTest, ChangingTheURLRefilesTheEntry)
{
    Join(Init());
    UResourceImp* moved = Fetch("http://h.test/from", "x");
    mCache->ChangeURL(moved, "http://h.test/to#frag");
    EXPECT_EQ(nullptr, mCache->Lookup("http://h.test/from"));
    EXPECT_EQ(moved, mCache->Lookup("http://h.test/to"));
    moved->RefCount(-1);
    EXPECT_TRUE(mCache->Contains(mCache->Lookup("http://h.test/to")));
}

TEST_F(DiskCacheTest, CacheFilesAreNamedInsideTheFolderOnly)
{
    Join(Init());
    BucketStore store;
    store.Write("x", 1);
    for (const char* name : {"../escape", "a/b", "..", ".", ""}) {
        EXPECT_NE(Z_OK, mCache->WriteCacheData(name, "text/plain", &store)) << name;
        EXPECT_EQ(nullptr, mCache->ReadCacheData(name)) << name;
        EXPECT_FALSE(mCache->CopyFromCache(name, mDir.File("copy").c_str())) << name;
    }
    EXPECT_FALSE(Exists(mDir.File("escape")));
    ASSERT_EQ(Z_OK, mCache->WriteCacheData("Cookies", "text/plain", &store));
    std::unique_ptr<Store> back(mCache->ReadCacheData("Cookies"));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(1, back->GetLength());
}

TEST_F(DiskCacheTest, ThePlatformsSettingsPathsMeanThisSystemsFolders)
{
    ZPath settings;
    ASSERT_EQ(Z_OK, find_directory(Z_USER_SETTINGS_DIRECTORY, &settings, ZCreateFolder::Yes));
    ZPath home;
    ASSERT_EQ(Z_OK, find_directory(Z_USER_DIRECTORY, &home));
    std::string fallback = std::string(settings.Path()) + "/Kiravo/NetCache";
    ASSERT_TRUE(WriteTestFile(mDir.File("plain-file"), "x"));
    struct Case {
        std::string location;
        std::string folder;
    } cases[] = {
        {"/boot/home/config/settings/Kiravo/NetCache", fallback},
        {"/boot/home/config/settings/Other", std::string(settings.Path()) + "/Other"},
        {"/boot/home/Cache", std::string(home.Path()) + "/Cache"},
        {mDir.File("plain-file"), fallback},
        {mDir.File("deep/er"), mDir.File("deep/er")},
    };
    for (const Case& c : cases) {
        Shut();
        Open();
        mCache->SetCacheLocation(c.location.c_str());
        Join(Init());
        EXPECT_EQ(c.folder, mCache->FolderPath()) << c.location;
        EXPECT_EQ(0700, Mode(c.folder)) << c.location;
    }
}

class CacheNameTest : public VirtualClockTest {};

TEST_F(CacheNameTest, NewNamesNeverCollideEvenWhenTheClockStandsStill)
{
    TempDir dir;
    UResourceCache cache(kNames);
    cache.SetCacheLocation(dir.Path().c_str());
    cache.Init(1);
    std::string now = std::to_string(real_time_clock_usecs());
    ASSERT_TRUE(WriteTestFile(dir.File(now), "taken"));
    std::string first = cache.NewCacheName();
    std::string second = cache.NewCacheName();
    EXPECT_NE(now, first);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::to_string(real_time_clock_usecs() + 1), first);
}

}  // namespace
