/*
 * Checks how a path object turns text into one normalised absolute path, and how it answers input
 * it refuses. A table of inputs goes through the two-argument constructor first; the later tests
 * call SetTo, Append, GetParent and the comparison operators directly. Paths such as /a/b need not
 * exist, because the expected results follow from the text alone or, for a relative path, from the
 * current folder.
 */
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "zel/storage/ZPath.h"

namespace {

struct NormalizeCase {
    const char* path;
    const char* leaf;
    const char* expected;
};

TEST(ZPathTest, NormalizesByName)
{
    const NormalizeCase cases[] = {
        {"/", nullptr, "/"},
        {"/a/b", nullptr, "/a/b"},
        {"/a//b/", nullptr, "/a/b"},
        {"/a/./b/.", nullptr, "/a/b"},
        {"/a/b/../c", nullptr, "/a/c"},
        {"/..", nullptr, "/"},
        {"/a/../../b", nullptr, "/b"},
        {"/a", "b/c", "/a/b/c"},
        {"/a/b", "../c", "/a/c"},
        {"/a", "", "/a"},
    };
    for (const NormalizeCase& c : cases) {
        ZPath path(c.path, c.leaf);
        ASSERT_EQ(path.InitCheck(), Z_OK) << c.path;
        EXPECT_STREQ(path.Path(), c.expected) << c.path << " + " << (c.leaf ? c.leaf : "(null)");
    }
}

TEST(ZPathTest, RelativePathsStartAtTheCurrentFolder)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ZPath path("x/y");
    EXPECT_EQ(std::string(path.Path()), std::string(cwd) + "/x/y");
}

TEST(ZPathTest, RefusesBadInput)
{
    ZPath path;
    EXPECT_EQ(path.InitCheck(), Z_NO_INIT);
    EXPECT_EQ(path.Path(), nullptr);
    EXPECT_EQ(path.Leaf(), nullptr);
    EXPECT_EQ(path.SetTo(static_cast<const char*>(nullptr)), Z_BAD_VALUE);
    EXPECT_EQ(path.SetTo(""), Z_BAD_VALUE);
    EXPECT_EQ(path.SetTo("/a", "/b"), Z_BAD_VALUE);
    EXPECT_EQ(path.SetTo(("/" + std::string(300, 'n')).c_str()), Z_NAME_TOO_LONG);
    std::string deep;
    // 500 times 11 characters make 5500, past Linux's PATH_MAX of 4096, while the names of 10 stay
    // short, so this reaches the limit on the whole path and not the one on a single name.
    for (int i = 0; i < 500; i++)
        deep += "/abcdefghij";
    EXPECT_EQ(path.SetTo(deep.c_str()), Z_NAME_TOO_LONG);
    EXPECT_EQ(path.Path(), nullptr);
}

TEST(ZPathTest, LeafParentAndAppend)
{
    ZPath path("/settings/Kiravo");
    EXPECT_STREQ(path.Leaf(), "Kiravo");
    ASSERT_EQ(path.Append("Bookmarks/Work"), Z_OK);
    EXPECT_STREQ(path.Path(), "/settings/Kiravo/Bookmarks/Work");
    EXPECT_EQ(path.Append("/absolute"), Z_BAD_VALUE);

    ZPath parent;
    // The parent is that of Bookmarks/Work, so the absolute Append refused above must have left
    // the path unchanged.
    ASSERT_EQ(path.GetParent(&parent), Z_OK);
    EXPECT_STREQ(parent.Path(), "/settings/Kiravo/Bookmarks");

    ZPath root("/");
    EXPECT_STREQ(root.Leaf(), "");
    EXPECT_EQ(root.GetParent(&parent), Z_ENTRY_NOT_FOUND);
    ZPath top("/top");
    ASSERT_EQ(top.GetParent(&parent), Z_OK);
    EXPECT_STREQ(parent.Path(), "/");
}

TEST(ZPathTest, ComparesNormalisedPaths)
{
    EXPECT_EQ(ZPath("/a/b/"), ZPath("/a/./b"));
    EXPECT_TRUE(ZPath("/a/b") == "/a/b");
    EXPECT_TRUE(ZPath("/a/b") != "/a/b/c");
    EXPECT_TRUE(ZPath() == static_cast<const char*>(nullptr));
}

}  // namespace
