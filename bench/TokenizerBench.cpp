// The tokenizer's throughput on a large real page, handed to a builder that does nothing,
// against gumbo parsing the same bytes in the same run. The page is the first of these
// that exists: $KIRAVO_BENCH_PAGE, the Node.js API documentation that Debian's nodejs
// package ships, the Nettle manual of nettle-dev; else a generated page of the same kind.
// The ratio of the two throughputs is printed at the end.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#if __has_include(<gumbo.h>)
#include <gumbo.h>
#define KIRAVO_HAVE_GUMBO 1
#endif

#include "bench/RateReporter.h"
#include "html/BuilderInterface.h"
#include "html/DocumentEncoding.h"
#include "html/Tokenizer.h"

namespace {

constexpr const char* kPages[] = {
    "/usr/share/doc/nodejs/api/all.html",
    "/usr/share/doc/nettle-dev/nettle.html",
};
// Data reach the tokenizer in blocks of about this size from the network.
constexpr size_t kBlockSize = 16384;

class NullBuilder : public BuilderInterface {
public:
    void AddTag(int16, Tag**) override {}
    void AddText(const char*, int32) override {}
    void SetEncoding(uint32) override {}
    void SetTagStyle(const Style&, StyleChange) override {}
    void Finalize() override {}
};

std::string GeneratedPage()
{
    std::string page = "<html><head><title>Generated</title><script>var a = 1 < 2 && 3;</script>"
                       "<style>p { color: red }</style></head><body bgcolor=\"#ffffff\">\n";
    for (int i = 0; i < 20000; i++) {
        page += "<h2 id=\"s" + std::to_string(i) + "\">Section " + std::to_string(i) + "</h2>\n"
                "<p class=\"text\">Some <b>bold</b> text &amp; an entity, a <a href=\"/doc/"
                "page.html?a=1&amp;b=2\">link</a> and &mdash; more words to fill the line.</p>\n"
                "<!-- a comment --><table border=1><tr><td width=50%>cell</td><td>&#169;</td>"
                "</tr></table>\n<pre>\tcode();\n</pre>\n";
    }
    return page + "</body></html>\n";
}

std::string& PageName()
{
    static std::string name;
    return name;
}

const std::string& Page()
{
    static const std::string page = [] {
        const char* chosen = getenv("KIRAVO_BENCH_PAGE");
        std::string candidates[std::size(kPages) + 1];
        size_t count = 0;
        if (chosen && *chosen)
            candidates[count++] = chosen;
        for (const char* path : kPages)
            candidates[count++] = path;
        for (size_t i = 0; i < count; i++) {
            std::ifstream file(candidates[i], std::ios::binary);
            if (!file)
                continue;
            std::ostringstream bytes;
            bytes << file.rdbuf();
            PageName() = candidates[i];
            return bytes.str();
        }
        PageName() = "(generated page)";
        return GeneratedPage();
    }();
    return page;
}

void Tokenize(benchmark::State& state, uint32 encoding)
{
    const std::string& page = Page();
    auto* bytes = reinterpret_cast<const uint8*>(page.data());
    for (auto _ : state) {
        NullBuilder builder;
        Tokenizer tokenizer(&builder);
        tokenizer.SetEncoding(encoding);
        for (size_t offset = 0; offset < page.size(); offset += kBlockSize)
            tokenizer.Write(bytes + offset, int32(std::min(kBlockSize, page.size() - offset)));
        tokenizer.Finish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    state.SetLabel(PageName());
}

// The page as UTF-8, as it declares itself, and as a page that names no encoding.
void BM_TokenizerUTF8(benchmark::State& state)
{
    Tokenize(state, kEncodingUTF8);
}
BENCHMARK(BM_TokenizerUTF8)->Unit(benchmark::kMillisecond);

void BM_TokenizerWindowsLatin1(benchmark::State& state)
{
    Tokenize(state, kEncodingDefault);
}
BENCHMARK(BM_TokenizerWindowsLatin1)->Unit(benchmark::kMillisecond);

#ifdef KIRAVO_HAVE_GUMBO
void BM_Gumbo(benchmark::State& state)
{
    const std::string& page = Page();
    for (auto _ : state) {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    state.SetLabel(PageName());
}
BENCHMARK(BM_Gumbo)->Unit(benchmark::kMillisecond);
#endif

// Prints each tokenizer's throughput as a multiple of gumbo's after the usual report.
class RatioReporter : public RateReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double gumbo = Rate("BM_Gumbo");
        if (gumbo <= 0)
            return;
        for (const auto& [name, rate] : Rates()) {
            if (name != "BM_Gumbo")
                GetOutputStream() << name << " / BM_Gumbo throughput: " << rate / gumbo << "\n";
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
