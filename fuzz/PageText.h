#pragma once
// The text rendering of a document for the layout fuzz targets: the pass that lays out what
// is still to be placed, then every band of the page written through the text port (pages
// deeper than kMaxTextHeight are cut there).

#include <algorithm>
#include <string>

#include "document/Document.h"
#include "foundation/UResourceImp.h"
#include "layout/TextDrawPort.h"

constexpr float kTextBand = 1440;
constexpr float kMaxTextHeight = 64 * kTextBand;

inline std::string DrawPageText(Document* document, TextDrawPort* port, float width)
{
    auto* output = new UResourceImp("file:///page.txt", nullptr, nullptr, nullptr);
    output->RefCount(1);
    document->Lock();
    ZRect band(0, 0, width, kTextBand);
    document->Idle(&band);
    float height = std::min(document->GetHeight(), kMaxTextHeight);
    for (float top = 0; top == 0 || top < height; top += kTextBand) {
        ZRect part(0, top, width, std::min(top + kTextBand, std::max(height, top + 1)));
        port->SetupBuffer(part);
        document->Draw(part, true);
        port->WriteBuffer(output);
    }
    document->Unlock();
    std::string text;
    int32 length = output->GetLength();
    if (void* data = length > 0 ? output->GetData(0, length) : nullptr) {
        text.assign(static_cast<const char*>(data), size_t(length));
        output->ReleaseData(data, length);
    }
    output->RefCount(-1);
    return text;
}
