// The page's forms, controls, options, images and links as scripts see them, through pages
// rendered with their scripts: what a script reads and changes, and indexes out of range.

#include <gtest/gtest.h>

#include "document/Form.h"
#include "layout/AnchorGlyph.h"
#include "layout/InputGlyph.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Seven elements in page order: t, c, the two r, s, go and h, at indexes 0 to 6; the submit button
// and the hidden field count too. In the list B, at index 1, is selected, and A alone has a value
// of its own. The expected texts of the form test rest on these positions.
const char kForm[] =
    "<form name=f action=/go method=post>"
    "<input name=t value=a>"
    "<input type=checkbox name=c checked>"
    "<input type=radio name=r value=1><input type=radio name=r value=2 checked>"
    "<select name=s><option value=a>A<option selected>B<option>C</select>"
    "<input type=submit name=go><input type=hidden name=h value=z>"
    "</form>";

// What the script after the page writes between the markers.
std::string Written(const std::string& page, const std::string& script)
{
    // The script is put in as arguments of document.write, so it must be a list of expressions. It
    // stands after the page, when the page's elements have been met, and reaches the first form as
    // "f"; on a page without forms "f" is undefined and goes unused.
    std::string text = RenderWithScripts(page + "<p><script>var f = document.forms[0]; document.write('{{', " +
                                         script + ", '}}')</script>");
    size_t start = text.find("{{");
    // The search for the end starts at the opening marker, or at 0 if there is none, and the next
    // check sorts that case out.
    size_t end = text.find("}}", start == std::string::npos ? 0 : start);
    // The whole rendering goes into the answer, so that a failed comparison shows what the page
    // gave instead.
    if (start == std::string::npos || end == std::string::npos)
        return "(nothing written: " + text + ")";
    return text.substr(start + 2, end - start - 2);
}

// The values in "written" stand side by side with nothing between them unless the script writes a
// ' ' itself: a length of 1 and a true comparison read "1true".
struct Case {
    const char* what;
    const char* script;  // an expression list for document.write
    const char* written;
};

TEST(FormObjects, ReadAndChangedByScripts)
{
    ScriptEnvironment environment;
    // Arguments are worked out from left to right, so a bracketed change comes before the reads
    // after it. With options 0 to 2, one stored at 5 is appended at 3 and the length becomes 4,
    // while one stored at 500 is dropped. Taking out option 0 moves B to index 0, and the
    // selection moves with it from 1 to 0, giving "2B0". A selectedIndex of 7 or -1 leaves the 1
    // that was there, giving "11".
    const Case cases[] = {
        {"the form and its members",
            "document.forms.length, document.f === f, ' ', f.name, ' ', f.method, ' ', f.elements.length, ' ', "
            "f.length",
            "1true f post 7 7"},
        {"element types", "f.t.type, ' ', f.c.type, ' ', f.r[0].type, ' ', f.s.type, ' ', f.go.type, ' ', f.h.type",
            "text checkbox radio select-one submit hidden"},
        {"radio buttons of one name are grouped under it, listed one by one",
            "f.r.length, f.r.name, f.r[1].checked, ' ', f.elements[2] === f.r[0], f.elements[3].value", "2rtrue true2"},
        {"an element knows its form", "f.t.form === f, f.s.form.name", "truef"},
        {"values", "f.t.value, f.t.defaultValue, f.c.checked, f.c.defaultChecked, ' ', f.h.value", "aatruetrue z"},
        {"a selection list", "f.s.selectedIndex, ' ', f.s.length, ' ', f.s.options[1].text, f.s.options[0].value, "
                             "f.s.options[1].selected, f.s.options[1].index",
            "1 3 Batrue1"},
        {"changing a value", "(f.t.value = 'new', f.t.value), f.t.defaultValue", "newa"},
        {"checking a radio button unchecks the others",
            "(f.r[0].checked = true, f.r[0].checked), f.r[1].checked", "truefalse"},
        {"choosing an option", "(f.s.selectedIndex = 2, f.s.selectedIndex), f.s.options[2].selected, "
                               "f.s.options[1].selected",
            "2truefalse"},
        {"an option out of range changes nothing",
            "(f.s.selectedIndex = 7, f.s.selectedIndex), (f.s.selectedIndex = -1, f.s.selectedIndex)", "11"},
        {"adding an option", "(f.s.options[3] = new Option('D', 'd'), f.s.length), f.s.options[3].text, "
                             "f.s.options[3].value",
            "4Dd"},
        {"an option stored past the end is appended", "(f.s.options[5] = new Option('E'), f.s.length), "
                                                      "f.s.options.length, f.s.options[3].text",
            "44E"},
        {"an option stored far past the end is dropped", "(f.s.options[500] = new Option('X'), f.s.length)", "3"},
        {"removing an option", "(f.s.options[0] = null, f.s.length), f.s.options[0].text, f.s.selectedIndex",
            "2B0"},
        {"changing an option", "(f.s.options[2].text = 'Z', f.s.options[2].text), f.s.options[2].index", "Z2"},
        {"the options' length is read only", "(f.s.options.length = 0, f.s.length), f.s.options.length", "33"},
        {"a new option alone", "new Option('t', 'v', true, false).defaultSelected, new Option().text.length", "true0"},
        {"reset gives back the page's values",
            "(f.t.value = 'x', f.c.checked = false, f.s.selectedIndex = 0, f.reset(), f.t.value), f.c.checked, "
            "f.s.selectedIndex",
            "atrue1"},
        {"indexes out of range are undefined",
            "typeof document.forms[5], typeof f.elements[99], typeof f.s.options[9], typeof document.forms[-1]",
            "undefinedundefinedundefinedundefined"},
        {"a form's action and target", "(f.action = '/elsewhere', f.action), (f.target = 'side', f.target)",
            "/elsewhereside"},
    };
    // Written renders the page afresh for each case, so a change made by one script is not seen by
    // the next and the rows may stand in any order.
    for (const Case& c : cases)
        EXPECT_EQ(Written(kForm, c.script), c.written) << c.what;
    // The message is put together only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Recorded().errors.empty()) << Recorded().errors.front();
}

TEST(FormObjects, PageNamesNeverHideMembersOrMethods)
{
    ScriptEnvironment environment;
    // The names clash on purpose with the document's forms, write and images and with the form's
    // elements and submit. The built-in members must win: two forms, two elements, and functions
    // where methods are expected. If the name won, document.forms would be a single form and the
    // helper's own document.write could not be called.
    EXPECT_EQ(Written("<form name=forms><input name=elements><input name=submit></form><form name=write></form>"
                      "<img name=images src=x.gif>",
                  "document.forms.length, typeof document.write, typeof document.images.length, ' ', "
                  "f.elements.length, typeof f.submit"),
        "2functionnumber 2function");
}

TEST(FormObjects, ScriptsSeeTheFormsMetSoFar)
{
    ScriptEnvironment environment;
    // Calls RenderWithScripts itself, since Written puts its script behind the whole page. A
    // script runs where it stands: the first sees one form, the second sees two and finds the new
    // one by its name.
    std::string text = RenderWithScripts(
        "<form name=a><input name=x></form><script>document.write('[' + document.forms.length + ']')</script>"
        "<form name=b></form><script>document.write('[' + document.forms.length + document.b.name + ']')</script>");
    EXPECT_NE(text.find("[1]"), std::string::npos) << text;
    EXPECT_NE(text.find("[2b]"), std::string::npos) << text;
}

TEST(PageObjects, ImagesLinksAndAnchors)
{
    ScriptEnvironment environment;
    // Three <a> elements of three kinds: the first has just an address, the second just a name,
    // the third both. The third counts in both arrays, which makes one image, two links and two
    // anchors, or "122".
    const char* page = "<img src=a.gif name=pic width=10 height=20 border=2 hspace=3>"
                       "<a href=\"http://h.test:81/p/b.html?q=1#n\" target=side>b</a> <a name=here>h</a>"
                       "<a href=c.html name=both>c</a>";
    // Setting one part of a link leaves the rest: with search set to "?z" the port 81, the path
    // and "#n" stay. An image of the page resolves "other.gif" against the page's address, so a
    // "/" stands before it, while a free-standing Image gives back "pre.gif" as it was set.
    const Case cases[] = {
        {"arrays", "document.images.length, document.links.length, document.anchors.length", "122"},
        {"an image by name", "document.pic === document.images[0], document.images[0].name", "truepic"},
        {"an image's members", "document.pic.width, ' ', document.pic.height, ' ', document.pic.border, ' ', "
                               "document.pic.hspace, ' ', document.pic.lowsrc.length",
            "10 20 2 3 0"},
        {"a link's parts", "document.links[0].host, ' ', document.links[0].pathname, document.links[0].search, "
                           "document.links[0].hash, ' ', document.links[0].target",
            "h.test:81 /p/b.html?q=1#n side"},
        {"anchors are the named ones", "document.anchors[0].name, ' ', document.anchors[1].name", "here both"},
        {"a link's href changes the link",
            "(document.links[1].href = 'http://x.test/d.html', document.links[1].hostname), "
            "(document.links[0].search = '?z', document.links[0].href)",
            "x.testhttp://h.test:81/p/b.html?z#n"},
        {"an image's src changes the image",
            "(document.pic.src = 'other.gif', document.pic.src.indexOf('/other.gif') > 0), "
            "(document.pic.src = 'file:///x.gif', document.pic.src)",
            "truefile:///x.gif"},
        {"a free-standing image", "(function () { var i = new Image(); i.src = 'pre.gif'; return i.src })()",
            "pre.gif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(page, c.script), c.written) << c.what;
    EXPECT_TRUE(Recorded().errors.empty()) << Recorded().errors.front();
}

TEST(FormSubmission, GoesThroughTheFormsWindow)
{
    ScriptEnvironment environment;
    FakeView view;
    // The page is made with a view of the test's own, which records submissions in place of a
    // network.
    ScriptPage page(&view);
    // Written and closed in a run of its own, so that the next script finds the three forms
    // complete.
    page.Run("document.write('<form action=\"http://example.test/find\"><input name=q value=\"a b\"></form>"
             "<form method=post action=\"/post\" target=side><input name=n value=1></form>"
             "<form action=\"file:///etc/passwd\"><input name=x></form>'); document.close()");
    page.Run("document.forms[0].submit(); document.forms[1].submit(); document.forms[2].submit()");
    // Three forms are submitted and two arrive: the one whose action is a file: address is not
    // sent on. An ASSERT, because the lines below index the list.
    ASSERT_EQ(view.submitted.size(), 2u) << page.Eval("document.forms.length");
    // An entry reads address, posted data, target. A get form carries its fields in the address,
    // with the space in "a b" written as "+", and has "(get)" where the data would be.
    EXPECT_EQ(view.submitted[0], "http://example.test/find?q=a+b | (get) | ");
    // A post form keeps its fields out of the address and carries its target along. The search
    // starts at "/post", so what stands before it in the address is left open.
    EXPECT_NE(view.submitted[1].find("/post | n=1 | side"), std::string::npos) << view.submitted[1];
}

}  // namespace

namespace {

TEST(PageObjectHandlers, RunWithTheirObjectAsThis)
{
    ScriptEnvironment environment;
    FakeView view;
    ScriptPage page(&view);
    page.Run("document.write('<form name=f onsubmit=\"alert(this.name + this.elements.length); return false\">"
             "<input type=button name=b value=v onclick=\"alert(this.value + this.form.name)\"></form>"
             "<a href=\"http://x.test/p.html\" onclick=\"alert(this.hostname + this.pathname)\">x</a>'); "
             "document.close()");
    // The form and the link are looked up under the lock, which is given back before their
    // handlers run.
    ASSERT_TRUE(page.document->LockDocAndWindow());
    Form* form = page.document->GetNextForm(nullptr);
    // The cast gives null for an anchor of another class, which the check below catches before the
    // link is used.
    auto* link = dynamic_cast<AnchorGlyph*>(page.document->GetNextAnchor(nullptr));
    page.document->UnlockDocAndWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(link, nullptr);
    // In this handler "this" is the button: its value "v" and the name "f" of its form give
    // "alert:vf".
    form->GetInput(0)->ExecuteOnClickScript();
    // True although the handler returns false, since it only tells that the script ran; the answer
    // itself comes from HandlerAllows.
    EXPECT_TRUE(form->ExecuteSubmitScript());
    // "return false" from onSubmit refuses the submission.
    EXPECT_FALSE(page.document->HandlerAllows(form->GetOnSubmitScript(), form, "onSubmit"));
    EXPECT_TRUE(link->ExecuteOnClickScript());
    // "alert:f1", the form's name and its one element, stands twice because HandlerAllows runs the
    // submit handler a second time to get its answer.
    EXPECT_EQ(Recorded().dialogs,
        (std::vector<std::string>{"alert:vf", "alert:f1", "alert:f1", "alert:x.test/p.html"}));
    // The compiled handler is the object's member under its attribute's name.
    EXPECT_EQ(page.Eval("typeof document.f.onSubmit + typeof document.links[0].onClick"), "functionfunction");
    EXPECT_TRUE(Recorded().errors.empty()) << Recorded().errors.front();
}

}  // namespace
