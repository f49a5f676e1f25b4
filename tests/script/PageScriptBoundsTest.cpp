// A page's scripts within their bounds. Scripts that scripts write continue their writer's
// CPU budget, so a page whose scripts write scripts without end is stopped like one runaway
// script, while scripts written by scripts that end run as they always did; a script that
// fills its heap is stopped at the heap's bound and the page goes on.

#include <string>

#include <gtest/gtest.h>

#include "document/ScriptBinding.h"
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

TEST(PageScriptErrors, AScriptFillingItsHeapIsStoppedAndThePageGoesOn)
{
    ScriptEnvironment environment;
    ScriptBinding binding = GetScriptBinding();
    binding.heapLimit = size_t(24) << 20;
    InstallScriptBinding(binding);
    Recorded().errors.clear();
    std::string page = RenderWithScripts(
        "before<script>var a = []; for (;;) a.push('x'.repeat(1000000) + a.length)</script>after");
    ASSERT_EQ(Recorded().errors.size(), 1u);
    const std::string& error = Recorded().errors[0];
    EXPECT_TRUE(error.find("alloc") != std::string::npos || error.find("DoubleError") != std::string::npos) << error;
    EXPECT_NE(page.find("before"), std::string::npos) << page;
    EXPECT_NE(page.find("after"), std::string::npos) << page;
}

}  // namespace
