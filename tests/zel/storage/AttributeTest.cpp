/*
 * Checks typed attributes on files, folders and a FIFO through ZNode, and then where their bytes
 * are stored. The parameterised fixture runs each of its tests once in automatic mode and once
 * with the sidecar store alone, so callers must see the same results from both. The second fixture
 * looks below ZNode with the Linux extended attribute calls, to see which store a value went to.
 * Several tests write through one node object and read through another opened on the same path, so
 * the reader cannot rely on anything the writer remembers.
 */
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNode.h"
#include "zel/support/TypeConstants.h"

namespace {

// Every attribute test runs on both back ends.
class AttributeTest : public StorageTest, public testing::WithParamInterface<AttrStoreMode> {
protected:
    AttributeTest() : mMode(GetParam()) {}

    // Asks for type and size first, then reads the value in one call with exactly that size. A
    // short read or an error code fails the comparison, so callers can compare the returned bytes
    // directly.
    std::vector<uint8> ReadWhole(const ZNode& node, const char* name)
    {
        attr_info info;
        EXPECT_EQ(node.GetAttrInfo(name, &info), Z_OK) << name;
        std::vector<uint8> bytes(size_t(info.size));
        EXPECT_EQ(node.ReadAttr(name, info.type, 0, bytes.data(), bytes.size()), ssize_t(bytes.size())) << name;
        return bytes;
    }

    // Rewinds first, so the result holds the current names however far an earlier listing got. It
    // leaves the node's listing at its end, which RemovingAndListing relies on.
    std::vector<std::string> Names(ZNode& node)
    {
        std::vector<std::string> names;
        char name[Z_ATTR_NAME_LENGTH];
        node.RewindAttrs();
        while (node.GetNextAttrName(name) == Z_OK)
            names.push_back(name);
        return names;
    }

    // Lives as long as the fixture, so the chosen store is in force from before the test body
    // until after it.
    ScopedAttrStoreMode mMode;
};

// One attribute as it should come back; bytes is the exact stored value, with the terminating null
// where the type is text.
struct TypedValue {
    const char* name;
    type_code type;
    std::vector<uint8> bytes;
};

// Copies the object's memory as it stands, in the machine's own byte order, so T must be a type
// that can be copied with memcpy.
template <typename T>
std::vector<uint8> BytesOf(T value)
{
    std::vector<uint8> bytes(sizeof(T));
    memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Packs the floats one after another without padding, so the four of a rect give 16 bytes.
std::vector<uint8> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8> bytes;
    for (float value : values) {
        std::vector<uint8> one = BytesOf(value);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// The terminating null is part of the value: "yes" gives four bytes and "" gives one.
std::vector<uint8> TextBytes(const char* text)
{
    return std::vector<uint8>(text, text + strlen(text) + 1);
}

// Built once and shared, so writing, reading back and listing all go by the same table. Besides
// the plain types it holds the awkward cases: names with a colon, a space or a non-ASCII letter,
// raw data with zeros inside, an empty string that still has one byte, and a value with no bytes
// at all.
const std::vector<TypedValue>& EveryType()
{
    static const std::vector<TypedValue> values = {
        {"bool", Z_BOOL_TYPE, {1}},
        {"int8", Z_INT8_TYPE, BytesOf<int8>(-5)},
        {"int16", Z_INT16_TYPE, BytesOf<int16>(-1234)},
        {"int32", Z_INT32_TYPE, BytesOf<int32>(-123456789)},
        {"int64", Z_INT64_TYPE, BytesOf<int64>(-1234567890123LL)},
        {"uint8", Z_UINT8_TYPE, BytesOf<uint8>(250)},
        {"uint16", Z_UINT16_TYPE, BytesOf<uint16>(65000)},
        {"uint32", Z_UINT32_TYPE, BytesOf<uint32>(4000000000u)},
        {"uint64", Z_UINT64_TYPE, BytesOf<uint64>(18000000000000000000ull)},
        {"float", Z_FLOAT_TYPE, BytesOf<float>(2.5f)},
        {"double", Z_DOUBLE_TYPE, BytesOf<double>(-0.125)},
        {"time", Z_TIME_TYPE, BytesOf<int64>(1700000000)},
        {"off_t", Z_OFF_T_TYPE, BytesOf<int64>(1LL << 40)},
        {"size_t", Z_SIZE_T_TYPE, BytesOf<uint64>(77)},
        {"rect", Z_RECT_TYPE, FloatBytes({1, 2, 3, 4})},
        {"point", Z_POINT_TYPE, FloatBytes({5, 6})},
        {"rgb", Z_RGB_COLOR_TYPE, {10, 20, 30, 255}},
        {"META:url", Z_STRING_TYPE, TextBytes("http://example.com/a b")},
        {"ZELOS:TYPE", Z_MIME_STRING_TYPE, TextBytes("application/x-vnd.Zel-bookmark")},
        {"utf8 name \xc3\xa9", Z_STRING_TYPE, TextBytes("caf\xc3\xa9")},
        {"empty string", Z_STRING_TYPE, TextBytes("")},
        {"raw", Z_RAW_TYPE, {0, 1, 2, 0, 255, 0}},
        {"no bytes", 'NONE', {}},
        {"message", Z_MESSAGE_TYPE, {'Z', 'M', 'S', 'G', 1, 0, 0, 0}},
    };
    return values;
}

TEST_P(AttributeTest, EveryTypeRoundTrips)
{
    ZFile file(MakeFile("record").c_str(), Z_READ_WRITE);
    for (const TypedValue& value : EveryType()) {
        EXPECT_EQ(file.WriteAttr(value.name, value.type, 0, value.bytes.data(), value.bytes.size()),
                  ssize_t(value.bytes.size()))
            << value.name;
    }
    ZNode reader(Path("record").c_str());
    for (const TypedValue& value : EveryType()) {
        attr_info info;
        ASSERT_EQ(reader.GetAttrInfo(value.name, &info), Z_OK) << value.name;
        EXPECT_EQ(info.type, value.type) << value.name;
        EXPECT_EQ(info.size, off_t_z(value.bytes.size())) << value.name;
        EXPECT_EQ(ReadWhole(reader, value.name), value.bytes) << value.name;
    }
    std::vector<std::string> names = Names(reader);
    // The names in the table are all different, so an equal count together with the search below
    // proves that nothing is missing, doubled or added, without assuming an order.
    EXPECT_EQ(names.size(), EveryType().size());
    for (const TypedValue& value : EveryType())
        EXPECT_NE(std::find(names.begin(), names.end(), value.name), names.end()) << value.name;
}

TEST_P(AttributeTest, ReadsFromAnOffsetAndAtMostTheBuffer)
{
    ZNode node(MakeFile("file").c_str());
    ASSERT_EQ(node.WriteAttr("text", Z_STRING_TYPE, 0, "abcdef", 6), 6);
    // Zero-filled because the stored text has no terminating null; the comparison with "cde" finds
    // its end in these zeros.
    char buffer[8] = {};
    EXPECT_EQ(node.ReadAttr("text", Z_STRING_TYPE, 2, buffer, 3), 3);
    EXPECT_STREQ(buffer, "cde");
    // Six bytes are stored, so from offset 4 only two remain although the buffer takes eight. At
    // the end (6) or far past it (100) a read gives 0 bytes and no error, while a negative offset
    // is refused.
    EXPECT_EQ(node.ReadAttr("text", Z_STRING_TYPE, 4, buffer, sizeof(buffer)), 2);
    EXPECT_EQ(node.ReadAttr("text", Z_STRING_TYPE, 6, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(node.ReadAttr("text", Z_STRING_TYPE, 100, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(node.ReadAttr("text", Z_STRING_TYPE, -1, buffer, sizeof(buffer)), Z_BAD_VALUE);
    EXPECT_EQ(node.ReadAttr("missing", Z_STRING_TYPE, 0, buffer, sizeof(buffer)), Z_ENTRY_NOT_FOUND);
}

TEST_P(AttributeTest, WritingAtAnOffsetKeepsWhatCameBefore)
{
    ZNode node(MakeFile("file").c_str());
    ASSERT_EQ(node.WriteAttr("a", Z_RAW_TYPE, 0, "hello", 5), 5);
    // Bytes 0 to 2 ("hel") stay, and seven bytes from offset 3 overwrite "lo" and extend the value
    // from 5 to 10. The type given with this later write replaces the earlier one.
    ASSERT_EQ(node.WriteAttr("a", Z_STRING_TYPE, 3, "LOWORLD", 7), 7);
    std::vector<uint8> expected = {'h', 'e', 'l', 'L', 'O', 'W', 'O', 'R', 'L', 'D'};
    EXPECT_EQ(ReadWhole(node, "a"), expected);
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("a", &info), Z_OK);
    EXPECT_EQ(info.type, Z_STRING_TYPE);

    // The attribute does not exist yet, so the two bytes before the offset are filled with zeros.
    ASSERT_EQ(node.WriteAttr("gap", Z_RAW_TYPE, 2, "x", 1), 1);
    EXPECT_EQ(ReadWhole(node, "gap"), (std::vector<uint8>{0, 0, 'x'}));

    // A write at offset 0 replaces the whole value: the ten bytes shrink to two instead of keeping
    // a tail after "hi".
    ASSERT_EQ(node.WriteAttr("a", Z_RAW_TYPE, 0, "hi", 2), 2);
    EXPECT_EQ(ReadWhole(node, "a"), (std::vector<uint8>{'h', 'i'}));
}

TEST_P(AttributeTest, RemovingAndListing)
{
    ZNode node(MakeFile("file").c_str());
    for (const char* name : {"one", "two", "three"})
        ASSERT_EQ(node.WriteAttr(name, Z_INT32_TYPE, 0, "1234", 4), 4);
    char name[Z_ATTR_NAME_LENGTH];
    // Reading one name puts the listing in progress before the set of names changes.
    ASSERT_EQ(node.GetNextAttrName(name), Z_OK);
    ASSERT_EQ(node.RemoveAttr("two"), Z_OK);
    EXPECT_EQ(node.RemoveAttr("two"), Z_ENTRY_NOT_FOUND);
    // A listing in progress keeps the names it started with; a rewind takes the new ones.
    int listed = 1;
    while (node.GetNextAttrName(name) == Z_OK)
        listed++;
    // One name was read before the removal and two follow it; the removed name still counts,
    // whichever came first.
    EXPECT_EQ(listed, 3);
    std::vector<std::string> names = Names(node);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "three"}));
    // Names() ran this listing to its end, and a further call keeps saying so instead of starting
    // over.
    EXPECT_EQ(node.GetNextAttrName(name), Z_ENTRY_NOT_FOUND);
}

TEST_P(AttributeTest, BadNamesAndArguments)
{
    ZNode node(MakeFile("file").c_str());
    // Z_ATTR_NAME_LENGTH includes the terminating null, so the longest legal name has one
    // character less and still fits a name buffer of that size.
    std::string longest(Z_ATTR_NAME_LENGTH - 1, 'n');
    EXPECT_EQ(node.WriteAttr(longest.c_str(), Z_RAW_TYPE, 0, "x", 1), 1);
    EXPECT_EQ(ReadWhole(node, longest.c_str()), (std::vector<uint8>{'x'}));
    EXPECT_EQ(Names(node), (std::vector<std::string>{longest}));
    std::string tooLong(Z_ATTR_NAME_LENGTH, 'n');
    EXPECT_EQ(node.WriteAttr(tooLong.c_str(), Z_RAW_TYPE, 0, "x", 1), Z_NAME_TOO_LONG);
    EXPECT_EQ(node.WriteAttr("", Z_RAW_TYPE, 0, "x", 1), Z_BAD_VALUE);
    EXPECT_EQ(node.WriteAttr(nullptr, Z_RAW_TYPE, 0, "x", 1), Z_BAD_VALUE);
    EXPECT_EQ(node.WriteAttr("a", Z_RAW_TYPE, 0, nullptr, 1), Z_BAD_VALUE);
    EXPECT_EQ(node.WriteAttr("a", Z_RAW_TYPE, -1, "x", 1), Z_BAD_VALUE);
    // Both writes to "a" were refused, so it does not exist; the null pointer is reported ahead of
    // the missing name.
    EXPECT_EQ(node.GetAttrInfo("a", nullptr), Z_BAD_VALUE);
    ZNode unset;
    EXPECT_EQ(unset.WriteAttr("a", Z_RAW_TYPE, 0, "x", 1), Z_NO_INIT);
    // An unset node answers Z_NO_INIT even with a null buffer, so that check comes first.
    EXPECT_EQ(unset.GetNextAttrName(nullptr), Z_NO_INIT);
}

TEST_P(AttributeTest, LargeValuesAreKept)
{
    // Larger than an ext4 block and than Linux's limit for one extended attribute.
    for (size_t size : {size_t(8000), size_t(200000)}) {
        ZNode node(MakeFile("big" + std::to_string(size)).c_str());
        std::vector<uint8> value(size);
        // As 7 shares no factor with 256, the pattern runs through all 256 byte values before it
        // repeats, and data shifted by less than that shows up in the comparison.
        for (size_t i = 0; i < size; i++)
            value[i] = uint8(i * 7);
        ASSERT_EQ(node.WriteAttr("big", Z_RAW_TYPE, 0, value.data(), size), ssize_t(size));
        // In automatic mode the 200000-byte value cannot be an extended attribute while this one
        // can, so the listing below has to join both stores and give each name once.
        ASSERT_EQ(node.WriteAttr("small", Z_INT32_TYPE, 0, "abcd", 4), 4);
        ZNode reader(Path("big" + std::to_string(size)).c_str());
        EXPECT_EQ(ReadWhole(reader, "big"), value);
        std::vector<std::string> names = Names(reader);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"big", "small"}));
    }
}

TEST_P(AttributeTest, AttributesFollowTheNodeThroughMoves)
{
    ZNode node(MakeFile("before").c_str());
    // Size 4 counts the terminating null, to match TextBytes("yes").
    ASSERT_EQ(node.WriteAttr("kept", Z_STRING_TYPE, 0, "yes", 4), 4);
    node.Unset();
    ASSERT_EQ(mkdir(Path("elsewhere").c_str(), 0700), 0);
    // A rename keeps the node and changes only its path, so values stored under the old path would
    // be lost here.
    ASSERT_EQ(rename(Path("before").c_str(), Path("elsewhere/after").c_str()), 0);
    ZNode moved(Path("elsewhere/after").c_str());
    EXPECT_EQ(ReadWhole(moved, "kept"), TextBytes("yes"));
}

TEST_P(AttributeTest, FoldersCarryAttributesToo)
{
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    ZNode folder(Path("folder").c_str());
    ASSERT_EQ(folder.WriteAttr("note", Z_STRING_TYPE, 0, "hi", 3), 3);
    EXPECT_EQ(ReadWhole(folder, "note"), TextBytes("hi"));
}

TEST_P(AttributeTest, ARemovedNodeLeavesNoAttributesForItsSuccessor)
{
    // File systems reuse node numbers; a new file must not inherit the old one's attributes.
    for (int round = 0; round < 20; round++) {
        std::string path = MakeFile("reused");
        ZNode node(path.c_str());
        attr_info info;
        // From the second round on, a value left behind by the removed file would be found here if
        // its node number came back.
        ASSERT_EQ(node.GetAttrInfo("owner", &info), Z_ENTRY_NOT_FOUND) << "round " << round;
        ASSERT_EQ(node.WriteAttr("owner", Z_INT32_TYPE, 0, &round, sizeof(round)), ssize_t(sizeof(round)));
        // Let go before the removal, because a file still held open keeps its node number from
        // being used again.
        node.Unset();
        ASSERT_EQ(ZEntry(path.c_str()).Remove(), Z_OK);
    }
}

// BackEndName labels the two runs, so a failure tells which store it happened in.
INSTANTIATE_TEST_SUITE_P(BothBackEnds, AttributeTest,
                         testing::Values(AttrStoreMode::Automatic, AttrStoreMode::SidecarOnly), BackEndName);

// Sets no mode of its own: these tests count on the default one, which tries extended attributes
// first and falls back to the sidecar store.
class AttributeBackEndTest : public StorageTest {
protected:
    // A null buffer of size 0 only asks for the length, so even an empty value counts as present.
    // The l variant looks at a link itself and not at its target, and "user." is the namespace
    // Linux gives to ordinary programs.
    static bool HasXattrOn(const std::string& path, const std::string& name)
    {
        return lgetxattr(path.c_str(), ("user." + name).c_str(), nullptr, 0) >= 0;
    }
};

TEST_F(AttributeBackEndTest, ExtendedAttributesCarryTheTypeCodeFirst)
{
    std::string path = MakeFile("file");
    ZNode node(path.c_str());
    ASSERT_EQ(node.WriteAttr("META:url", Z_STRING_TYPE, 0, "u", 2), 2);
    char raw[16];
    ssize_t size = getxattr(path.c_str(), "user.META:url", raw, sizeof(raw));
    // Four bytes of type code and the two of the value, 'u' and its null, make six.
    ASSERT_EQ(size, 6);
    EXPECT_EQ(std::string(raw, 4), "CSTR");
    // The explicit length keeps the null in the expected string, which would otherwise end after
    // the 'u'.
    EXPECT_EQ(std::string(raw + 4, 2), std::string("u\0", 2));
}

TEST_F(AttributeBackEndTest, ForeignShortAttributesReadAsRawData)
{
    std::string path = MakeFile("file");
    // Set behind ZNode's back, and too short to begin with a four-byte type code, so both bytes
    // have to count as data.
    ASSERT_EQ(setxattr(path.c_str(), "user.x", "ab", 2, 0), 0);
    ZNode node(path.c_str());
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("x", &info), Z_OK);
    EXPECT_EQ(info.type, Z_RAW_TYPE);
    EXPECT_EQ(info.size, 2);
}

TEST_F(AttributeBackEndTest, NodesRefusingExtendedAttributesUseTheSidecarStore)
{
    // Linux allows user extended attributes only on files and folders; a FIFO stands in for
    // a file system that refuses them.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // No writer has the FIFO open, so an open that waited for one would hang the test here.
    ZNode node(Path("fifo").c_str());
    ASSERT_EQ(node.InitCheck(), Z_OK);
    ASSERT_EQ(node.WriteAttr("kept", Z_INT32_TYPE, 0, "1234", 4), 4);
    // The write succeeded without leaving an extended attribute, so the value is in the sidecar
    // store; reading, listing and removing must all find it there.
    EXPECT_FALSE(HasXattrOn(Path("fifo"), "kept"));
    char buffer[4];
    EXPECT_EQ(node.ReadAttr("kept", Z_INT32_TYPE, 0, buffer, 4), 4);
    char name[Z_ATTR_NAME_LENGTH];
    ASSERT_EQ(node.GetNextAttrName(name), Z_OK);
    EXPECT_STREQ(name, "kept");
    EXPECT_EQ(node.RemoveAttr("kept"), Z_OK);
    EXPECT_EQ(node.ReadAttr("kept", Z_INT32_TYPE, 0, buffer, 4), Z_ENTRY_NOT_FOUND);
}

TEST_F(AttributeBackEndTest, ANameLivesInOnePlaceOnly)
{
    std::string path = MakeFile("file");
    ZNode node(path.c_str());
    std::vector<uint8> big(100000, 'b');
    // Too large for an extended attribute: it goes to the sidecar store.
    ASSERT_EQ(node.WriteAttr("v", Z_RAW_TYPE, 0, big.data(), big.size()), ssize_t(big.size()));
    EXPECT_FALSE(HasXattrOn(path, "v"));
    {
        // Inside this block lookups are answered by the sidecar store alone, which proves where
        // the value is. The automatic mode is back when the block ends, before the next write.
        ScopedAttrStoreMode sidecar(AttrStoreMode::SidecarOnly);
        attr_info info;
        EXPECT_EQ(node.GetAttrInfo("v", &info), Z_OK);
    }
    // Small again: back in an extended attribute, and gone from the sidecar store.
    ASSERT_EQ(node.WriteAttr("v", Z_RAW_TYPE, 0, "s", 1), 1);
    EXPECT_TRUE(HasXattrOn(path, "v"));
    {
        ScopedAttrStoreMode sidecar(AttrStoreMode::SidecarOnly);
        attr_info info;
        EXPECT_EQ(node.GetAttrInfo("v", &info), Z_ENTRY_NOT_FOUND);
    }
    char name[Z_ATTR_NAME_LENGTH];
    int count = 0;
    // No listing was started on this node before, so it needs no rewind. A copy left in the other
    // store could show up as a second "v".
    while (node.GetNextAttrName(name) == Z_OK)
        count++;
    EXPECT_EQ(count, 1);
}

}  // namespace
