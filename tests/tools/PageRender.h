#pragma once
// A local HTML page shown in a page view of an offscreen window, as render-png and the
// drawing tests use it: the file is parsed, laid out at a width and drawn through the
// screen drawing port.

#include <memory>
#include <string>

#include "platform/PageView.h"
#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class Document;
class ZWindow;

class RenderedPage {
public:
    static constexpr float kMaxHeight = 20000;

    // The page of the file (or of HTML text, written to a temporary file), laid out at
    // `width` pixels in a window `height` pixels tall; null with a reason on failure.
    static std::unique_ptr<RenderedPage> FromFile(const std::string& path, int32 width, int32 height,
        std::string* error, PageScrolling scrolling = PageScrolling::Never);
    static std::unique_ptr<RenderedPage> FromHTML(const std::string& html, int32 width, int32 height,
        std::string* error, PageScrolling scrolling = PageScrolling::Never);
    ~RenderedPage();

    ZWindow* Window() const { return mWindow; }
    PageView* View() const { return mView; }
    Document* GetDocument() const { return mDocument; }
    int32 Width() const { return mWidth; }
    // The page's height in whole pixels, at most kMaxHeight.
    int32 PageHeight() const;
    // Makes the window as tall as the page, lays it out again and waits until it is drawn.
    status_t FitWindowToPage();
    // Draws everything again and waits until the window shows it.
    status_t Redraw();

private:
    RenderedPage() = default;

    ZWindow* mWindow = nullptr;
    PageView* mView = nullptr;
    Document* mDocument = nullptr;
    int32 mWidth = 0;
};
