#pragma once
// A print job that prints to a PDF file through Cairo. Page set-up (ConfigPage) chooses the
// paper and orientation; the print dialog (ConfigJob) chooses the file and the pages. Both
// keep their choices in the job's settings message, which the program may keep and hand to
// later jobs:
//   "paper" (string: "Letter", "A4" or "Legal"), "orientation" (int32: 0 portrait,
//   1 landscape), "paper_rect" and "printable_rect" (rects, in points), "file" (string: the
//   PDF's path), "first_page" and "last_page" (int32, from 1; 0 for the last: no limit).
// One view pixel is one point. The PDF is written beside its final name and moved there by
// CommitJob, so an abandoned job never leaves a partial file behind.

#include <memory>
#include <string>

#include "zel/interface/Rect.h"
#include "zel/support/Errors.h"

class ZMessage;
class ZView;
typedef struct _cairo_surface cairo_surface_t;

class ZPrintJob {
public:
    explicit ZPrintJob(const char* name);
    ~ZPrintJob();
    ZPrintJob(const ZPrintJob&) = delete;
    ZPrintJob& operator=(const ZPrintJob&) = delete;

    // The dialogs: Z_OK when the user confirms, Z_CANCELED otherwise. They wait for the user
    // and must not run on the thread of a window they need.
    status_t ConfigPage();
    status_t ConfigJob();

    // A copy of the settings (the caller owns it); null before any.
    ZMessage* Settings() const;
    // Takes the settings (null: none).
    void SetSettings(ZMessage* settings);

    ZRect PaperRect() const;
    ZRect PrintableRect() const;
    int32 FirstPage() const;
    int32 LastPage() const;

    // Starts writing the PDF; afterwards CanContinue tells whether it can go on.
    void BeginJob();
    // Draws the part `rect` of the view (in its coordinates) at `where` on the page, counted
    // from the printable rectangle's left-top.
    void DrawView(ZView* view, ZRect rect, ZPoint where);
    // Ends the page; the next drawing goes to a new page.
    void SpoolPage();
    // Finishes the PDF and moves it to its name.
    void CommitJob();
    void CancelJob();
    bool CanContinue() const { return mCanContinue; }
    int32 CountSpooledPages() const { return mPages; }

private:
    void EnsureSettings();
    std::string FilePath() const;
    void Abandon();

    std::string mName;
    std::unique_ptr<ZMessage> mSettings;
    cairo_surface_t* mSurface = nullptr;
    std::string mPartPath;
    int32 mPages = 0;
    bool mCanContinue = false;
};
