#include "tests/tools/PageRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/Strings.h"
#include "document/Document.h"
#include "document/DocumentServices.h"
#include "document/GlyphFactories.h"
#include "images/ImageServices.h"
#include "layout/Glyph.h"
#include "layout/PageImage.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "foundation/URLEscape.h"
#include "html/DocumentEncoding.h"
#include "platform/PageView.h"
#include "platform/ZelDrawPort.h"
#include "platform/ZelFormControls.h"
#include "platform/ZelImageServices.h"
#include "tests/tools/PageWorker.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/Window.h"
#include "zel/kernel/OS.h"
#include "zel/storage/ZEntry.h"

namespace {

constexpr bigtime_t kParseTimeout = 30'000'000;
constexpr bigtime_t kLayoutStep = 20'000;
constexpr bigtime_t kImageTimeout = 10'000'000;

void InstallServices()
{
    DocumentServices services = GetDocumentServices();
    services.searchableIndexText = kSearchableIndexText;
    services.searchableKeywordsText = kSearchableKeywordsText;
    SetGlyphFactories(services);
    InstallFormControls(services, {kSubmitButtonTitle, kResetButtonTitle, kGenericButtonTitle});
    InstallDocumentServices(services);
    // A still picture: animations show their first frame.
    InstallImageServices(ZelImageServices([] { return false; }));
}

UResourceImp* OpenFile(const std::string& path, std::string* error)
{
    ZEntry file(path.c_str(), ZTraverse::Yes);
    if (file.InitCheck() != Z_OK || !file.IsFile()) {
        *error = "cannot read " + path;
        return nullptr;
    }
    ZString url;
    ZString reason;
    UResourceImp* html = nullptr;
    if (FileRefToURL(file, url) == Z_OK)
        html = GetUResource(nullptr, url, reason, ForceCache::No, nullptr, nullptr, nullptr);
    if (!html)
        *error = "cannot open " + path + " " + reason.String();
    return html;
}

// One layout step over the whole page, under the window and document locks.
void IdleStep(Document* document, float width)
{
    if (!document->LockDocAndWindow())
        return;
    ZRect band(0, 0, width, std::max(document->GetHeight(), RenderedPage::kMaxHeight));
    document->Idle(&band);
    document->UnlockDocAndWindow();
}

// Lays out what arrives while the parser runs; a page that never ends is cut where it is.
void LayOutWhileParsing(Document* document, float width)
{
    bigtime_t deadline = system_time() + kParseTimeout;
    bool parsed = false;
    while (!parsed && system_time() < deadline) {
        IdleStep(document, width);
        parsed = document->WaitForParsing(kLayoutStep);
    }
    if (!parsed && document->LockDocAndWindow()) {
        document->StopParser();
        document->UnlockDocAndWindow();
    }
    IdleStep(document, width);
}

// Whether every image of the page has its pixels or has failed.
bool ImagesSettled(Document* document)
{
    if (!document->LockDocAndWindow())
        return true;
    bool settled = true;
    for (Glyph* glyph = document->GetNextImage(nullptr); glyph && settled; glyph = document->GetNextImage(glyph)) {
        PageImage* image = PageImage::Of(glyph);
        settled = !image || image->IsDead() || image->GetComplete();
    }
    document->UnlockDocAndWindow();
    return settled;
}

// Lays the page out again and again while its images arrive and give it their sizes.
void LayOutWhileImagesLoad(Document* document, float width)
{
    bigtime_t deadline = system_time() + kImageTimeout;
    while (!ImagesSettled(document) && system_time() < deadline) {
        snooze(kLayoutStep);
        IdleStep(document, width);
    }
    IdleStep(document, width);
}

}  // namespace

std::unique_ptr<RenderedPage> RenderedPage::FromFile(const std::string& path, int32 width, int32 height,
    std::string* error, PageScrolling scrolling)
{
    InstallServices();
    UResourceImp* html = OpenFile(path, error);
    if (!html)
        return nullptr;
    std::unique_ptr<RenderedPage> page(new RenderedPage);
    page->mWidth = width;
    page->mWindow = new ZWindow(ZRect(0, 0, float(width - 1), float(height - 1)), "render-png", Z_TITLED_WINDOW, 0);
    // Scroll bars stand just outside the view's frame, over a one-pixel border.
    ZRect frame = page->mWindow->Bounds();
    if (scrolling != PageScrolling::Never)
        frame.InsetBy(1, 1);
    page->mView = new PageView(frame, "page", scrolling);
    page->mWindow->Lock();
    page->mWindow->AddChild(page->mView);
    page->mWindow->Unlock();
    // The port reaches the window before the parser starts: the end of parsing needs it.
    auto* port = new ZelDrawPort;
    port->SetView(page->mView);
    page->mWorker = new PageWorker;
    // As the document view does, the window stays locked from the document's making until the
    // view has it: the parser sets the page's colours under the window lock, and must not set
    // them before the view's reset to white for a new document.
    page->mWindow->Lock();
    Document* document = Document::CreateFromResource(nullptr, html, port, false, kEncodingDefault, false,
        nullptr, page->mWorker->Messenger(), nullptr, 0, nullptr, nullptr);
    html->RefCount(-1);
    if (!document) {
        page->mWindow->Unlock();
        *error = "cannot parse " + path;
        return nullptr;
    }
    page->mDocument = document;
    page->mView->SetDocument(document);
    if (document->Lock()) {
        document->Layout(float(width));
        document->Unlock();
    }
    page->mWindow->Unlock();
    page->mWindow->Show();
    LayOutWhileParsing(document, float(width));
    LayOutWhileImagesLoad(document, float(width));
    return page;
}

std::unique_ptr<RenderedPage> RenderedPage::FromHTML(const std::string& html, int32 width, int32 height,
    std::string* error, PageScrolling scrolling)
{
    char folder[] = "/tmp/kiravo-page-XXXXXX";
    if (!mkdtemp(folder)) {
        *error = "cannot make a temporary folder";
        return nullptr;
    }
    std::string path = std::string(folder) + "/page.html";
    std::ofstream(path, std::ios::binary) << html;
    auto page = FromFile(path, width, height, error, scrolling);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return page;
}

RenderedPage::~RenderedPage()
{
    if (mWindow && mWindow->Lock()) {
        mView->SetDocument(nullptr);
        mWindow->Quit();  // a window never shown is deleted at once
    }
    if (mDocument)
        mDocument->Dereference();
    if (mWorker)
        mWorker->Stop();
}

int32 RenderedPage::PageHeight() const
{
    if (!mDocument->Lock())
        return 0;
    float height = std::ceil(mDocument->GetHeight());
    mDocument->Unlock();
    return int32(std::clamp(height, 1.0f, kMaxHeight));
}

status_t RenderedPage::FitWindowToPage()
{
    int32 height = PageHeight();
    if (!mWindow->Lock())
        return Z_ERROR;
    mWindow->ResizeTo(float(mWidth - 1), float(height - 1));
    mView->RealRelayoutView(float(mWidth), true);
    mWindow->Unlock();
    LayOutWhileParsing(mDocument, float(mWidth));
    return Redraw();
}

status_t RenderedPage::Redraw()
{
    if (!mWindow->Lock())
        return Z_ERROR;
    mView->Invalidate();
    mWindow->Unlock();
    return DisplayTest::WaitUntilIdle(mWindow);
}
