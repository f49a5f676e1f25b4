/*
 * Gathers a form's controls while the page is read and later turns them into a query or a body to
 * post. An option stays open until the next option, a group boundary or the end of its list,
 * because its label is complete only then. Submission walks the controls in the order they were
 * added, and each one writes its own part. Handler texts run through the document, with document
 * and window locked around the call.
 */
#include "document/Form.h"

#include <strings.h>

#include "document/Document.h"
#include "html/HTMLTags.h"
#include "layout/InputGlyph.h"

namespace {

// Drops spaces and the control characters from tab to carriage return at the end only: " Red \n"
// becomes " Red".
void CropTrailing(ZString& text)
{
    int32 length = text.Length();
    while (length > 0 && (text[length - 1] == ' ' || (text[length - 1] >= '\t' && text[length - 1] <= '\r')))
        length--;
    text.Truncate(length);
}

void AppendPart(ZString& submission, const ZString& part)
{
    // A control with nothing to send leaves no stray separator: "a=1", "" and "b=2" give
    // "a=1&b=2".
    if (part.IsEmpty())
        return;
    if (!submission.IsEmpty())
        submission += '&';
    submission += part;
}

// The action without its fragment, with the query appended after '?' or, when the action
// already has a query, after '&'.
void AppendQuery(const char* action, const ZString& query, ZString& url)
{
    ZString base(action);
    int32 hash = base.FindFirst('#');
    if (hash >= 0)
        base.Truncate(hash);
    url = base;
    // "/find#top" with "q=1" gives "/find?q=1". The '?' is added for an empty query too.
    if (base.FindFirst('?') < 0) {
        url << "?" << query;
        return;
    }
    if (query.IsEmpty())
        return;
    // The base holds a '?' here, so it is not empty and has a last character. "/find?x=2" gets an
    // '&' before the query, "/find?" does not.
    char last = base[base.Length() - 1];
    if (last != '?' && last != '&')
        url += '&';
    url += query;
}

}  // namespace

Form::Form(Document* document) : mMethod(kValueGet), mDocument(document)
{
}

Form::~Form() = default;

void Form::OpenForm(const char* action, int32 method, const char* target, const char* name, const char* enctype)
{
    SetAction(action);
    mMethod = method == kValuePost ? kValuePost : kValueGet;
    SetTarget(target);
    SetName(name);
    SetEnctype(enctype);
}

const char* Form::Method() const
{
    return IsPost() ? "post" : "get";
}

void Form::SetMethod(const char* method)
{
    mMethod = method && strcasecmp(method, "post") == 0 ? kValuePost : kValueGet;
}

bool Form::IsPost() const
{
    return mMethod == kValuePost;
}

void Form::AddInput(InputGlyph* input)
{
    // The control is listed and bound before Init, so that it can reach its form from there.
    mInputs.AddItem(input);
    input->SetForm(this);
    input->Init();
}

InputGlyph* Form::GetInput(int32 index) const
{
    // An index past the end must give null: the loops over the controls stop on it.
    return static_cast<InputGlyph*>(mInputs.ItemAt(index));
}

int32 Form::GetInputIndex(InputGlyph* input) const
{
    return mInputs.IndexOf(input);
}

InputGlyph* Form::GetNextElement(InputGlyph* input) const
{
    int32 index = input ? GetInputIndex(input) : -1;
    return GetInput(index < 0 ? 0 : index + 1);
}

void Form::OpenSelect(InputGlyph* select)
{
    // The option still open belongs to the earlier list, so it is closed before mOpenSelect
    // changes.
    CloseOption();
    mOpenSelect = select;
    AddInput(select);
}

void Form::Option(bool selected, const char* value)
{
    if (!mOpenSelect)
        return;
    CloseOption();
    // Keeps an option with an empty value apart from one without a value, as mOptionValue is empty
    // for both.
    mOptionHasValue = value != nullptr;
    mOptionValue = value ? value : "";
    mOptionSelected = selected;
    mOptionLabel = "";
    mInOption = true;
}

bool Form::AddText(const char* text, int32 length)
{
    if (!mInOption)
        return false;
    mOptionLabel.Append(text, length);
    return true;
}

void Form::CloseOption()
{
    if (!mInOption)
        return;
    mInOption = false;
    CropTrailing(mOptionLabel);
    if (mOpenSelect)
        mOpenSelect->AddOption(mOptionLabel.String(), mOptionHasValue, mOptionValue.String(), mOptionSelected);
}

void Form::OpenOptGroup(const char* label)
{
    if (!mOpenSelect)
        return;
    CloseOption();
    mOpenSelect->OpenOptGroup(label);
}

void Form::CloseOptGroup()
{
    if (!mOpenSelect)
        return;
    CloseOption();
    mOpenSelect->CloseOptGroup();
}

InputGlyph* Form::CloseSelect()
{
    // Hands the last option to the list while mOpenSelect still points to it.
    CloseOption();
    InputGlyph* select = mOpenSelect;
    mOpenSelect = nullptr;
    return select;
}

void Form::OpenTextArea(InputGlyph* area)
{
    CloseOption();
    mOpenTextArea = area;
    mTextAreaText = "";
}

void Form::AddTextAreaText(const char* text, int32 length)
{
    mTextAreaText.Append(text, length);
}

InputGlyph* Form::CloseTextArea()
{
    InputGlyph* area = mOpenTextArea;
    mOpenTextArea = nullptr;
    if (!area)
        return nullptr;
    // The text is set before AddInput, whose Init call then finds it. Unlike a selection list, a
    // text area joins the controls only when it closes.
    area->SetAttributeStr(kAttrValue, mTextAreaText.String());
    mTextAreaText = "";
    AddInput(area);
    return area;
}

// Submit buttons and image inputs speak only as the activator, so a click adds the one
// that was clicked; a text field that submitted by Enter is not added twice, and a reset
// button never submits.
bool Form::Submit(InputGlyph* activator)
{
    mSubmission = "";
    ZString part;
    for (int32 i = 0; InputGlyph* input = GetInput(i); i++) {
        if (input->IsSubmit() || input->IsReset() || input->IsImage())
            continue;
        input->Submit(mEncoding, part);
        AppendPart(mSubmission, part);
    }
    // A button of another form adds nothing.
    if (activator && activator->IsSubmit() && GetInputIndex(activator) >= 0) {
        activator->Submit(mEncoding, part);
        AppendPart(mSubmission, part);
    }
    return !mSubmission.IsEmpty();
}

ZString* Form::GetSubmission(InputGlyph* activator, ZString& url)
{
    // Built afresh on each call. Whether any control contributed does not matter here: an empty
    // POST still returns a string, so null always means GET.
    Submit(activator);
    if (IsPost()) {
        url = mAction;
        return new ZString(mSubmission);
    }
    AppendQuery(mAction.String(), mSubmission, url);
    return nullptr;
}

// A handler that answers false keeps the values as they are.
void Form::Reset(DrawPort* port)
{
    // If the lock cannot be had, the handler is skipped and the controls are reset.
    if (!mOnReset.IsEmpty() && mDocument && mDocument->LockDocAndWindow()) {
        bool allowed = mDocument->HandlerAllows(mOnReset.String(), this, "onReset");
        mDocument->UnlockDocAndWindow();
        if (!allowed)
            return;
    }
    for (int32 i = 0; InputGlyph* input = GetInput(i); i++)
        input->Reset(port);
}

// Enter submits only in a form with one text field and at most one submit button. Only
// SUBMIT controls count as buttons here: an image button answers IsSubmit too, but Enter
// has no place clicked to send for it.
InputGlyph* Form::SubmitTextField(InputGlyph* field)
{
    InputGlyph* submit = nullptr;
    for (int32 i = 0; InputGlyph* input = GetInput(i); i++) {
        if (input->IsSubmit() && !input->IsImage()) {
            if (submit)
                return nullptr;
            submit = input;
        } else if (input->IsTextField() && input != field) {
            return nullptr;
        }
    }
    // One text field and one button give the button, the field alone gives itself, and a second
    // text field or button gives null above.
    return submit ? submit : field;
}

InputGlyph* Form::NextTextField(InputGlyph* field)
{
    int32 count = CountInput();
    // The search starts after the field and wraps round: from the last of three controls, start is
    // 3 and the first one looked at is 3 % 3 = 0. The field itself comes last, so reaching it
    // means that there is no other.
    int32 start = field ? GetInputIndex(field) + 1 : 0;
    for (int32 step = 0; step < count; step++) {
        InputGlyph* input = GetInput((start + step) % count);
        if (input->IsTextField() || input->IsPassword())
            return input == field ? nullptr : input;
    }
    return nullptr;
}

void Form::SetHandler(ZString& handler, const char* text)
{
    // Makes sure that the script context is set up before the handler is needed. The text is
    // stored even when the lock fails.
    if (mDocument && mDocument->LockDocAndWindow()) {
        mDocument->InitJavaScript();
        mDocument->UnlockDocAndWindow();
    }
    handler = text ? text : "";
}

void Form::SetOnSubmitScript(const char* text)
{
    SetHandler(mOnSubmit, text);
}

void Form::SetOnResetScript(const char* text)
{
    SetHandler(mOnReset, text);
}

bool Form::ExecuteSubmitScript()
{
    if (mOnSubmit.IsEmpty())
        return false;
    if (mDocument && mDocument->LockDocAndWindow()) {
        mDocument->ExecuteHandlerFor(this, "onSubmit", mOnSubmit.String());
        mDocument->UnlockDocAndWindow();
    }
    return true;
}
