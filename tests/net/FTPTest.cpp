#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "tests/net/FTPTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

std::string BinaryBytes(size_t size, const std::string& head)
{
    std::string bytes = head;
    uint32 state = 12345;
    while (bytes.size() < size) {
        state = state * 1103515245 + 12345;
        bytes += char(state >> 24);
    }
    return bytes;
}

const std::string kGif = BinaryBytes(100000, "GIF89a");

// One pyftpdlib server over a small tree for every test of the suite.
class FTPServerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sRoot = new TempDir;
        const std::string pub = sRoot->File("pub");
        mkdir(pub.c_str(), 0700);
        mkdir((pub + "/sub dir").c_str(), 0700);
        WriteTestFile(pub + "/hello.txt", "hello ftp\n");
        WriteTestFile(pub + "/my page.html", "<html><body>spaced</body></html>");
        WriteTestFile(pub + "/sub dir/inner.txt", "inner");
        WriteTestFile(pub + "/picture.gif", kGif);
        WriteTestFile(pub + "/blob", std::string("\x01\x02\x03\x00\x04", 5));
        WriteTestFile(pub + "/empty.txt", "");
        symlink("hello.txt", (pub + "/link.txt").c_str());
        sServer = new PeerProcess("ftp_pyftpdlib_server.py", {sRoot->Path()});
    }
    static void TearDownTestSuite()
    {
        delete sServer;
        delete sRoot;
    }
    void SetUp() override { ASSERT_GT(sServer->Port(), 0) << "pyftpdlib did not start"; }

    static std::string URL(const std::string& path) { return sServer->URL(path); }

    FTPScope mScope;
    static TempDir* sRoot;
    static PeerProcess* sServer;
};

TempDir* FTPServerTest::sRoot = nullptr;
PeerProcess* FTPServerTest::sServer = nullptr;

TEST_F(FTPServerTest, FilesArriveWholeWithTheirSniffedType)
{
    struct Case {
        std::string path;
        std::string bytes;
        const char* type;
    } cases[] = {
        {"/pub/hello.txt", "hello ftp\n", "text/plain"},
        {"/pub/my%20page.html", "<html><body>spaced</body></html>", "text/html"},
        {"/pub/link.txt", "hello ftp\n", "text/plain"},
        {"/pub/picture.gif", kGif, "image/gif"},
        {"/pub/sub%20dir/inner.txt", "inner", "text/plain"},
        {"/pub/empty.txt", "", "text/plain"},
    };
    for (const Case& c : cases) {
        Fetched fetched = FetchFTP(URL(c.path));
        ASSERT_TRUE(fetched.ended) << c.path;
        EXPECT_EQ(kStoreComplete, fetched.status) << c.path << " " << fetched.result;
        EXPECT_EQ(c.type, fetched.type) << c.path;
        EXPECT_TRUE(fetched.bytes == c.bytes) << c.path << ": " << fetched.bytes.size() << " bytes";
    }
}

TEST_F(FTPServerTest, ATypeNobodyShowsEndsCompleteAndEmptyUnlessDownloaded)
{
    Fetched shown = FetchFTP(URL("/pub/blob"));
    EXPECT_EQ(kStoreComplete, shown.status);
    EXPECT_EQ("application/octet-stream", shown.type);
    EXPECT_EQ("", shown.bytes);
    Fetched downloaded = FetchFTP(URL("/pub/blob"), true);
    EXPECT_EQ(kStoreComplete, downloaded.status);
    EXPECT_EQ(std::string("\x01\x02\x03\x00\x04", 5), downloaded.bytes);
}

TEST_F(FTPServerTest, FoldersBecomeListingPagesUnderTheirOwnURL)
{
    struct Case {
        std::string path;
        std::string url;
    } cases[] = {
        {"/pub/", URL("/pub/")},
        {"/pub", URL("/pub/")},
        {"/pub/sub%20dir/", URL("/pub/sub%20dir/")},
        {"", URL("/")},
    };
    for (const Case& c : cases) {
        Fetched fetched = FetchFTP(URL(c.path));
        ASSERT_TRUE(fetched.ended) << c.path;
        EXPECT_EQ(kStoreComplete, fetched.status) << c.path;
        EXPECT_EQ("text/html", fetched.type) << c.path;
        EXPECT_EQ(c.url, fetched.url) << c.path;
    }
    Fetched pub = FetchFTP(URL("/pub/"));
    for (const char* row : {"HREF=\"hello.txt\"", "HREF=\"my%20page.html\"", ">my page.html</A>", "HREF=\"sub%20dir/\"",
                            "HREF=\"link.txt\"", ">1 byte</TD>" /* none */})
        EXPECT_EQ(std::string(row) != ">1 byte</TD>", pub.bytes.find(row) != std::string::npos) << row;
    EXPECT_NE(std::string::npos, pub.bytes.find(">98K</TD>")) << "the picture's size";
}

TEST_F(FTPServerTest, LogOnCases)
{
    const std::string port = std::to_string(sServer->Port());
    struct Case {
        std::string url;
        bool complete;
        int32 result;
    } cases[] = {
        {"ftp://127.0.0.1:" + port + "/pub/hello.txt", true, 0},
        {"ftp://user:secret@127.0.0.1:" + port + "/pub/hello.txt", true, 0},
        {"ftp://user:se%63ret@127.0.0.1:" + port + "/pub/hello.txt", true, 0},
        {"ftp://user:wrong@127.0.0.1:" + port + "/pub/hello.txt", false, -12},
        {"ftp://nobody@127.0.0.1:" + port + "/pub/hello.txt", false, -12},
        {"ftp://us%0D%0AHELP@127.0.0.1:" + port + "/pub/hello.txt", false, -5},
        {"file://127.0.0.1:" + port + "/pub/hello.txt", true, 0},
    };
    for (const Case& c : cases) {
        Fetched fetched = FetchFTP(c.url);
        ASSERT_TRUE(fetched.ended) << c.url;
        EXPECT_EQ(c.complete, fetched.status == kStoreComplete) << c.url;
        EXPECT_EQ(c.result, fetched.result) << c.url;
        if (c.complete) {
            EXPECT_EQ("hello ftp\n", fetched.bytes) << c.url;
        }
    }
}

TEST_F(FTPServerTest, AMissingPathFailsWithItsName)
{
    Fetched fetched = FetchFTP(URL("/pub/no-such-file"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreFailed, fetched.status);
    Fetched injected = FetchFTP(URL("/pub/x%0D%0ADELE%20hello.txt"));
    ASSERT_TRUE(injected.ended);
    EXPECT_EQ(kStoreFailed, injected.status);
    EXPECT_EQ("hello ftp\n", FetchFTP(URL("/pub/hello.txt")).bytes);
}

// The fetch tool's line "RESULT TYPE BYTES" and what it wrote.
std::string RunFetchTool(const std::string& url, const std::string& out)
{
    std::string command = std::string(KIRAVO_FETCH_TOOL) + " '" + url + "' '" + out + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    char line[256] = {};
    if (!fgets(line, sizeof line, pipe))
        line[0] = '\0';
    pclose(pipe);
    return line;
}

TEST_F(FTPServerTest, TheFetchToolTakesFTPAndFileURLs)
{
    TempDir out;
    std::string folder = sRoot->File("pub");
    struct Case {
        std::string url;
        std::string line;
        std::string start;
    } cases[] = {
        {URL("/pub/hello.txt"), "0 text/plain 10\n", "hello ftp"},
        {URL("/pub/"), "0 text/html ", "<HTML><HEAD><TITLE>"},
        {"file://" + folder + "/", "0 text/html ", "<HTML><HEAD><TITLE>"},
        {"file://" + folder + "/hello.txt", "0 text/plain 10\n", "hello ftp"},
        {URL("/pub/missing"), "-6 ", ""},
    };
    for (const Case& c : cases) {
        std::string path = out.File("body");
        unlink(path.c_str());
        std::string line = RunFetchTool(c.url, path);
        EXPECT_EQ(0u, line.find(c.line)) << c.url << ": " << line;
        if (c.start.empty()) {
            EXPECT_NE(0, access(path.c_str(), F_OK)) << c.url << ": nothing is written for a failure";
        } else {
            EXPECT_EQ(0u, ReadTestFile(path).find(c.start)) << c.url;
        }
    }
}

// A scripted server: every reply is the test's choice, and the commands are logged.
class FTPScriptTest : public testing::Test {
protected:
    Fetched Run(const std::string& script, const std::string& path)
    {
        WriteTestFile(mDir.File("script.json"), script);
        PeerProcess server("ftp_script_server.py", {mDir.File("script.json"), mDir.File("log")});
        EXPECT_GT(server.Port(), 0);
        Fetched fetched = FetchFTP(server.URL(path));
        server.WaitForExit();
        return fetched;
    }
    std::string Log() const { return ReadTestFile(mDir.File("log")); }

    FTPScope mScope;
    TempDir mDir;
};

const char kLogOn[] = R"("greeting": ["220-Welcome", "220-to the", "220 scripted server"],
    "replies": {"USER": ["331 password please"], "PASS": ["230-Logged", "230 in"], "TYPE": ["200 binary"],
                "QUIT": ["221 bye"], "PWD": ["257 \"/dir\" is current"], "CWD": ["250 ok"], "PASV": "pasv")";

TEST_F(FTPScriptTest, MultiLineRepliesAndBinaryModeBeforeSize)
{
    Fetched fetched = Run(std::string("{") + kLogOn + R"(, "SIZE": ["213 5"]},
        "data": {"RETR": {"before": ["150-opening", "150 now"], "bytes": "12345"}}})",
                          "/f.txt");
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("12345", fetched.bytes);
    EXPECT_EQ("USER anonymous\nPASS tester@example.com\nTYPE I\nSIZE /f.txt\nPASV\nRETR /f.txt\nQUIT\n", Log());
}

TEST_F(FTPScriptTest, SizeRefusedMeansAFolder)
{
    Fetched fetched = Run(std::string("{") + kLogOn + R"(, "SIZE": ["550 not a plain file"]},
        "data": {"LIST": {"bytes": "-rw-r--r-- 1 o g 3 Jan 01 12:00 a b.txt\r\ndrwxr-xr-x 2 o g 0 Jan 01 12:00 sub\r\n"}}})",
                          "/dir");
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("text/html", fetched.type);
    EXPECT_TRUE(fetched.url.ends_with("/dir/")) << fetched.url;
    EXPECT_NE(std::string::npos, fetched.bytes.find("HREF=\"a%20b.txt\""));
    EXPECT_NE(std::string::npos, fetched.bytes.find("HREF=\"sub/\""));
    EXPECT_EQ("USER anonymous\nPASS tester@example.com\nTYPE I\nSIZE /dir\nCWD /dir\nPWD\nPASV\nLIST\nQUIT\n", Log());
}

TEST_F(FTPScriptTest, APassiveReplyNamingAnotherHostStillReachesThePeer)
{
    Fetched fetched = Run(std::string("{") + kLogOn + R"(, "SIZE": ["213 2"]}, "pasv_address": "127,0,0,2",
        "data": {"RETR": {"bytes": "ok"}}})",
                          "/f.txt");
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("ok", fetched.bytes);
}

TEST_F(FTPScriptTest, BrokenPassiveRepliesFail)
{
    for (const char* reply : {"227 Entering Passive Mode (1,2,3,4,999,1)", "227 Entering Passive Mode",
                              "227 (1,2,3,4,0,0)"}) {
        std::string script = std::string("{") + kLogOn + R"(, "SIZE": ["213 2"]}})";
        script.replace(script.find("\"PASV\": \"pasv\""), 14, std::string("\"PASV\": [\"") + reply + "\"]");
        Fetched broken = Run(script, "/f.txt");
        ASSERT_TRUE(broken.ended) << reply;
        EXPECT_EQ(kStoreFailed, broken.status) << reply;
        EXPECT_EQ(-6, broken.result) << reply;
    }
}

TEST_F(FTPScriptTest, ARefusedRetrieveLeavesTheRepliesInStep)
{
    Fetched fetched = Run(std::string("{") + kLogOn + R"(, "SIZE": ["213 2"], "RETR": ["550 is a folder"]},
        "data": {"LIST": {"bytes": "-rw-r--r-- 1 o g 3 Jan 01 12:00 inside\r\n"}}})",
                          "/dir");
    EXPECT_EQ(kStoreComplete, fetched.status) << Log();
    EXPECT_NE(std::string::npos, fetched.bytes.find(">inside</A>"));
    EXPECT_NE(std::string::npos, Log().find("RETR /dir\nCWD /dir\nPWD\nPASV\nLIST\n")) << Log();
}

TEST_F(FTPScriptTest, ACutShortBodyIsAFailure)
{
    struct Case {
        const char* what;
        const char* size;
        const char* after;
    } cases[] = {
        {"fewer bytes than SIZE said", "213 100", "226 done"},
        {"the server reports the transfer broken", "500 unknown", "426 connection closed"},
    };
    for (const Case& c : cases) {
        Fetched fetched = Run(std::string("{") + kLogOn + ", \"SIZE\": [\"" + c.size + "\"]}," +
                                  R"("data": {"RETR": {"bytes": "0123456789", "after": [")" + c.after + "\"]}}}",
                              "/f.txt");
        ASSERT_TRUE(fetched.ended) << c.what;
        EXPECT_EQ(kStoreFailed, fetched.status) << c.what;
    }
}

TEST_F(FTPScriptTest, AGreetingOtherThanReadyIsNoConnection)
{
    Fetched fetched = Run(R"({"greeting": ["421 too many users"]})", "/f.txt");
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreFailed, fetched.status);
    EXPECT_EQ(-4, fetched.result);
}

}  // namespace
