// Any bytes as a page: built into a document, laid out and written as text at one width,
// laid out at another, and laid out at the first width again, which must write the same
// text: a page laid out anew does not depend on the widths it had before (text split at the
// narrow width is joined again, tables and cells measure afresh).
//
// Input: two bytes choosing the two widths, then the page. With PAGE_LAYOUT_SHOW set in the
// environment, a failing input prints both renderings.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/Document.h"
#include "document/DocumentBuilder.h"
#include "document/DocumentServices.h"
#include "fuzz/PageText.h"
#include "html/Tokenizer.h"

namespace {

// Pages past this would only make each run slow.
constexpr size_t kMaxPage = 16 * 1024;

std::string Render(Document* document, TextDrawPort* port, float width)
{
    if (document->Lock()) {
        document->Layout(width);
        document->Unlock();
    }
    return DrawPageText(document, port, width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size - 2 > kMaxPage)
        return 0;
    float first = float(40 + data[0] * 4);
    float second = float(40 + data[1] * 4);

    auto* port = new TextDrawPort;
    auto* document = new Document(port);
    document->SetBase("http://h.test/page.html");
    {
        DocumentBuilder builder(nullptr);
        builder.SetDocument(document, nullptr);
        Tokenizer tokenizer(&builder);
        tokenizer.Write(data + 2, int32(size - 2));
        tokenizer.Finish();
        builder.Finalize();
    }
    std::string before = Render(document, port, first);
    Render(document, port, second);
    std::string after = Render(document, port, first);
    if (before != after) {
        if (getenv("PAGE_LAYOUT_SHOW"))
            fprintf(stderr, "at %g:\n%s\nat %g after %g:\n%s\n", double(first), before.c_str(), double(first), double(second), after.c_str());
        abort();
    }
    document->Dereference();
    return 0;
}
