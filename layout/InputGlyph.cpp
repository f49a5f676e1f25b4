/*
 * Holds the state of a form control and turns it into the name=value text a form submits. The
 * value, check mark and options are kept twice, as the page gave them and as they are now; Reset
 * copies the first over the second. Page text enters through SetAttributeStr and AddOption, while
 * SetUserValues puts back what UserValues saved and from then on stops the page from replacing the
 * current value and options. Submit converts from UTF-8 to the target encoding and then escapes.
 * Input, focus and idle methods here do nothing or answer false.
 */
#include "layout/InputGlyph.h"

#include <cctype>
#include <cstring>

#include "html/CharacterReferences.h"
#include "html/DocumentEncoding.h"
#include "html/HTMLTags.h"
#include "layout/AnchorDocument.h"
#include "layout/InputForm.h"
#include "layout/InputValueItem.h"
#include "layout/Option.h"

namespace {

// The most characters read after '&', a '#' included, so "&#12345;" just fits.
constexpr int32 kReferenceCollect = 6;
constexpr int32 kConvertPiece = 256;
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A reference's name or number ends at the first character that cannot continue it.
bool IsReferenceCharacter(char c, bool first)
{
    // The cast keeps bytes above 127 from reaching isalnum as negative numbers, for which it is
    // undefined.
    return isalnum(uint8(c)) || (first && c == '#');
}

void CropTrailing(ZString& text)
{
    int32 length = text.Length();
    while (length > 0 && IsWhiteSpace(text[length - 1]))
        length--;
    text.Truncate(length);
}

// The leading byte tells the length and the others carry six bits each: 0x20AC becomes E2 82 AC.
void AppendUTF8(ZString& out, uint32 code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// From UTF-8 into the encoding, a piece at a time; a failing piece ends the text.
void ConvertFromUTF8(uint32 encoding, const ZString& in, ZString& out)
{
    // Detection only makes sense for reading; writing needs one definite encoding.
    if (encoding == kEncodingJapaneseDetect)
        encoding = kEncodingDefault;
    if (encoding == kEncodingUTF8) {
        out = in;
        return;
    }
    const char* source = in.String();
    int32 left = in.Length();
    // Kept across the pieces, so an encoding with shift states continues where the last piece
    // stopped.
    int32 state = 0;
    char buffer[kConvertPiece];
    while (left > 0) {
        // Both lengths go in as limits and come back as the bytes taken and written, so they are
        // set anew for each piece.
        int32 sourceLength = left;
        int32 bufferLength = kConvertPiece;
        if (convert_from_utf8(encoding, source, &sourceLength, buffer, &bufferLength, &state) != Z_OK)
            return;
        out.Append(buffer, bufferLength);
        // A conversion that takes nothing would never end.
        if (sourceLength <= 0 || sourceLength > left)
            return;
        source += sourceLength;
        left -= sourceLength;
    }
}

void AppendEscaped(ZString& out, uint8 byte)
{
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

}  // namespace

// A space needs no escape because Encode writes it as '+'; a real '+' is therefore escaped, or the
// two could not be told apart.
bool NeedsEncode(char c)
{
    uint8 byte = uint8(c);
    return byte < 32 || byte >= 127 || (c != '\0' && strchr("%+&=#;/?:$!,'()", c) != nullptr);
}

InputGlyph::InputGlyph(LayoutDocument* document, AnchorDocument* scripts, InputKind kind)
    : CompositeGlyph(document), mScripts(scripts), mType(int16(kValueText)), mWrap(int16(kValueOff)),
      mHidden(kind == InputKind::Hidden)
{
    SetAlign(int16(kValueAbsMiddle));
}

InputGlyph::~InputGlyph() = default;

bool InputGlyph::IsImage() const
{
    return mType == kValueImage;
}

void InputGlyph::SetAttribute(int32 code, int32 value, bool)
{
    switch (code) {
    // A TYPE the table does not know is a text field.
    case kAttrType: mType = int16(value > 0 ? value : kValueText); break;
    // Both flags are set so that Reset can bring the page's mark back.
    case kAttrChecked: mChecked = mInitiallyChecked = true; break;
    case kAttrMaxLength: mMaxLength = value; break;
    case kAttrCols: mCols = int16(value); break;
    case kAttrRows: mRows = int16(value); break;
    case kAttrWrap: mWrap = int16(value); break;
    case kAttrMultiple: mMultiple = true; break;
    case kAttrSize:
        // The meaning of SIZE depends on the type, so the type must be set before this attribute
        // arrives.
        if (mType == kTypeSelect)
            mSize = int16(value);
        else
            mCols = int16(value);
        break;
    default: break;
    }
}

void InputGlyph::SetAttributeStr(int32 code, const char* value)
{
    if (code == kAttrName) {
        SetName(value);
    } else if (code == kAttrValue) {
        SetValueFields(value);
    } else if (code == kAttrOnClick) {
        bool locked = mScripts && mScripts->LockDocAndWindow();
        if (mScripts)
            mScripts->InitJavaScript();
        mOnClick = value ? value : "";
        if (locked)
            mScripts->UnlockDocAndWindow();
    }
}

// The page's value is recorded even after a restore, so Reset still returns to it.
void InputGlyph::SetValueFields(const char* value)
{
    ParseValue(value ? value : "", mInitialValue);
    // A value restored from history outlives the page's (a text area gets its text late).
    if (!mUserValuesRestored)
        mValue = mInitialValue;
}

// A reference is replaced by its character in UTF-8, and a ';' after it is taken with it;
// anything the lookup does not know stays as written, and the text after a reference is
// never taken with it.
void InputGlyph::ParseValue(const char* text, ZString& out) const
{
    // `text` must not point into `out`, which is emptied before the text is read.
    uint32 encoding = mForm ? mForm->Encoding() : kEncodingDefault;
    out = "";
    int32 length = int32(strlen(text));
    int32 i = 0;
    while (i < length) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        // In "a&lt;b" the '&' is at 1 and `end` stops at the ';' at 4; the name is "lt", '<' is
        // appended and reading goes on at 5.
        int32 end = i + 1;
        while (end < length && end - (i + 1) < kReferenceCollect && IsReferenceCharacter(text[end], end == i + 1))
            end++;
        ZString name(text + i + 1, end - (i + 1));
        ReferenceLookup lookup = AmpersandCharacter(name.String(), encoding);
        // Only the '&' is copied here; the characters after it pass through the loop again as
        // ordinary text.
        if (name.IsEmpty() || lookup.fail || lookup.code == 0) {
            out += '&';
            i++;
            continue;
        }
        AppendUTF8(out, lookup.code);
        i = end < length && text[end] == ';' ? end + 1 : end;
    }
}

// Conversion comes first because the escapes must spell the bytes of the target encoding: an e
// with acute is "%E9" in Latin-1 but "%C3%A9" in UTF-8. `in` and `out` must be different strings,
// as `out` is emptied first.
void InputGlyph::Encode(uint32 encoding, const ZString& in, ZString& out, bool cropTrailing)
{
    out = "";
    if (in.IsEmpty())
        return;
    ZString converted;
    ConvertFromUTF8(encoding, in, converted);
    if (cropTrailing)
        CropTrailing(converted);
    const char* bytes = converted.String();
    int32 length = converted.Length();
    for (int32 i = 0; i < length; i++) {
        char c = bytes[i];
        // LF and CR LF both become one "%0D%0A"; the LF of a pair is skipped so the break is not
        // written twice. "50% & up" comes out as "50%25+%26+up".
        if (c == '\n' || (c == '\r' && i + 1 < length && bytes[i + 1] == '\n')) {
            out += "%0D%0A";
            if (c == '\r')
                i++;
        } else if (NeedsEncode(c)) {
            AppendEscaped(out, uint8(c));
        } else {
            out += c == ' ' ? '+' : c;
        }
    }
}

void InputGlyph::SetUserValues(const char* value, bool checked, const CLinkedList* options)
{
    if (mHidden)
        return;
    mValue = value ? value : "";
    mChecked = checked;
    if (options)
        Option::CopyList(options, mOptions);
    mUserValuesRestored = true;
}

// A control without options saves a null list, which SetUserValues takes as leaving the options
// alone. The caller gets a new item that shares no option list with the control.
InputValueItem* InputGlyph::UserValues()
{
    CLinkedList* list = nullptr;
    if (mOptions.First()) {
        list = new CLinkedList;
        Option::CopyList(&mOptions, *list);
    }
    return new InputValueItem(GetValue(), mChecked, list);
}

// The option's default-selected flag is left to the list views and the scripts that set it.
void InputGlyph::AddOption(const char* text, bool hasValue, const char* value, bool selected)
{
    auto* option = new Option;
    option->Set(text, hasValue, value, selected, mOptionGroup.String());
    mInitialOptions.Add(option);
    // Restored options already fill the current list, so the page's are then recorded only for
    // Reset.
    if (!mUserValuesRestored)
        mOptions.Add(new Option(option));
}

void InputGlyph::OpenOptGroup(const char* label)
{
    // There is one label and no stack: a second opening replaces the first, and closing clears it
    // for the options that follow.
    mOptionGroup = label ? label : "";
}

void InputGlyph::CloseOptGroup()
{
    mOptionGroup = "";
}

bool InputGlyph::IsTextField() const { return mType == kValueText; }
bool InputGlyph::IsRadio() const { return mType == kValueRadio; }
bool InputGlyph::IsCheckBox() const { return mType == kValueCheckbox; }
bool InputGlyph::IsReset() const { return mType == kValueReset; }
bool InputGlyph::IsSubmit() const { return mType == kValueSubmit; }
bool InputGlyph::IsPassword() const { return mType == kValuePassword; }
// Answers from its own flag, not from mType as its neighbours do.
bool InputGlyph::IsSelect() const { return mMadeAsSelect; }
bool InputGlyph::IsHidden() const { return mType == kValueHidden; }

void InputGlyph::SetCheck(bool, DrawPort*) {}

bool InputGlyph::GetCheck() const
{
    return false;
}

bool InputGlyph::GetOrigCheck() const
{
    return mInitiallyChecked;
}

bool InputGlyph::TrackClick(int32* result, DrawPort*)
{
    *result = 0;
    return false;
}

void InputGlyph::Init() {}

void InputGlyph::Reset(DrawPort*)
{
    mValue = mInitialValue;
    mChecked = mInitiallyChecked;
    Option::CopyList(&mInitialOptions, mOptions);
}

// Unless the control is hidden, its stored name and value lose their trailing blanks for good, not
// just in the output. A control without a name yields an empty string. Name "q" with value "a b "
// gives "q=a+b"; joining several pairs is left to the caller.
void InputGlyph::Submit(uint32 encoding, ZString& out)
{
    out = "";
    if (!mHidden) {
        CropTrailing(mName);
        CropTrailing(mValue);
    }
    if (mName.IsEmpty())
        return;
    ZString name;
    ZString value;
    Encode(encoding, mName, name, true);
    Encode(encoding, ZString(GetValue()), value, !mHidden);
    out << name << "=" << value;
}

bool InputGlyph::Idle(DrawPort*)
{
    return false;
}

bool InputGlyph::Key(DrawPort*, int16)
{
    return false;
}

void InputGlyph::SetTarget(DrawPort*, bool) {}
void InputGlyph::SelectAll(DrawPort*) {}

Glyph* InputGlyph::GetImage()
{
    return nullptr;
}

const char* InputGlyph::GetValue() const
{
    return mValue.String();
}

// The text is taken literally, without decoding references, and the page's value stays as it was
// for Reset.
void InputGlyph::SetValue(const char* value, bool)
{
    mValue = value ? value : "";
}

const char* InputGlyph::GetOrigValue() const
{
    return mInitialValue.String();
}

void InputGlyph::Blur() {}
void InputGlyph::Focus() {}
void InputGlyph::Select() {}
void InputGlyph::Click() {}

void InputGlyph::ExecuteOnClickScript()
{
    // The lock is tried last, so leaving here never holds it; without the lock the handler does
    // not run.
    if (mOnClick.IsEmpty() || !mScripts || !mScripts->LockDocAndWindow())
        return;
    mScripts->ExecuteHandlerFor(static_cast<const Glyph*>(this), "onClick", mOnClick.String());
    mScripts->UnlockDocAndWindow();
}

// Scripts see values through their objects; until the script binding gives the control an
// object there is nothing to refresh.
void InputGlyph::ValueChanged() {}

int32 InputGlyph::CountOptions() const
{
    int32 count = 0;
    for (CLinkable* node = mOptions.First(); node; node = node->Next())
        count++;
    return count;
}

Option* InputGlyph::OptionAt(int32 index) const
{
    if (index < 0)
        return nullptr;
    CLinkable* node = mOptions.First();
    for (int32 i = 0; node && i < index; i++)
        node = node->Next();
    return static_cast<Option*>(node);
}

// With several options selected, the first one counts; -1 means none is.
int32 InputGlyph::GetSelectedIndex() const
{
    int32 index = 0;
    for (CLinkable* node = mOptions.First(); node; node = node->Next(), index++) {
        if (static_cast<Option*>(node)->IsSelected())
            return index;
    }
    return -1;
}

void InputGlyph::SetSelectedIndex(int32 index)
{
    // Checked before anything changes, so an index out of range, -1 included, keeps the present
    // selection.
    if (!OptionAt(index))
        return;
    int32 at = 0;
    for (CLinkable* node = mOptions.First(); node; node = node->Next(), at++)
        static_cast<Option*>(node)->SetSelected(at == index);
}

void InputGlyph::UpdateOption(int32 index, const char* text, const char* value, bool selected, bool defaultSelected)
{
    Option* option = OptionAt(index);
    if (!option)
        return;
    // Copied first, so the label given to Set does not depend on the option being rewritten.
    ZString group(option->Group());
    // An option that had a value keeps having one; another gains it only from a non-empty text.
    option->Set(text, option->HasValue() || (value && *value), value, selected, group.String());
    option->SetDefaultSelected(defaultSelected);
    // A single-choice list keeps one choice.
    if (selected && !mMultiple)
        SetSelectedIndex(index);
}

// Only the current list shrinks and later options move down by one; the page's list keeps its
// copy, which Reset brings back.
void InputGlyph::RemoveOption(int32 index)
{
    if (Option* option = OptionAt(index))
        mOptions.Delete(option);
}
