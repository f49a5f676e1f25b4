// The browser's start-up as a separate process (kiravo-probe), on the offscreen display with
// a home of its own: which windows open for which arguments and settings, and that the
// process ends by itself once asked to quit.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Strings.h"
#include "tests/app/PrefsTestSupport.h"
#include "tests/images/GIFWriter.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/support/TypeConstants.h"

namespace {

struct ProbeRun {
    std::string out;
    std::string err;
    int status = -1;
};

std::string Quote(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs the probe in `cwd` with KIRAVO_HOME = home, offscreen unless an X display is named.
// `env`: more NAME=VALUE words for the probe's environment.
ProbeRun RunProbe(const std::string& home, const std::vector<std::string>& arguments, const std::string& cwd = ".",
    const std::string& xDisplay = "", const std::string& env = "")
{
    TempDir scratch;
    // On a real display the windowing library asks the session bus for a few services.
    // Without one it would start a bus helper by forking the whole (threaded) probe, and an
    // ASan build's child can hang in the fork: a bus address that refuses at once avoids it.
    std::string display = xDisplay.empty() ? "KIRAVO_DISPLAY=offscreen"
                                            : "env -u KIRAVO_DISPLAY -u WAYLAND_DISPLAY DISPLAY=" + xDisplay +
                                                  " DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent";
    std::string command = "cd " + Quote(cwd) + " && " + display + " KIRAVO_HOME=" + Quote(home) + " " + env + " timeout 60 " +
                          Quote(KIRAVO_PROBE_TOOL);
    for (const std::string& argument : arguments)
        command += " " + Quote(argument);
    command += " 2>" + Quote(scratch.File("err"));
    ProbeRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadTestFile(scratch.File("err"));
    return run;
}

// A window that has finished loading and shows its page.
std::string Window(const std::string& title, const std::string& url)
{
    return "window title=" + title + " url=" + url + " status=6 busy=0 shown=1 ink=1\n";
}

void Append32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(value >> shift & 0xFF);
}

uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

void AppendChunk(std::string& png, const char* type, const std::string& data)
{
    Append32(png, uint32_t(data.size()));
    std::string body = type + data;
    png += body;
    Append32(png, Crc32(body));
}

// A width x height PNG of one colour: `colourType` 0 (grey), 2 (RGB), 3 (palette) or 6
// (RGBA), its pixel bytes given; the image data is one stored deflate block.
std::string SolidPNG(int width, int height, int colourType, const std::string& pixel, const std::string& palette = "")
{
    std::string rows;
    for (int y = 0; y < height; y++) {
        rows += '\0';
        for (int x = 0; x < width; x++)
            rows += pixel;
    }
    std::string zlib("\x78\x01\x01", 3);
    zlib += char(rows.size() & 0xFF);
    zlib += char(rows.size() >> 8);
    zlib += char(~rows.size() & 0xFF);
    zlib += char(~rows.size() >> 8 & 0xFF);
    zlib += rows;
    uint32_t a = 1, b = 0;
    for (unsigned char byte : rows) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Append32(zlib, b << 16 | a);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    Append32(header, uint32_t(width));
    Append32(header, uint32_t(height));
    header += std::string("\x08", 1) + char(colourType) + std::string(3, '\0');
    AppendChunk(png, "IHDR", header);
    if (!palette.empty())
        AppendChunk(png, "PLTE", palette);
    AppendChunk(png, "IDAT", zlib);
    AppendChunk(png, "IEND", "");
    return png;
}

class StartupTest : public ::testing::Test {
protected:
    void SetURLPreference(const std::string& url)
    {
        mHome.MakeKiravoFolder();
        ASSERT_TRUE(WriteTestAttr(mHome.SettingsFile(), "DefaultURL", 'CSTR', StringBytes(url)));
    }
    std::string FileURL(const std::string& path) { return "file://" + path; }

    PrefsHome mHome;
    TempDir mSite;
};

TEST_F(StartupTest, ArgumentsOpenOneWindowEachInOrder)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("a.html"), "<TITLE>First</TITLE><P>one"));
    ASSERT_TRUE(WriteTestFile(mSite.File("b c.txt"), "plain text"));
    // A relative path is taken from the current folder and escaped; options in any case
    // open nothing.
    ProbeRun run = RunProbe(mHome.Home(), {"a.html", "--EZdebug", mSite.File("b c.txt"), "--DUMP"}, mSite.Path());
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("First", FileURL(mSite.File("a.html"))) +
                  Window("Kiravo", FileURL(mSite.Path() + "/b%20c.txt")) + "windows 2\n",
        run.out);
}

TEST_F(StartupTest, BookmarkFileArgumentsOpenTheirPages)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("a.html"), "<TITLE>First</TITLE><P>one"));
    std::string page = FileURL(mSite.File("a.html"));
    for (const char* name : {"mark", "empty mark"}) {
        ASSERT_TRUE(WriteTestFile(mSite.File(name), ""));
        ZFile file(mSite.File(name).c_str(), Z_READ_WRITE);
        if (std::string(name) == "mark") {
            ASSERT_GT(file.WriteAttr(kBookmarkURLAttr, Z_STRING_TYPE, 0, page.c_str(), page.size() + 1), 0);
        }
        ASSERT_EQ(ZNodeInfo(&file).SetType(kBookmarkMimeType), Z_OK);
    }
    // The bookmark without a URL opens nothing.
    ProbeRun run = RunProbe(mHome.Home(), {"mark", "empty mark"}, mSite.Path());
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("First", page) + "windows 1\n", run.out);
}

TEST_F(StartupTest, WithoutArgumentsTheHomePageOpens)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("home.html"), "<TITLE>Home</TITLE><P>Welcome home"));
    SetURLPreference(FileURL(mSite.File("home.html")));
    ProbeRun run = RunProbe(mHome.Home(), {});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("Home", FileURL(mSite.File("home.html"))) + "windows 1\n", run.out);
}

TEST_F(StartupTest, HomePageFallsBackToTheBuiltInStartPage)
{
    struct Case {
        const char* name;
        std::string home;
        std::string expected;
    } cases[] = {
        {"default settings", "", ""},
        {"blank home URL", "   ", ""},
        {"missing home file", FileURL(mSite.File("gone.html")), "Could not open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsHome home;
        if (!c.home.empty()) {
            home.MakeKiravoFolder();
            ASSERT_TRUE(WriteTestAttr(home.SettingsFile(), "DefaultURL", 'CSTR', StringBytes(c.home)));
        }
        ProbeRun run = RunProbe(home.Home(), {});
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(Window("Welcome to Kiravo", "kiravo:Startup.html") + "windows 1\n", run.out);
        EXPECT_NE(std::string::npos, run.err.find(c.expected)) << run.err;
    }
}

TEST_F(StartupTest, EmptyHomePageGivesOneEmptyWindow)
{
    SetURLPreference("");
    ProbeRun run = RunProbe(mHome.Home(), {});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("window title=Kiravo url= status=1 busy=0 shown=1 ink=0\nwindows 1\n", run.out);
}

TEST_F(StartupTest, MissingFileArgumentShowsItsErrorAndTheStartPageOpens)
{
    ProbeRun run = RunProbe(mHome.Home(), {mSite.File("missing.html")});
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.err.find("Could not open " + FileURL(mSite.File("missing.html")))) << run.err;
    EXPECT_EQ(Window("Welcome to Kiravo", "kiravo:Startup.html") + "windows 1\n", run.out);
}

TEST_F(StartupTest, EZDebugSilencesAlerts)
{
    ProbeRun run = RunProbe(mHome.Home(), {"--ezdebug", mSite.File("missing.html")});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(std::string::npos, run.err.find("Could not open")) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Opening URL kiravo:Startup.html\n")) << run.out;
}

TEST_F(StartupTest, LoopbackPagesOpenWithTheirFragments)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Served</TITLE><A NAME=end>end</A>"));
    ASSERT_TRUE(WriteTestFile(mSite.File("other.html"), "<TITLE>Other</TITLE><P>text"));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string site = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    ProbeRun run = RunProbe(mHome.Home(), {site + "page.html#end", site + "other.html#nowhere"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("Served", site + "page.html") + Window("Other", site + "other.html") + "windows 2\n", run.out);
}

// "--dump" traces the traffic of the pages that follow it on standard output.
TEST_F(StartupTest, DumpPrintsTheTraffic)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Served</TITLE>text"));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string site = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    ProbeRun run = RunProbe(mHome.Home(), {"--dump", site + "page.html"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("GET /page.html HTTP/1.1")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find(Window("Served", site + "page.html"))) << run.out;
}

// A page made only by its script: with scripts on, the written title and text are shown; with
// the preference off the page stays blank and untitled.
TEST_F(StartupTest, PageScriptsWriteWhatTheWindowShows)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("written.html"),
        "<HTML><BODY><SCRIPT>document.write('<TITLE>Sum ' + (2 + 3) + '</TITLE><H1>Written by script</H1>')"
        "</SCRIPT></BODY></HTML>"));
    struct Case {
        const char* name;
        bool scripts;
        std::string expected;
    } cases[] = {
        {"scripts on", true, Window("Sum 5", FileURL(mSite.File("written.html")))},
        {"scripts off", false,
            "window title=Kiravo url=" + FileURL(mSite.File("written.html")) + " status=6 busy=0 shown=1 ink=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsHome home;
        home.MakeKiravoFolder();
        ASSERT_TRUE(WriteTestAttr(home.SettingsFile(), "EnableJavaScript", Z_BOOL_TYPE, BoolBytes(c.scripts)));
        ProbeRun run = RunProbe(home.Home(), {mSite.File("written.html")});
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(c.expected + "windows 1\n", run.out) << run.err;
    }
}

// document.cookie goes through the cookie list: a cookie one page's script sets, the page
// its location leads to reads.
TEST_F(StartupTest, PageScriptsSetAndReadCookies)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("cookie.html"),
        "<SCRIPT>document.cookie = 'flavour=oat; path=/'; location = '/read.html'</SCRIPT>"));
    ASSERT_TRUE(WriteTestFile(mSite.File("read.html"),
        "<SCRIPT>document.write('<TITLE>Got ' + document.cookie + '</TITLE><P>cookie page')</SCRIPT>"));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string site = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    ProbeRun run = RunProbe(mHome.Home(), {site + "cookie.html"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("Got flavour=oat", site + "read.html") + "windows 1\n", run.out) << run.err;
}

// A lasting cookie is saved at quit under the program's home, in the cache folder the
// default location means here, and not at the platform's literal cache path.
TEST_F(StartupTest, ALastingCookieIsSavedUnderTheProgramsHomeAndNothingOutsideIt)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("keep.html"),
        "<TITLE>Kept</TITLE><SCRIPT>document.cookie = 'kept=1; path=/; expires=Wed, 09 Jun 2100 10:18:14 GMT'"
        "</SCRIPT><P>cookie page"));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string site = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    ProbeRun run = RunProbe(mHome.Home(), {site + "keep.html"});
    EXPECT_EQ(0, run.status) << run.err;

    const std::string line = "127.0.0.1 / 4116219494 kept=1 FALSE ACCEPT\n";
    EXPECT_EQ(ReadTestFile(mHome.KiravoFolder() + "/NetCache/Cookies"), "#Cookies\n" + line + "#Cookies\n");
    // Other programs on this machine may keep a file there; this run's cookie is not in it.
    const std::string literal = ReadTestFile("/boot/home/config/settings/Kiravo/NetCache/Cookies");
    EXPECT_EQ(literal.find(line), std::string::npos);
}

// The content filter starts with the application and reads the rules in its folder: with
// filtering on, a rule that strips BGCOLOR from BODY leaves the black page white.
TEST_F(StartupTest, ContentFilterRulesApplyToPages)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("ad.html"),
        "<TITLE>Plain</TITLE><BODY BGCOLOR=black></BODY>"));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/ad.html";
    struct Case {
        const char* name;
        bool filtering;
        int ink;
    } cases[] = {{"filtering on", true, 0}, {"filtering off", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsHome home;
        home.MakeKiravoFolder();
        ASSERT_TRUE(WriteTestAttr(home.SettingsFile(), "FilterEnabled", Z_BOOL_TYPE, BoolBytes(c.filtering)));
        std::string folder = home.KiravoFolder() + "/Filters";
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
        std::string rule = folder + "/no-colours";
        ASSERT_TRUE(WriteTestFile(rule, ""));
        ASSERT_TRUE(WriteTestAttr(rule, "ZELOS:TYPE", 'MIMS', StringBytes("application/x-vnd.Zel-KRVO-Filter")));
        const std::pair<const char*, const char*> fields[] = {{"KRVO:filter_site", "*"}, {"KRVO:filter", "*"},
            {"KRVO:filter_tag", "BODY"}, {"KRVO_filter_attribute", "BGCOLOR"}, {"KRVO_filter_action", "DELETE ATTR"}};
        for (const auto& [name, value] : fields)
            ASSERT_TRUE(WriteTestAttr(rule, name, 'CSTR', StringBytes(value)));
        ProbeRun run = RunProbe(home.Home(), {url});
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ("window title=Plain url=" + url + " status=6 busy=0 shown=1 ink=" + std::to_string(c.ink) +
                      "\nwindows 1\n",
            run.out)
            << run.err;
    }
}

// The program's own start-up installs every image service: without the bitmap wrapper a PNG
// decoded whole became a memory buffer the window's port does not draw, and stayed blank.
TEST_F(StartupTest, PNGPicturesOfEveryKindShowInTheWindow)
{
    struct Picture {
        const char* name;
        std::string png;
        const char* colour;
    } pictures[] = {
        {"rgb.png", SolidPNG(24, 24, 2, "\xC0\x20\x30"), "c02030"},
        {"grey.png", SolidPNG(24, 24, 0, "\x5A"), "5a5a5a"},
        {"palette.png", SolidPNG(24, 24, 3, std::string(1, '\0'), "\x20\xB0\x40"), "20b040"},
        {"rgba.png", SolidPNG(24, 24, 6, "\x30\x40\xD0\xFF"), "3040d0"},
    };
    std::string page = "<TITLE>Pictures</TITLE><P>Pictures:";
    std::string colours;
    std::string expected = "colours";
    for (const Picture& picture : pictures) {
        ASSERT_TRUE(WriteTestFile(mSite.File(picture.name), picture.png));
        page += std::string("<IMG SRC=\"") + picture.name + "\"> ";
        colours += std::string(colours.empty() ? "" : ",") + picture.colour;
        expected += std::string(" ") + picture.colour + "=1";
    }
    ASSERT_TRUE(WriteTestFile(mSite.File("pictures.html"), page));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/pictures.html";
    ProbeRun run = RunProbe(mHome.Home(), {url}, ".", "", "KIRAVO_PROBE_COLOURS=" + colours + " KIRAVO_PROBE_HOOKS=1");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("Pictures", url) + expected + "\nempty hooks: none\nwindows 1\n", run.out) << run.err;
}

// Closing the last window ends the program, every time: a window still in the roster while
// it ended once made the application wait for a notice that had already come.
TEST_F(StartupTest, ClosingTheLastWindowEndsTheProgramEveryTime)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("a.html"), "<TITLE>A</TITLE><P>one"));
    ASSERT_TRUE(WriteTestFile(mSite.File("b.html"), "<TITLE>B</TITLE><P>two"));
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        ProbeRun run = RunProbe(mHome.Home(), {mSite.File("a.html"), mSite.File("b.html")}, ".", "",
            "KIRAVO_PROBE_CLOSE=1");
        // timeout(1) answers 124 when the program had to be stopped.
        ASSERT_EQ(0, run.status) << run.err;
        ASSERT_NE(std::string::npos, run.out.find("windows 2\n")) << run.out;
    }
}

// Reload fetches the page's pictures again too, not only the page: the server is asked for
// each twice.
TEST_F(StartupTest, ReloadFetchesThePicturesAgain)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Pictured</TITLE><P>dot: <IMG SRC=\"dot.png\">"));
    ASSERT_TRUE(WriteTestFile(mSite.File("dot.png"), SolidPNG(4, 4, 2, "\x10\x20\x30")));
    TempDir logs;
    PythonPeer server("static_http.py", {mSite.Path(), logs.File("requests")});
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.html";
    ProbeRun run = RunProbe(mHome.Home(), {url}, ".", "", "KIRAVO_PROBE_RELOAD=1");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("Pictured", url) + "windows 1\n", run.out) << run.err;
    EXPECT_EQ("/page.html\n/dot.png\n/page.html\n/dot.png\n", ReadTestFile(logs.File("requests")));
}

// A looping animation is read again from its first byte after every pass, for as long as
// it shows; the page still finishes loading once the picture's data have been read whole.
TEST_F(StartupTest, APageWithALoopingAnimationFinishesLoading)
{
    GIFWriter spinner(8, 8, RampTable(4));
    spinner.Loop(0);
    for (uint8 frame = 0; frame < 3; frame++)
        spinner.Control(1, 5).Frame(SolidFrame(0, 0, 8, 8, frame));
    const std::vector<uint8>& gif = spinner.Trailer().Bytes();
    ASSERT_TRUE(WriteTestFile(mSite.File("spin.gif"), std::string(gif.begin(), gif.end())));
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Moving</TITLE><P>spin: <IMG SRC=\"spin.gif\">"));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.html";
    ProbeRun run = RunProbe(mHome.Home(), {url});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("Moving", url) + "windows 1\n", run.out) << run.err;
}

TEST_F(StartupTest, FailedLoopbackPageShowsItsError)
{
    // A port nothing listens on: bind one, then close it.
    PythonPeer server("static_http.py", {mSite.Path()});
    int port = server.Port();
    server.Stop();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/page.html";
    ProbeRun run = RunProbe(mHome.Home(), {url});
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.err.find("127.0.0.1")) << run.err;
    EXPECT_EQ("window title=Kiravo url= status=11 busy=0 shown=1 ink=0\nwindows 1\n", run.out);
}

// A virtual X server for the real-window test; it picks its own display number.
class XServer {
public:
    XServer()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        mPid = fork();
        if (mPid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        size_t used = 0;
        while (used < sizeof number - 1 && read(fds[0], number + used, 1) == 1 && number[used] != '\n')
            used++;
        close(fds[0]);
        if (used > 0)
            mDisplay = ":" + std::string(number, used);
    }
    ~XServer()
    {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& Display() const { return mDisplay; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

TEST_F(StartupTest, PageShowsInARealWindow)
{
    XServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>On screen</TITLE><H1>Shown</H1>"));
    ProbeRun run = RunProbe(mHome.Home(), {mSite.File("page.html")}, ".", server.Display());
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("On screen", FileURL(mSite.File("page.html"))) + "windows 1\n", run.out);
}

// A user in a real window types an address, goes back and forward with Ctrl+Left and
// Ctrl+Right; the window's title follows the page each time.
TEST_F(StartupTest, TypingAndGoingBackAndForwardInARealWindow)
{
    XServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(WriteTestFile(mSite.File("first.html"), "<TITLE>First page</TITLE><H1>One</H1>"));
    ASSERT_TRUE(WriteTestFile(mSite.File("second page.html"), "<TITLE>Second page</TITLE><H1>Two</H1>"));
    std::string first = FileURL(mSite.File("first.html"));
    std::string second = "file://" + mSite.Path() + "/second%20page.html";
    ProbeRun run = RunProbe(mHome.Home(),
        {"--probe-type=" + mSite.File("second page.html"), "--probe-back", "--probe-forward", "--probe-back",
            mSite.File("first.html")},
        ".", server.Display());
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("step title=Second page url=" + second + "\n" + "step title=First page url=" + first + "\n" +
                  "step title=Second page url=" + second + "\n" + "step title=First page url=" + first + "\n" +
                  Window("First page", first) + "windows 1\n",
        run.out)
        << run.err;
}

// Typed into a form's field in a real window and sent with Enter: the server is asked for
// the form's action with the typed text, and the window shows what it answers.
TEST_F(StartupTest, TypingIntoAFormOnARealDisplaySubmitsIt)
{
    XServer display;
    if (display.Display().empty())
        GTEST_SKIP() << "no Xvfb";
    auto page = [](const std::string& html) {
        return Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                     std::to_string(html.size()) + "\r\n\r\n" + html);
    };
    ScriptedServer server({page("<TITLE>Ask</TITLE><FORM ACTION=/send><INPUT NAME=q></FORM>"),
        page("<TITLE>Sent</TITLE><P>thanks")});
    std::string form = server.URL("/form.html");
    ProbeRun run = RunProbe(mHome.Home(), {"--probe-fill=two words", form}, ".", display.Display());
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("step title=Sent url=" + server.URL("/send?q=two+words") + "\n" +
                  Window("Sent", server.URL("/send?q=two+words")) + "windows 1\n",
        run.out)
        << run.err;
    const auto& requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].bytes.substr(0, requests[1].bytes.find("\r\n")), "GET /send?q=two+words HTTP/1.1");
}

// A user in a real window clicks a link of a loopback page: the server is asked for the
// link's page, with the first page as its referrer, and the window shows it.
TEST_F(StartupTest, ClickingALinkInARealWindowLoadsTheNextPage)
{
    XServer display;
    if (display.Display().empty())
        GTEST_SKIP() << "no Xvfb";
    auto page = [](const std::string& html) {
        return Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                     std::to_string(html.size()) + "\r\n\r\n" + html);
    };
    ScriptedServer server({page("<TITLE>Start</TITLE><P>Read on: <A HREF=\"next.html\">the next page</A>"),
        page("<TITLE>Next</TITLE><P>Arrived")});
    std::string start = server.URL("/start.html");
    ProbeRun run = RunProbe(mHome.Home(), {"--probe-click-link", start}, ".", display.Display());
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("step title=Next url=" + server.URL("/next.html") + "\n" + Window("Next", server.URL("/next.html")) +
                  "windows 1\n",
        run.out)
        << run.err;
    const auto& requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].bytes.substr(0, requests[1].bytes.find("\r\n")), "GET /next.html HTTP/1.1");
    EXPECT_NE(std::string::npos, requests[1].bytes.find("Referer: " + start + "\r\n")) << requests[1].bytes;
}

TEST(KiravoProgram, EndsCleanlyWhenAskedToQuit)
{
    PrefsHome home;
    TempDir site;
    ASSERT_TRUE(WriteTestFile(site.File("page.html"), "<TITLE>Page</TITLE>"));
    pid_t pid = fork();
    if (pid == 0) {
        setenv("KIRAVO_DISPLAY", "offscreen", 1);
        setenv("KIRAVO_HOME", home.Home().c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(KIRAVO_PROGRAM, "kiravo", site.File("page.html").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The preferences are read at start-up, which makes the program's settings folder.
    EXPECT_TRUE(WaitUntil([&] { return access(home.KiravoFolder().c_str(), F_OK) == 0; }));
    kill(pid, SIGTERM);
    int status = 0;
    bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(0, WEXITSTATUS(status));
    // The quit sequence wrote the preferences back.
    EXPECT_EQ(0, access(home.SettingsFile().c_str(), F_OK));
}

TEST(KiravoProgram, WithoutADisplaySaysSoAndFails)
{
    TempDir scratch;
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u KIRAVO_DISPLAY " + Quote(KIRAVO_PROGRAM) + " 2>" +
                          Quote(scratch.File("err")) + " >/dev/null";
    int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_NE(std::string::npos, ReadTestFile(scratch.File("err")).find("needs a display"));
}

}  // namespace
