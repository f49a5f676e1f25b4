// The layout cases: each tests/layout/cases/NAME.html beside NAME.txt, its plain-text
// rendering (written with "\n" line ends; the rendering ends its lines with "\r\n"), and
// NAME.rules when the case is rendered with content-filter rules.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/DocumentServices.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/tools/CaseFilterRules.h"
#include "tests/support/TempHome.h"

namespace {

// Runs while the suite is instantiated, before a test does. Each stem becomes part of a test name,
// so it may hold just letters, digits and underscores.
std::vector<std::string> CaseNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(KIRAVO_LAYOUT_CASES)) {
        if (entry.path().extension() == ".html")
            names.push_back(entry.path().stem().string());
    }
    // directory_iterator promises no order; sorting keeps the order of the tests the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

// "a\r\nb" fails for its open last line, "a\n" for its bare "\n"; an empty text passes.
bool EndsEveryLineWithCRLF(const std::string& text)
{
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r')
            return false;
    }
    return text.empty() || text.back() == '\n';
}

class LayoutCases : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { InstallTestDocumentServices(); }
};

TEST_P(LayoutCases, RenderAsTheirText)
{
    std::string base = std::string(KIRAVO_LAYOUT_CASES) + "/" + GetParam();
    bool rendered = false;
    DocumentServices services = GetDocumentServices();
    if (UseCaseFilterRules(base + ".html", services))
        InstallDocumentServices(services);
    std::string text = RenderFile(base + ".html", &rendered);
    // Put back before the first assertion, since a failing ASSERT_TRUE leaves the test and this
    // case's rules would stay for the next one.
    InstallTestDocumentServices();
    ASSERT_TRUE(rendered);
    EXPECT_EQ(WithNewlines(text), ReadTestFile(base + ".txt"));
    // Checked on the raw text: WithNewlines makes "\r\n" and a bare "\n" look alike.
    EXPECT_TRUE(EndsEveryLineWithCRLF(text));
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutCases, testing::ValuesIn(CaseNames()),
    [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
