// Any bytes as a page, built twice at one width: once whole and laid out at the end, once
// cut in two with a layout pass between the halves, as a page arriving over the network is
// laid out while it loads. Both must write the same text: how a page arrives never changes
// how it looks once it is there.
//
// Input: one byte choosing the width, two bytes choosing the cut, then the page. With
// PAGE_LAYOUT_SHOW set in the environment, a failing input prints both renderings.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/Document.h"
#include "document/DocumentBuilder.h"
#include "fuzz/PageText.h"
#include "html/Tokenizer.h"

namespace {

// Pages past this would only make each run slow.
constexpr size_t kMaxPage = 16 * 1024;

std::string Build(const uint8_t* page, size_t size, size_t cut, float width, bool passBetween)
{
    auto* port = new TextDrawPort;
    auto* document = new Document(port);
    document->SetBase("http://h.test/page.html");
    if (document->Lock()) {
        document->Layout(width);
        document->Unlock();
    }
    {
        DocumentBuilder builder(nullptr);
        builder.SetDocument(document, nullptr);
        Tokenizer tokenizer(&builder);
        tokenizer.Write(page, int32(cut));
        if (passBetween && document->Lock()) {
            ZRect band(0, 0, width, kTextBand);
            document->Idle(&band);
            document->Unlock();
        }
        tokenizer.Write(page + cut, int32(size - cut));
        tokenizer.Finish();
        builder.Finalize();
    }
    std::string text = DrawPageText(document, port, width);
    document->Dereference();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size - 3 > kMaxPage)
        return 0;
    float width = float(40 + data[0] * 4);
    size_t length = size - 3;
    size_t cut = (size_t(data[1]) << 8 | data[2]) % (length + 1);
    std::string whole = Build(data + 3, length, cut, width, false);
    std::string arriving = Build(data + 3, length, cut, width, true);
    if (whole != arriving) {
        if (getenv("PAGE_LAYOUT_SHOW"))
            fprintf(stderr, "whole:\n%s\narriving, cut at %zu:\n%s\n", whole.c_str(), cut, arriving.c_str());
        abort();
    }
    return 0;
}
