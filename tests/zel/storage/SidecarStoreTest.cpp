/*
 * Checks the store that keeps a node's attributes in a separate record file under the settings
 * folder. Tests write attributes through nodes, then look at the record itself, whose name comes
 * from the node's device and inode numbers. They cover held changes written in one commit, damaged
 * records that are set aside and reported, and records whose node was replaced or whose number was
 * reused. The last group works on the record encoding in memory. Records live outside the per-test
 * folder, so several tests remove their attributes at the end to leave none for a later node with
 * the same number.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordRewrites.h"
#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/SidecarAttrStore.h"
#include "zel/storage/SidecarRecord.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZNode.h"
#include "zel/storage/ZPath.h"
#include "zel/storage/ZStagedFile.h"
#include "zel/support/TypeConstants.h"

namespace {

class SidecarStoreTest : public StorageTest {
protected:
    // The mode is switched during construction, before SetUp and the test body run, and the
    // member's destructor puts the previous one back.
    SidecarStoreTest() : mMode(AttrStoreMode::SidecarOnly) {}

    std::string RecordPathOf(const std::string& file)
    {
        // The file must exist at the time of the call, and the answer follows the node behind the
        // name: after a file has been replaced, the same path leads to a different record.
        struct stat st;
        EXPECT_EQ(stat(file.c_str(), &st), 0);
        ZPath settings;
        find_directory(Z_USER_SETTINGS_DIRECTORY, &settings);
        char name[64];
        // Device and inode in hexadecimal, joined by a dash: device 2049 and inode 255 give
        // 801-ff.
        snprintf(name, sizeof(name), "%" PRIx64 "-%" PRIx64, uint64(st.st_dev), uint64(st.st_ino));
        return std::string(settings.Path()) + "/zel/attributes/" + name;
    }

    size_t CountRecords()
    {
        // Used for its folder alone, so it does not matter that the test folder itself may have no
        // record.
        std::string folder = RecordPathOf(mDir.Path());
        folder.resize(folder.rfind('/'));
        size_t count = 0;
        // Takes the error if the folder does not exist yet; the iterator then equals the end and
        // the count stays 0. Names with a dot, such as those ending in .damaged, are not counted
        // as records.
        std::error_code none;
        for (const auto& entry : std::filesystem::directory_iterator(folder, none))
            count += entry.path().filename().string().find('.') == std::string::npos;
        return count;
    }

    ScopedAttrStoreMode mMode;
};

TEST_F(SidecarStoreTest, RecordsArePrivateAndGoWithTheirLastAttribute)
{
    std::string path = MakeFile("file");
    ZNode node(path.c_str());
    ASSERT_EQ(node.WriteAttr("a", Z_INT32_TYPE, 0, "1234", 4), 4);
    std::string record = RecordPathOf(path);
    struct stat st;
    ASSERT_EQ(stat(record.c_str(), &st), 0);
    // Readable and writable by the owner and nobody else, as attributes may hold private data.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(node.RemoveAttr("a"), Z_OK);
    // Removing the last attribute must delete the record, not leave an empty one behind.
    EXPECT_NE(stat(record.c_str(), &st), 0);
}

std::vector<uint8> ReadBytes(const std::string& path)
{
    std::string text = ReadTestFile(path);
    return std::vector<uint8>(text.begin(), text.end());
}

// A failed assertion here ends this helper but not the test that called it, as gtest's fatal
// assertions return from the current function.
void WriteBytes(const std::string& path, const std::vector<uint8>& bytes)
{
    ASSERT_TRUE(WriteTestFile(path, std::string(bytes.begin(), bytes.end())));
}

// Rewinds first, so a second call on the same node lists from the beginning again. The names come
// back as copies in the order the node gives them, which several tests compare exactly.
std::vector<std::string> AttrNames(ZNode& node)
{
    std::vector<std::string> names;
    node.RewindAttrs();
    char name[Z_ATTR_NAME_LENGTH];
    while (node.GetNextAttrName(name) == Z_OK)
        names.push_back(name);
    return names;
}

// Filled by the reporter that SetUp installs, with one string per record set aside: the new path,
// a space and the number of attributes kept. It sits outside the fixture because the reporter
// captures nothing.
std::vector<std::string> gReports;

class DamagedRecordTest : public SidecarStoreTest {
protected:
    void SetUp() override
    {
        // Records set aside by earlier tests in this process: a new file given a reused node
        // number would find its own set aside under another name.
        std::string folder = RecordPathOf(mDir.Path());
        folder.resize(folder.rfind('/'));
        std::error_code none;
        for (const auto& entry : std::filesystem::directory_iterator(folder, none)) {
            if (entry.path().filename().string().find(".damaged") != std::string::npos)
                std::filesystem::remove(entry.path(), none);
        }
        gReports.clear();
        SidecarAttrStore::SetDamageReporter([](const char* aside, size_t kept) {
            gReports.push_back(std::string(aside) + " " + std::to_string(kept));
        });
    }
    // The reporter is set for the whole process, so it must not outlive the tests that read
    // gReports.
    void TearDown() override { SidecarAttrStore::SetDamageReporter(nullptr); }

    // A file with attributes a, b and c, and the bytes of their record.
    std::string MakeFileWithRecord(std::vector<uint8>* bytes)
    {
        std::string path = MakeFile("file");
        ZNode node(path.c_str());
        for (const char* name : {"a", "b", "c"})
            EXPECT_EQ(node.WriteAttr(name, Z_INT32_TYPE, 0, "1234", 4), 4);
        *bytes = ReadBytes(RecordPathOf(path));
        return path;
    }
};

// Every attribute with its value, in the node's order.
std::vector<std::string> AttrsOf(ZNode& node)
{
    std::vector<std::string> attributes;
    for (const std::string& name : AttrNames(node)) {
        char value[64] = {};
        // The string is built from the returned size, so zero bytes inside a value survive into
        // the comparison. A failed read shows as a question mark instead of passing for an empty
        // value.
        ssize_t size = node.ReadAttr(name.c_str(), Z_RAW_TYPE, 0, value, sizeof(value));
        attributes.push_back(name + "=" + (size >= 0 ? std::string(value, size_t(size)) : "?"));
    }
    return attributes;
}

std::vector<std::string> AttrsOf(const std::string& path)
{
    ZNode node(path.c_str());
    return AttrsOf(node);
}

// Through the storage kit, so that the node's record goes too and no later node that gets
// the same number meets it.
void RemoveAllAttrs(const std::string& path)
{
    ZNode node(path.c_str());
    // AttrNames has finished its walk before the first removal, so removing does not disturb the
    // iteration.
    for (const std::string& name : AttrNames(node))
        EXPECT_EQ(node.RemoveAttr(name.c_str()), Z_OK) << name;
}

// Held changes end as the same changes made one by one would, and are seen by reads of the
// node holding them along the way, while the record is written once, at the commit.
TEST_F(SidecarStoreTest, HeldChangesEndAsChangesMadeOneByOneInOneRewrite)
{
    struct Step {
        const char* name;
        const char* value;  // null removes
        off_t_z offset;
    };
    // Overwriting keeps an attribute's place, while removing and writing it again moves it to the
    // end. So a and b are both re-added after c, and the order ends as c, b, a, gap. Writing XY at
    // offset 2 turns three into thXYe, and writing g at offset 3 of a new attribute fills the
    // first three bytes with zeros. No removal here empties the record, so the direct node
    // rewrites it at each of the ten steps.
    const Step steps[] = {
        {"a", "one", 0},   {"b", "two", 0}, {"a", "uno", 0},    {"b", nullptr, 0}, {"c", "three", 0},
        {"b", "again", 0}, {"c", "XY", 2},  {"a", nullptr, 0}, {"a", "last", 0},  {"gap", "g", 3},
    };
    RecordRewrites rewrites;
    // Without a working watch, the later counts of 0 would prove nothing.
    ASSERT_TRUE(rewrites.Watching());
    const std::string directPath = MakeFile("direct"), heldPath = MakeFile("held");
    ZNode direct(directPath.c_str()), held(heldPath.c_str());
    ASSERT_EQ(held.HoldAttrChanges(), Z_OK);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " " + (step.value ? step.value : "removed"));
        for (ZNode* node : {&direct, &held}) {
            if (step.value)
                ASSERT_EQ(node->WriteAttr(step.name, Z_RAW_TYPE, step.offset, step.value, strlen(step.value)),
                          ssize_t(strlen(step.value)));
            else
                ASSERT_EQ(node->RemoveAttr(step.name), Z_OK);
        }
        // Reads through the node that holds the changes, so it must see them before they are
        // written. The check on heldPath after the loop opens a new node and sees just what is on
        // disk.
        EXPECT_EQ(AttrsOf(held), AttrsOf(direct));
    }
    // Removing an unknown name fails at once, even while changes are held, rather than at the
    // commit.
    EXPECT_EQ(held.RemoveAttr("never written"), Z_ENTRY_NOT_FOUND);
    EXPECT_EQ(rewrites.Take(), std::size(steps)) << "one rewrite per change made directly, none held";
    EXPECT_TRUE(AttrsOf(heldPath).empty()) << "nothing written before the commit";

    ASSERT_EQ(held.CommitAttrChanges(), Z_OK);
    EXPECT_EQ(rewrites.Take(), 1u);
    EXPECT_EQ(AttrsOf(heldPath), AttrsOf(directPath));
    EXPECT_EQ(AttrsOf(heldPath),
              (std::vector<std::string>{"c=thXYe", "b=again", "a=last", std::string("gap=\0\0\0g", 8)}));

    // After the commit, changes are written at once again.
    ASSERT_EQ(held.WriteAttr("after", Z_RAW_TYPE, 0, "x", 1), 1);
    EXPECT_EQ(rewrites.Take(), 1u);
    // The first commit ended the holding, so this one has nothing to write: it succeeds without a
    // rewrite.
    EXPECT_EQ(held.CommitAttrChanges(), Z_OK);
    EXPECT_EQ(rewrites.Take(), 0u);
    RemoveAllAttrs(directPath);
    RemoveAllAttrs(heldPath);
}

// The commit applies the held changes to the record as it is then, so that changes made
// meanwhile through another handle survive; changes never committed are dropped.
TEST_F(SidecarStoreTest, HeldChangesGoOverTheRecordAsItIsAtTheCommit)
{
    const std::string path = MakeFile("file");
    ZNode first(path.c_str());
    ASSERT_EQ(first.WriteAttr("kept", Z_RAW_TYPE, 0, "k", 1), 1);
    ASSERT_EQ(first.HoldAttrChanges(), Z_OK);
    ASSERT_EQ(first.WriteAttr("held", Z_RAW_TYPE, 0, "h", 1), 1);
    ASSERT_EQ(first.RemoveAttr("kept"), Z_OK);
    // A second handle that holds nothing, so its change reaches the record at once, between the
    // hold and the commit.
    ASSERT_EQ(ZNode(path.c_str()).WriteAttr("meanwhile", Z_RAW_TYPE, 0, "m", 1), 1);
    const std::vector<std::string> expected = {"meanwhile=m", "held=h"};
    // The holding node already sees the other handle's change: its own changes are laid over the
    // current record, not over a copy from when the hold began. That puts meanwhile first and held
    // after it.
    EXPECT_EQ(AttrsOf(first), expected);
    ASSERT_EQ(first.CommitAttrChanges(), Z_OK);
    EXPECT_EQ(AttrsOf(path), expected);

    RecordRewrites rewrites;
    {
        // Leaves the scope without a commit, so both the write and the removal must vanish with
        // it.
        ZNode dropped(path.c_str());
        ASSERT_EQ(dropped.HoldAttrChanges(), Z_OK);
        ASSERT_EQ(dropped.WriteAttr("dropped", Z_RAW_TYPE, 0, "d", 1), 1);
        ASSERT_EQ(dropped.RemoveAttr("held"), Z_OK);
    }
    EXPECT_EQ(rewrites.Take(), 0u);
    EXPECT_EQ(AttrsOf(path), expected);
    RemoveAllAttrs(path);
}

// Each attribute in the record takes 2 + 1 + 4 + 4 + 4 = 15 bytes after a 24-byte header.
TEST_F(DamagedRecordTest, TheReadableAttributesAreKeptAndTheRecordSetAsideOnce)
{
    struct Damage {
        const char* what;
        void (*apply)(std::vector<uint8>* bytes);
        std::vector<std::string> kept;
    };
    // Three attributes make 24 + 3 * 15 = 69 bytes. Cutting 3 leaves c with one of its four value
    // bytes, so a and b remain. Byte 24 + 15 = 39 is the low byte of the second name's length;
    // 0xff makes it 255, far past the end, so just a remains. A stray byte after c loses no
    // attribute but still counts as damage. Byte 4 is the version in the header, and without a
    // valid header nothing is kept.
    const Damage damages[] = {
        {"cut inside the last attribute", [](std::vector<uint8>* b) { b->resize(b->size() - 3); }, {"a", "b"}},
        {"a broken second name", [](std::vector<uint8>* b) { (*b)[24 + 15] = 0xff; }, {"a"}},
        {"bytes after the last attribute", [](std::vector<uint8>* b) { b->push_back(7); }, {"a", "b", "c"}},
        {"a damaged header", [](std::vector<uint8>* b) { (*b)[4] = 9; }, {}},
        {"no record at all", [](std::vector<uint8>* b) { b->assign({'Z', 'A'}); }, {}},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::vector<uint8> bytes;
        std::string path = MakeFileWithRecord(&bytes);
        std::string record = RecordPathOf(path);
        damage.apply(&bytes);
        WriteBytes(record, bytes);
        gReports.clear();

        // Opened after the damage is in place, so the listing that follows is the first read to
        // meet it.
        ZNode node(path.c_str());
        EXPECT_EQ(AttrNames(node), damage.kept);
        attr_info info;
        for (const std::string& name : damage.kept)
            EXPECT_EQ(node.GetAttrInfo(name.c_str(), &info), Z_OK) << name;
        // The second listing must come from the repaired state; the single report checked next
        // shows that the damage was not met again.
        EXPECT_EQ(AttrNames(node), damage.kept) << "read again";
        ASSERT_EQ(gReports, (std::vector<std::string>{record + ".damaged " + std::to_string(damage.kept.size())}));
        // The copy set aside holds the damaged bytes unchanged, including what could not be read.
        EXPECT_EQ(ReadBytes(record + ".damaged"), bytes) << "set aside whole";

        // The store writes again, over what was kept.
        ASSERT_EQ(node.WriteAttr("d", Z_INT32_TYPE, 0, "5678", 4), 4);
        std::vector<std::string> now = damage.kept;
        now.push_back("d");
        EXPECT_EQ(AttrNames(node), now);
        EXPECT_EQ(gReports.size(), 1u);
        // Removing what is left deletes the record too. With the .damaged file also gone, the next
        // round can reuse the inode number and still find the plain .damaged name free.
        for (const std::string& name : now)
            ASSERT_EQ(node.RemoveAttr(name.c_str()), Z_OK);
        unlink((record + ".damaged").c_str());
        ASSERT_EQ(unlink(path.c_str()), 0);
    }
}

// A record damaged behind the back of a node holding changes is met at the commit and
// handled there as anywhere else: set aside and reported once, what can be read kept.
TEST_F(DamagedRecordTest, AHeldCommitSetsADamagedRecordAsideAndKeepsWhatCanBeRead)
{
    std::vector<uint8> bytes;
    std::string path = MakeFileWithRecord(&bytes);
    std::string record = RecordPathOf(path);
    ZNode node(path.c_str());
    ASSERT_EQ(node.HoldAttrChanges(), Z_OK);
    ASSERT_EQ(node.WriteAttr("d", Z_INT32_TYPE, 0, "5678", 4), 4);
    // Cuts into the value of c, the last attribute, after d was held but before it was written.
    bytes.resize(bytes.size() - 3);
    WriteBytes(record, bytes);
    ASSERT_EQ(node.CommitAttrChanges(), Z_OK);
    EXPECT_EQ(gReports, (std::vector<std::string>{record + ".damaged 2"}));
    EXPECT_EQ(ReadBytes(record + ".damaged"), bytes);
    ZNode again(path.c_str());
    // The held d goes after the two attributes that could be read; c is lost with its cut value.
    EXPECT_EQ(AttrNames(again), (std::vector<std::string>{"a", "b", "d"}));
    // Opening the file again reports nothing more, because the commit left a whole record in
    // place.
    EXPECT_EQ(gReports.size(), 1u);
    RemoveAllAttrs(path);
    unlink((record + ".damaged").c_str());
}

TEST_F(DamagedRecordTest, RecordsSetAsideEarlierAreKept)
{
    std::vector<uint8> bytes;
    std::string path = MakeFileWithRecord(&bytes);
    std::string record = RecordPathOf(path);
    // Both texts are far shorter than the 24-byte header, so no attribute can be read. Setting the
    // first aside frees the record's name for the second, whose copy must then get the suffix -2
    // instead of replacing the first.
    for (const char* damage : {"ZATR first", "ZATR second"}) {
        ASSERT_TRUE(WriteTestFile(record, damage));
        ZNode node(path.c_str());
        attr_info info;
        EXPECT_EQ(node.GetAttrInfo("a", &info), Z_ENTRY_NOT_FOUND);
    }
    EXPECT_EQ(ReadTestFile(record + ".damaged"), "ZATR first");
    EXPECT_EQ(ReadTestFile(record + ".damaged-2"), "ZATR second");
    EXPECT_EQ(gReports.size(), 2u);
}

// Saving a file by renaming a staged copy over it ends the old node, and its record with it.
TEST_F(SidecarStoreTest, ReplacingAFileDropsTheReplacedNodesRecord)
{
    std::string path = MakeFile("file");
    // Records of other tests may be present, so the checks below compare with this number rather
    // than with 0.
    size_t before = CountRecords();
    for (int save = 0; save < 3; save++) {
        ZStagedFile staged;
        ASSERT_EQ(staged.SetTo(path.c_str()), Z_OK);
        ASSERT_EQ(staged.File()->WriteAttr("save", Z_INT32_TYPE, 0, &save, 4), 4);
        ASSERT_EQ(staged.Commit(ZClobber::Yes), Z_OK);
        // Every save brings in a new node with its own record, so the count stays at one more than
        // before only if the replaced node's record goes.
        EXPECT_EQ(CountRecords(), before + 1) << "save " << save;
    }
    int32 last = -1;
    EXPECT_EQ(ZNode(path.c_str()).ReadAttr("save", Z_INT32_TYPE, 0, &last, 4), 4);
    EXPECT_EQ(last, 2);

    // A node that keeps another name keeps its record.
    std::string other = MakeFile("other");
    ASSERT_EQ(ZNode(other.c_str()).WriteAttr("kept", Z_INT32_TYPE, 0, "1234", 4), 4);
    // The hard link keeps the old node alive after the commit has replaced its first name.
    ASSERT_EQ(link(other.c_str(), Path("second name").c_str()), 0);
    // Taken before the commit, while the path still leads to the old node.
    std::string otherRecord = RecordPathOf(other);
    ZStagedFile staged;
    ASSERT_EQ(staged.SetTo(other.c_str()), Z_OK);
    ASSERT_EQ(staged.Commit(ZClobber::Yes), Z_OK);
    struct stat st;
    EXPECT_EQ(stat(otherRecord.c_str(), &st), 0);
}

// Every record is stamped with its node's birth time or, where the file system keeps none,
// with a digest of the node's file handle.
class RecordGuardTest : public SidecarStoreTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override { SidecarAttrStore::SetBirthTimesUsed(GetParam()); }
    // The choice of stamp is shared by the process, so the default has to be restored for the
    // tests that follow.
    void TearDown() override { SidecarAttrStore::SetBirthTimesUsed(true); }
};

INSTANTIATE_TEST_SUITE_P(Stamps, RecordGuardTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "BirthTime" : "NoBirthTime";
});

TEST_P(RecordGuardTest, TheNodesOwnRecordFollowsItThroughRenamesAndWrites)
{
    std::string path = MakeFile("file");
    ASSERT_EQ(ZNode(path.c_str()).WriteAttr("kept", Z_INT32_TYPE, 0, "1234", 4), 4);
    std::string moved = Path("moved");
    ASSERT_EQ(rename(path.c_str(), moved.c_str()), 0);
    // Writing, renaming and chmod change a file's times but not its inode, so a stamp taken from
    // the modification or change time would wrongly disown the record here.
    ASSERT_TRUE(WriteTestFile(moved, "new contents"));
    ASSERT_EQ(chmod(moved.c_str(), 0640), 0);
    attr_info info;
    EXPECT_EQ(ZNode(moved.c_str()).GetAttrInfo("kept", &info), Z_OK);
}

TEST_P(RecordGuardTest, ARecordLeftByAnEarlierNodeIsNotInherited)
{
    std::string path = MakeFile("file");
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        // Gone before the unlink, since a descriptor still open would keep the inode in use and
        // its number from being given out again.
        ZNode node(path.c_str());
        ASSERT_EQ(node.WriteAttr("old", Z_INT32_TYPE, 0, "1234", 4), 4);
    }
    // Has to be worked out while the file still exists, because the name is taken from its inode.
    std::string record = RecordPathOf(path);
    // Removed behind the storage kit's back, so the record stays; a new file may get the
    // same node number.
    ASSERT_EQ(unlink(path.c_str()), 0);
    MakeFile("file");
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // Either way the new node now finds a record under its own name that carries the old node's
    // stamp, so the checks below do not depend on how the file system hands out numbers.
    if (after.st_ino != before.st_ino) {
        // Reproduce the reuse by hand: the old record under the new node's name.
        ASSERT_EQ(rename(record.c_str(), RecordPathOf(path).c_str()), 0);
    }
    ZNode node(path.c_str());
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("old", &info), Z_ENTRY_NOT_FOUND);
    char name[Z_ATTR_NAME_LENGTH];
    EXPECT_EQ(node.GetNextAttrName(name), Z_ENTRY_NOT_FOUND);

    // Nor by changes held and written in one rewrite over it.
    ASSERT_EQ(node.HoldAttrChanges(), Z_OK);
    ASSERT_EQ(node.WriteAttr("new", Z_INT32_TYPE, 0, "5678", 4), 4);
    ASSERT_EQ(node.CommitAttrChanges(), Z_OK);
    ZNode again(path.c_str());
    // The commit must start from an empty set and not merge into the foreign record, or old would
    // come back here.
    EXPECT_EQ(AttrNames(again), std::vector<std::string>{"new"});
    RemoveAllAttrs(path);
}

// Covers a value with a zero byte, an empty value and a plain one. Encoded it takes 24 + 17 + 16 +
// 19 = 76 bytes.
SidecarRecord SampleRecord()
{
    SidecarRecord record;
    record.birthSeconds = 1700000000;
    record.birthNanoseconds = 42;
    record.attributes.push_back({"first", {Z_STRING_TYPE, {'a', 0}}});
    record.attributes.push_back({"second", {Z_RAW_TYPE, {}}});
    record.attributes.push_back({"third", {Z_INT32_TYPE, {1, 2, 3, 4}}});
    return record;
}

TEST(SidecarRecordTest, EncodesAndDecodesInOrder)
{
    std::vector<uint8> bytes = SampleRecord().Encode();
    SidecarRecord decoded;
    ASSERT_EQ(SidecarRecord::Decode(bytes.data(), bytes.size(), &decoded), Z_OK);
    EXPECT_EQ(decoded.birthSeconds, 1700000000);
    EXPECT_EQ(decoded.birthNanoseconds, 42u);
    ASSERT_EQ(decoded.attributes.size(), 3u);
    EXPECT_EQ(decoded.attributes[0].first, "first");
    EXPECT_EQ(decoded.attributes[2].second.type, Z_INT32_TYPE);
    EXPECT_EQ(decoded.attributes[2].second.data, (std::vector<uint8>{1, 2, 3, 4}));
}

TEST(SidecarRecordTest, EveryTruncationIsRefused)
{
    std::vector<uint8> bytes = SampleRecord().Encode();
    // Tries the lengths from 0 to one below the full size. Decode takes a record whole or not at
    // all: a cut in the last attribute must not hand out the earlier ones, unlike the store, which
    // keeps what can be read.
    for (size_t length = 0; length < bytes.size(); length++) {
        SidecarRecord decoded;
        EXPECT_EQ(SidecarRecord::Decode(bytes.data(), length, &decoded), Z_BAD_DATA) << length;
        EXPECT_TRUE(decoded.attributes.empty());
    }
    bytes.push_back(0);
    SidecarRecord decoded;
    EXPECT_EQ(SidecarRecord::Decode(bytes.data(), bytes.size(), &decoded), Z_BAD_DATA);
}

TEST(SidecarRecordTest, HostileFieldsAreRefused)
{
    std::vector<uint8> good = SampleRecord().Encode();
    struct Damage {
        const char* what;
        size_t offset;
        std::vector<uint8> bytes;
    };
    // Offsets: magic 0, version 4, birth 8..19, count 20, first name length 24, name 26.
    const Damage damages[] = {
        {"magic", 0, {'X'}},
        {"version", 4, {2}},
        {"huge count", 20, {0xff, 0xff, 0xff, 0xff}},
        {"empty name", 24, {0, 0}},
        {"name longer than the record", 24, {0xff, 0x00}},
        {"NUL in a name", 26, {0}},
        {"huge value size", 35, {0xff, 0xff, 0xff, 0x7f}},
    };
    for (const Damage& damage : damages) {
        std::vector<uint8> bytes = good;
        std::copy(damage.bytes.begin(), damage.bytes.end(), bytes.begin() + ptrdiff_t(damage.offset));
        SidecarRecord decoded;
        EXPECT_EQ(SidecarRecord::Decode(bytes.data(), bytes.size(), &decoded), Z_BAD_DATA) << damage.what;
    }
    SidecarRecord decoded;
    EXPECT_EQ(SidecarRecord::Decode(nullptr, 10, &decoded), Z_BAD_DATA);

    SidecarRecord twice = SampleRecord();
    // Encode writes the repeated name without complaint, so it is Decode that must refuse
    // duplicates.
    twice.attributes.push_back(twice.attributes[0]);
    std::vector<uint8> bytes = twice.Encode();
    EXPECT_EQ(SidecarRecord::Decode(bytes.data(), bytes.size(), &decoded), Z_BAD_DATA);
}

}  // namespace
