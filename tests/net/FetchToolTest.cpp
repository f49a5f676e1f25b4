// The fetch tool as other tests use it: one line "RESULT TYPE BYTES", exit 0 or 1, and OUT
// written only for a complete body.

#include <cstdio>
#include <sys/stat.h>

#include "tests/net/NetTestSupport.h"
#include "tests/support/net/SSLTestServer.h"
#include "tests/support/net/TestCertificates.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string line;
    std::string err;
};

ToolRun RunFetch(const std::string& url, const std::string& out, const std::string& home = "")
{
    TempDir scratch;
    std::string command = (home.empty() ? std::string() : "KIRAVO_HOME='" + home + "' ") +
                          std::string(KIRAVO_FETCH_TOOL) + " '" + url + "' '" + out + "' 2>'" + scratch.File("err") + "'";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof(buffer), pipe))
        run.line += buffer;
    int status = pipe ? pclose(pipe) : -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadTestFile(scratch.File("err"));
    return run;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

TEST(FetchToolTest, FilesFromAStaticServer)
{
    TempDir site, output;
    std::string text(20000, 'k');
    WriteTestFile(site.File("big.txt"), text);
    WriteTestFile(site.File("page.html"), "<html><body>hello</body></html>");
    PythonPeer server("static_http.py", {site.Path()});
    std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

    ToolRun run = RunFetch(base + "/big.txt", output.File("big"));
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ("0 text/plain 20000\n", run.line);
    EXPECT_EQ(text, ReadTestFile(output.File("big")));

    run = RunFetch(base + "/page.html", output.File("page"));
    EXPECT_EQ("0 text/html 31\n", run.line);

    // Local files take the same road.
    run = RunFetch("file://" + site.File("page.html"), output.File("local"));
    EXPECT_EQ("0 text/html 31\n", run.line);
    EXPECT_EQ("<html><body>hello</body></html>", ReadTestFile(output.File("local")));
}

// The tool runs the browser's cookie list as start-up does: a cookie set on a redirect goes
// with the request for its target.
TEST(FetchToolTest, ACookieSetOnARedirectReachesItsTarget)
{
    TempDir home, output;
    // A session cookie: nothing of it outlives the run.
    ScriptedServer server({Reply("HTTP/1.1 302 Found\r\nSet-Cookie: visit=42; path=/\r\nLocation: /target\r\n"
                                 "Content-Length: 0\r\n\r\n"),
                           Reply("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok")});
    ToolRun run = RunFetch(server.URL("/start"), output.File("page"), home.Path());
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ("0 text/plain 2\n", run.line);
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(std::string::npos, requests[0].bytes.find("Cookie:"));
    EXPECT_NE(std::string::npos, requests[1].bytes.find("\r\nCookie: visit=42\r\n")) << requests[1].bytes;
}

// A refused secure server's reason reaches the tool's error text.
TEST(FetchToolTest, ARefusedCertificateIsNamed)
{
    TestCA authority;
    ASSERT_TRUE(authority.IsValid());
    ScopedTrust trust(authority.CertFile());
    TestCertificate expired =
        authority.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"}, CertificateValidity::Expired);
    SSLTestServer server(expired.certFile, expired.keyFile, {"-WWW"});
    WriteTestFile(server.Folder().File("page.html"), "<html>secure</html>");
    ASSERT_TRUE(server.Start()) << server.Log();
    TempDir output;
    ToolRun run = RunFetch("https://127.0.0.1:" + std::to_string(server.Port()) + "/page.html", output.File("page"));
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ("-4 - 0\n", run.line);
    EXPECT_NE(std::string::npos, run.err.find("127.0.0.1")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("(certificate has expired)")) << run.err;
    EXPECT_FALSE(Exists(output.File("page")));
}

TEST(FetchToolTest, FailuresWriteNothing)
{
    TempDir output;
    ScriptedServer truncated({Reply("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nabc")});
    struct Case {
        std::string url;
        std::string line;
    } cases[] = {
        {truncated.URL("/cut"), "-6 text/plain 0\n"},
        {"http://127.0.0.1:1/", "-11 - 0\n"},
        {"http://" + UnresolvableHost() + "/", "-3 - 0\n"},
        {"gopher2://x/", "-4 - 0\n"},
    };
    for (const Case& c : cases) {
        std::string out = output.File("never");
        ToolRun run = RunFetch(c.url, out);
        EXPECT_EQ(1, run.exitCode) << c.url;
        EXPECT_EQ(c.line, run.line) << c.url;
        EXPECT_FALSE(Exists(out)) << c.url;
    }
}

TEST(FetchToolTest, FTPAndFileURLsAndTheirFolders)
{
    TempDir site, output;
    WriteTestFile(site.File("hello.txt"), "hello ftp\n");
    PythonPeer server("ftp_pyftpdlib_server.py", {site.Path()});
    std::string ftp = "ftp://127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        std::string url;
        std::string line;  // its start
        std::string body;  // its start; empty: nothing written
    } cases[] = {
        {ftp + "/hello.txt", "0 text/plain 10\n", "hello ftp"},
        {ftp + "/", "0 text/html ", "<HTML><HEAD><TITLE>"},
        {"file://" + site.Path() + "/", "0 text/html ", "<HTML><HEAD><TITLE>"},
        {"file://" + site.Path(), "0 text/html ", "<HTML><HEAD><TITLE>"},
        {"file://" + site.File("hello.txt"), "0 text/plain 10\n", "hello ftp"},
        {ftp + "/missing", "-6 ", ""},
    };
    for (const Case& c : cases) {
        std::string out = output.File("body");
        unlink(out.c_str());
        ToolRun run = RunFetch(c.url, out);
        EXPECT_EQ(c.body.empty() ? 1 : 0, run.exitCode) << c.url;
        EXPECT_EQ(0u, run.line.find(c.line)) << c.url << ": " << run.line;
        if (c.body.empty()) {
            EXPECT_FALSE(Exists(out)) << c.url;
        } else {
            EXPECT_EQ(0u, ReadTestFile(out).find(c.body)) << c.url;
        }
    }
}

}  // namespace
