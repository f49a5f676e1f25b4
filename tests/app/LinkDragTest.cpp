// A link dragged out of the browser offers a bookmark file and a text clipping; the file the
// drop target made receives the link as its "META:url" attribute or as its text, and a name
// that reaches out of the target's folder, a link or a folder are left alone.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "app/Kiravo.h"
#include "tests/support/TempHome.h"
#include "zel/app/AppDefs.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/support/TypeConstants.h"

namespace {

constexpr char kURL[] = "http://example.test/page.html";

// Builds the message a drop target sends back after a drag: the name and folder of the file it
// made, the type it chose, and the data the drag carried. A null type leaves "zel:filetypes" out
// altogether, which is not the same as an empty type.
ZMessage Reply(const TempDir& dir, const char* name, const char* type)
{
    ZMessage reply(Z_COPY_TARGET);
    reply.AddString("name", name);
    entry_ref folder;
    EXPECT_EQ(Z_OK, ZEntry(dir.Path().c_str()).GetRef(&folder));
    reply.AddRef("directory", folder);
    if (type)
        reply.AddString("zel:filetypes", type);
    // The link travels inside the reply. HandleCopyTarget gets nothing but this message, so it
    // needs no memory of the drag that started it.
    ZMessage origin;
    origin.AddString("zel:url", kURL);
    reply.AddMessage("zel:originator-data", origin);
    return reply;
}

std::string Attribute(const std::string& path)
{
    ZFile file(path.c_str(), Z_READ_ONLY);
    // One byte more than is read, and all zero, so the text is terminated even if the attribute
    // fills the buffer. A missing attribute or an unreadable file gives a length of zero or less
    // and so an empty string.
    char buffer[256] = {};
    ssize_t length = file.ReadAttr("META:url", Z_STRING_TYPE, 0, buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer) : "";
}

std::string TypeOf(const std::string& path)
{
    ZNode node(path.c_str());
    char type[256] = {};
    return ZNodeInfo(&node).GetType(type) == Z_OK ? type : "";
}

TEST(LinkDragTest, TheDragOffersABookmarkAndAClipping)
{
    ZMessage drag = Kiravo::LinkDragMessage(kURL);
    EXPECT_EQ(uint32(Z_SIMPLE_DATA), drag.what);
    EXPECT_EQ(int32(Z_COPY_TARGET), drag.GetInt32("zel:actions", 0));
    // The order of the types counts: the bookmark is offered first and the plain text second.
    EXPECT_STREQ("application/x-vnd.Zel-bookmark", drag.GetString("zel:filetypes", 0, ""));
    EXPECT_STREQ("text/plain", drag.GetString("zel:filetypes", 1, ""));
    EXPECT_STREQ(kURL, drag.GetString("zel:url", ""));
    // The link is in the drag twice, once at the top level and once in the originator data, the
    // part that Reply copies into its answer.
    ZMessage origin;
    ASSERT_EQ(Z_OK, drag.FindMessage("zel:originator-data", &origin));
    EXPECT_STREQ(kURL, origin.GetString("zel:url", ""));
}

TEST(LinkDragTest, TheTargetsFileGetsTheLinkAsItsTypeAsks)
{
    TempDir dir;
    // The files are made empty beforehand, as a drop target would, because HandleCopyTarget fills
    // an existing file and creates none.
    ASSERT_TRUE(WriteTestFile(dir.File("mark"), ""));
    ASSERT_TRUE(WriteTestFile(dir.File("clip"), ""));
    ASSERT_TRUE(WriteTestFile(dir.File("plain"), ""));
    ZMessage bookmark = Reply(dir, "mark", "application/x-vnd.Zel-bookmark");
    Kiravo::HandleCopyTarget(&bookmark);
    EXPECT_EQ(kURL, Attribute(dir.File("mark")));
    EXPECT_EQ("application/x-vnd.Zel-bookmark", TypeOf(dir.File("mark")));
    // For "text/plain" the link is the file's whole content, with no line end after it; for a
    // bookmark it is held in the attribute.
    ZMessage clipping = Reply(dir, "clip", "text/plain");
    Kiravo::HandleCopyTarget(&clipping);
    EXPECT_EQ(kURL, ReadTestFile(dir.File("clip")));
    EXPECT_EQ("text/plain", TypeOf(dir.File("clip")));
    // Without a chosen type the link becomes a bookmark.
    ZMessage untyped = Reply(dir, "plain", nullptr);
    Kiravo::HandleCopyTarget(&untyped);
    EXPECT_EQ(kURL, Attribute(dir.File("plain")));
}

TEST(LinkDragTest, NamesThatReachElsewhereAndFilesThatAreNotPlainAreLeftAlone)
{
    TempDir dir;
    TempDir outside;
    ASSERT_TRUE(WriteTestFile(outside.File("victim"), "keep"));
    ASSERT_EQ(0, symlink(outside.File("victim").c_str(), dir.File("link").c_str()));
    ASSERT_EQ(0, mkdir(dir.File("folder").c_str(), 0700));
    // With the outside folder at "/tmp/b2" this gives "../b2/victim", which leads to the victim
    // from a folder beside it. The string must outlive the loop, since the list of names holds a
    // pointer into it.
    const std::string up = "../" + outside.Path().substr(outside.Path().rfind('/') + 1) + "/victim";
    for (const char* name : {up.c_str(), "link", "folder", "..", ".", "", "missing"}) {
        ZMessage reply = Reply(dir, name, "text/plain");
        Kiravo::HandleCopyTarget(&reply);
    }
    // The climbing name and the symbolic link both lead to this file, so a single read shows that
    // neither was written through.
    EXPECT_EQ("keep", ReadTestFile(outside.File("victim")));
    EXPECT_FALSE(ZEntry(dir.File("missing").c_str()).Exists()) << "the file is the drop target's to make";
}

}  // namespace
