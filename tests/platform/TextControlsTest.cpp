// Text fields, password fields and text areas on the screen, driven by keys and clicks in an
// offscreen window.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "html/DocumentEncoding.h"
#include "html/HTMLTags.h"
#include "layout/AnchorDocument.h"
#include "layout/InputValueItem.h"
#include "layout/LayoutDocument.h"
#include "platform/MonoText.h"
#include "platform/PageView.h"
#include "platform/ZelDrawPort.h"
#include "platform/ZelInputText.h"
#include "tests/platform/FormControlsSupport.h"

namespace {

using TextFields = FormPage;

// One row is one run of TypingTable: the control is wrapped in a form, the keys go in, and three
// readings of the same contents are compared. They are separate columns because they can differ: a
// password shows and returns masks while its submission carries the typed text.
struct TypingCase {
    const char* name;
    const char* field;      // the control's HTML
    const char* keys;       // typed one key at a time into it
    uint32 modifiers;
    const char* shown;      // the view's text
    const char* value;      // what scripts read
    const char* submitted;  // the form's submission
};

constexpr char kBackspace[] = "\x08";

// Submissions are form-encoded: a blank becomes +, a typed + becomes %2B and a text area's line
// break becomes %0D%0A. The two-byte letter C3 A9 counts as one mask and is submitted as the
// single byte E9, so text is converted from UTF-8 before it is escaped. The backspace row must
// remove both of its bytes: taking one would leave half a letter behind the "a".
const TypingCase kTypingCases[] = {
    {"text", "<input name=t>", "abc", 0, "abc", "abc", "t=abc"},
    {"blanks and signs", "<input name=t>", "a b+c", 0, "a b+c", "a b+c", "t=a+b%2Bc"},
    {"password", "<input type=password name=p>", "abc", 0, "***", "***", "p=abc"},
    {"password of two-byte letters", "<input type=password name=p>", "a\xC3\xA9z", 0, "***", "***", "p=a%E9z"},
    {"password backspace takes a whole letter", "<input type=password name=p>", "a\xC3\xA9\x08", 0, "*", "*", "p=a"},
    {"maximum length", "<input name=t maxlength=3>", "abcdef", 0, "abc", "abc", "t=abc"},
    {"enter inserts nothing in one line", "<input name=t><input name=u>", "a\nb", 0, "ab", "ab", "t=ab&u="},
    {"text area keeps line breaks", "<textarea name=a rows=3 cols=10></textarea>", "a\nb", 0, "a\nb", "a\nb",
        "a=a%0D%0Ab"},
    {"unnamed field sends its value alone", "<input>", "x y", 0, "x y", "x y", "x+y"},
};

// Joins the page fixture to the table, so that each row opens a page of its own and no typed text
// carries over.
class TypingTable : public FormPage, public testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTable, TypedKeysReachTheViewTheValueAndTheSubmission)
{
    const TypingCase& test = GetParam();
    // A fatal failure inside Open only returns from Open; the wrapper ends the test here instead
    // of letting it look for controls on a page that did not load.
    ASSERT_NO_FATAL_FAILURE(Open(std::string("<form action=/go>") + test.field + "</form>"));
    auto* field = Input<ZelInputText>(0);
    ASSERT_TRUE(field);
    ASSERT_TRUE(field->TextView());
    // The click gives the field the focus, without which the typed keys would not go to it. In the
    // row with two inputs this is the first, so u stays empty.
    Click(field->TextView());
    Type(test.keys, test.modifiers);
    ASSERT_TRUE(Window()->Lock());
    EXPECT_STREQ(field->TextView()->Text(), test.shown);
    EXPECT_STREQ(field->GetValue(), test.value);
    Window()->Unlock();
    // For the password rows this is the check that the real text is kept behind the masks.
    EXPECT_EQ(Submission(nullptr), test.submitted);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypingTable, testing::ValuesIn(kTypingCases),
    [](const testing::TestParamInfo<TypingCase>& info) {
        // googletest accepts only letters, digits and underscores here, so "maximum length"
        // becomes "maximum_length". Names must also stay unique: two rows differing only in
        // punctuation would clash.
        std::string name;
        for (const char* c = info.param.name; *c; c++)
            name += isalnum(uint8(*c)) ? *c : '_';
        return name;
    });

TEST_F(TextFields, PastingKeepsTheMaximumLengthAndDropsLineBreaksFromOneLine)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form><input name=t maxlength=4><input name=u>"
                                 "<textarea name=a rows=2></textarea></form>"));
    // The index is the control's position in the form. In the first row the break is dropped
    // before the length is applied: "12\n3456" becomes "123456" and then "1234". Cutting to four
    // first would keep "12\n3" and show just "123".
    struct Paste {
        int32 index;
        const char* clipboard;
        const char* shown;
    } pastes[] = {
        {0, "12\n3456", "1234"},
        {1, "one\r\ntwo\n", "onetwo"},
        {2, "one\ntwo", "one\ntwo"},
    };
    for (const Paste& paste : pastes) {
        auto* field = Input<ZelInputText>(paste.index);
        ASSERT_TRUE(field);
        SetClipboardText(paste.clipboard);
        Click(field->TextView());
        Type("v", Z_COMMAND_KEY);
        ASSERT_TRUE(Window()->Lock());
        EXPECT_STREQ(field->TextView()->Text(), paste.shown) << paste.clipboard;
        Window()->Unlock();
    }
}

TEST_F(TextFields, APasswordNeverReachesTheClipboardAndIsSavedForTheReturnToThePage)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form><input type=password name=p><input name=t></form>"));
    auto* password = Input<ZelInputText>(0);
    auto* text = Input<ZelInputText>(1);
    ASSERT_TRUE(password && text);
    Click(password->TextView());
    Type("s3cret");
    // A known text on the clipboard makes a copy or cut that writes anything visible, masks
    // included.
    SetClipboardText("before");
    Type("a", Z_COMMAND_KEY);
    Type("c", Z_COMMAND_KEY);
    EXPECT_EQ(ClipboardText(), "before");
    // Everything is selected by now, so a cut that went through would also empty the field; the
    // six masks below show that it deleted nothing.
    Type("x", Z_COMMAND_KEY);
    EXPECT_EQ(ClipboardText(), "before");
    ASSERT_TRUE(Window()->Lock());
    EXPECT_STREQ(password->TextView()->Text(), "******");
    // The caller owns the item that UserValues returns. It holds the typed text, not the masks,
    // since masks could not restore the field later.
    std::unique_ptr<InputValueItem> saved(password->UserValues());
    EXPECT_STREQ(saved->Value().String(), "s3cret");
    Window()->Unlock();
    // An ordinary field copies as usual.
    Click(text->TextView());
    Type("plain");
    Type("a", Z_COMMAND_KEY);
    Type("c", Z_COMMAND_KEY);
    EXPECT_EQ(ClipboardText(), "plain");
    EXPECT_EQ(Submission(nullptr), "p=s3cret&t=plain");
}

TEST_F(TextFields, ARestoredPasswordShowsMasksAndSubmitsItsText)
{
    // "page" and "kept" are both four letters long, so the masks look alike before and after the
    // restore. Only the submission at the end proves that the text behind them was replaced.
    ASSERT_NO_FATAL_FAILURE(Open("<form><input type=password name=p value=page></form>"));
    auto* password = Input<ZelInputText>(0);
    ASSERT_TRUE(password);
    ASSERT_TRUE(Window()->Lock());
    EXPECT_STREQ(password->GetValue(), "****");
    password->SetUserValues("kept", false, nullptr);
    EXPECT_STREQ(password->TextView()->Text(), "****");
    Window()->Unlock();
    EXPECT_EQ(Submission(nullptr), "p=kept");
}

TEST_F(TextFields, TabMovesOnAndEnterSubmitsOnlyWhereTheFormSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form action=/one><input name=a><input name=b></form>"
                                 "<form action=/two><input name=c></form>"));
    auto* a = Input<ZelInputText>(0);
    auto* b = Input<ZelInputText>(1);
    // The second argument picks the form, counted from 0, and the first counts controls within
    // that form.
    auto* c = Input<ZelInputText>(0, 1);
    ASSERT_TRUE(a && b && c);
    Click(a->TextView());
    // One call spans two fields: x lands in a, the tab moves the focus, and y lands in b.
    Type("x\ty");
    ASSERT_TRUE(Window()->Lock());
    EXPECT_STREQ(a->TextView()->Text(), "x");
    EXPECT_STREQ(b->TextView()->Text(), "y");
    EXPECT_TRUE(b->IsTarget());
    Window()->Unlock();
    // Two text fields: Enter sends nothing.
    Type("\n");
    EXPECT_TRUE(SentMessages().empty());
    // One text field alone: Enter submits with the field itself.
    Click(c->TextView());
    Type("z\n");
    auto sent = SentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, uint32('form') + uint32(kValueSubmit));
    // The cast makes this a comparison of InputGlyph addresses, which in C++ may differ from the
    // address of the derived object.
    EXPECT_EQ(sent[0].glyph, static_cast<InputGlyph*>(c));
    ASSERT_TRUE(Window()->Lock());
    EXPECT_STREQ(c->TextView()->Text(), "z");
    Window()->Unlock();
}

TEST_F(TextFields, SizesFollowColumnsAndRowsAndATextAreaGetsScrollBars)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form><input name=t size=20><textarea name=a rows=3 cols=40></textarea></form>"));
    auto* field = Input<ZelInputText>(0);
    auto* area = Input<ZelInputText>(1);
    ASSERT_TRUE(field && area);
    ASSERT_TRUE(Window()->Lock());
    MonoText* view = field->TextView();
    // A column is the width of "m" rounded up to a whole pixel. At 7.2 pixels, for example, it
    // counts as 8, and 20 columns plus 2 make a view 162 pixels wide.
    float m = std::ceil(view->StringWidth("m"));
    // Bounds are inclusive, so Width() is one less than the number of pixels covered.
    EXPECT_EQ(view->Bounds().Width() + 1, m * 20 + 2);
    EXPECT_EQ(field->GetWidth(), m * 20 + 2 + 10);
    EXPECT_EQ(field->GetHeight(), view->Bounds().Height() + 1 + 8);
    // The view stands inside the glyph, where the page placed it.
    ZRect frame = view->Frame();
    EXPECT_EQ(frame.left, field->GetLeft() + ZelInputText::kViewLeft);
    EXPECT_EQ(frame.top, field->GetTop() + ZelInputText::kViewTop);
    MonoText* areaView = area->TextView();
    EXPECT_EQ(areaView->Bounds().Width() + 1, m * 40 + 2);
    // Beyond the 10 pixels that a one-line field adds across and the 8 it adds down, a text area
    // reserves 14 more each way for its scroll bars.
    EXPECT_EQ(area->GetWidth(), m * 40 + 2 + 14 + 10);
    EXPECT_EQ(area->GetHeight(), areaView->Bounds().Height() + 1 + 14 + 8);
    ASSERT_TRUE(areaView->Parent());
    // The text view shares its parent with the two scroll bars.
    EXPECT_EQ(areaView->Parent()->CountChildren(), 3);
    Window()->Unlock();
}

// A document and script host of its own: counts the handlers run, and runs a handler that
// changes the field it belongs to.
class ScriptedDocument : public LayoutDocument, public AnchorDocument {
public:
    // The lock calls succeed at once and guard nothing, so the field goes straight on to its
    // handler.
    bool Lock() override { return true; }
    void Unlock() override {}
    bool IsLocked() override { return true; }
    void AddBlinkGlyph(TextGlyph*) override {}
    void RemoveBlinkGlyph(TextGlyph*) override {}
    bool LockDocAndWindow() override { return true; }
    void UnlockDocAndWindow() override {}
    void InitJavaScript() override {}
    bool ExecuteHandler(const char* text) override
    {
        // Recorded before the rewrite, so a run nested inside SetValue would show up as an extra
        // entry.
        handled.push_back(text);
        if (field && std::string(text) == "rewrite")
            field->SetValue("changed by the handler", true);
        return true;
    }
    ImageMap* GetImageMaps() override { return nullptr; }

    std::vector<std::string> handled;
    // Not owned. While it is null, "rewrite" is recorded but changes nothing.
    InputGlyph* field = nullptr;
};

TEST_F(TextFields, OnChangeRunsOncePerEditAndNeverForItsOwnChange)
{
    ASSERT_NO_FATAL_FAILURE(Open("<p>page</p>"));
    ScriptedDocument document;
    auto* port = new ZelDrawPort;
    std::unique_ptr<ZelDrawPort> owned(port);
    // One object fills all the document roles that the constructor asks for. It is declared before
    // the field, as is the port, so both outlive it.
    auto field = std::make_unique<ZelInputText>(&document, &document, &document, false);
    document.field = field.get();
    // Installed before the value is set; otherwise the empty list below would prove nothing.
    field->SetAttributeStr(kAttrOnChange, "count");
    // Set before layout: the page's own value runs no handler.
    field->SetAttributeStr(kAttrValue, "v");
    EXPECT_TRUE(document.handled.empty());
    ASSERT_TRUE(Window()->Lock());
    port->SetView(mPage->View());
    field->Layout(port);
    field->SetLeft(10);
    field->SetTop(10);
    Window()->Unlock();
    Click(field->TextView());
    Type("ab");
    // Two keys, two runs: each inserted letter counts as an edit of its own.
    EXPECT_EQ(document.handled, (std::vector<std::string>{"count", "count"}));
    field->SetAttributeStr(kAttrOnChange, "rewrite");
    Type("c");
    ASSERT_TRUE(Window()->Lock());
    // One run for the key; the handler's own rewrite (a deletion and an insertion) runs none.
    EXPECT_EQ(document.handled.size(), 3u);
    EXPECT_STREQ(field->GetValue(), "changed by the handler");
    port->SetView(nullptr);
    // Destroying the field takes its view out of the page, so the window is still locked here.
    field.reset();
    EXPECT_EQ(mPage->View()->CountChildren(), 0);
    Window()->Unlock();
}

TEST_F(TextFields, AFieldKeepsWorkingWithoutItsViewAndBeforeLayout)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form action=/go><input name=t><input type=password name=p></form>"));
    auto* text = Input<ZelInputText>(0);
    auto* password = Input<ZelInputText>(1);
    ASSERT_TRUE(text && password);
    Click(text->TextView());
    Type("typed");
    Click(password->TextView());
    Type("pw");
    // The page view drops the controls of a document it no longer shows; scripts may still
    // hold the document.
    ASSERT_TRUE(Window()->Lock());
    mPage->View()->SetDocument(nullptr);
    EXPECT_EQ(text->TextView(), nullptr);
    // The view is gone, so this has to come from text the glyph kept when the view was removed.
    EXPECT_STREQ(text->GetValue(), "typed");
    EXPECT_STREQ(password->GetValue(), "**");
    // With no view to act on, these calls must pass quietly, and the SetValue after them must
    // still change what is submitted.
    text->Focus();
    text->Select();
    text->SetValue("by script", true);
    Window()->Unlock();
    EXPECT_EQ(Submission(nullptr), "t=by+script&p=pw");

    // Never laid out: a glyph alone submits what it was given.
    ScriptedDocument document;
    // The last argument makes this a password field: "x y" reads back as three masks but is
    // submitted in clear, with the blank as +.
    ZelInputText unplaced(&document, &document, &document, true);
    unplaced.SetAttributeStr(kAttrName, "secret");
    unplaced.SetAttributeStr(kAttrValue, "x y");
    ZString out;
    unplaced.Submit(kEncodingUTF8, out);
    EXPECT_STREQ(out.String(), "secret=x+y");
    EXPECT_STREQ(unplaced.GetValue(), "***");
}

}  // namespace
