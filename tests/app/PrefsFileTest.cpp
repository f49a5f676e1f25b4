/*
 * Checks that settings kept as attributes of a file are read only where they fit, saved as a whole
 * or not at all, and kept through damage and a killed save. ReadPrefsFile works on a message that
 * is already filled: its fields decide which names and types count, and keep their values where no
 * attribute fits. Tests therefore start from a sample message, go through the file, and compare
 * flattened messages. One group runs under both attribute store modes; another fixes the sidecar
 * mode so that it can look at the record files themselves. The mode is set before a test touches
 * its settings file.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/PrefsFile.h"
#include "tests/app/PrefsTestSupport.h"
#include "tests/support/RecordRewrites.h"
#include "zel/storage/AttrBackend.h"
#include "zel/storage/NodeAttributes.h"
#include "zel/storage/SidecarAttrStore.h"

namespace {

namespace fs = std::filesystem;

// A small set of one field of each kind the settings hold.
ZMessage SampleFields()
{
    // Expected results start from this same sample and are changed with the Replace calls, so they
    // differ from it only in the values a test names.
    ZMessage fields;
    fields.AddBool("ShowImages", true);
    fields.AddBool("FullScreen", false);
    fields.AddInt32("MaxConnections", 3);
    fields.AddString("DefaultURL", "kiravo:Startup.html");
    fields.AddRect("DefaultBrowserWindowRect", ZRect(90, 32, 702, 600));
    return fields;
}

// The sample and 75 more settings, about as many as the program keeps; `seed` gives every
// value a different one.
ZMessage ManyFields(int32 seed)
{
    ZMessage fields = SampleFields();
    // Replaces the sample's value, so the total stays at 5 plus 25 times 3, which is 80 fields.
    fields.ReplaceInt32("MaxConnections", seed);
    for (int32 i = 0; i < 25; i++) {
        const std::string key = "Setting" + std::to_string(i);
        // Depends on whether i + seed is even, so seeds 0 and 1 give opposite values for each of
        // these.
        fields.AddBool((key + "Bool").c_str(), (i + seed) % 2 == 0);
        // With seed 1, Setting3Int is 2999 and Setting3Text is "bbb"; with seed 0 they are 3000
        // and "aaa". A set mixed from two saves therefore matches neither. Setting0Text is empty
        // for every seed, which also puts an empty string through each save.
        fields.AddInt32((key + "Int").c_str(), i * 1000 - seed);
        fields.AddString((key + "Text").c_str(), std::string(size_t(i), char('a' + seed)).c_str());
    }
    return fields;
}

std::vector<char> Flat(const ZMessage& message)
{
    // The buffer gets its exact size first. Comparing these bytes checks all fields of two
    // messages at once, including one that was added or lost.
    std::vector<char> bytes(size_t(message.FlattenedSize()));
    message.Flatten(bytes.data(), ssize_t(bytes.size()));
    return bytes;
}

std::set<std::string> AttrNameSet(const std::string& path)
{
    const std::vector<std::string> names = TestAttrNames(path);
    // A set, so tests do not depend on the order in which a store lists the names.
    return std::set<std::string>(names.begin(), names.end());
}

class PrefsFileTest : public testing::TestWithParam<AttrStoreMode> {
protected:
    void SetUp() override
    {
        // Comes first, so that everything the test stores afterwards goes through the chosen
        // store.
        set_attr_store_mode(GetParam());
        mHome.MakeKiravoFolder();
    }

    std::string Path() const { return mHome.SettingsFile(); }

    PrefsHome mHome;
};

INSTANTIATE_TEST_SUITE_P(BothAttributeStores, PrefsFileTest,
                         testing::Values(AttrStoreMode::Automatic, AttrStoreMode::SidecarOnly),
                         [](const testing::TestParamInfo<AttrStoreMode>& info) {
                             // Becomes the last part of each test's name, which may hold only
                             // letters, digits and underscores and must differ between the two
                             // modes.
                             return info.param == AttrStoreMode::Automatic ? "Automatic" : "SidecarOnly";
                         });

class SidecarPrefsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        set_attr_store_mode(AttrStoreMode::SidecarOnly);
        mHome.MakeKiravoFolder();
        // A test in this group damages a record on purpose; the empty reporter swallows the report
        // that would follow.
        SidecarAttrStore::SetDamageReporter([](const char*, size_t) {});
    }
    // Takes the empty reporter out again, so damage in later tests is not silenced by it.
    void TearDown() override { SidecarAttrStore::SetDamageReporter(nullptr); }

    std::string Path() const { return mHome.SettingsFile(); }
    std::string RecordFolder() const { return mHome.SettingsFolder() + "/zel/attributes"; }
    std::string RecordOf(const std::string& file) const
    {
        struct stat st;
        EXPECT_EQ(stat(file.c_str(), &st), 0);
        char name[64];
        // The record is named after the device and inode in hex: device 2049 and inode 255 give
        // "801-ff". It belongs to the file and not to the path, so a save that puts a new file in
        // place also changes the record's name, and this must be asked again after a save.
        snprintf(name, sizeof(name), "%" PRIx64 "-%" PRIx64, uint64(st.st_dev), uint64(st.st_ino));
        return RecordFolder() + "/" + name;
    }

    PrefsHome mHome;
};

struct AttrCase {
    const char* label;
    const char* name;
    type_code type;
    // The raw value as stored, so a case can hold sizes and contents that a normal save would not
    // produce.
    AttrBytes bytes;
    // What the field becomes; null when the attribute must be passed over.
    void (*expect)(ZMessage* fields);
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// A value counts only with the type of its field and a fitting size: one byte for a bool, four for
// an int32, sixteen for a rectangle, whose four floats must all be finite. A string needs a NUL
// and ends at the first, so the bytes a, b, 0, c, 0 read as "ab". One with kMaxPrefStringSize
// characters before its NUL is already too long.
const AttrCase kAttrCases[] = {
    {"bool false", "ShowImages", Z_BOOL_TYPE, BoolBytes(false), [](ZMessage* f) { f->ReplaceBool("ShowImages", false); }},
    {"bool of any non-zero byte", "FullScreen", Z_BOOL_TYPE, {0x80}, [](ZMessage* f) { f->ReplaceBool("FullScreen", true); }},
    {"bool of two bytes", "ShowImages", Z_BOOL_TYPE, {0, 0}, nullptr},
    {"bool of no bytes", "ShowImages", Z_BOOL_TYPE, {}, nullptr},
    {"int32", "MaxConnections", Z_INT32_TYPE, Int32Bytes(16), [](ZMessage* f) { f->ReplaceInt32("MaxConnections", 16); }},
    {"negative int32", "MaxConnections", Z_INT32_TYPE, Int32Bytes(-70000), [](ZMessage* f) { f->ReplaceInt32("MaxConnections", -70000); }},
    {"int32 of two bytes", "MaxConnections", Z_INT32_TYPE, {7, 0}, nullptr},
    {"int32 of eight bytes", "MaxConnections", Z_INT32_TYPE, {7, 0, 0, 0, 0, 0, 0, 0}, nullptr},
    {"string", "DefaultURL", Z_STRING_TYPE, StringBytes("http://example.com/"), [](ZMessage* f) { f->ReplaceString("DefaultURL", "http://example.com/"); }},
    {"empty string", "DefaultURL", Z_STRING_TYPE, StringBytes(""), [](ZMessage* f) { f->ReplaceString("DefaultURL", ""); }},
    {"string cut at its first NUL", "DefaultURL", Z_STRING_TYPE, {'a', 'b', 0, 'c', 0}, [](ZMessage* f) { f->ReplaceString("DefaultURL", "ab"); }},
    {"string without a final NUL", "DefaultURL", Z_STRING_TYPE, {'a', 'b', 'c'}, nullptr},
    {"string of no bytes", "DefaultURL", Z_STRING_TYPE, {}, nullptr},
    {"string over the size limit", "DefaultURL", Z_STRING_TYPE, StringBytes(std::string(kMaxPrefStringSize, 'x')), nullptr},
    {"rectangle", "DefaultBrowserWindowRect", Z_RECT_TYPE, RectBytes(1, 2.5f, 300, 400), [](ZMessage* f) { f->ReplaceRect("DefaultBrowserWindowRect", ZRect(1, 2.5f, 300, 400)); }},
    {"rectangle of three floats", "DefaultBrowserWindowRect", Z_RECT_TYPE, AttrBytes(12, 0), nullptr},
    {"rectangle with NaN", "DefaultBrowserWindowRect", Z_RECT_TYPE, RectBytes(0, kNaN, 10, 10), nullptr},
    {"rectangle with infinity", "DefaultBrowserWindowRect", Z_RECT_TYPE, RectBytes(0, 0, kInfinity, 10), nullptr},
    {"int32 key stored as string", "MaxConnections", Z_STRING_TYPE, StringBytes("5"), nullptr},
    {"bool key stored as int32", "ShowImages", Z_INT32_TYPE, Int32Bytes(0), nullptr},
    {"name that is no key", "NoSuchKey", Z_BOOL_TYPE, BoolBytes(false), nullptr},
};

TEST_P(PrefsFileTest, EachAttributeIsTakenOnlyWhenNameTypeAndSizeFit)
{
    for (const AttrCase& c : kAttrCases) {
        SCOPED_TRACE(c.label);
        // Each case starts without a file, so the attribute of the case before cannot affect it.
        // In the first round there is nothing to remove, which is no error.
        fs::remove(Path());
        ASSERT_TRUE(WriteTestAttr(Path(), c.name, c.type, c.bytes));
        ZMessage expected = SampleFields();
        // A null function leaves the expected message as the plain sample: the attribute is passed
        // over and the field keeps the value it had.
        if (c.expect != nullptr)
            c.expect(&expected);
        ZMessage fields = SampleFields();
        // Reading succeeds even when the only attribute does not fit; an unusable value is not an
        // error of the file.
        EXPECT_EQ(ReadPrefsFile(Path().c_str(), &fields), Z_OK);
        EXPECT_EQ(Flat(fields), Flat(expected));
    }
}

TEST_P(PrefsFileTest, AttributesPassedOverDoNotStopTheOthers)
{
    ASSERT_TRUE(WriteTestAttr(Path(), "MaxConnections", Z_STRING_TYPE, StringBytes("9")));
    ASSERT_TRUE(WriteTestAttr(Path(), "ShowImages", Z_BOOL_TYPE, {1, 1}));
    // A name that is no field, with a type no setting uses, put between the others so that reading
    // has to get past it.
    ASSERT_TRUE(WriteTestAttr(Path(), "Stranger", Z_RAW_TYPE, AttrBytes(100, 0xAB)));
    ASSERT_TRUE(WriteTestAttr(Path(), "DefaultURL", Z_STRING_TYPE, StringBytes("http://a.example/")));
    ASSERT_TRUE(WriteTestAttr(Path(), "FullScreen", Z_BOOL_TYPE, BoolBytes(true)));
    ZMessage fields = SampleFields();
    ASSERT_EQ(ReadPrefsFile(Path().c_str(), &fields), Z_OK);
    // The sample's own value: the attribute "9" is a string and does not fit the int32 field.
    EXPECT_EQ(fields.GetInt32("MaxConnections", 0), 3);
    EXPECT_TRUE(fields.GetBool("ShowImages", false));
    EXPECT_STREQ(fields.GetString("DefaultURL", ""), "http://a.example/");
    EXPECT_TRUE(fields.GetBool("FullScreen", false));
    // The stranger must not become a field of the message either.
    EXPECT_EQ(fields.CountNames(Z_ANY_TYPE), SampleFields().CountNames(Z_ANY_TYPE));
}

TEST_P(PrefsFileTest, MissingFileOrFolderReadsNothing)
{
    ZMessage fields = SampleFields();
    // A file that does not exist has an error of its own, which a caller can tell from other
    // failures; for the folder made next, any error will do.
    EXPECT_EQ(ReadPrefsFile(Path().c_str(), &fields), Z_ENTRY_NOT_FOUND);
    fs::create_directory(Path());
    EXPECT_NE(ReadPrefsFile(Path().c_str(), &fields), Z_OK);
    // Compared after both failed reads, so neither may have changed a field.
    EXPECT_EQ(Flat(fields), Flat(SampleFields()));
}

TEST_P(PrefsFileTest, WritesOneAttributeOfTheFieldsTypePerField)
{
    ASSERT_EQ(WritePrefsFile(Path().c_str(), SampleFields()), Z_OK);
    // Compares the whole set, so an extra attribute fails as well as one left out.
    EXPECT_EQ(AttrNameSet(Path()), (std::set<std::string>{"ShowImages", "FullScreen", "MaxConnections", "DefaultURL",
                                                           "DefaultBrowserWindowRect"}));
    // Spells out the stored bytes and does not rely on reading back, which could hide the same
    // mistake on both sides. An int32 is stored low byte first, so 3 becomes 3, 0, 0, 0.
    const struct {
        const char* name;
        type_code type;
        AttrBytes bytes;
    } expected[] = {
        {"ShowImages", Z_BOOL_TYPE, {1}},
        {"FullScreen", Z_BOOL_TYPE, {0}},
        {"MaxConnections", Z_INT32_TYPE, {3, 0, 0, 0}},
        {"DefaultURL", Z_STRING_TYPE, StringBytes("kiravo:Startup.html")},
        {"DefaultBrowserWindowRect", Z_RECT_TYPE, RectBytes(90, 32, 702, 600)},
    };
    for (const auto& attr : expected) {
        SCOPED_TRACE(attr.name);
        type_code type = 0;
        AttrBytes bytes;
        ASSERT_TRUE(ReadTestAttr(Path(), attr.name, &type, &bytes));
        EXPECT_EQ(type, attr.type);
        EXPECT_EQ(bytes, attr.bytes);
    }
    // All settings live in the attributes; the contents of the file stay empty.
    EXPECT_EQ(fs::file_size(Path()), 0u);
}

TEST_P(PrefsFileTest, WhatIsWrittenReadsBackTheSame)
{
    // Values at the awkward ends: a negative number, a string with a space, and a rectangle with a
    // negative fraction and a large coordinate, all of which must come back exactly.
    ZMessage changed = SampleFields();
    changed.ReplaceBool("ShowImages", false);
    changed.ReplaceInt32("MaxConnections", -1);
    changed.ReplaceString("DefaultURL", "file:///home/user/start page.html");
    changed.ReplaceRect("DefaultBrowserWindowRect", ZRect(-10.5f, 0, 1e6f, 20));
    ASSERT_EQ(WritePrefsFile(Path().c_str(), changed), Z_OK);
    // Filled with the sample and not with the changed values, so a changed field that was not
    // saved would show its old value.
    ZMessage fields = SampleFields();
    ASSERT_EQ(ReadPrefsFile(Path().c_str(), &fields), Z_OK);
    EXPECT_EQ(Flat(fields), Flat(changed));
}

TEST_P(PrefsFileTest, AttributesThatAreNoFieldsStayInTheFile)
{
    ASSERT_TRUE(WriteTestAttr(Path(), "Stranger", Z_RAW_TYPE, {1, 2, 3}));
    // The name is a field but the type is wrong. Saving replaces such an attribute with a bool,
    // while "Stranger", which is no field, is carried over.
    ASSERT_TRUE(WriteTestAttr(Path(), "ShowImages", Z_STRING_TYPE, StringBytes("yes")));
    ASSERT_EQ(WritePrefsFile(Path().c_str(), SampleFields()), Z_OK);
    type_code type = 0;
    AttrBytes bytes;
    ASSERT_TRUE(ReadTestAttr(Path(), "Stranger", &type, &bytes));
    EXPECT_EQ(type, Z_RAW_TYPE);
    EXPECT_EQ(bytes, (AttrBytes{1, 2, 3}));
    ASSERT_TRUE(ReadTestAttr(Path(), "ShowImages", &type, &bytes));
    EXPECT_EQ(type, Z_BOOL_TYPE);
    EXPECT_EQ(bytes, AttrBytes{1});
    // The five fields and the stranger; ShowImages exists once, not once for each type.
    EXPECT_EQ(AttrNameSet(Path()).size(), 6u);
}

TEST_P(PrefsFileTest, FailedWriteLeavesTheOldFileWhole)
{
    ZMessage saved = SampleFields();
    saved.ReplaceInt32("MaxConnections", 7);
    ASSERT_EQ(WritePrefsFile(Path().c_str(), saved), Z_OK);
    // Added after the good save, so the check at the end shows that the failed save did not drop
    // it either.
    ASSERT_TRUE(WriteTestAttr(Path(), "Stranger", Z_RAW_TYPE, {9}));
    struct stat before;
    ASSERT_EQ(stat(Path().c_str(), &before), 0);

    // A value no attribute store takes: the write fails part way through the new file.
    ZMessage unwritable = SampleFields();
    // A harmless change next to the one that fails: had the save written into the old file, this
    // value would show up there.
    unwritable.ReplaceBool("ShowImages", false);
    unwritable.ReplaceString("DefaultURL", std::string(kMaxAttrValueSize, 'x').c_str());
    EXPECT_NE(WritePrefsFile(Path().c_str(), unwritable), Z_OK);

    struct stat after;
    ASSERT_EQ(stat(Path().c_str(), &after), 0);
    // The same inode means the old file itself is still in place, not a copy with equal contents.
    EXPECT_EQ(after.st_ino, before.st_ino);
    ZMessage fields = SampleFields();
    // Set to 0 so that the 7 compared next can only have come from the file.
    fields.ReplaceInt32("MaxConnections", 0);
    ASSERT_EQ(ReadPrefsFile(Path().c_str(), &fields), Z_OK);
    EXPECT_EQ(Flat(fields), Flat(saved));
    EXPECT_EQ(AttrNameSet(Path()).count("Stranger"), 1u);
    // Nothing half written is left beside it or in the staging folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(mHome.KiravoFolder()), fs::directory_iterator()), 1);
    const std::string staging = mHome.SettingsFolder() + "/zel/staging";
    // The staging folder need not exist at all, but if it does it must be empty.
    EXPECT_TRUE(!fs::exists(staging) || fs::is_empty(staging));
}

TEST_P(PrefsFileTest, SettingsReachedThroughALinkKeepTheLink)
{
    const std::string target = mHome.KiravoFolder() + "/settings-real";
    ASSERT_TRUE(WriteTestAttr(target, "Stranger", Z_RAW_TYPE, {4}));
    fs::create_symlink(target, Path());
    ASSERT_EQ(WritePrefsFile(Path().c_str(), SampleFields()), Z_OK);
    // Renaming a new file onto the link's path would replace the link with a plain file, so the
    // save has to put its file where the link points.
    EXPECT_TRUE(fs::is_symlink(Path()));
    ZMessage fields = SampleFields();
    fields.ReplaceInt32("MaxConnections", 0);
    // Reads the target directly and not through the link, which proves that the settings arrived
    // there.
    ASSERT_EQ(ReadPrefsFile(target.c_str(), &fields), Z_OK);
    EXPECT_EQ(fields.GetInt32("MaxConnections", 0), 3);
    EXPECT_EQ(AttrNameSet(target).count("Stranger"), 1u);
}

// A damaged settings record (here cut inside its last attribute) keeps every value that can
// still be read, and the store keeps saving.
TEST_F(SidecarPrefsFileTest, ADamagedRecordKeepsWhatCanStillBeRead)
{
    ZMessage saved = SampleFields();
    saved.ReplaceBool("ShowImages", false);
    saved.ReplaceInt32("MaxConnections", 9);
    ASSERT_EQ(WritePrefsFile(Path().c_str(), saved), Z_OK);
    // Looked up after the save, because the record's name depends on the inode the save left in
    // place.
    const std::string record = RecordOf(Path());
    fs::resize_file(record, fs::file_size(record) - 2);

    // The sample says true and 3, so the false and 9 expected below can only come from the
    // shortened record.
    ZMessage fields = SampleFields();
    ASSERT_EQ(ReadPrefsFile(Path().c_str(), &fields), Z_OK);
    EXPECT_FALSE(fields.GetBool("ShowImages", true));
    EXPECT_EQ(fields.GetInt32("MaxConnections", 0), 9);
    // The damaged record is also kept under another name beside the usual one.
    EXPECT_TRUE(fs::exists(record + ".damaged"));

    // Saves what was read, with a new value, over the damaged state: the next read must give the
    // complete set again, including the field whose stored value was cut.
    fields.ReplaceString("DefaultURL", "file:///after.html");
    ASSERT_EQ(WritePrefsFile(Path().c_str(), fields), Z_OK);
    ZMessage again = SampleFields();
    ASSERT_EQ(ReadPrefsFile(Path().c_str(), &again), Z_OK);
    EXPECT_EQ(Flat(again), Flat(fields));
}

TEST_F(SidecarPrefsFileTest, EverySaveLeavesOneRecord)
{
    for (int32 save = 0; save < 4; save++) {
        ZMessage fields = SampleFields();
        fields.ReplaceInt32("MaxConnections", save);
        ASSERT_EQ(WritePrefsFile(Path().c_str(), fields), Z_OK);
    }
    // A save puts a new file in place with a record of its own, so the record of the file it
    // replaces has to go; otherwise four saves could leave four records. The count takes in any
    // other file left in the folder too.
    EXPECT_EQ(std::distance(fs::directory_iterator(RecordFolder()), fs::directory_iterator()), 1);
}

// However many settings there are, a save rewrites the record of the new file once; what it
// saved reads back exactly, with the attributes other programs keep there.
TEST_F(SidecarPrefsFileTest, ASaveRewritesTheRecordOnce)
{
    // Written before the watch begins, so this rewrite is not counted with those of the save.
    ASSERT_TRUE(WriteTestAttr(Path(), "Stranger", Z_RAW_TYPE, {1, 2, 3}));
    RecordRewrites rewrites;
    ASSERT_TRUE(rewrites.Watching());
    const ZMessage saved = ManyFields(0);
    ASSERT_EQ(WritePrefsFile(Path().c_str(), saved), Z_OK);
    // One rewrite for all 80 settings and the stranger together; storing them one by one would
    // rewrite the record for each attribute.
    EXPECT_EQ(rewrites.Take(), 1u);

    // Starts from the other seed, so a setting missing from the record would keep a value that
    // differs from the saved one.
    ZMessage fields = ManyFields(1);
    ASSERT_EQ(ReadPrefsFile(Path().c_str(), &fields), Z_OK);
    EXPECT_EQ(Flat(fields), Flat(saved));
    type_code type = 0;
    AttrBytes bytes;
    ASSERT_TRUE(ReadTestAttr(Path(), "Stranger", &type, &bytes));
    EXPECT_EQ(type, Z_RAW_TYPE);
    EXPECT_EQ(bytes, (AttrBytes{1, 2, 3}));
    // The 80 settings and the stranger, 81 names in all.
    EXPECT_EQ(AttrNameSet(Path()).size(), size_t(saved.CountNames(Z_ANY_TYPE)) + 1);
}

// A save killed part way (each round at another point of the saves that follow the first)
// leaves the settings of one save whole, never a mix of two or a file without its record, and
// the next save is whole.
TEST_F(SidecarPrefsFileTest, ASaveKilledPartWayLeavesOneWholeSet)
{
    const ZMessage sets[2] = {ManyFields(0), ManyFields(1)};
    // The child's saves must have a whole set to replace, so that even the earliest kill finds
    // complete settings on disk.
    ASSERT_EQ(WritePrefsFile(Path().c_str(), sets[0]), Z_OK);
    for (int round = 0; round < 40; round++) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            // Saves without end, switching between the sets: save 1 writes sets[1], save 2 writes
            // sets[0]. Only the kill ends the loop, unless a save fails.
            for (int save = 1;; save++) {
                // Leaves with _exit, so the child does not run the cleanup of the test program it
                // was forked from.
                if (WritePrefsFile(Path().c_str(), sets[save % 2]) != Z_OK)
                    _exit(1);
                // Tells the parent that the first save is done. The wait starts from here, so the
                // time the fork takes does not count towards the point of the kill.
                if (save == 1 && write(ready[1], "s", 1) != 1)
                    _exit(1);
            }
        }
        // With its own copy of the write end closed, the parent's read returns 0 if the child ends
        // early, where it would otherwise block forever.
        close(ready[1]);
        char byte;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // Spreads the kills over 0 to 2999 microseconds: round 1 waits 97, round 30 waits 2910,
        // and round 31 starts over at 7.
        usleep(useconds_t(round * 97 % 3000));  // up to about one save
        kill(child, SIGKILL);
        int status = 0;
        // Once this returns the child is gone and can no longer write, so the file read next does
        // not change.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child whose save failed has left through _exit(1) and was not ended by the signal.
        EXPECT_TRUE(WIFSIGNALED(status)) << "the saves failed in round " << round;

        // Seed 2 gives numbers and letters found in neither set, so settings that were lost match
        // neither of them.
        ZMessage fields = ManyFields(2);
        ASSERT_EQ(ReadPrefsFile(Path().c_str(), &fields), Z_OK);
        EXPECT_TRUE(Flat(fields) == Flat(sets[0]) || Flat(fields) == Flat(sets[1])) << "round " << round;
    }
    // Saves once more over whatever the last kill left behind; such remains must not hinder it.
    ASSERT_EQ(WritePrefsFile(Path().c_str(), sets[1]), Z_OK);
    ZMessage fields = ManyFields(2);
    ASSERT_EQ(ReadPrefsFile(Path().c_str(), &fields), Z_OK);
    EXPECT_EQ(Flat(fields), Flat(sets[1]));
}

// Values other programs put on the settings file, however short, come through a save
// unchanged (user attributes shorter than a type code have none).
TEST(PrefsFileForeignTest, ForeignExtendedAttributesAreCopiedByteForByte)
{
    PrefsHome home;
    home.MakeKiravoFolder();
    const std::string path = home.SettingsFile();
    // The file has to exist before the save, as the attributes are set on it directly and not
    // through the attribute store.
    ASSERT_TRUE(WriteTestFile(path, ""));
    // Lengths from 0 to 5 bytes, on both sides of the four that a type code takes. The last value
    // starts with a NUL, so its length is given; as a plain C string it would be empty.
    const std::vector<std::string> values = {"", "a", "ab", "abc", "abcd", std::string("\0\1\2\3\4", 5)};
    for (size_t i = 0; i < values.size(); i++) {
        const std::string name = "user.foreign" + std::to_string(i);
        // Not every file system takes user attributes; without them there is nothing to test,
        // which is a skip and not a failure.
        if (setxattr(path.c_str(), name.c_str(), values[i].data(), values[i].size(), 0) != 0)
            GTEST_SKIP() << "no user extended attributes here";
    }
    ASSERT_EQ(WritePrefsFile(path.c_str(), SampleFields()), Z_OK);
    for (size_t i = 0; i < values.size(); i++) {
        const std::string name = "user.foreign" + std::to_string(i);
        char buffer[16];
        const ssize_t size = getxattr(path.c_str(), name.c_str(), buffer, sizeof(buffer));
        // Size 0 is right for the empty value, while a lost attribute gives -1. The longest value
        // has 5 bytes, so the buffer of 16 holds them all, and one that had grown by a few bytes
        // would still be read and compared.
        ASSERT_GE(size, 0) << name;
        EXPECT_EQ(std::string(buffer, size_t(size)), values[i]) << name;
    }
}

}  // namespace
