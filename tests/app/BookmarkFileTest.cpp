// Bookmark files handed to the program stand for their page: "META:url", else "url"; only
// files of the bookmark type count.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/BookmarkFile.h"
#include "app/Strings.h"
#include "tests/support/TempHome.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/support/TypeConstants.h"

namespace {

// Checks how ReadBookmarkFileURL decides whether a file stands for a page and which address it
// gives. WriteFile makes each file with the same contents and sets its type and URL attributes as
// the case asks, a null leaving that one out. The test then compares both the returned flag and
// the string handed in, since a typed file without an address still counts as a bookmark with an
// empty URL.
void WriteFile(const std::string& path, const char* type, const char* metaURL, const char* url)
{
    ASSERT_TRUE(WriteTestFile(path, "<P>contents"));
    ZFile file(path.c_str(), Z_READ_WRITE);
    ASSERT_EQ(file.InitCheck(), Z_OK);
    if (metaURL) {
        ASSERT_GT(file.WriteAttr(kBookmarkURLAttr, Z_STRING_TYPE, 0, metaURL, strlen(metaURL) + 1), 0);
    }
    if (url) {
        ASSERT_GT(file.WriteAttr("url", Z_STRING_TYPE, 0, url, strlen(url) + 1), 0);
    }
    if (type) {
        ASSERT_EQ(ZNodeInfo(&file).SetType(type), Z_OK);
    }
}

TEST(BookmarkFile, BookmarkFilesGiveTheirPagesURL)
{
    TempDir dir;
    struct Case {
        const char* name;
        const char* type;
        const char* metaURL;
        const char* url;
        bool isBookmark;
        const char* expected;
    } cases[] = {
        {"both", kBookmarkMimeType, "http://meta/", "http://plain/", true, "http://meta/"},
        {"plain url", kBookmarkMimeType, nullptr, "http://plain/", true, "http://plain/"},
        {"no url", kBookmarkMimeType, nullptr, nullptr, true, ""},
        {"a page", "text/html", "http://meta/", nullptr, false, ""},
        {"untyped", nullptr, "http://meta/", nullptr, false, ""},
    };
    for (const Case& c : cases) {
        WriteFile(dir.File(c.name), c.type, c.metaURL, c.url);
        // Starts filled so that an empty result proves the call clears the string, both for a
        // bookmark without a URL and for a file of another type.
        ZString url("left over");
        EXPECT_EQ(ReadBookmarkFileURL(dir.File(c.name).c_str(), url), c.isBookmark) << c.name;
        EXPECT_STREQ(url.String(), c.expected) << c.name;
    }
    ZString url;
    EXPECT_FALSE(ReadBookmarkFileURL(dir.File("missing").c_str(), url));
    EXPECT_FALSE(ReadBookmarkFileURL(nullptr, url));
}

}  // namespace
