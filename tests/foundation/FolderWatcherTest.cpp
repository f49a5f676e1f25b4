// Record files, names and the watcher's life: writing and reading records, start-up
// listings and the shared node-monitor filter.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "foundation/FolderFileNames.h"
#include "tests/foundation/FolderWatcherTestSupport.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/NodeAttributes.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZPath.h"

namespace {

// Gives bare names without the folder part, sorted because directory_iterator promises no order.
// Subfolders are listed but not entered. The iterator throws for a folder that does not exist, so
// a caller must know that it is there.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The empty string needs its own check, because all_of is true for an empty range. The tests use
// this for the names made when a title leaves nothing to name the file by.
bool IsDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST(FolderFileNamesTest, CleansNamesFromOutside)
{
    std::string longName(300, 'x');
    // 231 ASCII bytes, then a three-byte character that would straddle the limit.
    std::string straddling = std::string(231, 'a') + "\xe2\x82\xac" + "tail";
    // The control-byte case splits its literal because a hex escape swallows every hex digit after
    // it, so \x7f followed directly by e would be read as one escape. In the straddling case the
    // character would end at byte 234; the result steps back to the 231 bytes before it, and the
    // tail is lost too.
    struct Case {
        const char* label;
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain title", "Kiravo home", "Kiravo home"},
        {"slashes become underscores", "http://example.com/a", "http:__example.com_a"},
        {"climbing out is flattened", "../../etc/passwd", ".._.._etc_passwd"},
        {"dot names name no record", "..", ""},
        {"single dot", ".", ""},
        {"control bytes are dropped", "a\tb\nc\rd\x7f" "e\x01", "abcde"},
        {"UTF-8 is kept", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"long names are cut", longName, std::string(kMaxRecordNameLength, 'x')},
        {"never inside a character", straddling, std::string(231, 'a')},
        {"empty", "", ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(std::string(CleanRecordName(test.text.c_str()).String()), test.expected) << test.label;
    EXPECT_EQ(CleanRecordName(nullptr).Length(), 0);
}

// The check works on whole path components: an empty one, "." or ".." is refused wherever it
// stands, while "a..b" and "..." pass because their dots are only part of a name. None of these
// paths is created, so the answer must come from the text alone.
TEST(FolderFileNamesTest, RelativeNamesStayInside)
{
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"record", true}, {"day/record", true}, {"a..b", true}, {"...", true},
        {"", false}, {"/etc/passwd", false}, {"..", false}, {"../x", false}, {"a/../../x", false},
        {"a//b", false}, {"a/", false}, {"./a", false}, {"a/.", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(IsInsideFolder(test.path), test.inside) << test.path;
    EXPECT_FALSE(IsInsideFolder(nullptr));
}

// Each test starts with an empty folder "records" and a recursive store already watching it, so
// changes inside subfolders also produce notices and items.
class FolderFilesTest : public FolderWatcherFixture {
protected:
    void SetUp() override
    {
        FolderWatcherFixture::SetUp();
        // The folder must exist before Init, because Make asks by default for a watcher that does
        // not create it.
        ASSERT_EQ(mkdir(Path("records").c_str(), 0700), 0);
        mStore = Make("records", FolderScope::Recursive);
        ASSERT_EQ(mStore->Init(), Z_OK);
        // Takes whatever start-up left in the log, so the tests below see only the notices of
        // their own changes.
        Settle();
    }

    static ZMessage Record(const char* title, int32 visits)
    {
        ZMessage record;
        record.AddString("title", title);
        record.AddInt32("visits", visits);
        return record;
    }

    // Owned by the base fixture: Make enters it in mWatchers, and TearDown deletes it from there.
    RecordStore* mStore = nullptr;
};

TEST_F(FolderFilesTest, AddFileWritesAWholeRecordThatArrivesAsANotice)
{
    ZString name;
    ASSERT_EQ(mStore->AddFile("Front page", Record("Front page", 3), &name), Z_OK);
    EXPECT_STREQ(name.String(), "Front page");
    std::string path = Path("records/Front page");
    EXPECT_EQ(ModeOf(path), 0600u);

    // The record itself holds neither value. The type and the preferred application come from the
    // arguments that Make passed to the store's constructor.
    ZNode node(path.c_str());
    char type[Z_MIME_TYPE_LENGTH], app[Z_MIME_TYPE_LENGTH];
    ASSERT_EQ(ZNodeInfo(&node).GetType(type), Z_OK);
    EXPECT_STREQ(type, kRecordType);
    ASSERT_EQ(ZNodeInfo(&node).GetPreferredApp(app), Z_OK);
    EXPECT_STREQ(app, kTestSignature);

    std::vector<ZMessage> notices = Settle();
    // Exactly one notice is expected, with no change notices for the attributes, so the file must
    // show up in the folder already complete. The ASSERT also guards the notices[0] below.
    ASSERT_EQ(Seen(notices), std::vector<SeenNotice>{Added("Front page", mStore)});
    ZMessage attributes;
    ASSERT_EQ(notices[0].FindMessage(kFolderNoticeAttrData, &attributes), Z_OK);
    EXPECT_STREQ(attributes.GetString("title", ""), "Front page");
    EXPECT_EQ(attributes.GetInt32("visits", 0), 3);
    // The default is true so that a notice lacking the field fails as well; false must be stored
    // explicitly for a file added after the listing.
    EXPECT_FALSE(notices[0].GetBool(kFolderNoticeIsInitializing, true));
    // Reading the items here does not race with the looper. It handles one message at a time, so
    // once Settle has seen the marker's notice, the record's earlier notice has been handed to
    // every watcher.
    EXPECT_EQ(mStore->Items(), std::vector<std::string>{"Front page=Front page"});

    // Nothing was left behind where the file was staged.
    ZPath settings;
    ASSERT_EQ(find_directory(Z_USER_SETTINGS_DIRECTORY, &settings), Z_OK);
    std::string staging = std::string(settings.Path()) + "/zel/staging";
    // The staging folder may not exist at all, and Listing would throw on it.
    if (std::filesystem::exists(staging)) {
        EXPECT_TRUE(Listing(staging).empty());
    }
}

// The titles run through cleaning first and numbering second. Three times "A" gives "A", "A 1" and
// "A 2"; a title that is empty gets a name of digits instead of an error.
TEST_F(FolderFilesTest, AddFileNamesAreUniqueAndSafe)
{
    std::vector<std::string> names;
    for (const char* title : {"A", "A", "A", "../../escape", "line\nbreak", ""}) {
        ZString name;
        ASSERT_EQ(mStore->AddFile(title, Record(title, 0), &name), Z_OK) << title;
        names.push_back(name.String());
    }
    EXPECT_EQ(names[0], "A");
    EXPECT_EQ(names[1], "A 1");
    EXPECT_EQ(names[2], "A 2");
    EXPECT_EQ(names[3], ".._.._escape");
    EXPECT_EQ(names[4], "linebreak");
    EXPECT_TRUE(IsDigits(names[5])) << names[5];
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() + "/escape"));
    // A name given to no one's output still makes a file.
    ASSERT_EQ(mStore->AddFile("quiet", Record("quiet", 0)), Z_OK);
    // Six files from the loop and "quiet" make seven, so no call has overwritten an earlier file.
    EXPECT_EQ(Listing(Path("records")).size(), 7u);
}

// The lowest free number wins, not the one after the highest: with "A", "A 1" and "A 3" taken, the
// gap at "A 2" is filled.
TEST_F(FolderFilesTest, UniqueNamesSkipEveryTakenName)
{
    for (const char* taken : {"A", "A 1", "A 3"})
        ASSERT_TRUE(WriteTestFile(Path("records/") + taken, ""));
    ZDirectory dir(Path("records").c_str());
    ZString name;
    ASSERT_EQ(FolderWatcher::GetUniqueFilename(dir, "A", name), Z_OK);
    EXPECT_STREQ(name.String(), "A 2");
    // A null name is treated like an empty title and gives digits.
    ASSERT_EQ(FolderWatcher::GetUniqueFilename(dir, nullptr, name), Z_OK);
    EXPECT_TRUE(IsDigits(name.String())) << name.String();
    // A directory that could not be opened must give an error, since no name can be checked
    // against it.
    ZDirectory missing(Path("missing").c_str());
    EXPECT_NE(FolderWatcher::GetUniqueFilename(missing, "A", name), Z_OK);
}

// The update carries only "title", so "visits" must still be 1 afterwards. The new title is longer
// than the old one, which shows that a stored value can grow.
TEST_F(FolderFilesTest, ChangeFileKeepsOtherAttributes)
{
    ASSERT_EQ(mStore->AddFile("r", Record("old", 1)), Z_OK);
    ZMessage update;
    update.AddString("title", "a longer new title");
    ASSERT_EQ(mStore->ChangeFile("r", update), Z_OK);
    ZMessage read;
    ASSERT_EQ(mStore->ReadAttributes("r", read), Z_OK);
    EXPECT_STREQ(read.GetString("title", ""), "a longer new title");
    EXPECT_EQ(read.GetInt32("visits", 0), 1);
    // Changing a record never creates one: a missing file is reported.
    EXPECT_EQ(mStore->ChangeFile("missing", update), Z_ENTRY_NOT_FOUND);
}

TEST_F(FolderFilesTest, ReadAttributesKeepsTheFileOrderAndSurvivesOddValues)
{
    std::string path = Path("records/odd");
    {
        // Written straight through ZFile, since the store's own calls would not produce such
        // values. The inner scope closes the file before it is read back.
        ZFile file(path.c_str(), Z_READ_WRITE | Z_CREATE_FILE);
        ASSERT_EQ(file.InitCheck(), Z_OK);
        // A string without its NUL and an int32 of three bytes, as another program might
        // write them.
        ASSERT_EQ(file.WriteAttr("title", Z_STRING_TYPE, 0, "abc", 3), 3);
        ASSERT_EQ(file.WriteAttr("visits", Z_INT32_TYPE, 0, "xyz", 3), 3);
        ASSERT_EQ(file.WriteAttr("empty", Z_RAW_TYPE, 0, "", 0), 0);
    }
    ZMessage read;
    // Malformed values do not fail the read as a whole. They are carried over as they are, and
    // only the typed getters below report Z_BAD_DATA.
    ASSERT_EQ(mStore->ReadAttributes("odd", read), Z_OK);
    const char* title = nullptr;
    int32 visits = 0;
    EXPECT_EQ(read.FindString("title", &title), Z_BAD_DATA);
    EXPECT_EQ(read.FindInt32("visits", &visits), Z_BAD_DATA);
    // An attribute of no bytes is still present and must not be taken for a missing one.
    EXPECT_TRUE(read.HasData("empty", Z_RAW_TYPE));

    ZMessage missing;
    EXPECT_EQ(mStore->ReadAttributes("absent", missing), Z_ENTRY_NOT_FOUND);
    // The folder "marker" does exist beside "records", so Z_BAD_VALUE instead of Z_ENTRY_NOT_FOUND
    // shows that the name is refused before anything is looked up.
    for (const char* outside : {"../marker", "/etc/passwd", "a//b"})
        EXPECT_EQ(mStore->ReadAttributes(outside, missing), Z_BAD_VALUE) << outside;
}

// On either attribute store, a value too large for a notice or a message attribute that is
// no message is left out alone; the attributes around it still reach the item.
TEST_F(FolderFilesTest, ABadAttributeIsLeftOutAlone)
{
    for (AttrStoreMode mode : {AttrStoreMode::Automatic, AttrStoreMode::SidecarOnly}) {
        set_attr_store_mode(mode);
        // Each mode gets its own file, so attributes written through one store cannot turn up when
        // the other is read.
        std::string name = mode == AttrStoreMode::Automatic ? "xattrs" : "sidecar";
        {
            ZFile file(Path("records/" + name).c_str(), Z_READ_WRITE | Z_CREATE_FILE);
            ASSERT_EQ(file.InitCheck(), Z_OK);
            // 1,048,577 bytes, one more than 1 MiB.
            std::vector<char> huge((1 << 20) + 1, 'h');
            ASSERT_EQ(file.WriteAttr("before", Z_STRING_TYPE, 0, "b", 2), 2);
            ASSERT_EQ(file.WriteAttr("huge", Z_RAW_TYPE, 0, huge.data(), huge.size()), ssize_t(huge.size()));
            ASSERT_EQ(file.WriteAttr("broken", Z_MESSAGE_TYPE, 0, "no message", 10), 10);
            // The bytes 7, 0, 0, 0 are the int32 7 in little-endian order.
            ASSERT_EQ(file.WriteAttr("after", Z_INT32_TYPE, 0, "\7\0\0\0", 4), 4);
        }
        ZMessage read;
        ASSERT_EQ(mStore->ReadAttributes(name.c_str(), read), Z_OK);
        ZMessage notice('FWfa');
        ASSERT_EQ(notice.AddMessage(kFolderNoticeAttrData, read), Z_OK);
        // Flattening and unflattening puts the notice through the form a message takes as bytes.
        // Looking only at "read" would miss an attribute that spoils the message once it is
        // unpacked.
        std::vector<char> flat(size_t(notice.FlattenedSize()));
        ASSERT_EQ(notice.Flatten(flat.data(), ssize_t(flat.size())), Z_OK);
        ZMessage arrived, attributes;
        ASSERT_EQ(arrived.Unflatten(flat.data(), ssize_t(flat.size())), Z_OK);
        ASSERT_EQ(arrived.FindMessage(kFolderNoticeAttrData, &attributes), Z_OK) << name;
        EXPECT_STREQ(attributes.GetString("before", ""), "b") << name;
        EXPECT_EQ(attributes.GetInt32("after", 0), 7) << name;
        EXPECT_FALSE(attributes.HasData("huge", Z_RAW_TYPE)) << name;
        EXPECT_FALSE(attributes.HasData("broken", Z_MESSAGE_TYPE)) << name;
    }
    // The mode belongs to no object of this test and would otherwise stay in force for the tests
    // that follow.
    set_attr_store_mode(AttrStoreMode::Automatic);
}

TEST_F(FolderFilesTest, RecordsReadBackFieldByField)
{
    ZMessage record;
    record.AddString("META:url", "http://example.com/");
    record.AddInt64("KRVO:last_visited", 1234567890123);
    record.AddBool("flag", true);
    // The length is given because the value begins with a NUL, which would end a string at once.
    record.AddData("blob", Z_RAW_TYPE, "\0\1\2", 3);
    ASSERT_EQ(mStore->AddFile("r", record), Z_OK);
    ZMessage read;
    ASSERT_EQ(mStore->ReadAttributes("r", read), Z_OK);
    // Walks the fields of the record that was written, not those read back, so a lost field fails
    // here while extra attributes on the file are ignored.
    for (int32 i = 0; i < record.CountNames(Z_ANY_TYPE); i++) {
        const char* name = nullptr;
        type_code type = 0;
        ASSERT_EQ(record.GetInfo(Z_ANY_TYPE, i, &name, &type), Z_OK);
        const void* expected = nullptr;
        const void* found = nullptr;
        ssize_t expectedSize = 0, foundSize = 0;
        ASSERT_EQ(record.FindData(name, type, &expected, &expectedSize), Z_OK);
        // The lookup uses the type that was written, so a value that came back under another type
        // counts as missing.
        ASSERT_EQ(read.FindData(name, type, &found, &foundSize), Z_OK) << name;
        // The sizes must agree before memcmp, which would otherwise read past the shorter value.
        ASSERT_EQ(foundSize, expectedSize) << name;
        EXPECT_EQ(memcmp(found, expected, size_t(foundSize)), 0) << name;
    }
}

TEST_F(FolderFilesTest, MoveFileNeverReplaces)
{
    ASSERT_EQ(mStore->AddDirectory("day"), Z_OK);
    EXPECT_EQ(ModeOf(Path("records/day")), 0700u);
    ASSERT_TRUE(WriteTestFile(Path("records/a"), "first"));
    ASSERT_TRUE(WriteTestFile(Path("records/day/a"), "second"));

    ZString name;
    // With Keep, a taken name stops the move and leaves both files alone: "day/a" still reads
    // "second", and "a" is still there for the next call to move.
    EXPECT_EQ(mStore->MoveFile("a", "day", FolderWatcher::MoveName::Keep, &name), Z_FILE_EXISTS);
    EXPECT_EQ(ReadTestFile(Path("records/day/a")), "second");
    // The number is chosen against the target folder, where "a" is taken, so the file arrives as
    // "a 1".
    ASSERT_EQ(mStore->MoveFile("a", "day", FolderWatcher::MoveName::MakeUnique, &name), Z_OK);
    EXPECT_STREQ(name.String(), "a 1");
    EXPECT_EQ(ReadTestFile(Path("records/day/a 1")), "first");

    ASSERT_TRUE(WriteTestFile(Path("outside"), "from afar"));
    // An absolute source may lie outside the watched folder, and an empty target means the watched
    // folder itself.
    ASSERT_EQ(mStore->MoveFile(Path("outside").c_str(), "", FolderWatcher::MoveName::Keep, nullptr), Z_OK);
    EXPECT_EQ(ReadTestFile(Path("records/outside")), "from afar");
    // The name "a" is free at the top again because the first file has moved to "day/a 1". With
    // Keep the name handed back is the source as it was given, "day/a", although the file now lies
    // at "records/a".
    ASSERT_EQ(mStore->MoveFile("day/a", "", FolderWatcher::MoveName::Keep, &name), Z_OK);
    EXPECT_STREQ(name.String(), "day/a");
    EXPECT_EQ(ReadTestFile(Path("records/a")), "second");

    EXPECT_EQ(mStore->MoveFile("missing", "", FolderWatcher::MoveName::Keep, nullptr), Z_ENTRY_NOT_FOUND);
    // Relative names may not climb out, neither as target nor as source, even though an absolute
    // source is accepted above.
    EXPECT_EQ(mStore->MoveFile("a", "../..", FolderWatcher::MoveName::Keep, nullptr), Z_BAD_VALUE);
    EXPECT_EQ(mStore->MoveFile("../marker", "", FolderWatcher::MoveName::Keep, nullptr), Z_BAD_VALUE);
}

TEST_F(FolderFilesTest, SmallFileOperations)
{
    ASSERT_EQ(mStore->AddDirectory("day"), Z_OK);
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int32 count = -1;
    ASSERT_EQ(mStore->CountSubfiles("day", count), Z_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(mStore->AddFile("day/x", Record("x", 0)), Z_OK);  // the '/' is cleaned away
    ASSERT_TRUE(WriteTestFile(Path("records/day/y"), ""));
    ASSERT_EQ(mStore->CountSubfiles("day", count), Z_OK);
    // Only "y" counts. The record added as "day/x" became "day_x" in the top folder and never
    // entered "day".
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(std::filesystem::exists(Path("records/day_x")));
    EXPECT_NE(mStore->CountSubfiles("nothing", count), Z_OK);

    // A null time means now. That moment is kept as the reference, the file is then set back to
    // 1000 seconds after the epoch, and TouchFile must bring it up to the reference again.
    // Equality is allowed because st_mtime counts whole seconds.
    ASSERT_EQ(utimes(Path("records/day/y").c_str(), nullptr), 0);
    struct stat before = {};
    ASSERT_EQ(lstat(Path("records/day/y").c_str(), &before), 0);
    struct timeval old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimes(Path("records/day/y").c_str(), old), 0);
    ASSERT_EQ(mStore->TouchFile("day/y"), Z_OK);
    struct stat after = {};
    ASSERT_EQ(lstat(Path("records/day/y").c_str(), &after), 0);
    EXPECT_GE(after.st_mtime, before.st_mtime);

    ZEntry entry;
    ASSERT_EQ(mStore->GetItemEntry("day/y", entry), Z_OK);
    EXPECT_EQ(entry, ZEntry(Path("records/day/y").c_str()));
    // The empty name would stand for the watched folder itself, which is not one of its items.
    EXPECT_EQ(mStore->GetItemEntry("", entry), Z_BAD_VALUE);
    ASSERT_EQ(mStore->RemoveFile("day/y"), Z_OK);
    EXPECT_FALSE(std::filesystem::exists(Path("records/day/y")));
    EXPECT_EQ(mStore->RemoveFile("../marker"), Z_BAD_VALUE);
    EXPECT_EQ(mStore->AddDirectory("../escape"), Z_BAD_VALUE);
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() + "/escape"));
}

// Has no store of its own, because these tests must prepare the folder before Init runs.
class FolderInitTest : public FolderWatcherFixture {};

TEST_F(FolderInitTest, CreatesAMissingFolderPrivately)
{
    // The parent "settings" is missing too. Init has to make both levels, each with mode 0700.
    RecordStore* store = Make("settings/records", FolderScope::TopLevel, FolderDelivery::Notices,
                              FolderTypeFilter::AnyType, ZCreateFolder::Yes);
    bool created = false;
    ASSERT_EQ(store->Init(&created), Z_OK);
    EXPECT_TRUE(created);
    EXPECT_EQ(ModeOf(Path("settings/records")), 0700u);
    EXPECT_EQ(ModeOf(Path("settings")), 0700u);

    RecordStore* again = Make("settings/records", FolderScope::TopLevel, FolderDelivery::Notices,
                              FolderTypeFilter::AnyType, ZCreateFolder::Yes);
    // Set to true beforehand so that Init must write false itself when the folder already exists.
    created = true;
    ASSERT_EQ(again->Init(&created), Z_OK);
    EXPECT_FALSE(created);

    // Made without ZCreateFolder::Yes, so Init fails and must leave no folder behind.
    RecordStore* absent = Make("absent");
    EXPECT_EQ(absent->Init(&created), Z_ENTRY_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(Path("absent")));
}

TEST_F(FolderInitTest, ALooperThatCannotBeLockedIsAnError)
{
    ASSERT_EQ(mkdir(Path("records").c_str(), 0700), 0);
    ZEntry folder(Path("records").c_str());
    // Built by hand because Make would pass the running application; here the looper is null.
    FolderWatcher watcher(folder, kRecordType, kTestSignature, nullptr, FolderScope::TopLevel, ZCreateFolder::No,
                          FolderDelivery::Notices, FolderTypeFilter::AnyType);
    EXPECT_EQ(watcher.Init(), Z_ERROR);
}

TEST_F(FolderInitTest, ListsRecordsOfItsTypeWithSubfoldersFirst)
{
    ASSERT_EQ(mkdir(Path("records").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("records/day").c_str(), 0700), 0);
    WriteRecord(Path("records/kept"), "Kept");
    WriteRecord(Path("records/other"), "Other", kOtherType);
    // A null type makes WriteRecord skip SetType, so the file has a title but no MIME type.
    WriteRecord(Path("records/untyped"), "Untyped", nullptr);
    WriteRecord(Path("records/day/inner"), "Inner");
    RecordStore* store = Make("records", FolderScope::Recursive, FolderDelivery::Notices,
                              FolderTypeFilter::FileTypeOnly);
    ASSERT_EQ(store->Init(), Z_OK);
    std::vector<ZMessage> notices = Settle();
    std::vector<SeenNotice> seen = Seen(notices);
    // The order of a folder's listing is not fixed, so a copy is sorted for the comparison. The
    // notices themselves stay in order of arrival for the check on "day" below.
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // A file whose type cannot be read counts as a record; one of another type does not.
    EXPECT_EQ(seen, (std::vector<SeenNotice>{Added("day", store, true), Added("day/inner", store),
                                             Added("kept", store), Added("untyped", store)}));
    for (const ZMessage& notice : notices)
        EXPECT_TRUE(notice.GetBool(kFolderNoticeIsInitializing, false));
    auto at = [&](const char* name) {
        return std::find_if(notices.begin(), notices.end(), [&](const ZMessage& n) { return Seen(n).name == name; });
    };
    // A folder must be announced before anything inside it, so a receiver knows the folder by the
    // time its records come.
    EXPECT_LT(at("day"), at("day/inner"));
    std::vector<std::string> items = store->Items();
    std::sort(items.begin(), items.end());
    // Here whole "name=title" strings are sorted, and '/' comes before '=' in ASCII, so
    // "day/inner=Inner" stands ahead of "day=". The folder's item has no title.
    EXPECT_EQ(items, (std::vector<std::string>{"day/inner=Inner", "day=", "kept=Kept", "untyped=Untyped"}));
}

TEST_F(FolderInitTest, ASynchronousStoreFillsItsItemsOnTheListingThread)
{
    ASSERT_EQ(mkdir(Path("records").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("records/day").c_str(), 0700), 0);
    WriteRecord(Path("records/one"), "One");
    WriteRecord(Path("records/day/two"), "Two");
    RecordStore* flat = Make("records", FolderScope::TopLevel, FolderDelivery::Synchronous);
    ASSERT_EQ(flat->Init(), Z_OK);
    // Read without Settle first: in synchronous delivery the items are complete when Init returns.
    // The scope is the top level only, so neither "day" nor "day/two" appears.
    EXPECT_EQ(flat->Items(), std::vector<std::string>{"one=One"});
    EXPECT_TRUE(Settle().empty());
}

// FolderWatcher is used here directly, without the CreateFolderItem override that RecordStore
// adds, so notices must be handled with no item to fill.
TEST_F(FolderInitTest, APlainWatcherKeepsNoItemsAndDoesNotCrash)
{
    for (const char* folder : {"direct", "noticed"}) {
        ASSERT_EQ(mkdir(Path(folder).c_str(), 0700), 0);
        WriteRecord(Path(folder) + "/r1", "rule");
    }
    FolderWatcher* direct = Make<FolderWatcher>("direct", FolderScope::TopLevel, FolderDelivery::Synchronous);
    ASSERT_EQ(direct->Init(), Z_OK);
    FolderWatcher* noticed = Make<FolderWatcher>("noticed");
    ASSERT_EQ(noticed->Init(), Z_OK);
    std::vector<ZMessage> notices = Settle();
    // Only the second watcher's record is in the log; the synchronous one listed its own without
    // sending a notice.
    ASSERT_EQ(Seen(notices), std::vector<SeenNotice>{Added("r1", noticed)});
    ZMessage attributes;
    ASSERT_EQ(notices[0].FindMessage(kFolderNoticeAttrData, &attributes), Z_OK);
    EXPECT_STREQ(attributes.GetString("title", ""), "rule");

    // Later changes reach both through the application's notices.
    std::vector<SeenNotice> expected;
    for (FolderWatcher* watcher : {direct, noticed}) {
        std::string folder = watcher == direct ? "direct" : "noticed";
        // The record is completed outside both watched folders and then renamed into place, so the
        // watcher sees one addition and no separate changes while the attributes are written.
        WriteRecord(Path("r2"), "rule 2");
        ASSERT_EQ(rename(Path("r2").c_str(), Path(folder + "/r2").c_str()), 0);
        ASSERT_EQ(unlink(Path(folder + "/r1").c_str()), 0);
        // The order matters in the comparison: for each folder "r2" arrives before "r1" goes, and
        // "direct" is finished before "noticed" begins.
        expected.push_back(Added("r2", watcher));
        expected.push_back(Removed("r1", watcher));
    }
    EXPECT_EQ(Seen(Settle()), expected);
}

TEST_F(FolderInitTest, WatchersOfOneLooperShareOneFilter)
{
    ASSERT_EQ(mkdir(Path("a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("b").c_str(), 0700), 0);
    // The filter list belongs to a running looper, so it is read only while that looper is locked.
    auto countFilters = [&] {
        mApp->Lock();
        size_t count = mApp->CommonFilterList().size();
        mApp->Unlock();
        return count;
    };
    EXPECT_EQ(countFilters(), 1u);  // the marker's
    RecordStore* a = Make("a");
    RecordStore* b = Make("b");
    ASSERT_EQ(a->Init(), Z_OK);
    // If this repeated Init were counted as another use, deleting "a" once would leave the filter
    // behind and the final count would not reach 0.
    ASSERT_EQ(a->Init(), Z_OK);  // a second start counts no second use
    ASSERT_EQ(b->Init(), Z_OK);
    EXPECT_EQ(countFilters(), 1u);
    Delete(a);
    // From here on Settle cannot be used, because it waits for a notice from the marker's watcher.
    // Delete also takes the watcher out of mWatchers, so TearDown does not delete it again.
    Delete(mMarker);
    EXPECT_EQ(countFilters(), 1u);
    // The filter still works for the remaining watcher.
    ASSERT_TRUE(WriteTestFile(Path("b/x"), ""));
    std::vector<ZMessage> notices;
    // Waits on the log directly for any added file; "b" is the only watcher left that could report
    // one.
    ASSERT_TRUE(mLog->TakeUntil([](const ZMessage& n) { return n.what == kFolderFileAdded; }, &notices));
    Delete(b);
    // The filter goes with its last user and not before.
    EXPECT_EQ(countFilters(), 0u);
}

TEST_F(FolderInitTest, StoppingAndStartingAgain)
{
    ASSERT_EQ(mkdir(Path("records").c_str(), 0700), 0);
    RecordStore* store = Make("records", FolderScope::Recursive);
    ASSERT_EQ(store->Init(), Z_OK);
    ASSERT_EQ(store->AddDirectory("day"), Z_OK);
    Settle();
    // A folder that was never watched is an error, not a silent success.
    EXPECT_EQ(store->StopWatching("nothing"), Z_ERROR);
    ASSERT_EQ(store->StopWatching("day"), Z_OK);
    ASSERT_TRUE(WriteTestFile(Path("records/day/unseen"), ""));
    // The store is still watching "records", so the silence shows that only the watch on "day" has
    // ended.
    EXPECT_TRUE(Settle().empty());
    ASSERT_EQ(store->WatchDirectory(ZEntry(Path("records/day").c_str()), FolderWatcher::Report::Yes,
                                    FolderWatcher::Report::Yes, false),
              Z_OK);
    // Watching again reports what is found: first the folder itself, then the file that was made
    // while nobody was watching.
    EXPECT_EQ(Seen(Settle()), (std::vector<SeenNotice>{Added("day", store, true), Added("day/unseen", store)}));
}

}  // namespace
