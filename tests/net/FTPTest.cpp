#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "app/ListingSetup.h"
#include "app/Strings.h"
#include "foundation/UResource.h"
#include "net/LineReader.h"
#include "tests/net/NetTestSupport.h"

namespace {

std::string FTPURL(int port, const std::string& path)
{
    return "ftp://127.0.0.1:" + std::to_string(port) + path;
}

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

// The network as the application starts it, with the folder pages.
class FTPTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        InstallListingPages();
    }
    void TearDown() override
    {
        NetTest::TearDown();
        ResourceServices services = GetResourceServices();
        services.newListingPage = nullptr;
        InstallResourceServices(services);
    }
};

// One pyftpdlib server over a small tree for every test of the suite.
class FTPServerTest : public FTPTest {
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
        WriteTestFile(pub + "/blob", std::string("PK\x03\x04\x00", 5));
        WriteTestFile(pub + "/empty.txt", "");
        symlink("hello.txt", (pub + "/link.txt").c_str());
        sServer = new PythonPeer("ftp_pyftpdlib_server.py", {sRoot->Path()});
    }
    static void TearDownTestSuite()
    {
        delete sServer;
        delete sRoot;
    }
    static std::string URL(const std::string& path) { return FTPURL(sServer->Port(), path); }

    static TempDir* sRoot;
    static PythonPeer* sServer;
};

TempDir* FTPServerTest::sRoot = nullptr;
PythonPeer* FTPServerTest::sServer = nullptr;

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
        Fetched fetched = Fetch(URL(c.path));
        ASSERT_TRUE(fetched.ended) << c.path;
        EXPECT_EQ(kStoreComplete, fetched.status) << c.path << " " << fetched.result;
        EXPECT_EQ(c.type, fetched.type) << c.path;
        EXPECT_TRUE(fetched.body == c.bytes) << c.path << ": " << fetched.body.size() << " bytes";
    }
}

TEST_F(FTPServerTest, ATypeNobodyShowsEndsCompleteAndEmptyUnlessDownloaded)
{
    Fetched shown = Fetch(URL("/pub/blob"));
    EXPECT_EQ(kStoreComplete, shown.status);
    EXPECT_EQ("application/zip", shown.type);
    EXPECT_EQ("", shown.body);

    TempDir out;
    std::string path = out.File("blob");
    ASSERT_TRUE(WriteTestFile(path, ""));
    ZString error;
    UResourceImp* download = GetUResource(mManager, ZString(URL("/pub/blob").c_str()), error, ForceCache::No,
                                          path.c_str(), mRecorder->Messenger(), nullptr);
    ASSERT_NE(nullptr, download);
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceFlushed, 2));
    EXPECT_EQ(kStoreComplete, download->GetStatus());
    EXPECT_EQ(std::string("PK\x03\x04\x00", 5), ReadTestFile(path));
    download->RemoveListener(mRecorder->Messenger());
    download->RefCount(-1);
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
        Fetched fetched = Fetch(URL(c.path));
        ASSERT_TRUE(fetched.ended) << c.path;
        EXPECT_EQ(kStoreComplete, fetched.status) << c.path;
        EXPECT_EQ("text/html", fetched.type) << c.path;
        EXPECT_EQ(c.url, fetched.url) << c.path;
    }
    Fetched pub = Fetch(URL("/pub/"));
    for (const char* row : {"HREF=\"hello.txt\"", "HREF=\"my%20page.html\"", ">my page.html</A>", "HREF=\"sub%20dir/\"",
                            "HREF=\"link.txt\"", ">1 byte</TD>" /* none */})
        EXPECT_EQ(std::string(row) != ">1 byte</TD>", pub.body.find(row) != std::string::npos) << row;
    EXPECT_NE(std::string::npos, pub.body.find(">98K</TD>")) << "the picture's size";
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
        Fetched fetched = Fetch(c.url);
        ASSERT_TRUE(fetched.ended) << c.url;
        EXPECT_EQ(c.complete, fetched.status == kStoreComplete) << c.url;
        EXPECT_EQ(c.result, fetched.result) << c.url;
        if (c.complete) {
            EXPECT_EQ("hello ftp\n", fetched.body) << c.url;
        }
    }
}

TEST_F(FTPServerTest, AMissingPathFailsWithItsName)
{
    Fetched fetched = Fetch(URL("/pub/no-such-file"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreFailed, fetched.status);
    EXPECT_NE(std::string::npos, fetched.error.find("/pub/no-such-file")) << fetched.error;
    Fetched injected = Fetch(URL("/pub/x%0D%0ADELE%20hello.txt"));
    ASSERT_TRUE(injected.ended);
    EXPECT_EQ(kStoreFailed, injected.status);
    EXPECT_EQ("hello ftp\n", Fetch(URL("/pub/hello.txt")).body);
}

// A scripted server: every reply is the test's choice, and the commands are logged (each
// before it is answered, so the log holds every command up to the end of the transfer).
class FTPScriptTest : public FTPTest {
protected:
    Fetched Run(const std::string& script, const std::string& path)
    {
        WriteTestFile(mDir.File("script.json"), script);
        PythonPeer server("ftp_script_server.py", {mDir.File("script.json"), mDir.File("log")});
        return Fetch(FTPURL(server.Port(), path));
    }
    // The commands without the closing QUIT, which may or may not have arrived yet.
    std::string Log() const
    {
        std::string log = ReadTestFile(mDir.File("log"));
        if (log.ends_with("QUIT\n"))
            log.resize(log.size() - 5);
        return log;
    }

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
    EXPECT_EQ("12345", fetched.body);
    EXPECT_EQ(std::string("USER anonymous\nPASS ") + kAnonymousPassword + "\nTYPE I\nSIZE /f.txt\nPASV\nRETR /f.txt\n", Log());
}

TEST_F(FTPScriptTest, FoldersAreListedWhenSizeIsRefusedOrThePathEndsInASlash)
{
    const std::string logOn = std::string("USER anonymous\nPASS ") + kAnonymousPassword + "\n";
    struct Case {
        const char* path;
        std::string commands;
    } cases[] = {
        {"/dir", logOn + "TYPE I\nSIZE /dir\nCWD /dir\nPWD\nPASV\nLIST\n"},
        {"/dir/", logOn + "CWD /dir/\nPWD\nPASV\nLIST\n"},
    };
    for (const Case& c : cases) {
        Fetched fetched = Run(std::string("{") + kLogOn + R"(, "SIZE": ["550 not a plain file"]},
            "data": {"LIST": {"bytes": "-rw-r--r-- 1 o g 3 Jan 01 12:00 a b.txt\r\ndrwxr-xr-x 2 o g 0 Jan 01 12:00 sub\r\n"}}})",
                              c.path);
        EXPECT_EQ(kStoreComplete, fetched.status) << c.path;
        EXPECT_EQ("text/html", fetched.type) << c.path;
        EXPECT_TRUE(fetched.url.ends_with("/dir/")) << fetched.url;
        EXPECT_NE(std::string::npos, fetched.body.find("HREF=\"a%20b.txt\"")) << c.path;
        EXPECT_NE(std::string::npos, fetched.body.find("HREF=\"sub/\"")) << c.path;
        EXPECT_EQ(c.commands, Log()) << c.path;
    }
}

// A file name longer than the old 1,023-byte line is one entry; its rest never becomes an
// entry of its own. A listing line past the bound fails the listing instead of being cut.
TEST_F(FTPScriptTest, ALongNameInAListingIsOneEntry)
{
    // The old reader cut this line after 1,023 bytes, just where the planted entry begins.
    std::string name = std::string(1023 - 32, 'n') + "drwxr-xr-x 2 o g 0 Jan 01 12:00 fake";
    std::string listing = "-rw-r--r-- 1 o g 3 Jan 01 12:00 " + name + "\\r\\n-rw-r--r-- 1 o g 3 Jan 01 12:00 real\\r\\n";
    Fetched fetched = Run(std::string("{") + kLogOn + R"(, "SIZE": ["550 not a plain file"]},
        "data": {"LIST": {"bytes": ")" + listing + R"("}}})",
                          "/dir/");
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_NE(std::string::npos, fetched.body.find(">real</A>"));
    EXPECT_EQ(std::string::npos, fetched.body.find(">fake</A>")) << "no entry from the rest of a long line";
    EXPECT_NE(std::string::npos, fetched.body.find("fake</A>")) << "the long name is whole";

    std::string endless = "-rw-r--r-- 1 o g 3 Jan 01 12:00 " + std::string(LineReader::kMaxLine, 'e') + "\\r\\n";
    Fetched refused = Run(std::string("{") + kLogOn + R"(, "SIZE": ["550 not a plain file"]},
        "data": {"LIST": {"bytes": ")" + endless + R"("}}})",
                          "/dir/");
    ASSERT_TRUE(refused.ended);
    EXPECT_EQ(kStoreFailed, refused.status);
    EXPECT_EQ(kNetReplyTooLong, refused.result);
}

TEST_F(FTPScriptTest, APassiveReplyNamingAnotherHostStillReachesThePeer)
{
    Fetched fetched = Run(std::string("{") + kLogOn + R"(, "SIZE": ["213 2"]}, "pasv_address": "127,0,0,2",
        "data": {"RETR": {"bytes": "ok"}}})",
                          "/f.txt");
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("ok", fetched.body);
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
    EXPECT_NE(std::string::npos, fetched.body.find(">inside</A>"));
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
