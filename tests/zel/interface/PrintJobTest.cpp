// Print jobs: the page set-up and print dialogs driven as a user would, and PDF files with
// the pages spooled.

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/interface/PrintJob.h"

namespace {

// Counts the page objects ("/Type /Page", not "/Type /Pages") of a PDF.
int32 CountPdfPages(const std::string& path)
{
    // Searches the raw bytes, so it counts only page objects written as plain text, not any inside
    // compressed streams.
    std::string pdf = ReadTestFile(path);
    const std::string kPage = "/Type /Page";
    int32 pages = 0;
    for (size_t at = pdf.find(kPage); at != std::string::npos; at = pdf.find(kPage, at + 1)) {
        // The length is tested before the next character is read, so a match at the very end of
        // the file isn't counted. "/Type /Pages" is passed over because of its 's'.
        if (at + kPage.size() < pdf.size() && pdf[at + kPage.size()] != 's')
            pages++;
    }
    return pages;
}

// True for anything at the path, a folder included; any error from stat counts as absent.
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The newest window with the title, waiting for it to show.
ZWindow* WindowTitled(const char* title)
{
    for (int tries = 0; tries < 5000; tries++) {
        // Goes from the last window to the first, so a new dialog is found before an older one
        // with the same title. Windows may close between the count and the access, hence the null
        // test below.
        for (int32 i = ZWindow::CountWindows() - 1; i >= 0; i--) {
            ZWindow* window = ZWindow::WindowAt(i);
            // The idle wait comes last, so it is spent only on a visible window with the right
            // title. If it fails, the search goes on.
            if (window != nullptr && strcmp(window->Title(), title) == 0 && !window->IsHidden() &&
                DisplayTest::WaitUntilIdle(window) == Z_OK)
                return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// Gives the centre in window coordinates, as Click takes them. The window is locked while its
// views are read, and unlocked before the click so that it can handle it.
ZPoint CentreOf(ZWindow* window, const char* viewName)
{
    window->Lock();
    ZView* view = window->FindView(viewName);
    ZRect frame = view != nullptr ? view->ConvertToWindow(view->Bounds()) : ZRect();
    window->Unlock();
    return ZPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}

TEST(PrintJobs, EverySpooledPageIsAPageOfThePdf)
{
    TempDir dir;
    ControlWindow window;
    // A view 2000 rows high, taller than two pages, with a bar 50 rows high in every 100.
    PaintView* tall = new PaintView(ZRect(0, 0, 299, 1999), [](ZView* view) {
        view->SetHighColor(0, 0, 255);
        for (float y = 0; y < 2000; y += 100)
            view->FillRect(ZRect(10, y, 100, y + 49));
    });
    window.Show({tall});

    ZPrintJob job("document");
    ZMessage* settings = new ZMessage('pjob');
    // Naming the file in the settings lets the job run without its dialogs.
    settings->AddString("file", dir.File("out.pdf").c_str());
    job.SetSettings(settings);
    ZRect printable = job.PrintableRect();
    // The paper is 612 by 792 with a margin of 36 on each side: 612 - 36 = 576 and 792 - 36 = 756.
    EXPECT_EQ(printable, ZRect(36, 36, 576, 756));
    job.BeginJob();
    ASSERT_TRUE(job.CanContinue());
    // While the job is open its output is under the ".part" name; only the commit puts the file
    // under its final name.
    EXPECT_TRUE(Exists(dir.File("out.pdf.part")));
    float pageHeight = printable.Height();
    window.Locked([&] {
        // Each band is one page high, about 720, so bands start at 0, near 720 and near 1440. The
        // next start would be past 2000, which makes three pages.
        for (ZRect band(0, 0, printable.Width(), pageHeight); band.top < 2000; band.OffsetBy(0, pageHeight)) {
            job.DrawView(tall, band, ZPoint(0, 0));
            job.SpoolPage();
        }
    });
    EXPECT_EQ(job.CountSpooledPages(), 3);
    job.CommitJob();
    EXPECT_FALSE(job.CanContinue());
    EXPECT_FALSE(Exists(dir.File("out.pdf.part")));
    EXPECT_EQ(CountPdfPages(dir.File("out.pdf")), 3);
}

TEST(PrintJobs, ACancelledOrFailedJobLeavesNoFile)
{
    TempDir dir;
    ZPrintJob job("document");
    ZMessage* settings = new ZMessage('pjob');
    settings->AddString("file", dir.File("gone.pdf").c_str());
    job.SetSettings(settings);
    job.BeginJob();
    // One page is spooled first, so the cancel has real output to remove.
    job.SpoolPage();
    job.CancelJob();
    EXPECT_FALSE(Exists(dir.File("gone.pdf")));
    EXPECT_FALSE(Exists(dir.File("gone.pdf.part")));

    // The folder doesn't exist, so the job fails at BeginJob. A commit after that must do no harm
    // and create nothing.
    ZPrintJob nowhere("document");
    settings = new ZMessage('pjob');
    settings->AddString("file", dir.File("no/such/folder/x.pdf").c_str());
    nowhere.SetSettings(settings);
    nowhere.BeginJob();
    EXPECT_FALSE(nowhere.CanContinue());
    nowhere.CommitJob();
    EXPECT_FALSE(Exists(dir.File("no/such/folder/x.pdf")));
}

TEST(PrintJobs, TheDialogsKeepTheChoicesInTheSettings)
{
    TempDir dir;
    ZPrintJob job("document");

    // ConfigPage returns only when its dialog closes, so it runs on a second thread while this one
    // plays the user. The async policy is needed: a deferred call wouldn't start before get(), and
    // no dialog would appear.
    std::future<status_t> setup = std::async(std::launch::async, [&job] { return job.ConfigPage(); });
    ZWindow* panel = WindowTitled("Page Setup");
    ASSERT_NE(panel, nullptr);
    DisplayTest::Click(panel, CentreOf(panel, "landscape"));
    DisplayTest::TypeKey(panel, "\n");
    // Waiting for the result first also makes it sound to read the job here, as the other thread
    // is done with it.
    ASSERT_EQ(setup.get(), Z_OK);
    // Landscape swaps the sides of the 612 by 792 paper.
    EXPECT_EQ(job.PaperRect(), ZRect(0, 0, 792, 612));
    // Settings hands out a message that the caller must delete.
    std::unique_ptr<ZMessage> settings(job.Settings());
    EXPECT_EQ(settings->GetInt32("orientation", -1), 1);

    std::string path = dir.File("chosen.pdf");
    std::future<status_t> print = std::async(std::launch::async, [&job] { return job.ConfigJob(); });
    panel = WindowTitled("Print");
    ASSERT_NE(panel, nullptr);
    // Typing without a click relies on the file field having the focus when the dialog opens. Tab
    // then moves on to the first page.
    for (char c : path)
        DisplayTest::TypeKey(panel, std::string(1, c).c_str());
    DisplayTest::TypeKey(panel, "\t");
    DisplayTest::TypeKey(panel, "2");
    DisplayTest::TypeKey(panel, "\n");
    ASSERT_EQ(print.get(), Z_OK);
    settings.reset(job.Settings());
    EXPECT_STREQ(settings->GetString("file", ""), path.c_str());
    EXPECT_EQ(job.FirstPage(), 2);
    // The last page was left blank, which means no upper limit.
    EXPECT_EQ(job.LastPage(), INT32_MAX);

    // Cancel keeps what was there.
    std::future<status_t> cancelled = std::async(std::launch::async, [&job] { return job.ConfigPage(); });
    panel = WindowTitled("Page Setup");
    ASSERT_NE(panel, nullptr);
    DisplayTest::Click(panel, CentreOf(panel, "portrait"));
    DisplayTest::Click(panel, CentreOf(panel, "cancel"));
    EXPECT_EQ(cancelled.get(), Z_CANCELED);
    EXPECT_EQ(job.PaperRect(), ZRect(0, 0, 792, 612));
}

}  // namespace
