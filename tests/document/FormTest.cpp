// Forms as the builder makes them from markup: which controls join which form, the
// submission string and URL, Enter and Tab in text fields, reset, and saved values.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/Form.h"
#include "html/HTMLTags.h"
#include "layout/InputGlyph.h"
#include "layout/InputValueItem.h"
#include "layout/Option.h"
#include "tests/document/BuilderTestSupport.h"

namespace {

// Adds form lookup and submission on top of the builder fixture. A test builds its markup first,
// then picks a form by its position in the document and asks what that form would send.
class FormFixture : public BuilderFixture {
protected:
    Form* FormAt(int32 index) const
    {
        // Passing null asks for the document's first form, and passing a form asks for the one
        // after it. Index 0 is thus the first form, and an index past the last gives null because
        // the loop stops there. Tests use that null to show that no further form exists.
        Form* form = mDocument->GetNextForm(nullptr);
        for (; form && index > 0; index--)
            form = mDocument->GetNextForm(form);
        return form;
    }

    // The URL and the body of a submission by the control at `activator` (-1: none).
    std::pair<std::string, std::string> Submit(int32 activator, int32 form = 0)
    {
        Form* f = FormAt(form);
        // The ASSERT macros return without a value, so they can't be used in a method that returns
        // a pair. The failure is recorded here and the early return below keeps the null form from
        // being used.
        EXPECT_NE(f, nullptr);
        if (!f)
            return {};
        ZString url;
        std::unique_ptr<ZString> body(mDocument->FormSubmission(f, activator < 0 ? nullptr : f->GetInput(activator), url));
        return {url.String(), body ? body->String() : "<none>"};
    }
};

// One row of the submission table. The activator is the index of the control that submits, or -1
// when no control did, and the name labels a failure.
struct SubmitCase {
    const char* name;
    const char* html;
    int32 activator;
    const char* url;
    const char* body;
};

// The URLs are resolved against the base, which drops an empty query's '?'.
TEST_F(FormFixture, SubmissionStrings)
{
    // Values are encoded on their way into the query or body: a space becomes '+', so 'a b' gives
    // a+b, while a real plus becomes %2B, so '1+1' gives 1%2B1. A line break in a text area goes
    // out as %0D%0A, and the single Latin-1 byte E9 goes out as %E9, not as its two UTF-8 bytes.
    const SubmitCase cases[] = {
        {"GetAppendsTheQuery", "<form action=s><input name=q value='a b'></form>", -1,
            "http://h.test/dir/s?q=a+b", "<none>"},
        {"NoSuccessfulControlGivesALoneQuestionMark", "<form action=s><input value=x></form>", -1,
            "http://h.test/dir/s", "<none>"},
        {"ActionWithAQueryJoinsWithAmpersand", "<form action='s?k=1'><input name=q value=v></form>", -1,
            "http://h.test/dir/s?k=1&q=v", "<none>"},
        {"ActionFragmentIsDropped", "<form action='s?k=1#top'><input name=q value=v></form>", -1,
            "http://h.test/dir/s?k=1&q=v", "<none>"},
        {"EmptyActionIsTheBase", "<form><input name=q value=v></form>", -1,
            "http://h.test/dir/page.html?q=v", "<none>"},
        {"PostSendsABody", "<form action=s method=Post><input name=q value='1+1'></form>", -1,
            "http://h.test/dir/s", "q=1%2B1"},
        {"OtherMethodsAreGet", "<form action=s method=PUT><input name=q value=v></form>", -1,
            "http://h.test/dir/s?q=v", "<none>"},
        {"DuplicatesInDocumentOrder",
            "<form action=s><input name=a value=1><input type=hidden name=a value=2><input name=b value=3></form>", -1,
            "http://h.test/dir/s?a=1&a=2&b=3", "<none>"},
        {"OnlyTheClickedSubmitCounts",
            "<form action=s><input name=q value=v><input type=submit name=go value=A><input type=submit name=go value=B>"
            "</form>",
            2, "http://h.test/dir/s?q=v&go=B", "<none>"},
        {"NoButtonWithoutActivator", "<form action=s><input type=submit name=go value=A></form>", -1,
            "http://h.test/dir/s", "<none>"},
        {"ResetNeverSubmits", "<form action=s><input type=reset name=r value=R><input name=q value=v></form>", 0,
            "http://h.test/dir/s?q=v", "<none>"},
        {"ImageInputOnlyAsActivator",
            "<form action=s><input type=image name=pic src=p.gif><input name=q value=v></form>", 1,
            "http://h.test/dir/s?q=v", "<none>"},
        {"ImageInputActivatorOnce", "<form action=s><input type=image name=pic src=p.gif><input name=q value=v></form>",
            0, "http://h.test/dir/s?q=v&pic.x=0&pic.y=0", "<none>"},
        {"TextFieldActivatorNotTwice", "<form action=s><input name=q value=v></form>", 0, "http://h.test/dir/s?q=v",
            "<none>"},
        {"CheckBoxesOnlyWhenChecked",
            "<form action=s><input type=checkbox name=a><input type=checkbox name=b value=y checked>"
            "<input type=radio name=r value=1><input type=radio name=r value=2 checked></form>",
            -1, "http://h.test/dir/s?b=y&r=2", "<none>"},
        {"TextAreaLinesAsCRLF", "<form action=s><textarea name=t>one\ntwo</textarea></form>", -1,
            "http://h.test/dir/s?t=one%0D%0Atwo", "<none>"},
        {"ControlsAfterTheFormEndJoinIt", "<form action=s><input name=a value=1></form><input name=b value=2>", -1,
            "http://h.test/dir/s?a=1&b=2", "<none>"},
        {"ValueReferences", "<form action=s><input name=q value='a&amp;b'></form>", -1, "http://h.test/dir/s?q=a%26b",
            "<none>"},
        {"LatinLetters", "<form action=s><input name=q value='caf\xE9'></form>", -1, "http://h.test/dir/s?q=caf%E9",
            "<none>"},
    };
    for (const SubmitCase& c : cases) {
        // gtest has already run SetUp for the first row and will run TearDown after the last, so
        // the fixture is rebuilt just between rows. The address comparison finds the first row,
        // which works because c is a reference into the array and not a copy.
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        Build(c.html);
        // The form index is left at its default, so a row's markup is judged by its first form.
        auto [url, body] = Submit(c.activator);
        EXPECT_EQ(url, c.url) << c.name;
        EXPECT_EQ(body, c.body) << c.name;
    }
}

TEST_F(FormFixture, EmptyQueryBeforeResolving)
{
    Build("<form action=s><input value=x></form>");
    ZString url;
    // Asks the form itself and not the document, so the action comes back unresolved. The one
    // control has no name and adds nothing, but the '?' is still there: "s?". The table above sees
    // the same markup after resolving, without it.
    std::unique_ptr<ZString> body(FormAt(0)->GetSubmission(nullptr, url));
    EXPECT_STREQ(url.String(), "s?");
    EXPECT_EQ(body, nullptr);
}

TEST_F(FormFixture, ControlsOutsideEveryFormAreDropped)
{
    // The first input comes before any FORM tag and has no form to join. The second FORM tag comes
    // while the first form is still open, and from there on controls join the new form: a goes to
    // the first and b to the second.
    Build("before<input name=q>after<form action=one><input name=a value=1><form action=two><input name=b value=2>");
    // Two separate texts remain, so the dropped control still divides the text around it.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(Submit(-1, 0).first, "http://h.test/dir/one?a=1");
    EXPECT_EQ(Submit(-1, 1).first, "http://h.test/dir/two?b=2");
    EXPECT_EQ(FormAt(2), nullptr);
}

TEST_F(FormFixture, SelectOptionsAndWhereTheListStands)
{
    // Covers an option with a VALUE and trailing spaces, one inside a group without its own end
    // tag, and one after the group has ended. The spaces after "One" must not reach its text, and
    // "Three" must not inherit the label G.
    Build("<form action=s>A<select name=s multiple><option value=1 selected>One  <optgroup label=G>"
          "<option>Two</optgroup><option selected>Three</select>B</form>");
    Form* form = FormAt(0);
    ASSERT_EQ(form->CountInput(), 1);
    InputGlyph* select = form->GetInput(0);
    EXPECT_TRUE(select->IsSelect());
    EXPECT_TRUE(select->IsMultiple());
    std::vector<std::string> options;
    // Each option is written as text|value|group, with "|on" added when it is selected. An option
    // without VALUE reports an empty value and not its text, so "Two" in group G reads "Two||G".
    for (auto* o = static_cast<Option*>(select->Options().First()); o; o = o->NextOption())
        options.push_back(std::string(o->Text()) + "|" + o->Value() + "|" + o->Group() + (o->IsSelected() ? "|on" : ""));
    EXPECT_EQ(options, (std::vector<std::string>{"One|1||on", "Two||G", "Three|||on"}));
    std::vector<Glyph*> children = Children();
    auto at = std::find(children.begin(), children.end(), select);
    // Has to end the test when the list is not found, since the last check steps back from this
    // position.
    ASSERT_NE(at, children.end());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B"}));
    // The comparison with begin() comes first, so that the step back is not taken from the first
    // child. The glyph just before the list must be text, which places the list right after "A".
    EXPECT_TRUE(at != children.begin() && (*(at - 1))->IsText());
}

TEST_F(FormFixture, SelectWithoutEndAppearsWhenThePageEnds)
{
    // Neither SELECT has an end tag. The first is followed by another SELECT, but the second is
    // followed by nothing, so the end of the page is what has to place it among the children.
    Build("<form><select name=s><option>x</select><select name=t><option>y");
    Form* form = FormAt(0);
    ASSERT_EQ(form->CountInput(), 2);
    std::vector<Glyph*> children = Children();
    EXPECT_NE(std::find(children.begin(), children.end(), form->GetInput(1)), children.end());
}

TEST_F(FormFixture, EnterSubmitsOnlyInSimpleForms)
{
    // Four forms, one for each outcome: a lone text field submits as itself, two text fields
    // without a button submit nothing, a single submit button is chosen for the field, and two
    // submit buttons leave the choice open, which gives null.
    Build("<form><input name=a></form>"
          "<form><input name=a><input name=b></form>"
          "<form><input name=a><input type=submit name=go></form>"
          "<form><input name=a><input type=submit><input type=submit></form>");
    Form* single = FormAt(0);
    EXPECT_EQ(single->SubmitTextField(single->GetInput(0)), single->GetInput(0));
    Form* two = FormAt(1);
    EXPECT_EQ(two->SubmitTextField(two->GetInput(0)), nullptr);
    Form* button = FormAt(2);
    EXPECT_EQ(button->SubmitTextField(button->GetInput(0)), button->GetInput(1));
    Form* buttons = FormAt(3);
    EXPECT_EQ(buttons->SubmitTextField(buttons->GetInput(0)), nullptr);
}

// What Enter in the form's first control sends: image buttons are not submit buttons here.
TEST_F(FormFixture, EnterCountsOnlySubmitButtons)
{
    struct Case {
        const char* html;
        const char* url;  // "" when Enter submits nothing
    } cases[] = {
        {"<form action=s><input name=q value=v><input type=image name=go src=g.gif></form>", "http://h.test/dir/s?q=v"},
        {"<form action=s><input name=q value=v><input type=submit name=go value=Go>"
         "<input type=image name=pic src=g.gif></form>",
            "http://h.test/dir/s?q=v&go=Go"},
        {"<form action=s><input name=q value=v><input type=image name=a src=g.gif>"
         "<input type=image name=b src=g.gif></form>",
            "http://h.test/dir/s?q=v"},
        {"<form action=s><input name=q value=v><input type=submit name=a value=A>"
         "<input type=submit name=b value=B></form>",
            ""},
    };
    std::string page;
    // All the forms go into one page in table order, so the position of a case is also the index
    // of its form.
    for (const Case& c : cases)
        page += c.html;
    Build(page);
    int32 index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        Form* form = FormAt(index++);
        // This ends the whole test, not just the current case, because a missing form would shift
        // the index of those after it.
        ASSERT_NE(form, nullptr);
        InputGlyph* submitter = form->SubmitTextField(form->GetInput(0));
        if (!*c.url) {
            EXPECT_EQ(submitter, nullptr);
            continue;
        }
        // The submitter is passed on as the activator, as a real submission would do. In the first
        // and third cases it is the text field itself, so the URL holds q=v once and no image
        // coordinates. In the second it is the submit button, which adds go=Go.
        ASSERT_NE(submitter, nullptr);
        ZString url;
        std::unique_ptr<ZString> body(mDocument->FormSubmission(form, submitter, url));
        EXPECT_EQ(std::string(c.url), url.String());
    }
}

// Text written after the page was loaded replaces it: the old page's forms go with their
// controls, and a form written into the new page is the one that submits.
TEST_F(FormFixture, AReopenedPageHasOnlyItsOwnForms)
{
    Build("<form action=old><input name=a value=x><input type=submit name=go></form>");
    // Makes sure that the old form was there to begin with; without this the checks below could
    // pass on a page that had never held it.
    ASSERT_NE(FormAt(0), nullptr);
    const std::string written = "<form action=new><input name=b value=y></form>";
    // The page has already been built to its end, so this write starts a new one instead of adding
    // to the old.
    ASSERT_EQ(Z_OK, mDocument->ScriptWrite(written.c_str(), int32(written.size())));
    Form* form = FormAt(0);
    ASSERT_NE(form, nullptr);
    // A second form here would mean that the old one had survived beside the new one.
    EXPECT_EQ(FormAt(1), nullptr);
    EXPECT_EQ(Submit(-1).first, "http://h.test/dir/new?b=y");
}

TEST_F(FormFixture, TabGoesRoundTheTextFields)
{
    // The check box stands between the two fields to show that it is skipped, while the password
    // field counts as a text field.
    Build("<form><input name=a><input type=checkbox name=c><input type=password name=p></form>"
          "<form><input name=alone></form>");
    Form* form = FormAt(0);
    EXPECT_EQ(form->NextTextField(form->GetInput(0)), form->GetInput(2));
    // From the last field the search wraps round to the first. A field with no other to go to
    // gives null and not itself, as the second form shows.
    EXPECT_EQ(form->NextTextField(form->GetInput(2)), form->GetInput(0));
    Form* alone = FormAt(1);
    EXPECT_EQ(alone->NextTextField(alone->GetInput(0)), nullptr);
}

TEST_F(FormFixture, ResetBringsBackThePageValues)
{
    Build("<form><input name=a value=page><input type=checkbox name=c checked></form>");
    Form* form = FormAt(0);
    // Both controls are moved away from what the markup gave them, so that a reset which did
    // nothing would be noticed.
    form->GetInput(0)->SetValue("typed", false);
    form->GetInput(1)->SetCheck(false, nullptr);
    // The document is given a control, not a form, and resets the whole form that the control
    // belongs to: the check box comes back although the text field was passed.
    mDocument->FormReset(form->GetInput(0));
    EXPECT_STREQ(form->GetInput(0)->GetValue(), "page");
    EXPECT_TRUE(form->GetInput(1)->GetCheck());
}

// A reset handler that answers false keeps the values; one that runs otherwise, or that
// cannot run, lets the reset happen.
TEST_F(FormFixture, ResetHandlerDecides)
{
    // Being static, the vector can be used by the lambda below without a capture. It also outlives
    // the test body, so it is cleared in case the test is run again in the same process.
    static std::vector<std::string> ran;
    ran.clear();
    DocumentServices services = Services();
    // Stands in for the script engine: it notes each handler's text and answers false for "return
    // false" alone. The other entries of the fixture's services stay as they are.
    services.evaluateHandler = [](Document*, const char* text) {
        ran.push_back(text);
        return strcmp(text, "return false") != 0;
    };
    InstallDocumentServices(services);
    Build("<form onreset='return false'><input name=a value=page></form>"
          "<form onreset='ok()'><input name=b value=page></form>"
          "<form onsubmit='sent()'><input name=c value=page></form>");
    for (int32 i = 0; i < 3; i++)
        FormAt(i)->GetInput(0)->SetValue("typed", false);

    // Scripts are not enabled yet, so the handler that would refuse is not asked: the value goes
    // back to "page" and nothing is noted as run.
    FormAt(0)->Reset(nullptr);
    EXPECT_STREQ(FormAt(0)->GetInput(0)->GetValue(), "page");
    EXPECT_TRUE(ran.empty());

    mDocument->EnableJavaScript(true, nullptr);
    // The reset above brought back "page", so the field is changed again before the same form is
    // tried with scripts on. The other two forms still hold "typed" from the loop.
    FormAt(0)->GetInput(0)->SetValue("typed", false);
    FormAt(0)->Reset(nullptr);
    EXPECT_STREQ(FormAt(0)->GetInput(0)->GetValue(), "typed");
    FormAt(1)->Reset(nullptr);
    EXPECT_STREQ(FormAt(1)->GetInput(0)->GetValue(), "page");
    // This form has an ONSUBMIT but no ONRESET, so it resets without asking, and its handler does
    // not appear in the list below.
    FormAt(2)->Reset(nullptr);
    EXPECT_STREQ(FormAt(2)->GetInput(0)->GetValue(), "page");
    EXPECT_EQ(ran, (std::vector<std::string>{"return false", "ok()"}));

    // The answer tells whether there was a submit handler to run: the first form has none, the
    // third has one. Submit handlers show up in the fixture's list of scripts, not in the vector
    // filled by evaluateHandler.
    EXPECT_FALSE(FormAt(0)->ExecuteSubmitScript());
    EXPECT_TRUE(FormAt(2)->ExecuteSubmitScript());
    EXPECT_EQ(Made().scripts, (std::vector<std::string>{"sent()"}));
}

TEST_F(FormFixture, ButtonsRunTheirClickHandler)
{
    Build("<form><input type=button name=b onclick='clicked()'><input type=button name=quiet></form>");
    // With scripts off a click runs nothing, even on the button that has a handler. After they are
    // enabled, the button without ONCLICK still adds no entry, so exactly one script is expected.
    FormAt(0)->GetInput(0)->ExecuteOnClickScript();
    EXPECT_TRUE(Made().scripts.empty());
    mDocument->EnableJavaScript(true, nullptr);
    FormAt(0)->GetInput(0)->ExecuteOnClickScript();
    FormAt(0)->GetInput(1)->ExecuteOnClickScript();
    EXPECT_EQ(Made().scripts, (std::vector<std::string>{"clicked()"}));
}

TEST_F(FormFixture, ImageInputPlacesItsPictureRightAfterIt)
{
    Build("<form>a<input type=image name=pic src=p.gif>b</form>");
    InputGlyph* input = FormAt(0)->GetInput(0);
    ASSERT_NE(input, nullptr);
    Glyph* picture = input->GetImage();
    ASSERT_NE(picture, nullptr);
    // The picture is a glyph of its own, next to the control and not inside it, so a walk over the
    // document's images finds it like an ordinary one.
    EXPECT_EQ(input->NextSibling(), picture);
    EXPECT_EQ(mDocument->GetNextImage(nullptr), picture);
}

// Filled by the lambda in the fixture below and read by the test. It lives at namespace scope
// because the lambda captures nothing, and the test has to clear it before building.
std::vector<int16> gAskedTypes;

// A platform that makes only check boxes.
class PlatformFormFixture : public FormFixture {
protected:
    DocumentServices Services() override
    {
        // Takes over the base fixture's services and replaces just the entry that makes controls.
        DocumentServices services = FormFixture::Services();
        services.newInputControl = [](int16 type, bool, ConnectionManager*, ZMessenger*,
                                       Document* document) -> InputGlyph* {
            gAskedTypes.push_back(type);
            // Null says that the platform does not make this type. The request is noted before
            // this, so refused types are listed too.
            if (type != kValueCheckbox)
                return nullptr;
            auto* control = new InputGlyph(document, document, InputKind::Shown);
            control->SetType(type);
            return control;
        };
        return services;
    }
};

// The platform's controls come through the seam; a type it does not make falls back, and
// HIDDEN never asks.
TEST_F(PlatformFormFixture, ControlsComeThroughTheSeam)
{
    gAskedTypes.clear();
    Build("<form><input type=checkbox name=c checked><input name=t><input type=hidden name=h>"
          "<select name=s></select><textarea name=a></textarea></form>");
    // Five controls lead to four requests, as the hidden one is missing. The text area is asked
    // for as a text field, and the select list has a type of its own.
    EXPECT_EQ(gAskedTypes, (std::vector<int16>{int16(kValueCheckbox), int16(kValueText), InputGlyph::kTypeSelect,
                               int16(kValueText)}));
    // All five still join the form: the check box made here, the three that were refused, and the
    // hidden one that was not asked for.
    EXPECT_EQ(FormAt(0)->CountInput(), 5);
}

TEST_F(FormFixture, FormAttributesAndTargets)
{
    Build("<form action=s method=post target=right name=f enctype=multipart/form-data><input name=a></form>");
    Form* form = FormAt(0);
    EXPECT_STREQ(form->Method(), "post");
    EXPECT_STREQ(form->Target(), "right");
    EXPECT_STREQ(form->Name(), "f");
    EXPECT_STREQ(form->Enctype(), "multipart/form-data");
    // Starts from a control and gives the target of the form it belongs to.
    EXPECT_STREQ(mDocument->FormTargetFrame(form->GetInput(0)), "right");
    // The method is kept in lower case however it was written, so "GET" reads back as "get" and
    // "pOsT" as "post".
    form->SetMethod("GET");
    EXPECT_STREQ(form->Method(), "get");
    form->SetMethod("pOsT");
    EXPECT_STREQ(form->Method(), "post");
}

TEST_F(FormFixture, IsIndexMakesAOneFieldForm)
{
    // There is no FORM tag here. The one tag makes a form with a single text field and also marks
    // the document as an index.
    Build("<isindex>");
    Form* form = FormAt(0);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->CountInput(), 1);
    EXPECT_TRUE(form->GetInput(0)->IsTextField());
    EXPECT_TRUE(mDocument->IsIndex());
}

// The values a page's controls had come back, in document order, when it is built again.
TEST_F(FormFixture, SavedValuesComeBackInDocumentOrder)
{
    Build("<form><input name=a value=1><input type=hidden name=h value=page><select name=s><option>x<option>y</select>"
          "<textarea name=t>page text</textarea></form>");
    Form* form = FormAt(0);
    // Changes the text field, the list and the text area but leaves the hidden control alone, so
    // the rebuilt page has both changed and unchanged values to place.
    form->GetInput(0)->SetValue("typed", false);
    static_cast<Option*>(const_cast<CLinkedList&>(form->GetInput(2)->Options()).Last())->SetSelected(true);
    form->GetInput(3)->SetValue("edited", false);
    // The caller owns the list. The rebuilt page's builder gets just the raw pointer, so the list
    // has to be kept while that page is built.
    std::unique_ptr<CLinkedList> saved(mDocument->UserValues());
    ASSERT_NE(saved, nullptr);

    // The steps of a fresh page are done by hand here, since SetUp takes no argument and the saved
    // list must be given to the builder's constructor. The order matters: the builder needs the
    // new document, and the tokenizer needs the new builder.
    TearDown();
    Made() = MadeGlyphs();
    InstallDocumentServices(Services());
    mPort = MakePort();
    mDocument = new Document(mPort);
    mDocument->SetBase("http://h.test/dir/page.html");
    mBuilder = std::make_unique<DocumentBuilder>(saved.get());
    mBuilder->SetDocument(mDocument, nullptr);
    mTokenizer = std::make_unique<Tokenizer>(mBuilder.get());
    // The markup must be the same as before, because the values are matched to controls by their
    // order and not by name.
    Build("<form><input name=a value=1><input type=hidden name=h value=page><select name=s><option>x<option>y</select>"
          "<textarea name=t>page text</textarea></form>");
    form = FormAt(0);
    EXPECT_STREQ(form->GetInput(0)->GetValue(), "typed");
    EXPECT_STREQ(form->GetInput(1)->GetValue(), "page");
    EXPECT_EQ(form->GetInput(2)->Options().Last() ? static_cast<Option*>(form->GetInput(2)->Options().Last())->IsSelected() : false, true);
    EXPECT_STREQ(form->GetInput(3)->GetValue(), "edited");
    // A restored value replaces the current one and not the original, so the text area still knows
    // what the page itself had written.
    EXPECT_STREQ(form->GetInput(3)->GetOrigValue(), "page text");
}

TEST_F(FormFixture, NoControlsNoSavedValues)
{
    Build("<p>text");
    // A page without controls gives null and not an empty list.
    EXPECT_EQ(mDocument->UserValues(), nullptr);
}

TEST_F(FormFixture, TextAroundControlsKeepsItsPlace)
{
    Build("<form>Name: <input name=n> Mail: <input name=m><br>Notes <textarea name=t>x</textarea> end</form>");
    // Controls add no text to a row, not even the text area's "x", but the spaces on both sides of
    // them stay. "Name: " and " Mail: " therefore meet with two spaces, while the space at the end
    // of the row is gone.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Name:  Mail:", "Notes  end"}));
}

}  // namespace
