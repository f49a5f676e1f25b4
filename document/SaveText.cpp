#include "document/SaveText.h"

#include <algorithm>
#include <cmath>

#include "document/Document.h"
#include "foundation/UResourceImp.h"
#include "layout/DocumentGlyph.h"
#include "layout/TextDrawPort.h"
#include "zel/kernel/OS.h"

namespace {

constexpr float kPageWidth = 640;
constexpr float kBandHeight = 1440;
// Layout goes on while the parser runs, this often.
constexpr bigtime_t kLayoutStep = 50'000;
// Pages are written down to this depth at most (a height made by hostile attributes can be
// far greater); floats still count whole pixels exactly there.
constexpr double kMaxTextHeight = 1 << 24;

ZString TextURL(const char* url)
{
    ZString text(url);
    text.Truncate(std::max(0, text.Length() - 4));
    text += ".txt";
    return text;
}

void IdleLocked(Document* document, ZRect band)
{
    if (!document->Lock())
        return;
    document->Idle(&band);
    document->Unlock();
}

// Lays out what arrives while the parser runs, and what arrived last once it is done.
void LayOutWhileParsing(Document* document, bigtime_t timeout)
{
    const ZRect band(0, 0, kPageWidth, kBandHeight);
    bigtime_t deadline = system_time() + timeout;
    bool parsed = false;
    while (!parsed) {
        IdleLocked(document, band);
        bigtime_t left = deadline - system_time();
        if (left <= 0)
            break;
        parsed = document->WaitForParsing(std::min(left, kLayoutStep));
    }
    // What has arrived of a page that does not end is laid out to its last line.
    if (!parsed && document->Lock()) {
        document->StopParser();
        document->GetRootGlyph()->Close();
        document->Unlock();
    }
    // A page that a script reopened and wrote ends with the page it replaced.
    if (parsed)
        document->ScriptClose();
    IdleLocked(document, band);
}

void WriteBands(Document* document, TextDrawPort* port, UResourceImp* output)
{
    if (!document->Lock())
        return;
    double height = std::min<double>(document->GetHeight(), kMaxTextHeight);
    double top = 0;
    double bottom = kBandHeight;
    do {
        ZRect band(0, float(top), kPageWidth, float(bottom));
        port->SetupBuffer(band);
        document->Draw(band, true);
        port->WriteBuffer(output);
        top += kBandHeight;
        bottom = std::min(bottom + kBandHeight, height);
    } while (height > top);
    document->Unlock();
}

}  // namespace

UResourceImp* SaveHTMLAsText(UResourceImp* html, uint32 encoding, bigtime_t timeout, const TextScripts* scripts)
{
    if (!html)
        return nullptr;
    auto* output = new UResourceImp(TextURL(html->GetURL()).String(), nullptr, nullptr, nullptr);
    output->SetContentType("text/plain");
    auto* port = new TextDrawPort;
    Document* document = Document::CreateFromResource(nullptr, html, port, false, encoding, false, nullptr,
        nullptr, nullptr, 0, nullptr, scripts ? scripts->window : nullptr, scripts ? scripts->engine : nullptr);
    if (!document) {
        delete output;
        return nullptr;
    }
    if (document->Lock()) {
        document->ShowImages(ImageDisplay::Hidden);
        document->ShowBGImages(ImageDisplay::Hidden);
        document->Layout(kPageWidth);
        document->Unlock();
    }
    LayOutWhileParsing(document, timeout);
    WriteBands(document, port, output);
    // The parser's thread may hold the document a little longer; the window and its
    // scripts end here, with the rendering.
    if (scripts && document->Lock()) {
        document->EnableJavaScript(false, nullptr);
        document->KillJSEContext();
        document->Unlock();
    }
    if (scripts && scripts->release)
        scripts->release(scripts->window);
    document->Dereference();
    output->RefCount(1);
    return output;
}
