// Scripts in pages through the text road: what scripts write is laid out where they run,
// onLoad runs at the end, errors and runaway scripts are reported and the page goes on.

#include <gtest/gtest.h>

#include "tests/script/ScriptTestSupport.h"

namespace {

struct PageCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    const char* html;
    const char* same;  // a page without scripts that renders the same
};

// Each row pairs a scripted page with a plain page that must give the same text. Inside a script,
// a written end tag is split, as in '</scr' + 'ipt>', because the HTML parser would otherwise end
// the outer script there. The row where a script mentions the browser's own name uses two scripts:
// the first has no mention and still reads "Netscape", the second has one in a comment and reads
// the real name, so the answer depends on the script that asks.
const PageCase kPageCases[] = {
    {"WriteAtTheScriptsPlace", "<p>one <script>document.write('<b>two</b>')</script> three", "<p>one <b>two</b> three"},
    {"WriteJoinsArgumentsWithoutSeparators", "<script>document.write('a', 1, true)</script>", "a1true"},
    {"WritelnWithoutArgumentsWritesANewline",
        "<pre><script>document.write('x'); document.writeln(); document.write('y')</script></pre>", "<pre>x\ny</pre>"},
    {"WrittenMarkupIsParsed", "<script>document.write('<ul><li>item</ul>')</script>after", "<ul><li>item</ul>after"},
    {"WrittenScriptRuns", "<script>document.write('<scr' + 'ipt>document.write(6*7)</scr' + 'ipt>')</script>", "42"},
    {"OnLoadWritesANewPage", "<body onload=\"document.write('replaced')\">original</body>", "replaced"},
    {"OpenAfterLoadEmptiesThePage",
        "<body onload=\"document.open(); document.write('<p>new'); document.close()\">old</body>", "<p>new"},
    // close() while the page is parsed leaves the rest of the page to come.
    {"CloseWhileParsingKeepsTheRestOfThePage", "<p>a<script>document.write('b'); document.close()</script>c<p>d",
        "<p>abc<p>d"},
    {"OpenWhileParsingKeepsThePage", "<p>kept<script>document.open(); document.write('and written')</script>",
        "<p>keptand written"},
    {"ErrorsLeaveThePageGoingOn", "<p>a<script>nosuchfunction()</script><p>b", "<p>a<p>b"},
    {"RunawayScriptIsStopped", "<p>a<script>while (true) {}</script><p>b", "<p>a<p>b"},
    {"EndlessRecursionIsStopped", "<p>a<script>function f() { f() } f()</script><p>b", "<p>a<p>b"},
    {"CompatibleNavigator", "<script>document.write(navigator.appName + ' ' + navigator.appVersion)</script>",
        "Netscape 3.0 (Win95, I)"},
    {"OwnNameAfterAScriptMentionsIt",
        "<script>document.write(navigator.appName)</script>/<script>// Kiravo\ndocument.write(navigator.appName + "
        "' ' + navigator.appVersion + ' ' + navigator.userAgent)</script>",
        "Netscape/Kiravo 0.1.0 Mozilla/0.1.0"},
    {"NavigatorNotice", "<script>document.write(navigator.appCopyrightString.indexOf('&copy;') > 0)</script>",
        "true"},
    {"DocumentTitleAndColors",
        "<title>T&amp;C</title><body bgcolor=white text=navy><script>document.write(document.title, ' ', "
        "document.bgColor, ' ', document.fgColor, ' ', document.linkColor)</script>",
        "T&amp;C #FFFFFF #000080 #0000FF"},
    {"ColorAssignedByNameReadsAsWrittenUntilRebuilt",
        "<script>document.bgColor = 'red'; document.write(document.bgColor, ' '); document.browserUpdate(); "
        "document.write(document.bgColor)</script>",
        "red #FF0000"},
    {"StringMethods",
        "<script>document.write('x'.fontcolor('red') == '<FONT COLOR=\"red\">x</FONT>', ' ', "
        "'y'.bold() == '<B>y</B>', ' ', 'z'.link(1) == '<A HREF=\"1\">z</A>')</script>",
        "true true true"},
    {"MimeTypesByIndexAndType",
        "<script>var m = navigator.mimeTypes; document.write(m.length, ' ', m[1].type, ' ', "
        "m['text/html'].suffixes)</script>",
        "2 image/gif html htm"},
    {"WindowWithoutAViewIsItsOwnRelatives",
        "<script>document.write(window === self, top === window, parent === window, opener === window, "
        "frames.length, ' [', name, '] ', closed)</script>",
        "truetruetruetrue0 [] false"},
    {"EmptyArraysAndCookie",
        "<script>var d = document; document.write(d.forms.length, d.images.length, d.links.length, d.anchors.length, "
        "d.applets === d.embeds, ' [', d.cookie, ']')</script>",
        "0000true []"},
    {"RecordAddressesCannotBeChanged",
        "<script>var before = typeof window['[[BrowserWindowAddress]]']; window['[[BrowserWindowAddress]]'] = 1; "
        "delete window.document; document._put = 0; document.write(before, ' ', typeof document.write, ' ', "
        "Object.keys(document).indexOf('_put'))</script>",
        "undefined function -1"},
};

class PageScripts : public testing::TestWithParam<PageCase> {};

// Both pages go through the same text rendering, so the table needn't know its line breaks and
// spacing. The environment comes first because it installs the document services for both
// renderings.
TEST_P(PageScripts, RenderAsTheSamePageWithoutScripts)
{
    ScriptEnvironment environment;
    std::string expected = RenderWithoutScripts(GetParam().same);
    // The render helpers return an empty string when they fail. Without this check two failed
    // renderings would compare equal and the case would pass.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(RenderWithScripts(GetParam().html), expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageScripts, testing::ValuesIn(kPageCases),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Three scripts fail in three ways: while running, by using up the CPU budget, and while being
// parsed. Each must give exactly one error, in page order, and the third is reached only if the
// page goes on after the runaway one.
TEST(PageScriptErrors, AreReportedThroughTheErrorPrinter)
{
    ScriptEnvironment environment;
    RenderWithScripts("<script>nosuchfunction()</script><script>while (true) {}</script><script>var = ;</script>");
    // This must stop the test on a wrong count, since the lines below index the list directly.
    ASSERT_EQ(Recorded().errors.size(), 3u);
    EXPECT_NE(Recorded().errors[0].find("ReferenceError"), std::string::npos);
    EXPECT_NE(Recorded().errors[1].find("RangeError"), std::string::npos);
    EXPECT_NE(Recorded().errors[2].find("SyntaxError"), std::string::npos);
}

// The doubled backslash leaves the escape for the script engine, so the page source holds no NUL
// and the byte first exists when the script writes it. Any step that then measured the text as a C
// string would lose "after".
TEST(PageScriptWrite, KeepsTheTextAfterANulByte)
{
    ScriptEnvironment environment;
    std::string text = RenderWithScripts("<script>document.write('before\\u0000after')</script>");
    EXPECT_NE(text.find("before"), std::string::npos) << text;
    EXPECT_NE(text.find("after"), std::string::npos) << text;
}

// Neither the script's source nor what it or onLoad would write may show up. Only the "a" is left,
// with the line end that the text rendering adds.
TEST(PageScriptsDisabled, DropScriptsAndOnLoad)
{
    ScriptEnvironment environment;
    // The ordinary text road has no script engine.
    EXPECT_EQ(RenderWithoutScripts("<body onload=\"document.write('x')\">a<script>document.write('b')</script>"),
        "a\n");
}

}  // namespace
