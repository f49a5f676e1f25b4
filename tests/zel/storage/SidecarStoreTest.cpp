#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/SidecarRecord.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZNode.h"
#include "zel/storage/ZPath.h"
#include "zel/support/TypeConstants.h"

namespace {

class SidecarStoreTest : public StorageTest {
protected:
    SidecarStoreTest() : mMode(AttrStoreMode::SidecarOnly) {}

    std::string RecordPathOf(const std::string& file)
    {
        struct stat st;
        EXPECT_EQ(stat(file.c_str(), &st), 0);
        ZPath settings;
        find_directory(Z_USER_SETTINGS_DIRECTORY, &settings);
        char name[64];
        snprintf(name, sizeof(name), "%" PRIx64 "-%" PRIx64, uint64(st.st_dev), uint64(st.st_ino));
        return std::string(settings.Path()) + "/zel/attributes/" + name;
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
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(node.RemoveAttr("a"), Z_OK);
    EXPECT_NE(stat(record.c_str(), &st), 0);
}

TEST_F(SidecarStoreTest, ADamagedRecordIsAnErrorUntilTheNextWrite)
{
    std::string path = MakeFile("file");
    ZNode node(path.c_str());
    ASSERT_EQ(node.WriteAttr("a", Z_INT32_TYPE, 0, "1234", 4), 4);
    std::string record = RecordPathOf(path);
    ASSERT_TRUE(WriteTestFile(record, "ZATR garbage"));
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("a", &info), Z_BAD_DATA);
    char name[Z_ATTR_NAME_LENGTH];
    EXPECT_EQ(node.GetNextAttrName(name), Z_BAD_DATA);

    ASSERT_EQ(node.WriteAttr("b", Z_INT32_TYPE, 0, "5678", 4), 4);
    EXPECT_EQ(node.GetAttrInfo("b", &info), Z_OK);
    EXPECT_EQ(node.GetAttrInfo("a", &info), Z_ENTRY_NOT_FOUND);
    EXPECT_EQ(ReadTestFile(record + ".damaged"), "ZATR garbage");
}

TEST_F(SidecarStoreTest, ARecordLeftByAnEarlierNodeIsNotInherited)
{
    std::string path = MakeFile("file");
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        ZNode node(path.c_str());
        ASSERT_EQ(node.WriteAttr("old", Z_INT32_TYPE, 0, "1234", 4), 4);
    }
    std::string record = RecordPathOf(path);
    // Removed behind the storage kit's back, so the record stays; a new file may get the
    // same node number.
    ASSERT_EQ(unlink(path.c_str()), 0);
    MakeFile("file");
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    if (after.st_ino != before.st_ino) {
        // Reproduce the reuse by hand: the old record under the new node's name.
        ASSERT_EQ(rename(record.c_str(), RecordPathOf(path).c_str()), 0);
    }
    ZNode node(path.c_str());
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("old", &info), Z_ENTRY_NOT_FOUND);
    char name[Z_ATTR_NAME_LENGTH];
    EXPECT_EQ(node.GetNextAttrName(name), Z_ENTRY_NOT_FOUND);
}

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
    twice.attributes.push_back(twice.attributes[0]);
    std::vector<uint8> bytes = twice.Encode();
    EXPECT_EQ(SidecarRecord::Decode(bytes.data(), bytes.size(), &decoded), Z_BAD_DATA);
}

}  // namespace
