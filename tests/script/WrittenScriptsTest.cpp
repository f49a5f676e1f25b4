// Scripts that scripts write: each continues its writer's CPU budget, so a page whose
// scripts write scripts without end is stopped like one runaway script, while scripts
// written by scripts that end run as they always did.

#include <string>

#include <gtest/gtest.h>

#include "tests/script/ScriptTestSupport.h"

namespace {

TEST(PageScriptErrors, ScriptsWritingScriptsAreStoppedLikeOneRunaway)
{
    ScriptEnvironment environment;
    Recorded().errors.clear();
    std::string page = RenderWithScripts(
        "<script>function w() { document.write('<script>w()<\\/script>x') } w()</script>after");
    ASSERT_FALSE(Recorded().errors.empty());
    EXPECT_NE(Recorded().errors.back().find("RangeError"), std::string::npos) << Recorded().errors.back();
    EXPECT_NE(page.find("after"), std::string::npos) << "the page goes on";
    EXPECT_NE(page.find("xx"), std::string::npos);
}

TEST(PageScripts, ScriptsWrittenByScriptsRunWithinTheBudget)
{
    ScriptEnvironment environment;
    Recorded().errors.clear();
    std::string page = RenderWithScripts("<script>document.write('<script>document.write(\"one \" + (1 + 1))<\\/script>')"
                                         "</script><script>document.write('three')</script>");
    EXPECT_TRUE(Recorded().errors.empty()) << Recorded().errors.front();
    EXPECT_NE(page.find("one 2"), std::string::npos) << page;
    EXPECT_NE(page.find("three"), std::string::npos) << page;
}

}  // namespace
