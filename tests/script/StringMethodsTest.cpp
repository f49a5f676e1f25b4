// The HTML-wrapping methods of strings and the navigator object.

#include <gtest/gtest.h>

#include "tests/script/ScriptTestSupport.h"

namespace {

// Results are compared character by character, so the case of the tags counts: sub and sup give
// lower-case tags, the others upper-case ones. An argument ends up in double quotes even when it
// is a number, as fontsize(3) gives SIZE="3".
TEST(StringMethods, WrapTheTextInTheirTags)
{
    ScriptEnvironment environment;
    ScriptPage page;
    struct Case {
        const char* expression;
        const char* result;
    } cases[] = {
        {"'x'.anchor('top')", "<A NAME=\"top\">x</A>"},
        {"'x'.fontcolor('red')", "<FONT COLOR=\"red\">x</FONT>"},
        {"'x'.fontsize(3)", "<FONT SIZE=\"3\">x</FONT>"},
        {"'x'.link('a.html')", "<A HREF=\"a.html\">x</A>"},
        {"'x'.big()", "<BIG>x</BIG>"},
        {"'x'.blink()", "<BLINK>x</BLINK>"},
        {"'x'.bold()", "<B>x</B>"},
        {"'x'.fixed()", "<TT>x</TT>"},
        {"'x'.italics()", "<I>x</I>"},
        {"'x'.small()", "<SMALL>x</SMALL>"},
        {"'x'.strike()", "<STRIKE>x</STRIKE>"},
        {"'x'.sub()", "<sub>x</sub>"},
        {"'x'.sup()", "<sup>x</sup>"},
        // Chained, on a string object and on an empty text.
        {"'x'.bold().italics()", "<I><B>x</B></I>"},
        {"new String('y').fixed()", "<TT>y</TT>"},
        {"''.big()", "<BIG></BIG>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page.Eval(c.expression), c.result) << c.expression;
    // Nothing in the loop clears the errors, so one check here covers every expression in the
    // table.
    EXPECT_TRUE(Recorded().errors.empty());
}

TEST(StringMethods, WrittenIntoAPageTheyAreMarkup)
{
    ScriptEnvironment environment;
    // The written text has upper-case tags and a quoted HREF, the expected page lower-case tags
    // and a bare href, so the two match only if the writer's output is parsed as HTML. The ' '
    // argument supplies the space between the two elements.
    EXPECT_EQ(RenderWithScripts("<script>document.write('a'.bold(), ' ', 'b'.link('x.html'))</script>"),
        RenderWithoutScripts("<b>a</b> <a href=x.html>b</a>"));
}

TEST(Navigator, IdentityAndMimeTypes)
{
    ScriptEnvironment environment;
    ScriptPage page;
    // Comparing inside the script keeps the test free of any fixed version text.
    EXPECT_EQ(page.Eval("navigator.userAgent == navigator.appCodeName + '/' + navigator.appVersion"), "true");
    EXPECT_EQ(page.Eval("navigator.javaEnabled() + ' ' + navigator.appSecurityBits"), "false 40");
    // One entry per type the browser shows, by index and by type, each naming its type.
    EXPECT_EQ(page.Eval("(function () { var m = navigator.mimeTypes, ok = m.length > 0;"
                        "for (var i = 0; i < m.length; i++) ok = ok && m[m[i].type] === m[i] && "
                        "m[i].enabledPlugin === null; return ok })()"),
        "true");
    EXPECT_EQ(page.Eval("navigator.mimeTypes['text/html'].suffixes"), "html htm");
}

}  // namespace
