// The plain-text rendering of a resource: its output resource, the grid's edges, pages that
// never end, and pages whose size comes from hostile attributes.

#include <string>

#include <gtest/gtest.h>

#include "document/SaveText.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "tests/render/RenderTestSupport.h"
#include "zel/kernel/OS.h"

namespace {

// Copies the bytes out before giving them back with ReleaseData. An empty resource and one whose
// data can't be had both give an empty string.
std::string Contents(UResourceImp* resource)
{
    int32 length = resource->GetLength();
    void* data = length > 0 ? resource->GetData(0, length) : nullptr;
    if (!data)
        return std::string();
    std::string text(static_cast<const char*>(data), size_t(length));
    resource->ReleaseData(data, length);
    return text;
}

class SaveText : public testing::Test {
protected:
    void SetUp() override { InstallTestDocumentServices(); }
};

TEST_F(SaveText, OneLineOfTextGivesOneLine)
{
    EXPECT_EQ(RenderHTML("<html><body>Hello, world.</body></html>"), "Hello, world.\r\n");
}

TEST_F(SaveText, AnEmptyPageGivesNothing)
{
    EXPECT_EQ(RenderHTML("<html><body></body></html>"), "");
}

struct NameCase {
    const char* input;
    const char* output;
};

TEST_F(SaveText, NamesItsOutputAfterItsInput)
{
    // The last four characters give way to ".txt": "page.htm" becomes "page.txt", while
    // "page.html" loses just "html" and keeps its dot, giving "page..txt". An address shorter than
    // that, such as "a", leaves ".txt" alone.
    const NameCase cases[] = {{"http://h.test/page.htm", "http://h.test/page.txt"},
        {"http://h.test/page.html", "http://h.test/page..txt"}, {"a", ".txt"}};
    for (const NameCase& c : cases) {
        const char html[] = "<html>x";
        // The size less one leaves out the string's closing zero byte, which is no part of the
        // page.
        UResourceImp* input = NewResourceFromData(html, int(sizeof(html) - 1), c.input, "text/html", nullptr);
        ASSERT_NE(input, nullptr);
        UResourceImp* output = SaveHTMLAsText(input);
        // The test's reference goes before the output is looked at, so the checks below also show
        // that the output stands without it.
        input->RefCount(-1);
        ASSERT_NE(output, nullptr);
        EXPECT_STREQ(output->GetURL(), c.output);
        EXPECT_STREQ(output->GetContentType(), "text/plain");
        // The caller gets the one reference there is and must drop it, as the end of the loop
        // does.
        EXPECT_EQ(output->GetRefCount(), 1);
        EXPECT_EQ(Contents(output), "x\r\n");
        output->RefCount(-1);
    }
    EXPECT_EQ(SaveHTMLAsText(nullptr), nullptr);
}

TEST_F(SaveText, CutsLinesAtColumnEighty)
{
    // The 20 characters past column 80 are dropped, not wrapped onto a second line.
    std::string text = RenderHTML("<html><pre>" + std::string(100, 'x') + "</pre>");
    EXPECT_EQ(text, std::string(80, 'x') + "\r\n");
}

TEST_F(SaveText, ARuleAcrossThePageIsSeventyEightDashes)
{
    EXPECT_EQ(WithNewlines(RenderHTML("<html>a<hr>b")), "a\n" + std::string(78, '-') + "\nb\n");
}

TEST_F(SaveText, WritesTheLastLineOfAPageThatNeverClosesItsElements)
{
    EXPECT_EQ(WithNewlines(RenderHTML("<html><body><center><table><tr><td><ul><li><b>last line")),
        " \n \n" + std::string(37, ' ') + "last line\n");
}

TEST_F(SaveText, WritesEveryLineOfAPageOfSeveralBandsOnce)
{
    // Each line carries its own number, so one that is lost, doubled or out of order where two
    // bands meet shows in the comparison.
    std::string html = "<html><body>";
    std::string expected;
    for (int32 line = 0; line < 500; line++) {
        html += "line " + std::to_string(line) + "<br>";
        expected += "line " + std::to_string(line) + "\n";
    }
    EXPECT_EQ(WithNewlines(RenderHTML(html)), expected);
}

TEST_F(SaveText, GivesUpWaitingForAPageThatNeverEnds)
{
    auto* input = new UResourceImp("http://h.test/slow.html", nullptr, nullptr, nullptr);
    // Takes the test's own reference, given back by the last line.
    input->RefCount(1);
    input->SetContentType("text/html");
    const char arrived[] = "<html><body>arrived<br>second<br>never handed on";
    // Nothing after this tells the resource that its data is complete, so the rendering can end
    // only by giving up. The text after the last <br> is not in the expected output.
    input->Write(arrived, long(sizeof(arrived) - 1), Notify::Yes);
    bigtime_t start = system_time();
    UResourceImp* output = SaveHTMLAsText(input, 14, 200'000);
    // A loose bound, with room for a slow machine: it shows that the wait ends, not how exact it
    // is.
    EXPECT_LT(system_time() - start, 5'000'000);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(Contents(output), "arrived\r\nsecond\r\n") << "the lines that arrived, the open one too";
    output->RefCount(-1);
    input->RefCount(-1);
}

// Every row fits the grid, and the page is written within a bound whatever its height.
void ExpectInsideTheGrid(const std::string& text)
{
    size_t rows = 0;
    for (size_t start = 0; start < text.size(); rows++) {
        size_t end = text.find("\r\n", start);
        // The last row needs its "\r\n" too. A failure leaves just this function, and the calling
        // test goes on.
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 80u);
        start = end + 2;
    }
    // Whole-number division: 16777216 / 12 is 1398101, and one more makes 1398102 rows at most.
    EXPECT_LE(rows, size_t(1 << 24) / 12 + 1);
}

struct HostileCase {
    const char* name;
    std::string html;
    // The rendering, when the page has one worth stating.
    const char* expected;
};

std::string Repeated(const std::string& part, int32 times)
{
    std::string text;
    for (int32 i = 0; i < times; i++)
        text += part;
    return text;
}

// SaveText brings the SetUp that installs the services, WithParamInterface the parameter that
// TEST_P needs.
class HostilePages : public SaveText, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePages, StayInsideTheGrid)
{
    std::string text = RenderHTML(GetParam().html);
    ExpectInsideTheGrid(text);
    // A null text means that only the bounds of the grid are checked.
    if (GetParam().expected) {
        EXPECT_EQ(WithNewlines(text), GetParam().expected);
    }
}

// What falls left of the first column is cut: "text" keeps "ext", and the label "2000000000."
// keeps "000.". The value 2000000000 still fits a signed 32-bit number, but sums of it do not: two
// of the tall rules already pass 2147483647, and fifty make 100000000000.
INSTANTIATE_TEST_SUITE_P(Pages, HostilePages,
    testing::Values(HostileCase{"TextLeftOfTheMargin", "<html><body marginwidth=0>text", "ext\n"},
        HostileCase{"HugeListLabels", "<html><ol start=2000000000><li>x</ol>", " \n000. x\n"},
        HostileCase{"LongRomanLabels", "<html><ol type=i start=888><li>x</ol>", " \niim. x\n"},
        HostileCase{"ATallRule", "<html>top<hr size=2000000000>below", nullptr},
        HostileCase{"ManyTallRules", "<html>" + Repeated("<hr size=2000000000>", 50) + "x", nullptr},
        HostileCase{"DeepLists", "<html>" + Repeated("<ul>", 200) + "<li>deep", nullptr},
        HostileCase{"WideWords", "<html>" + Repeated("\xe2\x82\xac", 100) + " " + Repeated("x", 500), nullptr},
        HostileCase{"HugeMargins", "<html><body marginwidth=2000000000 marginheight=2000000000>x", nullptr}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
