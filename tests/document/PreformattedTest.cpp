// Preformatted text as laid out for the page: a line is never wrapped, whatever markup it
// holds.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/document/BuilderTestSupport.h"

namespace {

class PreformattedFixture : public BuilderFixture {};

// A line longer than the page stays one line, also where markup starts inside it.
TEST_F(PreformattedFixture, ALongLineHoldingMarkupIsNotSplit)
{
    struct Case {
        std::string start;
        std::string rest;
    } cases[] = {
        {std::string(50, 'x'), " <b>bold</b> tail1</pre>"},
        {std::string(50, 'y'), " <a href=x>link</a>(tail2)</pre>"},
        {std::string(50, 'z'), "<i>it</i><tt>x</tt> <b>bold</b> tail3</pre>"},
    };
    std::string page;
    for (const Case& c : cases)
        page += "<pre>" + c.start + c.rest;
    Build(page);
    // The page is 200 pixels wide: what overflows is not drawn, but nothing moves to a row
    // of its own.
    std::vector<std::string> rows = Rows(200);
    std::vector<std::string> written;
    for (const std::string& row : rows) {
        if (row.find_first_not_of(' ') != std::string::npos)
            written.push_back(row);
    }
    std::vector<std::string> starts;
    for (const Case& c : cases)
        starts.push_back(c.start.substr(0, 25));
    EXPECT_EQ(starts, written);
}

}  // namespace
