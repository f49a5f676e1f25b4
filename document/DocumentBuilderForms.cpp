// The builder's forms: FORM, INPUT, SELECT with its OPTIONs and OPTGROUPs, and TEXTAREA.

#include "document/DocumentBuilder.h"

#include "document/Document.h"
#include "document/Form.h"
#include "html/HTMLTags.h"
#include "layout/InputGlyph.h"
#include "layout/InputImage.h"
#include "layout/InputValueItem.h"
#include "layout/StandInControl.h"

// Builds forms and their controls around mOpenForm, the form that new controls join. A control is
// made by NewInputGlyph, given its form, attributes and saved value by PrepareControl, and placed
// with AddGlyph. An input or text area enters the page at its start tag, while a select list is
// held by the form until CloseSelect. Opening a form, list or text area first closes an earlier
// one of its kind, and without an open form the control methods add nothing.
void DocumentBuilder::OpenForm(Tag* attributes)
{
    // The open list and text area belong to the old mOpenForm, so they are closed before it is
    // replaced.
    CloseFormControls();
    auto* form = new Form(mDocument);
    Tag* method = FindAttribute(attributes, kAttrMethod);
    form->OpenForm(AttributeText(attributes, kAttrAction), method ? method->Value() : kValueGet, AttributeText(attributes, kAttrTarget),
        AttributeText(attributes, kAttrName), AttributeText(attributes, kAttrEncType));
    form->SetEncoding(mEncoding);
    const char* onSubmit = AttributeText(attributes, kAttrOnSubmit);
    if (onSubmit && *onSubmit)
        form->SetOnSubmitScript(onSubmit);
    const char* onReset = AttributeText(attributes, kAttrOnReset);
    if (onReset && *onReset)
        form->SetOnResetScript(onReset);
    // The form has not been handed to the document yet, so it is deleted here, and mOpenForm keeps
    // its former value.
    if (!mDocument->Lock()) {
        delete form;
        return;
    }
    mDocument->AddForm(form);
    mDocument->Unlock();
    mOpenForm = form;
    mForms.AddItem(form);
}

// Hidden inputs never reach the control service. For other types the service is asked first, and
// when it is absent or returns null, an image input gets an InputImage and the rest a
// StandInControl.
InputGlyph* DocumentBuilder::NewInputGlyph(int16 type)
{
    Document* document = mDocument;
    if (type == kValueHidden) {
        auto* hidden = new InputGlyph(document, document, InputKind::Hidden);
        hidden->SetType(type);
        return hidden;
    }
    if (mServices.newInputControl) {
        if (InputGlyph* control = mServices.newInputControl(type, mForceCache, document->GetConnectionManager(),
                document->GetWorker(), document))
            return control;
    }
    if (type == kValueImage) {
        return new InputImage(document->GetConnectionManager(), mForceCache ? ImageCacheFlag::Force : ImageCacheFlag::Normal,
            document->GetWorker(), document, document);
    }
    auto* control = new StandInControl(document, document);
    control->SetType(type);
    return control;
}

// Saved values are matched to controls purely by order: each call takes the next one. A control
// that skipped this step, or went through it twice, would shift the values of all that follow.
void DocumentBuilder::PrepareControl(InputGlyph* input, Tag* attributes)
{
    input->SetForm(mOpenForm);
    SetGlyphAttributes(input, attributes);
    if (!mNextSavedValue)
        return;
    // The cast is unchecked, so the saved list must hold InputValueItem objects only.
    auto* saved = static_cast<InputValueItem*>(mNextSavedValue);
    input->SetUserValues(saved->Value().String(), saved->IsSelected(), saved->Nested());
    mNextSavedValue = mNextSavedValue->Next();
}

// An image input's picture is placed in the page right after it.
void DocumentBuilder::AddInput(Tag* attributes)
{
    // The lock is tried last, so the early return has nothing to unlock.
    if (!mOpenForm || !mContainer || !mDocument->LockDocAndWindow())
        return;
    Tag* typeTag = FindAttribute(attributes, kAttrType);
    // A missing TYPE, or one whose value is zero or less, gives a text field.
    int16 type = int16(typeTag && typeTag->Value() > 0 ? typeTag->Value() : kValueText);
    InputGlyph* input = NewInputGlyph(type);
    PrepareControl(input, attributes);
    // Fetched before AddGlyph, because an input that cannot join the page is gone afterwards; its
    // picture is then deleted here.
    Glyph* image = input->GetImage();
    if (AddGlyph(input)) {
        mOpenForm->AddInput(input);
        if (image && AddGlyph(image))
            mDocument->AddImage(image);
    } else {
        delete image;
    }
    mDocument->UnlockDocAndWindow();
}

void DocumentBuilder::OpenSelect(Tag* attributes)
{
    if (!mOpenForm || !mDocument->Lock())
        return;
    CloseSelect();
    InputGlyph* select = NewInputGlyph(InputGlyph::kTypeSelect);
    mDocument->Unlock();
    PrepareControl(select, attributes);
    mOpenForm->OpenSelect(select);
}

// The list appears where its end stands.
void DocumentBuilder::CloseSelect()
{
    // The form returns null when no list is open, which makes a stray end tag harmless.
    InputGlyph* select = mOpenForm ? mOpenForm->CloseSelect() : nullptr;
    if (!select)
        return;
    // A list that cannot join the page is gone and must not stay among the form's controls.
    if (!AddGlyph(select))
        mOpenForm->RemoveInput(select);
}

void DocumentBuilder::OpenOption(Tag* attributes)
{
    if (!mOpenForm)
        return;
    // SELECTED counts by its presence, whatever its value.
    mOpenForm->Option(FindAttribute(attributes, kAttrSelected) != nullptr, AttributeText(attributes, kAttrValue));
}

void DocumentBuilder::OpenOptGroup(Tag* attributes)
{
    const char* label = AttributeText(attributes, kAttrLabel);
    if (mOpenForm && label)
        mOpenForm->OpenOptGroup(label);
}

void DocumentBuilder::CloseOptGroup()
{
    if (mOpenForm)
        mOpenForm->CloseOptGroup();
}

void DocumentBuilder::OpenTextArea(Tag* attributes)
{
    if (!mOpenForm || !mContainer)
        return;
    CloseTextArea();
    if (!mDocument->Lock())
        return;
    InputGlyph* area = NewInputGlyph(int16(kValueText));
    mDocument->Unlock();
    PrepareControl(area, attributes);
    // On failure mInTextArea stays false, as CloseTextArea has just cleared it, and the form is
    // not told of the area.
    if (!AddGlyph(area))
        return;
    mOpenForm->OpenTextArea(area);
    mInTextArea = true;
}

void DocumentBuilder::CloseTextArea()
{
    // The flag drops even if the lock is refused or the form has no open text area.
    mInTextArea = false;
    if (!mOpenForm || !mOpenForm->InTextArea() || !mDocument->LockDocAndWindow())
        return;
    mOpenForm->CloseTextArea();
    mDocument->UnlockDocAndWindow();
}

void DocumentBuilder::CloseForm()
{
    if (!mOpenForm || !mDocument->LockDocAndWindow())
        return;
    mDocument->FormFinished(mOpenForm);
    mDocument->UnlockDocAndWindow();
    // mOpenForm itself is left set, so controls that follow the end tag still join this form.
    CloseFormControls();
}

// Both calls do nothing when their control is not open, so this can run at any point.
void DocumentBuilder::CloseFormControls()
{
    CloseTextArea();
    CloseSelect();
}
