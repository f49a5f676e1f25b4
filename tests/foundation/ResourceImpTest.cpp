/*
 * Checks the rules a single resource object keeps: references, listeners, lock, store, status,
 * expiry and cache score. A resource starts without references, is filled by Write and ended by
 * Flush, and goes when its last reference is dropped; one that is filed in the cache loses only
 * its bytes. Resources made on the stack take no references here, since dropping the last one
 * would destroy an object that is not on the heap. The cache is reached through global services,
 * so tests that need it install a fake first. Recorders that are not started keep their notices
 * queued, where they can be counted.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "foundation/BucketStore.h"
#include "foundation/ResourceExpiration.h"
#include "foundation/UResourceImp.h"
#include "tests/foundation/ResourceTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualClock.h"
#include "zel/storage/ZNode.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/support/TypeConstants.h"

namespace {

// A memory store that tells when it is destroyed.
class WatchedStore : public BucketStore {
public:
    explicit WatchedStore(std::atomic<int>* deaths) : mDeaths(deaths) {}
    // The counter is atomic because the last reference, and with it the store, may be dropped on a
    // worker thread, as in the race test below.
    ~WatchedStore() override { (*mDeaths)++; }

private:
    // Not owned; the counter must outlive the store, whose destructor writes to it.
    std::atomic<int>* mDeaths;
};

std::string Bytes(UResourceImp* resource)
{
    long length = resource->GetLength();
    const char* data = static_cast<const char*>(resource->GetData(0, length));
    // Returning without ReleaseData is right here, since a GetData that fails leaves the lock
    // free.
    if (!data)
        return "<null>";
    std::string text(data, size_t(length));
    resource->ReleaseData(const_cast<char*>(data), length);
    return text;
}

// Whether another thread could take the resource's lock at once.
bool LockIsFree(UResourceImp* resource)
{
    status_t status = Z_ERROR;
    // Tried from another thread, because the calling thread may be the one that holds the lock.
    // The timeout of 0 makes a held lock show as a failure instead of a wait.
    std::thread other([&] {
        status = resource->LockWithTimeout(0);
        if (status == Z_OK)
            resource->Unlock();
    });
    // Joined before status is read, since the other thread writes it.
    other.join();
    return status == Z_OK;
}

TEST(UResourceImpTest, CutsTheURLAtItsLastHash)
{
    struct Case {
        const char* url;
        const char* stored;
        const char* fragment;  // null: none
    };
    const Case cases[] = {
        {"http://x.org/a#b#c", "http://x.org/a#b", "c"},
        {"http://x.org/page#top", "http://x.org/page", "top"},
        {"http://x.org/page#", "http://x.org/page", ""},
        {"http://x.org/page", "http://x.org/page", nullptr},
    };
    for (const Case& c : cases) {
        UResourceImp resource(c.url, nullptr, nullptr, nullptr);
        EXPECT_STREQ(c.stored, resource.GetURL()) << c.url;
        if (c.fragment)
            EXPECT_STREQ(c.fragment, resource.GetFragment()) << c.url;
        else
            EXPECT_EQ(nullptr, resource.GetFragment()) << c.url;
        int length = 0;
        EXPECT_STREQ(c.stored, resource.Key(length));
        EXPECT_EQ(int(strlen(c.stored)), length);
    }
}

TEST(UResourceImpTest, StartsOpeningWithoutReferences)
{
    UResourceImp resource("http://x.org/", nullptr, nullptr, nullptr);
    EXPECT_EQ(0, resource.GetRefCount());
    EXPECT_EQ(kStoreOpening, resource.GetStatus());
    EXPECT_EQ(0, resource.GetLength());
    // With no store there is nothing to hand out, even for a length of 0.
    EXPECT_EQ(nullptr, resource.GetData(0, 0));
    EXPECT_TRUE(LockIsFree(&resource)) << "a failed GetData leaves the lock free";
}

TEST(UResourceImpTest, EachListenerHoldsOneReference)
{
    NoticeRecorder* recorder = new NoticeRecorder;
    NoticeRecorder* stranger = new NoticeRecorder;
    ZMessenger other(stranger);
    // A second messenger for the same recorder, to show that listeners are told apart by their
    // target and not by the address of the messenger.
    ZMessenger sameTarget(recorder);
    std::atomic<int> deaths{0};
    // A listener given to the constructor is registered like any other and brings the count to 1.
    auto* resource = new UResourceImp("http://x.org/", new WatchedStore(&deaths), recorder->Messenger(), nullptr);
    EXPECT_EQ(1, resource->GetRefCount());
    resource->AddListener(recorder->Messenger());
    resource->AddListener(&sameTarget);
    EXPECT_EQ(1, resource->GetRefCount()) << "a listener is registered once";
    resource->RemoveListener(&other);
    EXPECT_EQ(1, resource->GetRefCount()) << "removing a stranger changes nothing";
    resource->AddListener(&other);
    resource->RefCount(1);
    // One for each of the two listeners and one taken by the test; removing both listeners leaves
    // the test's.
    EXPECT_EQ(3, resource->GetRefCount());
    resource->RemoveListener(&sameTarget);
    resource->RemoveListener(&other);
    EXPECT_EQ(0, deaths.load());
    // RefCount returns the new count, and at 0 the resource is gone together with its store.
    EXPECT_EQ(0, resource->RefCount(-1));
    EXPECT_EQ(1, deaths.load()) << "the last reference destroys it";
    recorder->Stop();
    stranger->Stop();
}

TEST(UResourceImpTest, NotifiesEveryListenerInOrder)
{
    NoticeRecorder* first = new NoticeRecorder;
    NoticeRecorder* second = new NoticeRecorder;
    // Both run from the start, because a notice sent with WaitForReply::Yes needs a running
    // receiver to answer it.
    first->Start();
    second->Start();
    auto* resource = new UResourceImp("http://x.org/", nullptr, first->Messenger(), nullptr);
    resource->AddListener(second->Messenger());
    // The test's own reference keeps the resource alive while its listeners are removed at the
    // end.
    resource->RefCount(1);
    auto* replacement = new UResourceImp("http://x.org/", nullptr, nullptr, nullptr);

    resource->NotifyListeners(kResourceChanged, WaitForReply::Yes);
    resource->NotifyListenersOfSwitch(replacement);
    for (NoticeRecorder* recorder : {first, second}) {
        ASSERT_TRUE(recorder->WaitFor(2));
        std::vector<ZMessage> notices = recorder->Notices();
        EXPECT_EQ(kResourceChanged, notices[0].what);
        // An ordinary notice names its resource as "ResourceImp"; a switch names both sides,
        // "OldImp" and "NewImp".
        EXPECT_EQ(resource, notices[0].GetPointer("ResourceImp", nullptr));
        EXPECT_EQ(kResourceSwitched, notices[1].what);
        EXPECT_EQ(resource, notices[1].GetPointer("OldImp", nullptr));
        EXPECT_EQ(replacement, notices[1].GetPointer("NewImp", nullptr));
    }

    replacement->InheritListeners(resource);
    // The replacement started with no references, so the count of 2 is one for each inherited
    // listener, and removing both destroys it.
    EXPECT_EQ(2, replacement->GetRefCount());
    replacement->RemoveListener(first->Messenger());
    replacement->RemoveListener(second->Messenger());
    resource->RemoveListener(first->Messenger());
    resource->RemoveListener(second->Messenger());
    resource->RefCount(-1);
    first->Stop();
    second->Stop();
}

// A caller that listens and lets go around a switch to a replacement drops exactly what it
// holds, wherever the switch put it: on the old resource before the switch (which then moves
// no reference), on the replacement after it, even before it has heard of the switch.
TEST(UResourceImpTest, ACallerThatLetsGoAroundASwitchDropsExactlyWhatItHolds)
{
    NoticeRecorder* caller = new NoticeRecorder;
    caller->Start();
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "before the switch" : "after the switch");
        auto* old = new UResourceImp("http://x.org/", nullptr, nullptr, nullptr);
        old->RefCount(2);  // the transfer's and the caller's
        // The old resource now has three references: the transfer's, the caller's and the
        // listener's.
        old->AddListener(caller->Messenger());
        auto* replacement = new UResourceImp("http://x.org/", nullptr, nullptr, nullptr);
        replacement->RefCount(1);  // the switching transfer's
        if (before) {
            // LetGo drops the caller's reference and the listener's together, which takes the
            // count from 3 to 1.
            old->LetGo(caller->Messenger());
            EXPECT_FALSE(old->HandOverTo(replacement)) << "no reference to hand over";
            // The replacement is recorded even when no reference moves, so the old resource can
            // still lead to it.
            EXPECT_EQ(replacement, old->Replacement());
        } else {
            ASSERT_TRUE(old->HandOverTo(replacement));
            EXPECT_EQ(replacement, old->Replacement());
            // The replacement had 1 from the transfer and gains 2.
            EXPECT_EQ(3, replacement->GetRefCount()) << "the listener and the caller's reference came over";
            // HandOverTo gives the replacement a reference for the caller but leaves the matching
            // one here for the switching side to drop. That is why it is dropped only after a
            // result of true.
            old->RefCount(-1);  // the caller's, moved
            // Called on the old resource, yet it releases what now sits on the replacement, so a
            // caller that has not heard of the switch needs to know nothing.
            old->LetGo(caller->Messenger());
        }
        EXPECT_EQ(1, old->GetRefCount()) << "only the transfer holds the old resource";
        EXPECT_EQ(1, replacement->GetRefCount()) << "only the transfer holds the replacement";
        old->RefCount(-1);
        replacement->RefCount(-1);
    }
    caller->Stop();
}

TEST(UResourceImpTest, WriteMakesAMemoryStoreAndNotifiesOnlyWhenAsked)
{
    FakeCache cache;
    ResourceServices services;
    services.cache = &cache;
    ServicesScope scope(services);
    NoticeRecorder* recorder = new NoticeRecorder;
    auto* resource = new UResourceImp("http://x.org/", nullptr, recorder->Messenger(), nullptr);
    resource->RefCount(1);

    // A write into memory returns 0 on success, while one into a download's file returns the
    // number of bytes; only a negative result means failure.
    EXPECT_EQ(0, resource->Write("abc", 3, Notify::No));
    EXPECT_EQ(0, recorder->CountQueuedMessages());
    EXPECT_EQ(0, resource->Write("def", 3, Notify::Yes));
    // An empty write sends no notice even when one is asked for, since nothing changed for a
    // listener to read.
    EXPECT_EQ(0, resource->Write("", 0, Notify::Yes));
    EXPECT_EQ(1, recorder->CountQueuedMessages()) << "one notice, for the write of bytes";
    EXPECT_EQ("abcdef", Bytes(resource));
    // The cache's size grows with each write, 3 and 3 bytes here, and not only when loading ends.
    EXPECT_EQ(6, cache.mSize);
    EXPECT_EQ(kStoreOpening, resource->GetStatus());

    resource->RemoveListener(recorder->Messenger());
    resource->RefCount(-1);
    recorder->Stop();
}

TEST(UResourceImpTest, GetDataHoldsTheLockUntilReleased)
{
    UResourceImp resource("http://x.org/", nullptr, nullptr, nullptr);
    ASSERT_EQ(0, resource.Write("0123456789", 10, Notify::No));
    // Bytes 2 to 6 lie within the ten held. The lock stays taken while the pointer is in use, so
    // no other thread can change the bytes under the reader.
    void* data = resource.GetData(2, 5);
    ASSERT_NE(nullptr, data);
    EXPECT_FALSE(LockIsFree(&resource));
    resource.ReleaseData(data, 5);
    EXPECT_TRUE(LockIsFree(&resource));
    // Bytes 8 to 12 would run past the end; the request is refused as a whole instead of being cut
    // to the two bytes that exist.
    EXPECT_EQ(nullptr, resource.GetData(8, 5)) << "past the bytes held";
    EXPECT_TRUE(LockIsFree(&resource));
}

TEST(UResourceImpTest, FlushEndsLoadingWithTheStatusAndTellsListeners)
{
    struct Case {
        StoreStatus flushed;
        bool withStore;
        StoreStatus reported;
        bool dead;
    };
    // An abort is reported as a failure, and so is a completion with no store behind it, since
    // there are no bytes to show. Both leave the resource dead.
    const Case cases[] = {
        {kStoreComplete, true, kStoreComplete, false},
        {kStoreAborted, true, kStoreFailed, true},
        {kStoreFailed, true, kStoreFailed, true},
        {kStoreComplete, false, kStoreFailed, true},
    };
    for (const Case& c : cases) {
        NoticeRecorder* recorder = new NoticeRecorder;
        auto* resource = new UResourceImp("http://x.org/", nullptr, recorder->Messenger(), nullptr);
        resource->RefCount(1);
        if (c.withStore)
            resource->Write("data", 4, Notify::No);
        // Set so that the check below means something: Flush clears the mark in each of the four
        // outcomes.
        resource->SetCacheOnDisk(true);
        resource->Flush(c.flushed);
        EXPECT_EQ(c.reported, resource->GetStatus()) << c.flushed;
        EXPECT_EQ(c.dead, resource->IsDead()) << c.flushed;
        EXPECT_FALSE(resource->GetCacheOnDisk());
        EXPECT_TRUE(LockIsFree(resource));
        recorder->Start();
        ASSERT_TRUE(recorder->WaitFor(1));
        // The write above asked for no notice, so the first one heard is the end.
        EXPECT_EQ(kResourceFlushed, recorder->Codes()[0]);
        resource->RemoveListener(recorder->Messenger());
        resource->RefCount(-1);
        recorder->Stop();
    }
}

TEST(UResourceImpTest, AStatusSetDuringTransferShowsUntilDataArrive)
{
    UResourceImp resource("http://x.org/", nullptr, nullptr, nullptr);
    resource.SetStatus(kStoreConnecting);
    EXPECT_EQ(kStoreConnecting, resource.GetStatus());
    // Set this way, an abort stays visible as kStoreAborted, whereas Flush with the same status
    // reports a failure.
    resource.SetStatus(kStoreAborted);
    EXPECT_EQ(kStoreAborted, resource.GetStatus());
    // Death takes precedence over the status that was set.
    resource.MarkForDeath();
    EXPECT_EQ(kStoreFailed, resource.GetStatus());
}

TEST(UResourceImpTest, CompleteBytesGoToTheDiskCacheWhenAskedFor)
{
    FakeCache cache;
    ResourceServices services;
    services.cache = &cache;
    ServicesScope scope(services);
    auto* resource = new UResourceImp("http://x.org/", nullptr, nullptr, nullptr);
    resource->RefCount(1);
    resource->Write("cached", 6, Notify::No);
    // Marked before Flush, which writes the bytes to the cache file and gives the resource its
    // cache name.
    resource->SetCacheOnDisk(true);
    resource->Flush(kStoreComplete);
    EXPECT_STREQ("cache-1", resource->GetCacheName());
    EXPECT_EQ("cached", cache.mFiles["cache-1"]);
    resource->RefCount(-1);
    EXPECT_EQ(1, cache.mDeleted) << "not filed in the table, so nothing keeps it";
}

class UResourceImpCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResourceServices services;
        services.cache = &mCache;
        InstallResourceServices(services);
    }
    void TearDown() override { InstallResourceServices(ResourceServices()); }

    // A complete resource filed in the cache, without references.
    UResourceImp* Filed(const char* url, const char* cacheName)
    {
        // Its store is watched, so tests can tell dropping the bytes from destroying the resource.
        // The count stays at 0 after filing: the table itself holds no reference.
        auto* resource = new UResourceImp(url, new WatchedStore(&mStoreDeaths), nullptr, nullptr);
        resource->Write("bytes", 5, Notify::No);
        resource->Flush(kStoreComplete);
        // The name is set by hand, because the resource was never marked for the disk and Flush
        // therefore wrote no file.
        resource->SetCacheName(cacheName);
        mCache.Add(resource);
        return resource;
    }

    FakeCache mCache;
    // Counts only the stores made in Filed; one that a test sets itself is a plain BucketStore.
    std::atomic<int> mStoreDeaths{0};
};

TEST_F(UResourceImpCacheTest, ACachedResourceDropsOnlyItsBytesWithItsLastReference)
{
    UResourceImp* resource = Filed("http://x.org/a", "file-a");
    UResourceImp* found = mCache.Cached("http://x.org/a", false);
    ASSERT_EQ(resource, found);
    // The lookup took a reference for its caller, so this drop is the last one.
    EXPECT_EQ(0, found->RefCount(-1));
    EXPECT_TRUE(mCache.Holds(resource)) << "still findable in the table";
    EXPECT_EQ(nullptr, resource->GetStore());
    EXPECT_EQ(1, mStoreDeaths.load());
    EXPECT_EQ(0, mCache.mDeleted);
}

TEST_F(UResourceImpCacheTest, AnyOtherResourceGoesToTheCacheToBeDestroyed)
{
    UResourceImp* dead = Filed("http://x.org/dead", "file-dead");
    dead->RefCount(1);
    // A dead resource is of no use to later lookups, so its last reference takes it out of the
    // table instead of only dropping its bytes.
    dead->MarkForDeath();
    dead->RefCount(-1);
    EXPECT_FALSE(mCache.Holds(dead));

    auto* uncached = new UResourceImp("http://x.org/b", nullptr, nullptr, nullptr);
    uncached->RefCount(1);
    EXPECT_EQ(0, uncached->RefCount(-1));
    // One filed but dead and one never filed: both are destroyed through the cache.
    EXPECT_EQ(2, mCache.mDeleted);
}

TEST_F(UResourceImpCacheTest, DroppingTheLastReferenceNeverRacesALookup)
{
    UResourceImp* resource = Filed("http://x.org/race", "file-race");
    std::atomic<int> misses{0};
    // Three threads make 2000 rounds each, so the count often falls to 0 on one thread while
    // another looks the resource up. If the drop and the lookup could overlap, a finder would lose
    // the store it had just been given.
    auto user = [&] {
        for (int i = 0; i < 2000; i++) {
            UResourceImp* found = mCache.Cached("http://x.org/race", false);
            if (!found) {
                // The resource stays filed throughout, so a lookup that finds nothing is a
                // failure.
                misses++;
                continue;
            }
            // A store may have been dropped by an earlier last reference; one handed out is
            // never dropped while held.
            if (found->GetStore() == nullptr)
                found->SetStore(new BucketStore);
            // Locked so that the store cannot be exchanged between fetching its pointer and asking
            // its length.
            found->Lock();
            Store* store = found->GetStore();
            bool held = store != nullptr && store->GetLength() >= 0;
            found->Unlock();
            EXPECT_TRUE(held);
            found->RefCount(-1);
        }
    };
    std::thread a(user), b(user), c(user);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(0, misses.load());
    EXPECT_EQ(0, resource->GetRefCount());
    EXPECT_TRUE(mCache.Holds(resource));
}

TEST(UResourceImpListenerTest, ListenersComeAndGoWhileNoticesAreSent)
{
    auto* resource = new UResourceImp("http://x.org/", nullptr, nullptr, nullptr);
    // Without this reference the resource would be destroyed in the first round, as soon as the
    // last of the four listeners left.
    resource->RefCount(1);
    std::vector<NoticeRecorder*> recorders;
    for (int i = 0; i < 4; i++) {
        recorders.push_back(new NoticeRecorder);
        recorders.back()->Start();
    }
    std::atomic<bool> running{true};
    // Sends without waiting for replies, so the list of listeners changes while it is being gone
    // through.
    std::thread notifier([&] {
        while (running.load())
            resource->NotifyListeners(kResourceChanged);
    });
    for (int round = 0; round < 300; round++) {
        for (NoticeRecorder* recorder : recorders)
            resource->AddListener(recorder->Messenger());
        for (NoticeRecorder* recorder : recorders)
            resource->RemoveListener(recorder->Messenger());
    }
    running = false;
    // Joined before the last reference is dropped, since the thread still uses the resource until
    // then.
    notifier.join();
    // After 300 rounds of four listeners coming and going, only the test's own reference is left;
    // any other number means that one was lost or taken twice.
    EXPECT_EQ(1, resource->GetRefCount());
    resource->RefCount(-1);
    for (NoticeRecorder* recorder : recorders)
        recorder->Stop();
}

class UResourceImpDestinationTest : public testing::Test {
protected:
    TempDir mDir;
};

TEST_F(UResourceImpDestinationTest, WritesADownloadIntoItsFile)
{
    std::string path = mDir.File("saved.html");
    // The file must exist before the resource writes, because the store does not create it.
    ASSERT_TRUE(WriteTestFile(path, ""));
    UResourceImp resource("http://x.org/page.html#top", nullptr, nullptr, path.c_str());
    // Set before Flush, so that the type is known when the file's attributes are written.
    resource.SetContentType("text/html");
    ASSERT_NE(nullptr, resource.GetEntry());
    EXPECT_EQ(5, resource.Write("<html", 5, Notify::No));
    resource.Flush(kStoreComplete);
    EXPECT_EQ("<html", ReadTestFile(path));

    ZNode node(path.c_str());
    ZNodeInfo info(&node);
    char type[Z_MIME_TYPE_LENGTH] = {};
    ASSERT_EQ(Z_OK, info.GetType(type));
    EXPECT_STREQ("text/html", type);
    char url[64] = {};
    // ReadAttr returns the number of bytes read or a negative error. The buffer starts zeroed, so
    // the text is terminated in any case.
    EXPECT_GT(node.ReadAttr("META:url", Z_STRING_TYPE, 0, url, sizeof(url)), 0);
    // The file records the address without the "#top" it was asked for with.
    EXPECT_STREQ("http://x.org/page.html", url);
}

TEST_F(UResourceImpDestinationTest, AMissingDestinationFailsTheWriteInsteadOfLosingTheBytes)
{
    std::string path = mDir.File("missing");
    UResourceImp resource("http://x.org/", nullptr, nullptr, path.c_str());
    EXPECT_LT(resource.Write("data", 4, Notify::No), 0);
    // No memory store steps in for the missing file, which would take the bytes and hide the
    // failure from the writer.
    EXPECT_EQ(nullptr, resource.GetStore());
    EXPECT_NE(0, access(path.c_str(), F_OK)) << "the store never creates the file";
}

class ExpirationTest : public VirtualClockTest {
protected:
    void SetUp() override
    {
        // The virtual clock is set up before the services and torn down after them.
        VirtualClockTest::SetUp();
        ResourceServices services;
        services.cache = &mCache;
        InstallResourceServices(services);
    }
    void TearDown() override
    {
        InstallResourceServices(ResourceServices());
        VirtualClockTest::TearDown();
    }
    // Reads the same clock as the code under test, which here moves through mClock, so expiry
    // times can be compared exactly.
    int32 Now() const { return int32(real_time_clock()); }

    FakeCache mCache;
};

TEST_F(ExpirationTest, AURLWithAQueryIsStaleAtOnce)
{
    // Option 3 means never by default, as the plain URL shows, so only the "?" can make the first
    // one stale.
    mCache.mOption = 3;
    UResourceImp query("http://x.org/find?q=1", nullptr, nullptr, nullptr);
    EXPECT_EQ(Now(), query.GetExpires());
    UResourceImp plain("http://x.org/page", nullptr, nullptr, nullptr);
    EXPECT_EQ(kExpiresNever, plain.GetExpires());
}

TEST_F(ExpirationTest, TheEarlierOfServerDateAndDefaultWins)
{
    struct Case {
        int32 option;
        long serverDate;
        int32 expected;  // 0: the server's date
    };
    // With option 1 the session's end comes before the server's date and wins; with option 3 the
    // default is never, so the server's date wins, even one as early as 1. With option 0 the
    // default is now, which beats a date in the future.
    const Case cases[] = {
        {1, 2'000'000'000, kExpiresThisSession},
        {3, 2'000'000'000, 0},
        {3, 1, 0},
        {0, 2'000'000'000, -2},  // -2: now
    };
    for (const Case& c : cases) {
        mCache.mOption = c.option;
        UResourceImp resource("http://x.org/page", nullptr, nullptr, nullptr);
        resource.SetExpires(c.serverDate);
        // Turns the two markers of the table into times: 0 stands for the case's own server date
        // and -2 for the current time, which a constant table cannot hold.
        int32 expected = c.expected == 0 ? int32(c.serverDate) : c.expected == -2 ? Now() : c.expected;
        EXPECT_EQ(expected, resource.GetExpires()) << "option " << c.option;
        int32 before = resource.GetExpires();
        // If 0 were taken as a date, it would be the earlier one and make the resource stale.
        resource.SetExpires(0);
        EXPECT_EQ(before, resource.GetExpires()) << "a date below 1 is ignored";
    }
}

TEST_F(ExpirationTest, OncePerDayExpiresAtTheComingMidnight)
{
    mCache.mOption = 2;
    time_t midnight = time_t(GetDefaultExpiration());
    EXPECT_GT(midnight, time_t(Now()));
    // The bound is two days and not one, because a day on which the clocks change can last 25
    // hours.
    EXPECT_LE(midnight, time_t(Now()) + 2 * 86400);
    struct tm local;
    // Broken down in local time, since the midnight meant is that of the user's time zone.
    localtime_r(&midnight, &local);
    EXPECT_EQ(0, local.tm_hour);
    EXPECT_EQ(0, local.tm_min);
    EXPECT_EQ(0, local.tm_sec);
}

TEST_F(ExpirationTest, AComputedExpiryIsReusedForAMinute)
{
    mCache.mOption = 0;
    int32 first = GetDefaultExpiration();
    // The clock counts microseconds: after 30 seconds the old value is still given, and after 31
    // more, 61 in all, it is computed anew and lies 61 seconds later.
    mClock.Advance(30'000'000);
    EXPECT_EQ(first, GetDefaultExpiration());
    mClock.Advance(31'000'000);
    EXPECT_EQ(first + 61, GetDefaultExpiration());
    // The clock does not move here, so the new answer shows that the reuse also depends on the
    // option.
    mCache.mOption = 3;
    EXPECT_EQ(kExpiresNever, GetDefaultExpiration()) << "a changed option tells at once";
}

TEST(UResourceImpScoreTest, RecentFrequentAndLargeResourcesScoreHigher)
{
    // These bounds are shared by all resources, so they are set to known values before the score
    // is worked out.
    UResourceImp::sEarliestVisited = 1000;
    UResourceImp::sLatestVisited = 1000;
    UResourceImp::sGreatestUsageCount = 1;
    UResourceImp resource("http://x.org/", nullptr, nullptr, nullptr);
    resource.SetLastVisited(2000);
    resource.SetUsageCount(4);
    // Even without a score of its own, the resource widens the shared bounds: the latest visit
    // goes from 1000 to 2000 and the greatest usage from 1 to 4, while the earliest visit stays.
    resource.RecalcCacheScore();
    EXPECT_EQ(0.0f, resource.GetCacheScore()) << "only a validated resource scores";
    EXPECT_EQ(1000, UResourceImp::sEarliestVisited.load());
    EXPECT_EQ(2000, UResourceImp::sLatestVisited.load());
    EXPECT_EQ(4, UResourceImp::sGreatestUsageCount.load());

    resource.SetUpToDate(true);
    resource.RecalcCacheScore();
    // The visits span 2000 - 1000 = 1000 seconds, which gives the 1000/1001; r is about 1.999 and
    // the score about 4.00.
    float r = 1000.0f / 1001.0f + 1;
    EXPECT_FLOAT_EQ(r * 2, resource.GetCacheScore());
    resource.SetContentLength(8192);
    resource.RecalcCacheScore();
    // A known length brings in the logarithms and lifts the score from about 4.00 to about 8.33.
    // The comparison allows a small difference, since the expected value is worked out in double
    // precision.
    EXPECT_NEAR(std::log(r + 2.5) * r * 2 * std::log(4.0), resource.GetCacheScore(), 1e-4);
}

}  // namespace
