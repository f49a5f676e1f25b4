// The page's forms as scripts see them: form objects in document.forms, an element object
// for every control, and the options of selection lists. Scripts read the controls' state,
// change values, checks, choices and options, and submit and reset. An index out of range
// changes nothing; an object whose page has gone reaches nothing.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/BrowserWindow.h"
#include "document/Document.h"
#include "document/Form.h"
#include "html/HTMLTags.h"
#include "layout/InputGlyph.h"
#include "layout/Option.h"
#include "script/BindingSupport.h"
#include "script/LocationParts.h"
#include "script/PageRecords.h"
#include "script/ScriptView.h"

namespace {

using namespace binding;

// Options a script may add past the end of a list, and the highest index it may use.
constexpr long kOptionsPastTheEnd = 8;
constexpr long kHighestOptionIndex = 10'000;

// Declared ahead because the calls go round in a circle: building a form builds its elements and
// options, and changing an option rebuilds the form.
void BuildForm(jseContext context, jseVariable object, Form* form, Document* document);
void BuildElement(jseContext context, jseVariable object, InputGlyph* input, jseVariable formObject,
    Document* document);

// The tests run in order and the first match decides. A control that matches none of them gets an
// empty type.
const char* TypeOf(const InputGlyph* input)
{
    if (input->IsTextField())
        return "text";
    if (input->IsRadio())
        return "radio";
    if (input->IsCheckBox())
        return "checkbox";
    if (input->IsReset())
        return "reset";
    if (input->IsSubmit())
        return "submit";
    if (input->IsPassword())
        return "password";
    if (input->IsImage())
        return "image";
    if (input->IsSelect())
        return input->IsMultiple() ? "select-multiple" : "select-one";
    if (input->IsHidden())
        return "hidden";
    return input->GetType() == kValueButton ? "button" : "";
}

bool HasCheck(const InputGlyph* input)
{
    return input->IsRadio() || input->IsCheckBox();
}

// NaN and infinity become -1, which the callers' index checks refuse; casting them to an integer
// would be undefined. A missing value counts as 0.
double NumberOf(jseContext context, jseVariable value)
{
    double number = value ? jseGetNumber(context, value) : 0;
    return std::isfinite(number) ? number : -1;
}

// Converts a copy, so the script's own member keeps its type: a "value" of 5 is read as "5" but
// stays a number. Missing and undefined members read as empty text.
ZString StringMember(jseContext context, jseVariable object, const char* name)
{
    jseVariable member = jseMemberEx(context, object, name, jseTypeUndefined, jseDontCreateMember);
    if (!member || jseGetType(context, member) == jseTypeUndefined)
        return ZString("");
    jseVariable text = jseCreateConvertedVariable(context, member, jseToString);
    // The text is copied before the converted variable that holds it is destroyed.
    ZString result(jseGetString(context, text, nullptr));
    jseDestroyVariable(context, text);
    return result;
}

// The counterpart of StringMember for flags: a missing or undefined member is false, and the
// conversion again works on a copy.
bool BooleanMember(jseContext context, jseVariable object, const char* name)
{
    jseVariable member = jseMemberEx(context, object, name, jseTypeUndefined, jseDontCreateMember);
    if (!member || jseGetType(context, member) == jseTypeUndefined)
        return false;
    jseVariable flag = jseCreateConvertedVariable(context, member, jseToBoolean);
    bool result = jseGetBoolean(context, flag);
    jseDestroyVariable(context, flag);
    return result;
}

// ---- options

void OptionPut(jseContext context);
void OptionsPut(jseContext context);
// Options and their list are refreshed when their element is built, so reading them needs no work
// of its own.
void NoUpdate(jseContext) {}

// A null option gives empty texts and false flags. A null list and document mark an option that
// belongs to no control yet; OptionPut then finds no control and merely keeps the value.
void BuildOption(jseContext context, jseVariable object, const Option* option, long index, const void* list,
    Document* document)
{
    // Without this, the stores below could be taken for a script's changes and sent to OptionPut,
    // which would push half-filled values into the list.
    jseDeleteMember(context, object, "_put");
    PutPageAddresses(context, object, kElementAddress, list, document);
    PutString(context, object, "text", option ? option->Text() : "", 0);
    PutString(context, object, "value", option ? option->Value() : "", 0);
    PutBoolean(context, object, "selected", option && option->IsSelected(), 0);
    PutBoolean(context, object, "defaultSelected", option && option->IsDefaultSelected(), 0);
    PutNumber(context, object, "index", double(index), 0);
    AddHooks(context, object, NoUpdate, OptionPut);
}

// The options are an object of numbered members and a read-only "length". Stores a script
// may make past the end exist as empty members, so that the options' "_put" hears them.
void BuildOptions(jseContext context, jseVariable element, InputGlyph* input, Document* document)
{
    jseVariable options = jseMemberEx(context, element, "options", jseTypeObject, jseDontCreateMember);
    // The existing object is reused only if it was built for this very control, so a reference a
    // script holds stays current. Otherwise a new object takes its place.
    if (!options || jseGetType(context, options) != jseTypeObject ||
        GetAddress(context, options, kElementAddress) != input)
        options = PutMember(context, element, "options", CreateNewObject(context, "Object"), 0);
    jseDeleteMember(context, options, "_put");
    PutPageAddresses(context, options, kElementAddress, input, document);
    // The parent is the element, here and on the single options below, so that RebuildOwner can
    // start from either kind of object.
    PutMember(context, options, "__parent__", element, jseDontEnum);
    int32 count = input->CountOptions();
    // The length left by the last build shows how far old entries may reach; the cap bounds the
    // loop whatever number is stored there.
    long previous = 0;
    if (jseVariable length = jseMemberEx(context, options, "length", jseTypeNumber, jseDontCreateMember))
        previous = std::min(kHighestOptionIndex, jseGetLong(context, length));
    // When a list shrinks from 10 options to 4, last is 10 + 8 = 18, so entries 4 to 18 are
    // emptied and no removed option stays visible.
    long last = std::max<long>(count, previous) + kOptionsPastTheEnd;
    for (long i = 0; i <= last; i++) {
        jseVariable entry = jseIndexMemberEx(context, options, i, jseTypeUndefined, jseCreateVar);
        jseSetAttributes(context, entry, 0);
        if (i >= count) {
            // An entry past the end exists but is undefined, which also drops an option object
            // left there by an earlier build.
            jseConvert(context, entry, jseTypeUndefined);
            continue;
        }
        // Option objects are new on each build. One that a script kept from before still reaches
        // the list through its stored address and index.
        jseVariable option = CreateNewObject(context, "Object");
        BuildOption(context, option, input->OptionAt(int32(i)), i, input, document);
        PutMember(context, option, "__parent__", element, jseDontEnum);
        jseAssign(context, entry, option);
    }
    PutNumber(context, options, "length", double(count), 0);
    PutNumber(context, options, "selectedIndex", double(input->GetSelectedIndex()), 0);
    // The element repeats the number of options as its own "length".
    PutNumber(context, element, "length", double(count), 0);
    AddHooks(context, options, NoUpdate, OptionsPut);
}

// The option's values pushed into its list at its index, or added at the end.
void PushOption(InputGlyph* input, long index, const ZString& text, const ZString& value, bool selected,
    bool defaultSelected)
{
    if (index < input->CountOptions()) {
        input->UpdateOption(int32(index), text.String(), value.String(), selected, defaultSelected);
        return;
    }
    // The index is not kept when adding: with 3 options, a store at index 7 creates option 3.
    input->AddOption(text.String(), true, value.String(), selected);
    // In a single-choice list the new option, now the last one, is made the list's choice by its
    // index.
    if (selected && !input->IsMultiple())
        input->SetSelectedIndex(input->CountOptions() - 1);
}

// Takes an option or an options object, since both carry "__parent__". An object without a parent,
// or whose parent now stands for another control, is left alone.
void RebuildOwner(jseContext context, jseVariable object, InputGlyph* input, Document* document)
{
    jseVariable element = jseMemberEx(context, object, "__parent__", jseTypeObject, jseDontCreateMember);
    if (!element || GetAddress(context, element, kElementAddress) != input)
        return;
    jseVariable form = jseMemberEx(context, element, "form", jseTypeObject, jseDontCreateMember);
    auto* record = static_cast<Form*>(input->GetForm());
    // The whole form is rebuilt when the form object still stands for the control's form;
    // otherwise just the element, and the form object passed on may then be null.
    if (form && record && GetAddress(context, form, kFormAddress) == record)
        BuildForm(context, form, record, document);
    else
        BuildElement(context, element, input, form, document);
}

void OptionPut(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    ZString name = PutName(context);
    // The new value is stored first because the push below reads all four members back from the
    // object and must find the changed one among them.
    AssignPutValue(context, name);
    PageRecord record(context, self, kElementAddress);
    InputGlyph* input = record.GetElement();
    if (!input || !input->IsSelect())
        return;
    long index = long(NumberOf(context, jseMemberEx(context, self, "index", jseTypeNumber, jseDontCreateMember)));
    // An option may have been removed since this object was made, so its index is checked against
    // the list as it is now.
    if (index < 0 || index >= input->CountOptions())
        return;
    PushOption(input, index, StringMember(context, self, "text"), StringMember(context, self, "value"),
        BooleanMember(context, self, "selected"), BooleanMember(context, self, "defaultSelected"));
    RebuildOwner(context, self, input, record.GetDocument());
}

// options[i] = option adds or changes an option; options[i] = null removes it. Other names
// (its length among them) are ignored.
void OptionsPut(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    ZString name = PutName(context);
    // Refuses "length" and other names, and also "-1", since the first character must be a digit.
    // Nothing is assigned in that case, so the member stays as it was.
    if (name.IsEmpty() || !isdigit(uint8(name[0])))
        return;
    char* end = nullptr;
    long index = strtol(name.String(), &end, 10);
    PageRecord record(context, self, kElementAddress);
    InputGlyph* input = record.GetElement();
    // The whole name must be a number, so "3x" is refused, and an overflowing one comes back from
    // strtol as the largest long and fails the limit. With 3 options, index 11 is accepted and 12
    // is not.
    if (!input || !input->IsSelect() || (end && *end) || index > kHighestOptionIndex ||
        index > input->CountOptions() + kOptionsPastTheEnd)
        return;
    // Argument 0 of a put hook is the member's name and argument 1 the value.
    jseVariable value = jseFuncVar(context, 1);
    jseDataType type = value ? jseGetType(context, value) : jseTypeUndefined;
    if (type == jseTypeNull || type == jseTypeUndefined) {
        input->RemoveOption(int32(index));
    } else if (type == jseTypeObject) {
        // Only the four values are taken from the script's object. After the rebuild, options[i]
        // is another object, so later changes to the one assigned do not reach the list through
        // it.
        PushOption(input, index, StringMember(context, value, "text"), StringMember(context, value, "value"),
            BooleanMember(context, value, "selected"), BooleanMember(context, value, "defaultSelected"));
    } else {
        // A plain text or number is no option; it is dropped without being stored.
        return;
    }
    // Needed after a removal as well, because the options behind the removed one have new indexes.
    RebuildOwner(context, self, input, record.GetDocument());
}

// new Option([text, value, defaultSelected, selected]): an option of no list yet.
void NewOption(jseContext context)
{
    uint32 count = jseFuncVarCount(context);
    jseVariable object = CreateNewObject(context, "Object");
    // This local only carries the values into BuildOption; the script gets the object, not this
    // record.
    Option option;
    // The script's order differs from the order used here: in new Option("A", "a", false, true),
    // argument 2 is defaultSelected and argument 3 is selected, so the option is chosen but not by
    // default.
    option.Set(count > 0 ? ArgumentText(context, 0).String() : "", true,
        count > 1 ? ArgumentText(context, 1).String() : "", count > 3 && NumberOf(context, jseFuncVar(context, 3)) != 0,
        "");
    option.SetDefaultSelected(count > 2 && NumberOf(context, jseFuncVar(context, 2)) != 0);
    BuildOption(context, object, &option, 0, nullptr, nullptr);
    jseReturnVar(context, object);
}

// ---- elements

void ElementUpdate(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    PageRecord record(context, self, kElementAddress);
    if (InputGlyph* input = record.GetElement())
        BuildElement(context, self, input, jseMemberEx(context, self, "form", jseTypeObject, jseDontCreateMember),
            record.GetDocument());
}

// Checking a radio button unchecks the others of its name in its form.
void CheckRadio(InputGlyph* input, Document* document)
{
    // A control outside any form has no group, and the loop does not run.
    auto* form = static_cast<Form*>(input->GetForm());
    for (int32 i = 0; form && form->GetInput(i); i++) {
        InputGlyph* other = form->GetInput(i);
        // The control itself is skipped; ElementPut sets its check after this returns. Names are
        // compared with case.
        if (other != input && other->IsRadio() && strcmp(other->GetName(), input->GetName()) == 0)
            other->SetCheck(false, document->GetDrawPort());
    }
}

// "value", "checked" and "selectedIndex" change the control, and the object then shows the
// control's real state; other members take the value.
void ElementPut(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    ZString name = PutName(context);
    PageRecord record(context, self, kElementAddress);
    InputGlyph* input = record.GetElement();
    Document* document = record.GetDocument();
    // Set when the control has handled the name. The object is then refilled from the control
    // instead of taking the script's value as it is.
    bool applied = false;
    if (input && name == "value") {
        input->SetValue(ArgumentText(context, 1).String(), true);
        applied = true;
    } else if (input && name == "checked" && HasCheck(input)) {
        jseVariable flag = jseCreateConvertedVariable(context, jseFuncVar(context, 1), jseToBoolean);
        bool checked = jseGetBoolean(context, flag);
        jseDestroyVariable(context, flag);
        if (checked && input->IsRadio())
            CheckRadio(input, document);
        input->SetCheck(checked, document->GetDrawPort());
        applied = true;
    } else if (input && name == "selectedIndex" && input->IsSelect()) {
        double index = NumberOf(context, jseFuncVar(context, 1));
        // With 3 options, a selectedIndex of 5, or of -1, changes nothing. It still counts as
        // handled, so the rebuild shows the index really in force and not the script's number.
        if (index >= 0 && index < input->CountOptions())
            input->SetSelectedIndex(int32(index));
        applied = true;
    }
    // Also the way out when the control has gone, so the code below can rely on a non-null input.
    if (!applied) {
        AssignPutValue(context, name);
        return;
    }
    // Other controls may have changed too (radio buttons of one name).
    jseVariable form = jseMemberEx(context, self, "form", jseTypeObject, jseDontCreateMember);
    auto* owner = static_cast<Form*>(input->GetForm());
    if (form && owner && GetAddress(context, form, kFormAddress) == owner)
        BuildForm(context, form, owner, document);
    else
        BuildElement(context, self, input, form, document);
}

// One body serves blur, click, focus and select, each as an instance with its own member function.
// It does nothing when the control has gone.
template <void (InputGlyph::*Action)()>
void ElementAction(jseContext context)
{
    PageRecord record(context, jseGetCurrentThisVariable(context), kElementAddress);
    if (InputGlyph* input = record.GetElement())
        (input->*Action)();
}

// ---- forms

void FormUpdate(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    PageRecord record(context, self, kFormAddress);
    if (Form* form = record.GetForm())
        BuildForm(context, self, form, record.GetDocument());
}

void FormPut(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    ZString name = PutName(context);
    ZString value = ArgumentText(context, 1);
    {
        // The block ends the record's life before the member is assigned. The four names below
        // change the form itself, while any name, these included, is also stored on the object.
        PageRecord record(context, self, kFormAddress);
        if (Form* form = record.GetForm()) {
            if (name == "action")
                form->SetAction(value.String());
            else if (name == "encoding")
                form->SetEnctype(value.String());
            else if (name == "method")
                form->SetMethod(value.String());
            else if (name == "target")
                form->SetTarget(value.String());
        }
    }
    AssignPutValue(context, name);
}

// A script's reset: the controls go back to the page's values (onReset is not run: a
// handler fired by a running script is skipped).
void FormReset(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    PageRecord record(context, self, kFormAddress);
    Form* form = record.GetForm();
    if (!form)
        return;
    // GetInput returns null past the last control, which ends this and the similar loops.
    for (int32 i = 0; InputGlyph* input = form->GetInput(i); i++)
        input->Reset(record.GetDocument()->GetDrawPort());
    // Brings the elements' members, such as "value" and "checked", in line with the controls just
    // reset.
    BuildForm(context, self, form, record.GetDocument());
}

// The form is sent through the window of the document that holds it, as its submit button
// would send it.
void FormSubmit(jseContext context)
{
    ZString url;
    // Owned by this function: FormSubmission returns it and the delete at the end frees it. It may
    // be null, and then null is handed on as the body.
    ZString* body = nullptr;
    ZString target;
    ScriptView* view = nullptr;
    {
        // What the submission needs is copied out in this block, so the record is gone before the
        // view starts to act on the form.
        PageRecord record(context, jseGetCurrentThisVariable(context), kFormAddress);
        Form* form = record.GetForm();
        if (!form)
            return;
        body = record.GetDocument()->FormSubmission(form, nullptr, url);
        target = form->Target();
        BrowserWindow* window = record.GetDocument()->GetBrowserWindow();
        view = window ? window->view : nullptr;
    }
    // Nothing is sent when the window has no view, the URL came out empty, or MayNavigate refuses
    // to go there from the view's current page.
    if (view && !url.IsEmpty() && MayNavigate(view->URL().String(), url.String()))
        view->SubmitForm(url.String(), body ? body->String() : nullptr, target.String());
    delete body;
}

// The methods are reached through the "_prototype" member that BuildForm and BuildElement set, so
// they are registered once and not per object. "Option" stands alone because scripts call it with
// new.
const jseFunctionDescription kFormNatives[] = {
    {"form._prototype.reset", FormReset, 0, 0, jseDontEnum, kNativeFlags},
    {"form._prototype.submit", FormSubmit, 0, 0, jseDontEnum, kNativeFlags},
    {"element._prototype.blur", ElementAction<&InputGlyph::Blur>, 0, 0, jseDontEnum, kNativeFlags},
    {"element._prototype.click", ElementAction<&InputGlyph::Click>, 0, 0, jseDontEnum, kNativeFlags},
    {"element._prototype.focus", ElementAction<&InputGlyph::Focus>, 0, 0, jseDontEnum, kNativeFlags},
    {"element._prototype.select", ElementAction<&InputGlyph::Select>, 0, 0, jseDontEnum, kNativeFlags},
    {"Option", NewOption, 0, 4, jseDontEnum, kNativeFlags},
    {nullptr, nullptr, 0, 0, 0, 0},
};

// Fills a new object or refreshes an old one in place. A null formObject leaves the members "form"
// and "__parent__" as they are.
void BuildElement(jseContext context, jseVariable object, InputGlyph* input, jseVariable formObject,
    Document* document)
{
    jseTemporaryScope scope(context);
    // With the hook still in place, storing "value" or "checked" could run ElementPut, which
    // rebuilds the form and so comes back here.
    jseDeleteMember(context, object, "_put");
    PutPageAddresses(context, object, kElementAddress, input, document);
    PutMember(context, object, "_prototype", KindPrototype(context, "element"), kHidden);
    if (formObject) {
        PutMember(context, object, "form", formObject, 0);
        PutMember(context, object, "__parent__", formObject, jseDontEnum);
    }
    PutString(context, object, "name", input->GetName(), 0);
    PutString(context, object, "type", TypeOf(input), 0);
    PutString(context, object, "value", input->GetValue(), 0);
    PutString(context, object, "defaultValue", input->GetOrigValue(), 0);
    // Controls without a check show false, and their check state is not asked for.
    PutBoolean(context, object, "checked", HasCheck(input) && input->GetCheck(), 0);
    PutBoolean(context, object, "defaultChecked", HasCheck(input) && input->GetOrigCheck(), 0);
    if (input->IsSelect()) {
        PutNumber(context, object, "selectedIndex", double(input->GetSelectedIndex()), 0);
        BuildOptions(context, object, input, document);
    }
    AddHooks(context, object, ElementUpdate, ElementPut);
}

// Every control in page order; controls sharing a name are grouped as the form's member of
// that name (an array with a "name" member), which is how pages reach radio buttons.
void BuildElements(jseContext context, jseVariable object, Form* form, Document* document)
{
    jseVariable elements = jseMemberEx(context, object, "elements", jseTypeObject, jseDontCreateMember);
    // On the first build there is no usable array, and a null one is passed on, so every control
    // gets a new object.
    jseVariable old = elements && jseGetType(context, elements) == jseTypeObject ? elements : nullptr;
    jseVariable fresh = CreateNewObject(context, "Array");
    // Maps each control to the object that already stands for it, so references held by a script
    // and members it added survive the rebuild.
    auto known = IndexByAddress(context, old, kElementAddress);
    long count = 0;
    for (int32 i = 0; InputGlyph* input = form->GetInput(i); i++, count++) {
        auto found = known.find(input);
        jseVariable element = found != known.end() ? found->second : CreateNewObject(context, "Object");
        BuildElement(context, element, input, object, document);
        jseAssign(context, jseIndexMemberEx(context, fresh, i, jseTypeObject, jseCreateVar), element);
    }
    // The new array replaces the old one as a whole, so controls that have left the form do not
    // linger at its end.
    PutMember(context, object, "elements", fresh, 0);
    PutNumber(context, object, "length", double(count), 0);
    // A second pass, because a group needs the finished element objects of controls that come
    // later in the form.
    for (int32 i = 0; InputGlyph* input = form->GetInput(i); i++) {
        const char* name = input->GetName();
        if (!IsPageNameAllowed(name))
            continue;
        // For controls named size, size and ok, the first has first 0 and shared 2 and makes the
        // group, the second is skipped since first is not its own index, and the third has shared
        // 1 and becomes a direct member.
        int32 first = -1;
        int32 shared = 0;
        for (int32 j = 0; InputGlyph* other = form->GetInput(j); j++) {
            if (strcmp(other->GetName(), name) == 0) {
                if (first < 0)
                    first = j;
                shared++;
            }
        }
        if (first != i)
            continue;
        // The form's own members and methods stay its own.
        if (!MayNameMember(context, object, "form", name))
            continue;
        jseVariable first_element = jseIndexMemberEx(context, fresh, first, jseTypeObject, jseDontCreateMember);
        if (shared == 1) {
            PutMember(context, object, name, first_element, 0);
            continue;
        }
        // The group holds the same objects as "elements", packed from 0: controls 1 and 4 of one
        // name become entries 0 and 1.
        jseVariable group = CreateNewObject(context, "Array");
        long at = 0;
        for (int32 j = 0; InputGlyph* other = form->GetInput(j); j++) {
            if (strcmp(other->GetName(), name) == 0)
                jseAssign(context, jseIndexMemberEx(context, group, at++, jseTypeObject, jseCreateVar),
                    jseIndexMemberEx(context, fresh, j, jseTypeObject, jseDontCreateMember));
        }
        PutAddress(context, group, kPageAddress, document);
        PutString(context, group, "name", name, 0);
        PutMember(context, object, name, group, 0);
    }
}

// Safe to repeat on the same object: the form's values are written afresh and known element
// objects are reused.
void BuildForm(jseContext context, jseVariable object, Form* form, Document* document)
{
    jseTemporaryScope scope(context);
    // Otherwise storing "action" or "method" below could run FormPut and write the values back
    // into the form.
    jseDeleteMember(context, object, "_put");
    PutPageAddresses(context, object, kFormAddress, form, document);
    PutMember(context, object, "_prototype", KindPrototype(context, "form"), kHidden);
    PutString(context, object, "action", form->Action(), 0);
    PutString(context, object, "encoding", form->Enctype(), 0);
    PutString(context, object, "method", form->Method(), 0);
    PutString(context, object, "target", form->Target(), 0);
    PutString(context, object, "name", form->Name(), 0);
    // Comes after the form's address is stored, since the elements link to this object and
    // RebuildOwner later checks that address.
    BuildElements(context, object, form, document);
    AddHooks(context, object, FormUpdate, FormPut);
}

}  // namespace

namespace binding {

void AddFormNatives(jseContext context)
{
    jseAddLibrary(context, nullptr, kFormNatives);
}

// SyncPage calls this with the document locked, so the chain of forms does not change during the
// walk.
void SyncForms(jseContext context, jseVariable documentObject, Document* document)
{
    jseVariable forms = jseMemberEx(context, documentObject, "forms", jseTypeObject, jseDontCreateMember);
    if (!forms || jseGetType(context, forms) != jseTypeObject)
        return;
    jseVariable fresh = CreateNewObject(context, "Array");
    // Form objects are matched by the address of their form and not by position, so one that moves
    // in the page keeps its object.
    auto known = IndexByAddress(context, forms, kFormAddress);
    long index = 0;
    // Passing null gives the first form, and each form then leads to the next.
    for (Form* form = document->GetNextForm(nullptr); form; form = document->GetNextForm(form), index++) {
        auto found = known.find(form);
        jseVariable object = found != known.end() ? found->second : CreateNewObject(context, "Object");
        BuildForm(context, object, form, document);
        PutMember(context, object, "__parent__", documentObject, jseDontEnum);
        jseAssign(context, jseIndexMemberEx(context, fresh, index, jseTypeObject, jseCreateVar), object);
        const char* name = form->Name();
        // A named form is also reachable as a member of the document, but only if MayNameMember
        // lets the page use that name.
        if (MayNameMember(context, documentObject, "document", name))
            PutMember(context, documentObject, name, object, 0);
    }
    // Stored last, once complete. A form that has left the page is missing from the new array,
    // though a script may still hold its old object.
    PutMember(context, documentObject, "forms", fresh, jseDontDelete);
}

}  // namespace binding
