// The document's forms: their list, reset and submission, and the values saved for history.

#include "document/Document.h"

#include "document/DocumentServices.h"
#include "document/Form.h"
#include "layout/InputGlyph.h"
#include "layout/InputValueItem.h"

namespace {

Form* FormOf(InputGlyph* control)
{
    return control ? static_cast<Form*>(control->GetForm()) : nullptr;
}

}  // namespace

// Tells whether the action a handler guards may go ahead. With scripts disabled or no handler text
// nothing can refuse it, so the answer is true.
bool Document::HandlerAllows(const char* text, const void* owner, const char* name)
{
    DocumentServices services = GetDocumentServices();
    if (!mScriptsEnabled || !text || !*text)
        return true;
    // An installed evaluator takes the place of RunHandlerText and its answer is final.
    if (services.evaluateHandler)
        return services.evaluateHandler(this, text);
    return RunHandlerText(text, owner, name) != HandlerResult::Refused;
}

void Document::AddForm(Form* form)
{
    mForms.AddItem(form);
}

// Scripts reach a form once the script binding exists; until then there is nothing to bind.
void Document::FormFinished(Form*) {}

Form* Document::GetNextForm(Form* form) const
{
    // Null starts at the first form. A form that is not in the list must end the walk, because its
    // index of -1 would otherwise lead to item 0 and start over.
    int32 index = form ? mForms.IndexOf(form) : -1;
    if (form && index < 0)
        return nullptr;
    return static_cast<Form*>(mForms.ItemAt(index + 1));
}

void Document::FormReset(InputGlyph* control)
{
    if (Form* form = FormOf(control))
        form->Reset(mPort);
}

ZString* Document::FormSubmission(InputGlyph* control, ZString& url)
{
    Form* form = FormOf(control);
    if (!form) {
        url = "";
        return nullptr;
    }
    return FormSubmission(form, control, url);
}

ZString* Document::FormSubmission(Form* form, InputGlyph* control, ZString& url)
{
    ZString action;
    // GetSubmission fills in the action, so it has to run before the URL is resolved.
    ZString* body = form->GetSubmission(control, action);
    ResolveURL(url, action.String());
    return body;
}

const char* Document::FormTargetFrame(InputGlyph* control) const
{
    Form* form = FormOf(control);
    return form ? form->Target() : "";
}

// Collects the values form by form, each in input order. The list is made at the first input, so a
// page without inputs returns null and not an empty list.
CLinkedList* Document::UserValues() const
{
    CLinkedList* values = nullptr;
    for (int32 i = 0; i < mForms.CountItems(); i++) {
        auto* form = static_cast<Form*>(mForms.ItemAt(i));
        for (int32 j = 0; InputGlyph* input = form->GetInput(j); j++) {
            if (!values)
                values = new CLinkedList;
            values->Add(input->UserValues());
        }
    }
    return values;
}

// The document owns its forms; emptying the list afterwards leaves no pointers to freed ones.
void Document::DeleteForms()
{
    for (int32 i = 0; i < mForms.CountItems(); i++)
        delete static_cast<Form*>(mForms.ItemAt(i));
    mForms.MakeEmpty();
}
