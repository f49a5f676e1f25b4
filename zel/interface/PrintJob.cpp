/*
 * Prints by drawing views into a PDF surface that cairo writes to a ".part" file, renamed to the
 * chosen path only when the job commits without error. BeginJob opens the surface, DrawView and
 * SpoolPage add to it, and CommitJob or CancelJob ends it. The first cairo error clears
 * mCanContinue, after which drawing calls do nothing and CommitJob cancels instead. Page sizes,
 * page range and path come from one settings message, with defaults while it is absent.
 */
#include "zel/interface/PrintJob.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>

#include "zel/app/ZMessage.h"
#include "zel/interface/PrintPanel.h"
#include "zel/interface/View.h"
#include "zel/interface/Window.h"

ZPrintJob::ZPrintJob(const char* name) : mName(name != nullptr ? name : "")
{
}

ZPrintJob::~ZPrintJob()
{
    // A job still open here was never committed, so its partial file is discarded.
    if (mSurface != nullptr)
        CancelJob();
}

void ZPrintJob::EnsureSettings()
{
    if (mSettings == nullptr)
        mSettings = std::make_unique<ZMessage>('pjob');
}

status_t ZPrintJob::ConfigPage()
{
    EnsureSettings();
    // The panel gets a copy, stored only when it is accepted, so cancelling leaves the settings as
    // they were.
    ZMessage working(*mSettings);
    if (!(new PrintPanel(PrintPanel::Kind::PageSetup, &working))->RunModal())
        return Z_CANCELED;
    *mSettings = working;
    return Z_OK;
}

status_t ZPrintJob::ConfigJob()
{
    EnsureSettings();
    ZMessage working(*mSettings);
    // A path already chosen is kept. Otherwise a job named "Report" with HOME at /home/u proposes
    // /home/u/Report.pdf.
    if (!working.HasString("file")) {
        const char* home = getenv("HOME");
        std::string file = std::string(home != nullptr ? home : ".") + "/" + (mName.empty() ? "print" : mName) + ".pdf";
        working.AddString("file", file.c_str());
    }
    if (!(new PrintPanel(PrintPanel::Kind::Job, &working))->RunModal())
        return Z_CANCELED;
    *mSettings = working;
    return Z_OK;
}

ZMessage* ZPrintJob::Settings() const
{
    // The caller owns the returned copy; changing it does not affect the job.
    return mSettings != nullptr ? new ZMessage(*mSettings) : nullptr;
}

void ZPrintJob::SetSettings(ZMessage* settings)
{
    // Takes ownership of the message, so the caller must not delete it. Null brings back the
    // defaults.
    mSettings.reset(settings);
}

ZRect ZPrintJob::PaperRect() const
{
    return mSettings != nullptr ? mSettings->GetRect("paper_rect", ZRect(0, 0, 612, 792)) : ZRect(0, 0, 612, 792);
}

ZRect ZPrintJob::PrintableRect() const
{
    // With no settings the margins are 36 on each side, giving (36, 36, 576, 756).
    return mSettings != nullptr ? mSettings->GetRect("printable_rect", PaperRect().InsetByCopy(36, 36))
                                : PaperRect().InsetByCopy(36, 36);
}

int32 ZPrintJob::FirstPage() const
{
    int32 first = mSettings != nullptr ? mSettings->GetInt32("first_page", 0) : 0;
    return first > 0 ? first : 1;
}

int32 ZPrintJob::LastPage() const
{
    int32 last = mSettings != nullptr ? mSettings->GetInt32("last_page", 0) : 0;
    // Zero, negative or missing means no upper limit.
    return last > 0 ? last : INT32_MAX;
}

std::string ZPrintJob::FilePath() const
{
    return mSettings != nullptr ? mSettings->GetString("file", "") : "";
}

void ZPrintJob::BeginJob()
{
    mCanContinue = false;
    std::string path = FilePath();
    if (path.empty() || mSurface != nullptr)
        return;
    mPartPath = path + ".part";
    ZRect paper = PaperRect();
    mSurface = cairo_pdf_surface_create(mPartPath.c_str(), paper.Width(), paper.Height());
    // Cairo returns a surface in an error state rather than null, so only the status shows a
    // failed open.
    if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {
        Abandon();
        return;
    }
    cairo_pdf_surface_set_metadata(mSurface, CAIRO_PDF_METADATA_TITLE, mName.c_str());
    mPages = 0;
    mCanContinue = true;
}

void ZPrintJob::DrawView(ZView* view, ZRect rect, ZPoint where)
{
    if (!mCanContinue || view == nullptr || !rect.IsValid())
        return;
    ZPoint page = PrintableRect().LeftTop() + where;
    // Moves the corner of rect to its place on the page: with page (36, 46) and rect starting at
    // (100, 200), the offset is (-64, -154).
    ZPoint offset = page - rect.LeftTop();
    // The clip covers the pixels of rect, whose right and bottom edges are inside it.
    ZRegion clip(ZRect(page.x, page.y, page.x + rect.Width(), page.y + rect.Height()));
    view->PrintTree(mSurface, offset, clip);
    if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS)
        mCanContinue = false;
}

void ZPrintJob::SpoolPage()
{
    if (!mCanContinue)
        return;
    cairo_surface_show_page(mSurface);
    mPages++;
    if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS)
        mCanContinue = false;
}

void ZPrintJob::CommitJob()
{
    if (mSurface == nullptr)
        return;
    if (!mCanContinue) {
        CancelJob();
        return;
    }
    // Finishing writes out the rest of the PDF and can itself fail, so the status is read after it
    // and before the surface is destroyed.
    cairo_surface_finish(mSurface);
    bool written = cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(mSurface);
    mSurface = nullptr;
    mCanContinue = false;
    // A failed write is reported by leaving no file, never a broken one under the name.
    if (!written || rename(mPartPath.c_str(), FilePath().c_str()) != 0)
        remove(mPartPath.c_str());
}

void ZPrintJob::CancelJob()
{
    Abandon();
}

void ZPrintJob::Abandon()
{
    // The surface is closed before the file is removed, since finishing it still writes. BeginJob
    // also comes here when opening fails.
    if (mSurface != nullptr) {
        cairo_surface_finish(mSurface);
        cairo_surface_destroy(mSurface);
        mSurface = nullptr;
    }
    if (!mPartPath.empty())
        remove(mPartPath.c_str());
    mCanContinue = false;
}
