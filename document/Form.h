#pragma once
// One FORM of a document: its attributes, its controls in document order, the OPTION and
// TEXTAREA text collected while the builder reads them, its onSubmit and onReset handler
// texts, and the making of the submission string and URL. The form owns its list of
// controls; the controls themselves belong to the glyph tree.

#include "layout/InputForm.h"
#include "zel/support/ZList.h"
#include "zel/support/ZString.h"

class Document;
class DrawPort;
class InputGlyph;

class Form : public InputForm {
public:
    explicit Form(Document* document);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    // method: a value code, POST or anything else for GET.
    void OpenForm(const char* action, int32 method, const char* target, const char* name, const char* enctype);
    void SetEncoding(uint32 encoding) { mEncoding = encoding; }
    uint32 Encoding() const override { return mEncoding; }

    // "get" or "post".
    const char* Method() const;
    // POST for "post" in any case, else GET.
    void SetMethod(const char* method);
    bool IsPost() const;
    const char* Action() const { return mAction.String(); }
    const char* Target() const { return mTarget.String(); }
    const char* Name() const { return mName.String(); }
    const char* Enctype() const { return mEnctype.String(); }
    void SetAction(const char* action) { mAction = action ? action : ""; }
    void SetTarget(const char* target) { mTarget = target ? target : ""; }
    void SetName(const char* name) { mName = name ? name : ""; }
    void SetEnctype(const char* enctype) { mEnctype = enctype ? enctype : ""; }

    // Appends the control, binds it to the form and lets it prepare itself.
    void AddInput(InputGlyph* input);
    // Forgets the control without touching it.
    void RemoveInput(InputGlyph* input) { mInputs.RemoveItem(input); }
    int32 CountInput() const { return mInputs.CountItems(); }
    InputGlyph* GetInput(int32 index) const;
    // -1 when the control is not the form's.
    int32 GetInputIndex(InputGlyph* input) const;
    // The control after `input`; the first for null or a control not in the form.
    InputGlyph* GetNextElement(InputGlyph* input) const;

    // Collection while the builder reads SELECT, OPTION, OPTGROUP and TEXTAREA.
    void OpenSelect(InputGlyph* select);
    void Option(bool selected, const char* value);
    // Whether an open OPTION took the text as its label.
    bool AddText(const char* text, int32 length);
    void OpenOptGroup(const char* label);
    void CloseOptGroup();
    // The open selection list, which the builder then adds to the page; null when none.
    InputGlyph* CloseSelect();
    void OpenTextArea(InputGlyph* area);
    void AddTextAreaText(const char* text, int32 length);
    // The text area, now with its text, joins the controls; null when none was open.
    InputGlyph* CloseTextArea();
    bool InSelect() const { return mOpenSelect != nullptr; }
    bool InTextArea() const { return mOpenTextArea != nullptr; }

    // Builds the submission from the successful controls and the activator; whether any
    // control contributed.
    bool Submit(InputGlyph* activator);
    const char* GetSubmissionData() const { return mSubmission.String(); }
    // url receives the action (with the query for GET); the answer is the body to post,
    // owned by the caller, or null for GET.
    ZString* GetSubmission(InputGlyph* activator, ZString& url);
    void Reset(DrawPort* port);
    InputGlyph* SubmitTextField(InputGlyph* field) override;
    InputGlyph* NextTextField(InputGlyph* field) override;

    void SetOnSubmitScript(const char* text);
    void SetOnResetScript(const char* text);
    const char* GetOnSubmitScript() const { return mOnSubmit.String(); }
    const char* GetOnResetScript() const { return mOnReset.String(); }
    // Runs the onSubmit handler; whether there was one.
    bool ExecuteSubmitScript();

private:
    void CloseOption();
    void SetHandler(ZString& handler, const char* text);

    uint32 mEncoding = 14;
    ZString mAction;
    int32 mMethod;
    ZString mSubmission;
    InputGlyph* mOpenSelect = nullptr;
    InputGlyph* mOpenTextArea = nullptr;
    ZString mOptionValue;
    ZString mTextAreaText;
    ZString mOptionLabel;
    bool mOptionSelected = false;
    bool mInOption = false;
    bool mOptionHasValue = false;
    ZList mInputs;
    ZString mTarget;
    ZString mName;
    ZString mEnctype;
    Document* mDocument;
    ZString mOnSubmit;
    ZString mOnReset;
};
