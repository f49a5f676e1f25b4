#pragma once
// A form control in the glyph tree. It holds the control's state apart from any platform
// view: its type, NAME, current and page value, check state, selection options, sizes, its
// form and its onClick handler. It restores user values from history and snapshots them,
// resets itself, and encodes its own part of a form submission. A plain InputGlyph is the
// whole control of INPUT TYPE=HIDDEN and stands in for the platform's controls where none
// is installed; the platform controls derive from it and draw through views of their own.

#include "foundation/LinkedList.h"
#include "layout/CompositeGlyph.h"
#include "zel/support/ZString.h"

class AnchorDocument;
class InputForm;
class InputValueItem;
class Option;

enum class InputKind { Shown, Hidden };

class InputGlyph : public CompositeGlyph {
public:
    // The tag code of SELECT stands for the type of a selection list.
    static constexpr int16 kTypeSelect = 68;
    static constexpr int16 kDefaultCols = 20;

    // `scripts` may be null: the control then runs no handler.
    InputGlyph(LayoutDocument* document, AnchorDocument* scripts, InputKind kind);
    ~InputGlyph() override;

    bool IsImage() const override;
    void SetAttribute(int32 code, int32 value, bool relative) override;
    void SetAttributeStr(int32 code, const char* value) override;

    void SetForm(InputForm* form) { mForm = form; }
    InputForm* GetForm() const { return mForm; }
    // The builder's kind for the new control; a glyph made as a selection list stays one
    // whatever TYPE its tag carries.
    void SetType(int16 type)
    {
        mType = type;
        mMadeAsSelect = mMadeAsSelect || type == kTypeSelect;
    }
    int16 GetType() const { return mType; }
    const char* GetName() const { return mName.String(); }
    bool UserValuesRestored() const { return mUserValuesRestored; }
    const CLinkedList& Options() const { return mOptions; }
    const CLinkedList& InitialOptions() const { return mInitialOptions; }
    int16 Rows() const { return mRows; }
    int16 Cols() const { return mCols; }
    int32 MaxLength() const { return mMaxLength; }
    int16 Size() const { return mSize; }
    int16 Wrap() const { return mWrap; }
    bool IsMultiple() const { return mMultiple; }
    const char* GetOnClick() const { return mOnClick.String(); }

    // Decodes the character references of a VALUE attribute into UTF-8.
    void ParseValue(const char* text, ZString& out) const;
    // The URL-encoded form of `in` (UTF-8) in the document encoding.
    static void Encode(uint32 encoding, const ZString& in, ZString& out, bool cropTrailing);

    virtual void SetUserValues(const char* value, bool checked, const CLinkedList* options);
    // A snapshot of the current state for history; the caller owns it.
    virtual InputValueItem* UserValues();
    virtual void AddOption(const char* text, bool hasValue, const char* value, bool selected);
    virtual void OpenOptGroup(const char* label);
    virtual void CloseOptGroup();
    virtual bool IsTextField() const;
    virtual bool IsRadio() const;
    virtual bool IsCheckBox() const;
    virtual bool IsReset() const;
    virtual bool IsSubmit() const;
    virtual bool IsPassword() const;
    virtual bool IsSelect() const;
    virtual bool IsHidden() const;
    virtual void SetCheck(bool checked, DrawPort* port);
    virtual bool GetCheck() const;
    virtual bool GetOrigCheck() const;
    virtual bool TrackClick(int32* result, DrawPort* port);
    // The control has joined its form.
    virtual void Init();
    // Back to the values the page gave.
    virtual void Reset(DrawPort* port);
    // The control's encoded part of a submission, empty when it contributes nothing.
    virtual void Submit(uint32 encoding, ZString& out);
    virtual bool Idle(DrawPort* port);
    // Whether the key was taken.
    virtual bool Key(DrawPort* port, int16 key);
    virtual void SetTarget(DrawPort* port, bool target);
    virtual void SelectAll(DrawPort* port);
    // The image glyph of an image input, else null.
    virtual Glyph* GetImage();
    virtual const char* GetValue() const;
    virtual void SetValue(const char* value, bool force);
    virtual const char* GetOrigValue() const;
    virtual void Blur();
    virtual void Focus();
    virtual void Select();
    virtual void Click();
    virtual void ExecuteOnClickScript();
    // The user changed the value.
    virtual void ValueChanged();

    // A selection list as scripts change it: the first selected option's index (-1 when none
    // is), choosing one option alone, and editing options by index. An index out of range
    // changes nothing. A control with views of its own redraws them.
    int32 CountOptions() const;
    Option* OptionAt(int32 index) const;
    virtual int32 GetSelectedIndex() const;
    virtual void SetSelectedIndex(int32 index);
    virtual void UpdateOption(int32 index, const char* text, const char* value, bool selected, bool defaultSelected);
    virtual void RemoveOption(int32 index);

protected:
    bool IsHiddenControl() const { return mHidden; }
    void SetName(const char* name) { mName = name ? name : ""; }
    void SetValueFields(const char* value);
    bool mChecked = false;

private:
    InputForm* mForm = nullptr;
    AnchorDocument* mScripts;
    int16 mType;
    ZString mName;
    ZString mValue;
    ZString mInitialValue;
    ZString mOptionGroup;
    int16 mWrap;
    bool mInitiallyChecked = false;
    bool mMultiple = false;
    int16 mRows = 1;
    int16 mCols = kDefaultCols;
    int32 mMaxLength = 0;
    int16 mSize = 1;
    bool mHidden;
    bool mMadeAsSelect = false;
    CLinkedList mOptions;
    CLinkedList mInitialOptions;
    bool mUserValuesRestored = false;
    ZString mOnClick;
};

// Bytes that a submission sends as '%' and two hexadecimal digits.
bool NeedsEncode(char c);
