// The browser's start-up as a separate process (kiravo-probe), on the offscreen display with
// a home of its own: which windows open for which arguments and settings, and that the
// process ends by itself once asked to quit.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/PrefsTestSupport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TempHome.h"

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

// Runs the probe in `cwd` with KIRAVO_HOME = home.
ProbeRun RunProbe(const std::string& home, const std::vector<std::string>& arguments, const std::string& cwd = ".")
{
    TempDir scratch;
    std::string command = "cd " + Quote(cwd) + " && KIRAVO_DISPLAY=offscreen KIRAVO_HOME=" + Quote(home) +
                          " timeout 60 " + Quote(KIRAVO_PROBE_TOOL);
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

std::string Window(const std::string& title, const std::string& url, int status = 6)
{
    return "window title=" + title + " url=" + url + " status=" + std::to_string(status) + " busy=0 shown=1\n";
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

TEST_F(StartupTest, WithoutArgumentsTheHomePageOpens)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("home.html"), "<TITLE>Home</TITLE>"));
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
    EXPECT_EQ("window title=Kiravo url= status=1 busy=0 shown=1\nwindows 1\n", run.out);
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
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.html";
    ProbeRun run = RunProbe(mHome.Home(), {url + "#end", url + "#nowhere"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Window("Served", url) + Window("Served", url) + "windows 2\n", run.out);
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
    EXPECT_EQ("window title=Kiravo url= status=11 busy=0 shown=1\nwindows 1\n", run.out);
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
