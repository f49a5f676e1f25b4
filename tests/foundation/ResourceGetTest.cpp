/*
 * Fetches resources by URL and checks what the caller gets back: the object, its bytes, its
 * references and the notices sent to its listener. The fixture installs fakes for the cache, the
 * network, the listing pages and the built-in pages as global services, and tests change those
 * fakes to steer a case. Tests go mostly through Get, which keeps the error text in mError. A
 * resource handed out carries one reference for the caller and one for the listener, so a test
 * ends by giving back both, usually through Release. Network transfers stay open until the test
 * calls Finish on the fake network.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "foundation/LocalResource.h"
#include "foundation/URLEscape.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "tests/foundation/ResourceTestSupport.h"
#include "tests/support/TempHome.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZNode.h"
#include "zel/storage/ZNodeInfo.h"

namespace {

// Reads the whole resource as text, or gives "<null>" when GetData hands out nothing, so that a
// failed read shows up as a plain mismatch. Only a successful GetData is paired with ReleaseData.
std::string Bytes(UResourceImp* resource)
{
    long length = resource->GetLength();
    const char* data = static_cast<const char*>(resource->GetData(0, length));
    if (!data)
        return "<null>";
    // The bytes are copied before ReleaseData, because the pointer may be used only until then.
    std::string text(data, size_t(length));
    resource->ReleaseData(const_cast<char*>(data), length);
    return text;
}

// Every test gets real files, the doubles of the services and a listener that is not yet
// running, so that what was sent to it before a call returned is still queued.
class ResourceGetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The services point at members of the fixture. A test that changes mServices afterwards
        // installs it again for the change to count.
        mServices = WithTexts(ResourceServices());
        mServices.cache = &mCache;
        mServices.network = &mNetwork;
        mServices.newListingPage = FakeListingPage::Make;
        mServices.getNamedResource = FakeNamedResource;
        InstallResourceServices(mServices);
        mListener = new NoticeRecorder;
    }
    void TearDown() override
    {
        // Empty services replace the fakes here, before the fixture's members are destroyed;
        // otherwise the global services would keep pointers to dead objects.
        InstallResourceServices(ResourceServices());
        mListener->Stop();
    }

    UResourceImp* Get(const std::string& url, const char* destination = nullptr, ForceCache force = ForceCache::No)
    {
        // Cleared first, so that the text of an earlier failure cannot satisfy a check on this
        // call.
        mError = "";
        return GetUResource(nullptr, url.c_str(), mError, force, destination, mListener->Messenger(), nullptr);
    }
    // Drops the listener's and the caller's references.
    void Release(UResourceImp* resource)
    {
        // The two calls may drop the last references, so the pointer is used afterwards only where
        // something else, such as the cache table, still holds the resource.
        resource->RemoveListener(mListener->Messenger());
        resource->RefCount(-1);
    }
    std::vector<uint32> Heard()
    {
        // Starting the recorder lets it take notices out of its queue, so a test that counts
        // queued notices does so before calling this.
        mListener->Start();
        mListener->WaitFor(size_t(mListener->CountQueuedMessages()));
        return mListener->Codes();
    }

    TempDir mDir;
    FakeCache mCache;
    FakeNetwork mNetwork;
    ResourceServices mServices;
    // Made anew in SetUp and ended through Stop in TearDown; the fixture does not delete it.
    NoticeRecorder* mListener = nullptr;
    ZString mError;
};

// What a listener hears, in this order, for a resource that is already complete when it is handed
// out.
const std::vector<uint32> kHandedOut = {kResourceChanged, kResourceFlushed};

TEST_F(ResourceGetTest, AFileIsCompleteAndAnnouncedBeforeItIsReturned)
{
    std::string path = mDir.File("notes.txt");
    ASSERT_TRUE(WriteTestFile(path, "ten bytes!"));
    UResourceImp* resource = Get("file://" + path);
    ASSERT_NE(nullptr, resource) << mError.String();
    EXPECT_EQ(2, mListener->CountQueuedMessages()) << "'Rchg' and 'Rfls' were sent before the return";
    EXPECT_EQ(kStoreComplete, resource->GetStatus());
    EXPECT_EQ(10, resource->GetLength());
    EXPECT_EQ(10, resource->GetContentLength());
    EXPECT_STREQ("text/plain", resource->GetContentType());
    EXPECT_EQ("ten bytes!", Bytes(resource));
    // Read while both are still held; Release below drops exactly these two.
    EXPECT_EQ(2, resource->GetRefCount()) << "the caller's and the listener's";
    EXPECT_EQ(kHandedOut, Heard());
    Release(resource);
}

TEST_F(ResourceGetTest, ALocalHostNameReadsTheLocalFile)
{
    std::string path = mDir.File("page.html");
    ASSERT_TRUE(WriteTestFile(path, "<html><body>hi</body></html>"));
    // Three spellings of one local path: an empty host, the local host's name, and no host part at
    // all. The "#part" must be cut off before the file is looked up and stay readable as the
    // fragment.
    for (std::string prefix : {"file://", "file://localhost", "file:"}) {
        UResourceImp* resource = Get(prefix + path + "#part");
        ASSERT_NE(nullptr, resource) << prefix;
        EXPECT_STREQ("text/html", resource->GetContentType()) << prefix;
        EXPECT_STREQ("part", resource->GetFragment());
        Release(resource);
    }
    // A local file never turns into a request, whichever spelling was used.
    EXPECT_TRUE(mNetwork.mRequests.empty());
}

// Names holding what a URL would read as a fragment, a query or parameters open from the URL
// made of their file; so does a folder of such a name, whose listing keeps an escaped URL.
TEST_F(ResourceGetTest, FilesWithURLDelimitersInTheirNamesOpenFromTheirFileURL)
{
    // The lone "#" would leave an empty path if it were read as a delimiter, and the "%" must
    // itself be escaped, or it would be taken for the start of an escape.
    for (const char* name : {"a#b;c.html", "what?.txt", "#", "x;type=a", "50% off.txt"}) {
        std::string path = mDir.File(name);
        // Each file holds its own name, so the bytes read prove that the right file was opened.
        ASSERT_TRUE(WriteTestFile(path, name));
        ZString url;
        ASSERT_EQ(Z_OK, FileRefToURL(ZEntry(path.c_str()), url));
        UResourceImp* resource = Get(url.String());
        ASSERT_NE(nullptr, resource) << url.String() << ": " << mError.String();
        EXPECT_EQ(name, Bytes(resource));
        // A null fragment shows that the "#" in the name was not taken as a delimiter.
        EXPECT_EQ(nullptr, resource->GetFragment()) << name;
        Release(resource);
    }
    std::string folder = mDir.File("f#1;2?");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    ZString url;
    ASSERT_EQ(Z_OK, FileRefToURL(ZEntry(folder.c_str()), url));
    UResourceImp* listing = Get(url.String());
    ASSERT_NE(nullptr, listing) << url.String();
    // The folder "f#1;2?" becomes "f%231%3B2%3F/": "#" is written %23, ";" is %3B and "?" is %3F,
    // and the listing's URL ends in a slash.
    EXPECT_EQ("file:" + mDir.Path() + "/f%231%3B2%3F/", std::string(listing->GetURL()));
    Release(listing);
}

// A form sent by GET to a local page (a documentation's search box) opens the page with the
// query kept in its URL; a file whose name holds the query still comes first.
TEST_F(ResourceGetTest, ALocalPageWithAQueryOpensThePage)
{
    ASSERT_TRUE(WriteTestFile(mDir.File("search.html"), "the page"));
    ASSERT_TRUE(WriteTestFile(mDir.File("named.html?q=1"), "the file named so"));
    // This file stands beside "named.html?q=1", so "?q=1" has two candidates and must pick the
    // literal name, while "?q=2" matches no literal name and falls back to this page.
    ASSERT_TRUE(WriteTestFile(mDir.File("named.html"), "the page named"));
    struct Case {
        std::string url;
        const char* bytes;  // null: no resource
    } cases[] = {
        {"file://" + mDir.File("search.html") + "?q=getenv&check_keywords=yes", "the page"},
        {"file://" + mDir.File("named.html") + "?q=1", "the file named so"},
        {"file://" + mDir.File("named.html") + "?q=2", "the page named"},
        {"file://" + mDir.File("missing.html") + "?q=1", nullptr},
    };
    for (const Case& c : cases) {
        UResourceImp* resource = Get(c.url);
        // Without a file of the literal name or a page to fall back to, the query rescues nothing
        // and the get returns null.
        if (!c.bytes) {
            EXPECT_EQ(nullptr, resource) << c.url;
            continue;
        }
        ASSERT_NE(nullptr, resource) << c.url << ": " << mError.String();
        EXPECT_EQ(c.bytes, Bytes(resource)) << c.url;
        EXPECT_EQ(c.url, std::string(resource->GetURL())) << "the query stays in the page's URL";
        Release(resource);
    }
}

TEST_F(ResourceGetTest, AnyOtherHostFetchesTheFileOverTheNetwork)
{
    UResourceImp* resource = Get("file://server.example/pub/notes.txt");
    ASSERT_NE(nullptr, resource);
    // A host other than the local one turns the file URL into a single request of kind "ftp".
    ASSERT_EQ(1u, mNetwork.mRequests.size());
    EXPECT_EQ("ftp", mNetwork.mRequests[0].kind);
    EXPECT_FALSE(resource->GetCacheOnDisk());
    EXPECT_EQ(0, mCache.mAdded) << "not filed in the cache table";
    // The transfer is ended before the references are dropped.
    mNetwork.Finish("data");
    Release(resource);
}

TEST_F(ResourceGetTest, LocalFilesThatCannotBeShownFailWithTheURL)
{
    std::string empty = mDir.File("empty");
    ASSERT_TRUE(WriteTestFile(empty, ""));
    std::string fifo = mDir.File("fifo");
    // Opening a FIFO for reading normally blocks until a writer comes, so a get that simply opened
    // it would hang the test here.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // The last path has a single name of 3000 characters, far beyond the 255 bytes that common
    // file systems allow, so the lookup itself fails rather than the reading.
    for (const std::string& path : {empty, fifo, mDir.File("missing"), std::string("/") + std::string(3000, 'a')}) {
        std::string url = "file://" + path;
        EXPECT_EQ(nullptr, Get(url));
        EXPECT_EQ("Could not open " + url, std::string(mError.String()));
    }
    // Failed gets send nothing, so a listener never hears of a resource that its caller did not
    // receive.
    EXPECT_EQ(0, mListener->CountQueuedMessages());
}

// The scheme is the text before the first colon, whether or not slashes follow: "foo:bar" is
// reported as "foo".
TEST_F(ResourceGetTest, AnUnknownSchemeFailsWithItsName)
{
    struct Case {
        const char* url;
        const char* error;
    };
    const Case cases[] = {
        {"gopher://host/x", "Unknown URL type: gopher"},
        {"mailto:someone@example.com", "Unknown URL type: mailto"},
        {"foo:bar", "Unknown URL type: foo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nullptr, Get(c.url));
        EXPECT_STREQ(c.error, mError.String());
    }
}

TEST_F(ResourceGetTest, WithoutNetworkingAnHTTPURLFailsCleanly)
{
    // Two ways of having no network end alike, in a null resource and the same text with the URL:
    // first no service is installed at all, then one is there but answers Z_ERROR.
    mServices.network = nullptr;
    InstallResourceServices(mServices);
    EXPECT_EQ(nullptr, Get("http://example.com/"));
    EXPECT_STREQ("Could not open http://example.com/", mError.String());
    mNetwork.mAnswer = Z_ERROR;
    mServices.network = &mNetwork;
    InstallResourceServices(mServices);
    EXPECT_EQ(nullptr, Get("https://example.com/"));
    EXPECT_STREQ("Could not open https://example.com/", mError.String());
}

TEST_F(ResourceGetTest, HTTPTransfersAreStartedAndFiledInTheCache)
{
    struct Case {
        const char* url;
        const char* referrer;
        bool secure;
        // A null or an empty referrer is replaced by the default one; a referrer that is given
        // goes out unchanged.
        const char* expectedReferrer;
    };
    const Case cases[] = {
        {"http://example.com/a", "http://from.example/", false, "http://from.example/"},
        {"https://example.com/b", "", true, "http://manager.example/"},
        {"http://example.com/c", nullptr, false, "http://manager.example/"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that entry 0 below is this case's own request.
        mNetwork.mRequests.clear();
        // Called directly because Get passes a null referrer.
        UResourceImp* resource =
            GetUResource(nullptr, c.url, mError, ForceCache::No, nullptr, mListener->Messenger(), c.referrer);
        ASSERT_NE(nullptr, resource) << c.url;
        ASSERT_EQ(1u, mNetwork.mRequests.size());
        const FakeNetwork::Request& request = mNetwork.mRequests[0];
        EXPECT_EQ("http", request.kind);
        EXPECT_EQ(c.url, request.url);
        EXPECT_EQ(c.secure, request.secure);
        EXPECT_EQ(c.expectedReferrer, request.referrer);
        EXPECT_FALSE(request.hasFormData);
        EXPECT_TRUE(resource->GetCacheOnDisk());
        // The resource is in the table before any byte has arrived, which lets a second get find a
        // copy that is still loading.
        EXPECT_TRUE(mCache.Holds(resource));
        mNetwork.Finish("body");
        EXPECT_EQ("body", Bytes(resource));
        resource->RemoveListener(mListener->Messenger());
        resource->RefCount(-1);
    }
    // One filing for each of the three cases.
    EXPECT_EQ(3, mCache.mAdded);
}

TEST_F(ResourceGetTest, AUsableCachedCopyIsHandedOutInsteadOfAFetch)
{
    UResourceImp* first = Get("http://example.com/page");
    ASSERT_NE(nullptr, first);
    mNetwork.Finish("cached body");
    Release(first);
    mNetwork.mRequests.clear();

    // The lookup ignores the fragment, so "page#section" finds what was filed for "page".
    UResourceImp* again = Get("http://example.com/page#section");
    // Equal pointers show that the cache table kept the resource after its users had let go.
    EXPECT_EQ(first, again);
    EXPECT_TRUE(mNetwork.mRequests.empty());
    EXPECT_EQ("cached body", Bytes(again));
    // Two notices are left from the first transfer, since removing a listener does not take back
    // what is already in its queue, and two more come from this get.
    EXPECT_EQ(2 + 2, mListener->CountQueuedMessages()) << "'Rchg' and 'Rfls' again";
    Release(again);
}

// Whoever joins a copy still loading hears what its listeners hear from then on: the data,
// and the end only when it comes; the listeners already there hear nothing of the newcomer.
TEST_F(ResourceGetTest, AListenerJoiningACopyStillLoadingHearsItsEndWhenItEnds)
{
    UResourceImp* first = Get("http://example.com/page");
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(kStoreOpening, first->GetStatus());
    // Taken as a baseline, so that the check after the join can show that nothing was added.
    int32 heardByFirst = mListener->CountQueuedMessages();
    NoticeRecorder* joiner = new NoticeRecorder;
    // ForceCache::Yes gets the copy handed out although it is still opening; no second request is
    // made.
    UResourceImp* again =
        GetUResource(nullptr, "http://example.com/page", mError, ForceCache::Yes, nullptr, joiner->Messenger(), nullptr);
    ASSERT_EQ(first, again);
    EXPECT_EQ(1u, mNetwork.mRequests.size());
    EXPECT_EQ(1, joiner->CountQueuedMessages()) << "only 'Rchg' while it loads";
    EXPECT_EQ(heardByFirst, mListener->CountQueuedMessages());

    mNetwork.Finish("late body");
    joiner->Start();
    ASSERT_TRUE(joiner->WaitForCode(kResourceFlushed));
    // The first notice comes from joining, the second from the bytes arriving and the third from
    // the end.
    EXPECT_EQ((std::vector<uint32>{kResourceChanged, kResourceChanged, kResourceFlushed}), joiner->Codes());
    std::vector<uint32> heard = Heard();
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), kResourceFlushed)) << "the first listener hears one end";
    // The two gets gave out four references on one object, so this pair goes here and the other
    // pair through Release(first).
    again->RemoveListener(joiner->Messenger());
    again->RefCount(-1);
    joiner->Stop();
    Release(first);
}

TEST_F(ResourceGetTest, ADownloadOfACachedPageCopiesTheCacheFile)
{
    UResourceImp* first = Get("http://example.com/file.bin");
    ASSERT_NE(nullptr, first);
    mNetwork.Finish("payload");
    Release(first);

    std::string destination = mDir.File("saved.bin");
    // The file starts empty, so the payload can be in it only if the get put it there.
    ASSERT_TRUE(WriteTestFile(destination, ""));
    mNetwork.mRequests.clear();
    UResourceImp* saved = Get("http://example.com/file.bin", destination.c_str());
    // The cached resource itself is returned, and its bytes reach the destination without a
    // request.
    EXPECT_EQ(first, saved);
    EXPECT_EQ("payload", ReadTestFile(destination));
    EXPECT_TRUE(mNetwork.mRequests.empty());
    Release(saved);
}

TEST_F(ResourceGetTest, ADownloadOfACopyStillLoadingIsFetchedAnew)
{
    UResourceImp* loading = Get("http://example.com/big.bin");
    ASSERT_NE(nullptr, loading);
    std::string destination = mDir.File("big.bin");
    // Created beforehand because a download's store writes into an existing file and does not make
    // one.
    ASSERT_TRUE(WriteTestFile(destination, ""));
    UResourceImp* saved = Get("http://example.com/big.bin", destination.c_str());
    ASSERT_NE(nullptr, saved);
    // A copy still loading has no complete bytes to copy, so the download gets its own resource
    // and its own transfer, which is request 1.
    EXPECT_NE(loading, saved);
    ASSERT_EQ(2u, mNetwork.mRequests.size());
    EXPECT_EQ(destination, mNetwork.mRequests[1].downloadPath);
    EXPECT_FALSE(saved->GetCacheOnDisk()) << "downloads are not cached";
    mNetwork.Finish("whole");
    EXPECT_EQ("whole", ReadTestFile(destination));
    Release(loading);
    Release(saved);
}

TEST_F(ResourceGetTest, AFolderBecomesAListingPage)
{
    ASSERT_EQ(0, mkdir(mDir.File("sub").c_str(), 0700));
    ASSERT_TRUE(WriteTestFile(mDir.File("a.txt"), "12345"));
    // A link to a folder, to show that the listing goes by what a link leads to: "link" appears as
    // a folder, just like "sub".
    ASSERT_EQ(0, symlink(mDir.File("sub").c_str(), mDir.File("link").c_str()));
    UResourceImp* resource = Get("file://" + mDir.Path());
    ASSERT_NE(nullptr, resource) << mError.String();
    // The listing's URL drops the empty host and gains a closing slash, whatever form was asked
    // for.
    EXPECT_EQ("file:" + mDir.Path() + "/", std::string(resource->GetURL()));
    EXPECT_EQ(kStoreComplete, resource->GetStatus());
    std::string page = Bytes(resource);
    EXPECT_EQ(0u, page.find("header\n"));
    // A listing line holds the kind, the size and the name, so the five bytes of a.txt give "- 5
    // a.txt"; folders show size 0.
    EXPECT_NE(std::string::npos, page.find("- 5 a.txt\n"));
    EXPECT_NE(std::string::npos, page.find("d 0 sub\n"));
    EXPECT_NE(std::string::npos, page.find("d 0 link\n"));
    EXPECT_NE(std::string::npos, page.find("trailer\n"));
    EXPECT_EQ(resource->GetLength(), resource->GetContentLength());
    EXPECT_EQ(kHandedOut, Heard());
    Release(resource);

    // Opening the link itself also gives a listing, not a failure for a file that cannot be read.
    UResourceImp* throughLink = Get("file://" + mDir.File("link"));
    ASSERT_NE(nullptr, throughLink);
    EXPECT_NE(std::string::npos, Bytes(throughLink).find("header"));
    Release(throughLink);
}

TEST_F(ResourceGetTest, WithoutListingPagesAFolderCannotBeOpened)
{
    // With no maker of listing pages a folder is treated like any path that cannot be opened.
    mServices.newListingPage = nullptr;
    InstallResourceServices(mServices);
    EXPECT_EQ(nullptr, Get("file://" + mDir.Path()));
    EXPECT_EQ("Could not open file://" + mDir.Path(), std::string(mError.String()));
}

TEST_F(ResourceGetTest, BuiltInPagesComeFromTheApplication)
{
    // The fragment is cut off before the page is looked up by name, otherwise "Startup.html#top"
    // would not be found.
    UResourceImp* resource = Get("kiravo:Startup.html#top");
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ("<HTML><BODY>Welcome</BODY></HTML>", Bytes(resource));
    EXPECT_STREQ("text/html", resource->GetContentType());
    EXPECT_EQ(kStoreComplete, resource->GetStatus());
    Release(resource);

    EXPECT_EQ(nullptr, Get("kiravo:Nothing.html"));
    EXPECT_STREQ("Could not open kiravo:Nothing.html", mError.String());
}

TEST_F(ResourceGetTest, SavingABuiltInPageWritesItsFile)
{
    std::string destination = mDir.File("startup.html");
    // The old content makes the check below tell replacing from appending.
    ASSERT_TRUE(WriteTestFile(destination, "old"));
    UResourceImp* resource = Get("kiravo:Startup.html", destination.c_str());
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ("<HTML><BODY>Welcome</BODY></HTML>", ReadTestFile(destination));
    Release(resource);
}

TEST_F(ResourceGetTest, SavingALocalFileCopiesItsBytesAndType)
{
    std::string source = mDir.File("picture.gif");
    ASSERT_TRUE(WriteTestFile(source, "GIF89a and more"));
    {
        // The inner block destroys the node before the get reads the file and its type.
        ZNode node(source.c_str());
        ZNodeInfo(&node).SetType("image/gif");
    }
    // Nothing stands at this path yet: saving a local file creates its destination.
    std::string destination = mDir.File("copy.gif");
    UResourceImp* resource = Get("file://" + source, destination.c_str());
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ("GIF89a and more", ReadTestFile(destination));
    ZNode copy(destination.c_str());
    char type[Z_MIME_TYPE_LENGTH] = {};
    ASSERT_EQ(Z_OK, ZNodeInfo(&copy).GetType(type));
    EXPECT_STREQ("image/gif", type);
    // A saved resource still knows a file entry.
    ASSERT_NE(nullptr, resource->GetEntry());
    Release(resource);
}

TEST_F(ResourceGetTest, ASaveThatCannotBeWrittenGivesNoResource)
{
    std::string source = mDir.File("notes.txt");
    ASSERT_TRUE(WriteTestFile(source, "text"));
    // The parent folder is missing, so the copy cannot be created. The get then fails as a whole,
    // although the source itself could be read.
    std::string destination = mDir.File("no-such-folder/notes.txt");
    EXPECT_EQ(nullptr, Get("file://" + source, destination.c_str()));
    EXPECT_NE(0, access(destination.c_str(), F_OK));
}

TEST_F(ResourceGetTest, DataBecomeACompleteResource)
{
    const char bytes[] = "<p>made here</p>";
    UResourceImp* resource =
        NewResourceFromData(bytes, int(sizeof(bytes) - 1), "kiravo:made", "text/html", mListener->Messenger());
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ(kStoreComplete, resource->GetStatus());
    EXPECT_EQ(int32(sizeof(bytes) - 1), resource->GetContentLength());
    EXPECT_STREQ("text/html", resource->GetContentType());
    EXPECT_EQ(bytes, Bytes(resource));
    EXPECT_EQ(kHandedOut, Heard());
    Release(resource);

    // Null data count as no bytes whatever length is given: the 12 is ignored, and the empty
    // resource is still complete.
    UResourceImp* empty = NewResourceFromData(nullptr, 12, "kiravo:empty", "text/plain", nullptr);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->GetContentLength());
    EXPECT_EQ(kStoreComplete, empty->GetStatus());
    // No listener was passed, so the caller's reference is the only one.
    empty->RefCount(-1);
}

TEST_F(ResourceGetTest, AFormIsPostedAndStaleAtOnce)
{
    // With option 3 resources never expire by default, and the URL has no query, so the early
    // expiry checked below can come only from the form.
    mCache.mOption = 3;
    ZString form("q=kiravo&x=1");
    UResourceImp* resource =
        GetUResourceFromForm(nullptr, "http://example.com/search", &form, mError, mListener->Messenger(), nullptr);
    ASSERT_NE(nullptr, resource);
    // The error text is filled in even when the call succeeds, so callers must judge by the
    // returned pointer and not by the text.
    EXPECT_STREQ("Could not open http://example.com/search", mError.String()) << "set for the caller's failure";
    ASSERT_EQ(1u, mNetwork.mRequests.size());
    EXPECT_TRUE(mNetwork.mRequests[0].hasFormData);
    EXPECT_EQ("q=kiravo&x=1", mNetwork.mRequests[0].formData);
    EXPECT_EQ(int32(real_time_clock()), resource->GetExpires()) << "earlier than never";
    EXPECT_TRUE(mCache.Holds(resource));
    mNetwork.Finish("results");
    Release(resource);
}

}  // namespace
