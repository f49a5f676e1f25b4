#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FileSystemHTML.h"
#include "foundation/UResourceImp.h"
#include "foundation/URLEscape.h"
#include "tests/foundation/ResourceTestSupport.h"

namespace {

const ListingLabels kLabels{"kiravo:",        "..up one level", "<TR><TD BGCOLOR=#F0F0FF>Empty</TD></TR>",
                            "1 byte</TD>",    "%d bytes</TD>", "%dK</TD>",
                            "%2.1f MB</TD>"};

struct Item {
    char type;
    long size;
    std::string name;
};

// The whole page for a URL and its entries.
std::string Page(const char* url, const std::vector<Item>& items, int32* contentLength = nullptr)
{
    auto* resource = new UResourceImp(url, nullptr, nullptr, nullptr);
    resource->RefCount(1);
    FileSystemHTML page(resource, kLabels);
    page.WriteHeader();
    for (const Item& item : items)
        page.AddFile(item.type, item.size, 0, item.name.c_str());
    page.WriteTrailer();
    std::string text = ResourceBytes(resource);
    EXPECT_STREQ("text/html", resource->GetContentType());
    if (contentLength)
        *contentLength = resource->GetContentLength();
    resource->RefCount(-1);
    return text;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

TEST(FileSystemHTMLTest, AFolderPageInFull)
{
    int32 contentLength = 0;
    std::string page = Page("file:/boot/home/Desktop/", {{'d', 0, "Projects"}, {'-', 2048, "notes.txt"}}, &contentLength);
    EXPECT_EQ("<HTML><HEAD><TITLE>boot/home/Desktop/</TITLE></HEAD><BODY BGCOLOR=#F0F0F0>\r\n"
              "<HR>\r\n"
              "<TABLE WIDTH=100% CELLSPACING=0 BORDER=0><TR><TD WIDTH=85% BGCOLOR=#E0E0E0>\r\n"
              "<A HREF=\"file:/boot/home/\">home</A><IMG SRC=\"kiravo:Divider.gif\" ALIGN=ABSMIDDLE>"
              "<A HREF=\"file:/boot/home/Desktop/\"><B>Desktop</B></A>"
              "</TD><TD ALIGN=RIGHT WIDTH=15% BGCOLOR=#E0E0FF><A HREF=\"file:/boot/home/\">..up one level</A>"
              "<IMG SRC=\"kiravo:UpArrow.gif\" BORDER=0 ALIGN=ABSMIDDLE HSPACE=2></TD></TR></TABLE>\r\n"
              "<HR>\r\n"
              "<TABLE WIDTH=100% BORDER=0>\r\n"
              "<TR><TD WIDTH=80% BGCOLOR=#F0F0F0><A HREF=\"Projects/\"><IMG SRC=\"kiravo:Folder.gif\" ALIGN=ABSMIDDLE "
              "BORDER=0 HSPACE=6>Projects</A></TD><TD ALIGN=RIGHT WIDTH=20%></TD></TR>\r\n"
              "<TR><TD WIDTH=80% BGCOLOR=#F0F0F0><A HREF=\"notes.txt\"><IMG SRC=\"kiravo:Text.gif\" ALIGN=ABSMIDDLE "
              "BORDER=0 HSPACE=6>notes.txt</A></TD><TD ALIGN=RIGHT WIDTH=20%>2K</TD></TR>\r\n"
              "</TABLE>\r\n"
              "<HR>\r\n"
              "</BODY>\r\n",
              page);
    EXPECT_EQ(int32(page.size()), contentLength);
}

TEST(FileSystemHTMLTest, PathLinksFollowTheURL)
{
    struct Case {
        const char* url;
        std::string links;
        bool upLink;
    } cases[] = {
        {"file:/boot/home/", "<A HREF=\"file:/boot/home/\"><B>home</B></A></TD></TR>", false},
        {"ftp://ftp.test/pub/dir/",
         "<A HREF=\"ftp://ftp.test/pub/\">pub</A><IMG SRC=\"kiravo:Divider.gif\" ALIGN=ABSMIDDLE>"
         "<A HREF=\"ftp://ftp.test/pub/dir/\"><B>dir</B></A>",
         true},
        {"ftp://ftp.test", "<IMG SRC=\"kiravo:Divider.gif\" ALIGN=ABSMIDDLE>\r\n</TD></TR>", false},
        {"ftp://ftp.test/a//b/", "<A HREF=\"ftp://ftp.test/a/\">a</A>", true},
        {"ftp://ftp.test/pub/file", "<A HREF=\"ftp://ftp.test/pub/\">pub</A><IMG", true},
    };
    for (const Case& c : cases) {
        std::string page = Page(c.url, {});
        EXPECT_NE(std::string::npos, page.find(c.links)) << c.url << "\n" << page;
        EXPECT_EQ(c.upLink, page.find("UpArrow.gif") != std::string::npos) << c.url;
    }
}

TEST(FileSystemHTMLTest, SizeLabels)
{
    struct Case {
        char type;
        long size;
        const char* cell;
    } cases[] = {
        {'-', 1, ">1 byte</TD>"},          {'-', 0, ">0 bytes</TD>"},       {'-', 1023, ">1023 bytes</TD>"},
        {'-', 1024, ">1K</TD>"},           {'-', 1535, ">1K</TD>"},         {'-', 1536, ">2K</TD>"},
        {'-', 1048575, ">1024K</TD>"},     {'-', 1048576, ">1.0 MB</TD>"},  {'-', 5000000000, ">4768.4 MB</TD>"},
        {'d', 4096, "WIDTH=20%></TD>"},
    };
    for (const Case& c : cases) {
        std::string page = Page("file:/tmp/", {{c.type, c.size, "x"}});
        EXPECT_NE(std::string::npos, page.find(c.cell)) << c.size;
    }
}

TEST(FileSystemHTMLTest, IconsByTheFirstMatchingNamePart)
{
    struct Case {
        char type;
        const char* name;
        const char* icon;
    } cases[] = {
        {'-', "notes.txt.gif", "Image.gif"}, {'-', "PHOTO.JPG", "Image.gif"}, {'-', "index.HTM", "HTML.gif"},
        {'-', "a.doc", "Text.gif"},          {'-', "clip.mpg", "Mov.gif"},    {'-', "README", "File.gif"},
        {'d', "gifs", "Folder.gif"},
    };
    for (const Case& c : cases) {
        std::string page = Page("file:/tmp/", {{c.type, 1, c.name}});
        EXPECT_NE(std::string::npos, page.find(std::string("kiravo:") + c.icon + "\" ALIGN=ABSMIDDLE BORDER=0"))
            << c.name;
    }
}

TEST(FileSystemHTMLTest, MoreThanNineteenEntriesTakeTwoColumns)
{
    struct Case {
        int count;
        size_t columns;
        size_t firstColumn;
    } cases[] = {{0, 0, 0}, {19, 0, 19}, {20, 2, 10}, {21, 2, 11}};
    for (const Case& c : cases) {
        std::vector<Item> items;
        for (int i = 0; i < c.count; i++)
            items.push_back({'-', 10, "f" + std::to_string(i)});
        std::string page = Page("file:/tmp/", items);
        EXPECT_EQ(c.columns, CountOf(page, "<TD WIDTH=50%><TABLE BORDER=0>")) << c.count;
        EXPECT_EQ(size_t(c.count), CountOf(page, "<TR><TD WIDTH=80%")) << c.count;
        EXPECT_EQ(c.count == 0 ? 1u : 0u, CountOf(page, "Empty</TD>")) << c.count;
        if (c.columns == 2) {
            size_t split = page.find("</TABLE></TD>");
            EXPECT_EQ(c.firstColumn, CountOf(page.substr(0, split), "<TR><TD WIDTH=80%")) << c.count;
        }
    }
}

TEST(FileSystemHTMLTest, FolderLinksEndInOneSlash)
{
    std::string page = Page("file:/tmp/", {{'d', 0, "with/"}, {'d', 0, "without"}});
    EXPECT_NE(std::string::npos, page.find("HREF=\"with/\""));
    EXPECT_NE(std::string::npos, page.find("HREF=\"without/\""));
    EXPECT_EQ(std::string::npos, page.find("//\""));
}

TEST(FileSystemHTMLTest, NamesAndURLsCannotBreakOutOfThePage)
{
    std::string page = Page("ftp://user:hunter2@ftp.test/<b>\"x/",
                            {{'-', 1, "<script>alert(1)</script>"},
                             {'-', 1, "javascript:alert(1)"},
                             {'-', 1, "a \"quoted\" & spaced name"},
                             {'-', 1, "q?x#y"},
                             {'d', 0, "../up"}});
    EXPECT_EQ(std::string::npos, page.find("<script>"));
    EXPECT_EQ(std::string::npos, page.find("<b>"));
    EXPECT_EQ(std::string::npos, page.find("hunter2"));
    EXPECT_NE(std::string::npos, page.find("ftp://user@ftp.test/"));
    EXPECT_NE(std::string::npos, page.find("&lt;script&gt;alert(1)&lt;/script&gt;</A>"));
    EXPECT_NE(std::string::npos, page.find("HREF=\"javascript%3Aalert%281%29\""));
    EXPECT_NE(std::string::npos, page.find("HREF=\"a%20%22quoted%22%20%26%20spaced%20name\""));
    EXPECT_NE(std::string::npos, page.find(">a &quot;quoted&quot; &amp; spaced name</A>"));
    EXPECT_NE(std::string::npos, page.find("HREF=\"q%3Fx%23y\""));
    EXPECT_NE(std::string::npos, page.find("HREF=\"..%2Fup/\""));
}

TEST(FileSystemHTMLTest, LongNamesAreWrittenWhole)
{
    std::string name(5000, 'n');
    std::string page = Page("file:/tmp/", {{'-', 1, name}});
    EXPECT_EQ(2u, CountOf(page, name));
}

TEST(FileSystemHTMLTest, TheTrailerTellsTheListeners)
{
    auto* recorder = new NoticeRecorder;
    auto* resource = new UResourceImp("file:/tmp/", nullptr, recorder->Messenger(), nullptr);
    resource->RefCount(1);
    {
        FileSystemHTML page(resource, kLabels);
        page.WriteHeader();
        page.AddFile('-', 3, 0, "a");
        EXPECT_EQ(0, recorder->CountQueuedMessages()) << "nothing is told before the trailer";
        page.WriteTrailer();
    }
    recorder->Start();
    EXPECT_TRUE(recorder->WaitForCode(kResourceChanged));
    resource->RemoveListener(recorder->Messenger());
    resource->RefCount(-1);
    recorder->Stop();
}

TEST(URLPasswordTest, OnlyThePasswordIsTakenOut)
{
    struct Case {
        const char* url;
        const char* shown;
    } cases[] = {
        {"ftp://user:secret@host/p", "ftp://user@host/p"},
        {"ftp://user@host/p", "ftp://user@host/p"},
        {"ftp://host:21/p@x", "ftp://host:21/p@x"},
        {"ftp://u:p:q@host", "ftp://u@host"},
        {"file:/a:b@c", "file:/a:b@c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, WithoutPassword(c.url)) << c.url;
}

}  // namespace
