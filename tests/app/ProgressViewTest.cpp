// The status line's texts on the virtual clock: what each load report shows, the rate and
// the time remaining, texts set by the page, the default text, and the bounds.

#include <gtest/gtest.h>

#include <string>

#include "app/ProgressText.h"
#include "zel/kernel/Clock.h"

namespace {

struct ProgressTextTest : ::testing::Test {
    ProgressTextTest() { ZSetClock(&clock); }
    ~ProgressTextTest() override { ZSetClock(nullptr); }
    ZVirtualClock clock;
    ProgressText text;
};

}  // namespace

// Each row: a first report, the time that passes, a second report, and the text then.
TEST_F(ProgressTextTest, LoadReportsShowRateAndTimeRemaining)
{
    struct Row {
        int32 status, of;
        bigtime_t after;
        int32 done;
        const char* shows;
    };
    const Row rows[] = {
        {7, 4096, 1'000'000, 2048, "Loading text 2K (50%, 2048 bytes/sec,  1 secs remaining)"},
        {5, 0, 1'000'000, 12000, "Downloading...12K (11.7 KB/sec)"},
        {8, 100 * 3599 + 100, 1'000'000, 100, "Loading images 100 bytes (0%, 100 bytes/sec, 59:59 remaining)"},
        {7, 100 * 125 + 100, 1'000'000, 100, "Loading text 100 bytes (0%, 100 bytes/sec,  2:05 remaining)"},
        {7, 3725 + 1, 1'000'000, 1, "Loading text 1 byte (0%, 1 bytes/sec, 1:02:05 remaining)"},
        // Under a second since the status began: no rate yet.
        {7, 4096, 900'000, 2048, "Loading text 2K"},
        {1, 0, 2'000'000, 0, "Opening  ..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        ProgressText t;
        t.Report(1, 0, 0, nullptr, nullptr);
        t.Report(row.status, 0, row.of, nullptr, nullptr);
        clock.Advance(row.after);
        t.Report(row.status, row.done, row.of, nullptr, nullptr);
        EXPECT_STREQ(t.Text(), row.shows);
    }
}

TEST_F(ProgressTextTest, StatusesNameTheirSubjectAndCompleteShowsTheDefault)
{
    struct Row {
        int32 status;
        const char* host;
        const char* request;
        const char* shows;
    };
    const Row rows[] = {
        {2, "example.org", "/x", "Looking up server name example.org..."},
        {3, "example.org", nullptr, "Connecting to server example.org..."},
        {4, "example.org", "/index.html", "Requested /index.html..."},
        {1, nullptr, "/a.html", "Opening /a.html..."},
        {3, nullptr, nullptr, "Connecting to server  ..."},
        {4, "%s%n%x", "%s%n", "Requested %s%n..."},  // outside text is never a format
        {6, nullptr, nullptr, "Ready"},
        {11, nullptr, nullptr, "Ready"},
    };
    text.SetDefaultStatus("Ready");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        text.Report(row.status, 0, 0, row.host, row.request);
        EXPECT_STREQ(text.Text(), row.shows);
    }
}

TEST_F(ProgressTextTest, RepeatedReportsAndTextsChangeNothing)
{
    EXPECT_TRUE(text.Report(7, 100, 200, nullptr, nullptr));
    EXPECT_FALSE(text.Report(7, 100, 200, nullptr, nullptr));
    EXPECT_STREQ(text.Text(), "Loading text 100 bytes");

    // A page's text stays until the next report; the rate then extends the shown text, whose
    // first part is kept.
    EXPECT_TRUE(text.SetStatusStr("http://example.org/link"));
    EXPECT_EQ(text.Status(), 1);
    EXPECT_FALSE(text.SetStatusStr(nullptr));
    EXPECT_STREQ(text.Text(), "http://example.org/link");
    text.Report(7, 0, 0, nullptr, nullptr);
    text.Report(7, 1100, 0, nullptr, nullptr);
    EXPECT_STREQ(text.Text(), "Loading text 1K");
    clock.Advance(2'000'000);
    text.Report(7, 1200, 0, nullptr, nullptr);
    EXPECT_STREQ(text.Text(), "Loading text 1K (600 bytes/sec)");
    EXPECT_EQ(text.KeptPrefix(), int32(strlen("Loading text 1K")));
}

TEST_F(ProgressTextTest, TheDefaultTextReplacesOnlyItself)
{
    EXPECT_STREQ(text.DefaultText(), "");
    text.SetDefaultStatus("first");
    EXPECT_STREQ(text.Text(), "first");
    text.SetStatusStr("a link");
    text.SetDefaultStatus("second");
    EXPECT_STREQ(text.Text(), "a link");
    text.ClearStatus();
    EXPECT_STREQ(text.Text(), "second");
    // Texts from pages have a bound.
    text.SetStatusStr(std::string(100000, 's').c_str());
    EXPECT_EQ(strlen(text.Text()), size_t(ProgressText::kMaxTextBytes));
    text.Report(4, 0, 0, nullptr, std::string(100000, 'r').c_str());
    EXPECT_LE(strlen(text.Text()), size_t(ProgressText::kMaxTextBytes));
}
