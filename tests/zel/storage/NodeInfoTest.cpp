/*
 * Checks the MIME type and preferred app that ZNodeInfo keeps as attributes of a node. The
 * NodeInfoTest cases run once for each attribute back end, so both must behave alike. Values are
 * written through one ZNodeInfo and read through another, or written as raw attributes to see how
 * unusual data is read.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/storage/ZNode.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/support/TypeConstants.h"

namespace {

class NodeInfoTest : public StorageTest, public testing::WithParamInterface<AttrStoreMode> {
protected:
    // The back end is chosen while the fixture is built, before a test body opens its first node.
    NodeInfoTest() : mMode(GetParam()) {}
    ScopedAttrStoreMode mMode;
};

TEST_P(NodeInfoTest, TypeAndPreferredAppRoundTrip)
{
    ZNode node(MakeFile("bookmark").c_str());
    ZNodeInfo info(&node);
    ASSERT_EQ(info.InitCheck(), Z_OK);
    char text[Z_MIME_TYPE_LENGTH];
    EXPECT_EQ(info.GetType(text), Z_ENTRY_NOT_FOUND);
    // A failed read still leaves an empty string in the buffer, which was not initialised before
    // the call.
    EXPECT_STREQ(text, "");
    ASSERT_EQ(info.SetType("application/x-vnd.Zel-bookmark"), Z_OK);
    ASSERT_EQ(info.SetPreferredApp("application/x-vnd.Zel-KRVO"), Z_OK);

    // A second node on the same path shows that the values belong to the file and not to the first
    // objects.
    ZNode again(Path("bookmark").c_str());
    ZNodeInfo reader(&again);
    ASSERT_EQ(reader.GetType(text), Z_OK);
    EXPECT_STREQ(text, "application/x-vnd.Zel-bookmark");
    ASSERT_EQ(reader.GetPreferredApp(text), Z_OK);
    EXPECT_STREQ(text, "application/x-vnd.Zel-KRVO");

    // Stored as MIME strings with their NUL, where other readers find them.
    attr_info attr;
    ASSERT_EQ(again.GetAttrInfo(kTypeAttrName, &attr), Z_OK);
    EXPECT_EQ(attr.type, Z_MIME_STRING_TYPE);
    // The type has 30 characters, so 31 bytes are stored.
    EXPECT_EQ(attr.size, off_t_z(strlen("application/x-vnd.Zel-bookmark") + 1));

    ASSERT_EQ(info.SetType(nullptr), Z_OK);
    EXPECT_EQ(reader.GetType(text), Z_ENTRY_NOT_FOUND);
    // Removing a type that is already gone succeeds.
    EXPECT_EQ(info.SetType(nullptr), Z_OK);
}

TEST_P(NodeInfoTest, RefusesWhatIsNoMimeType)
{
    ZNode node(MakeFile("file").c_str());
    ZNodeInfo info(&node);
    for (const char* bad : {"", "no spaces/allowed here", "text/", "/plain", "a/b/c", "../etc", "text/.hidden"})
        EXPECT_EQ(info.SetType(bad), Z_BAD_VALUE) << bad;
    EXPECT_EQ(info.SetPreferredApp("not an app"), Z_BAD_VALUE);
    EXPECT_EQ(info.SetPreferredApp("application/x-vnd.a", app_verb(7)), Z_BAD_VALUE);
    // The letters are all allowed, so only the length can be the reason for refusing.
    EXPECT_EQ(info.SetType(std::string(300, 'a').c_str()), Z_BAD_VALUE);
}

TEST_P(NodeInfoTest, DamagedValuesAreReportedNotOverrun)
{
    ZNode node(MakeFile("file").c_str());
    // Ten bytes more than a reader's buffer holds: the value must be refused as a whole, not cut
    // to fit.
    std::string tooLong(Z_MIME_TYPE_LENGTH + 10, 'x');
    ASSERT_EQ(node.WriteAttr(kTypeAttrName, Z_MIME_STRING_TYPE, 0, tooLong.c_str(), tooLong.size()),
              ssize_t(tooLong.size()));
    ZNodeInfo info(&node);
    char text[Z_MIME_TYPE_LENGTH];
    EXPECT_EQ(info.GetType(text), Z_BAD_DATA);
    EXPECT_STREQ(text, "");
    // Without its NUL the value is still taken.
    ASSERT_EQ(node.WriteAttr(kTypeAttrName, Z_MIME_STRING_TYPE, 0, "text/plain", 10), 10);
    // The 10 new bytes replace the longer value completely, and GetType() adds the missing NUL
    // itself.
    EXPECT_EQ(info.GetType(text), Z_OK);
    EXPECT_STREQ(text, "text/plain");
}

TEST(NodeInfoSetupTest, NeedsAnOpenNode)
{
    // A node that was never set and no node at all are told apart by their status.
    ZNode unset;
    ZNodeInfo info(&unset);
    EXPECT_EQ(info.InitCheck(), Z_NO_INIT);
    EXPECT_EQ(ZNodeInfo(nullptr).InitCheck(), Z_BAD_VALUE);
    char text[Z_MIME_TYPE_LENGTH];
    EXPECT_EQ(info.GetType(text), Z_NO_INIT);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, NodeInfoTest,
                         testing::Values(AttrStoreMode::Automatic, AttrStoreMode::SidecarOnly), BackEndName);

}  // namespace
