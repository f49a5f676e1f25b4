/*
 * Cuts a start tag's text into attributes and types their values as numbers, colours, listed
 * values or strings, one record per attribute. BuildTag steps over the tag name, then alternates
 * NextAttrStrs, which splits off a name and value by writing NULs into the buffer, with
 * ValueTyper, which picks a setter by attribute code and returns where splitting goes on. Names
 * and values are pointers into that one buffer. Scanning uses Advance, so that a quote, blank or
 * '=' inside a marked reference ends nothing.
 */
#include "html/AttributeChain.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "html/AttributeValues.h"
#include "html/HTMLTags.h"

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The next character, stepping over a marked reference as a whole.
char* Advance(char* text)
{
    return text + (*text == kReferenceMark ? MarkedReferenceLength(text, INT32_MAX) : 1);
}

char* SkipWhiteSpace(char* text)
{
    while (IsWhiteSpace(*text))
        text++;
    return text;
}

char ClosingQuote(char opener)
{
    switch (opener) {
    case '"':
    case '\'':
        return opener;
    case '[':
        return ']';
    default:
        return '\0';
    }
}

// A quoted value from just after its opening quote, compacted in place without its line
// breaks; returns where splitting goes on.
char* SplitQuotedValue(char* start, char closer)
{
    char* read = start;
    char* write = start;
    while (*read && *read != closer) {
        char* next = Advance(read);
        for (; read < next; read++) {
            if (*read != '\r' && *read != '\n')
                *write++ = *read;
        }
    }
    // Taken before the NUL is written: when no line break was dropped, write equals read and the
    // NUL lands on the closing quote, which would then look like the end of the text.
    char* resume = *read ? read + 1 : read;
    *write = '\0';
    return resume;
}

char* SplitValue(char* text, char** value)
{
    char closer = ClosingQuote(*text);
    // The value starts one past the quote, so value[-1] is the opening quote, which SetHref tests.
    if (closer) {
        *value = text + 1;
        return SplitQuotedValue(text + 1, closer);
    }
    *value = text;
    while (*text && !IsWhiteSpace(*text))
        text = Advance(text);
    if (!*text)
        return text;
    *text = '\0';
    return text + 1;
}

char* SkipTagName(char* text, int16 tagCode)
{
    // The name is counted, not compared, so the text must begin with it. Whatever is joined to it
    // is dropped too: "BR/ CLEAR=all" goes on at the blank before CLEAR.
    size_t nameLength = strlen(TagName(tagCode));
    for (size_t i = 0; i < nameLength && *text; i++)
        text++;
    while (*text && !IsWhiteSpace(*text))
        text++;
    return text;
}

// For these tags TYPE is stored as a string; for any other tag it is looked up and stored as a
// number.
bool TakesTypeText(int16 tagCode)
{
    return tagCode == kTagDl || tagCode == kTagEmbed || tagCode == kTagLi ||
           tagCode == kTagObject || tagCode == kTagOl || tagCode == kTagUl;
}

// Types the values of one tag's attributes.
class ValueTyper {
public:
    ValueTyper(int16 tagCode, TextConverter& converter, AttributeOptions options)
        : mTagCode(tagCode), mConverter(converter), mOptions(options)
    {
    }

    // Returns where splitting goes on, which only HREF moves.
    char* Type(Tag& tag, int32 code, char* value, char* next);

private:
    void SetEnumerated(Tag& tag, int32 code, char* value);
    void SetColor(Tag& tag, int32 code, char* value);
    void SetNumber(Tag& tag, int32 code, char* value);
    void SetRaw(Tag& tag, int32 code, char* value);
    void SetText(Tag& tag, int32 code, char* value);
    void SetSizes(Tag& tag, int32 code, char* value);
    char* SetHref(Tag& tag, char* value, char* next);

    int16 mTagCode;
    TextConverter& mConverter;
    AttributeOptions mOptions;
};

char* ValueTyper::Type(Tag& tag, int32 code, char* value, char* next)
{
    switch (code) {
    case kAttrAlign:
    case kAttrClear:
    case kAttrMethod:
    case kAttrScrolling:
    case kAttrShape:
    case kAttrVAlign:
    case kAttrValueType:
    case kAttrWrap:
        SetEnumerated(tag, code, value);
        break;
    case kAttrType:
        if (TakesTypeText(mTagCode))
            SetText(tag, code, value);
        else
            SetEnumerated(tag, code, value);
        break;
    case kAttrALink:
    case kAttrLink:
    case kAttrVLink:
        SetColor(tag, code, value);
        break;
    case kAttrBgColor:
        // With the preference off the record still joins the chain in BuildTag, but no value is
        // set on it.
        if (mOptions.useBGColors)
            SetColor(tag, code, value);
        break;
    case kAttrColor:
    case kAttrText:
        if (mOptions.useFGColors)
            SetColor(tag, code, value);
        break;
    case kAttrHref:
        return SetHref(tag, value, next);
    case kAttrSize:
        // Only the part before the first comma counts: "40,4" becomes "40". C++17 evaluates the
        // left operand first, so strcspn sees the text with its marks gone.
        if (value)
            RemoveReferenceMarks(value)[strcspn(value, ",")] = '\0';
        SetSizes(tag, code, value);
        break;
    case kAttrCols:
    case kAttrRows:
        SetSizes(tag, code, value);
        break;
    default:
        if (HasNumericValue(int16(code)))
            SetNumber(tag, code, value);
        else
            SetText(tag, code, value);
        break;
    }
    return next;
}

void ValueTyper::SetEnumerated(Tag& tag, int32 code, char* value)
{
    tag.SetAttribute(code, value ? LookupAttributeValue(RemoveReferenceMarks(value)) : 0, false);
}

void ValueTyper::SetColor(Tag& tag, int32 code, char* value)
{
    if (value && *value)
        tag.SetAttribute(code, ParseColor(RemoveReferenceMarks(value)), false);
}

// A missing or unreadable value gives -1 with relative false, whereas a written "-1" gives -1 with
// relative true; "50%" gives 50, relative.
void ValueTyper::SetNumber(Tag& tag, int32 code, char* value)
{
    int32 number = -1;
    bool relative = false;
    if (value)
        ParseNumericValue(RemoveReferenceMarks(value), number, relative);
    tag.SetAttribute(code, number, relative);
}

void ValueTyper::SetRaw(Tag& tag, int32 code, char* value)
{
    tag.SetAttributeStr(code, value ? RemoveReferenceMarks(value) : "");
}

void ValueTyper::SetText(Tag& tag, int32 code, char* value)
{
    ZString text;
    if (value)
        ConvertTagText(value, int32(strlen(value)), mConverter, text);
    tag.SetAttributeStr(code, text.String());
}

// COLS and ROWS of a FRAMESET are lists of sizes, kept as written.
void ValueTyper::SetSizes(Tag& tag, int32 code, char* value)
{
    // SetNumber would refuse a list such as "50%,*" at the comma and store -1.
    if (mTagCode == kTagFrameset)
        SetRaw(tag, code, value);
    else
        SetNumber(tag, code, value);
}

// HREF is kept as written. A double-quoted value followed directly by more text is taken
// to have been cut short by a quote inside the URL: that quote becomes "%22" and the URL
// goes on to the next double quote, as often as this repeats.
char* ValueTyper::SetHref(Tag& tag, char* value, char* next)
{
    if (!value) {
        tag.SetAttributeStr(kAttrHref, "");
        return next;
    }
    bool cutAtQuote = value[-1] == '"';
    std::string href(RemoveReferenceMarks(value));
    // In HREF="a"b" the value is a and next is at b: the loop adds %22 and b, stops at the last
    // quote and gives a%22b. Without a further quote it takes the whole rest of the tag, blanks
    // included.
    while (cutAtQuote && *next && !IsWhiteSpace(*next)) {
        href += "%22";
        char* end = next;
        while (*end && *end != '"') {
            for (char* following = Advance(end); end < following; end++) {
                // This text has not been through RemoveReferenceMarks, so the marks are left out
                // here.
                if (*end != '\r' && *end != '\n' && *end != kReferenceMark)
                    href += *end;
            }
        }
        cutAtQuote = *end == '"';
        next = cutAtQuote ? end + 1 : end;
    }
    tag.SetAttributeStr(kAttrHref, href.c_str());
    return next;
}

}  // namespace

char* NextAttrStrs(char* text, int32* attribute, char** value)
{
    *attribute = 0;
    *value = nullptr;
    char* cursor = SkipWhiteSpace(text);
    if (!*cursor)
        return nullptr;
    char* name = cursor;
    while (*cursor && !IsWhiteSpace(*cursor) && *cursor != '=')
        cursor = Advance(cursor);
    // Kept because the NUL that ends the name overwrites it.
    char ender = *cursor;
    *cursor = '\0';
    *attribute = LookupAttribute(name);
    if (!ender)
        return cursor;
    cursor++;
    // Blanks may stand before the '=': "WIDTH = 5" has a value, while in "NOWRAP WIDTH=5" NOWRAP
    // gets none and the cursor stays at WIDTH.
    if (ender != '=') {
        cursor = SkipWhiteSpace(cursor);
        if (*cursor != '=')
            return cursor;
        cursor++;
    }
    return SplitValue(SkipWhiteSpace(cursor), value);
}

Tag* BuildTag(char* tagText, int16 tagCode, TextConverter& converter, AttributeOptions options)
{
    ValueTyper typer(tagCode, converter, options);
    Tag* head = nullptr;
    Tag* last = nullptr;
    char* cursor = SkipTagName(tagText, tagCode);
    int32 code = 0;
    char* value = nullptr;
    // Each attribute is typed before the next is split off, since SetHref may read on from next
    // and must find that text without NULs. A repeated attribute gets its own record, in written
    // order.
    while (char* next = NextAttrStrs(cursor, &code, &value)) {
        Tag* tag = new Tag;
        cursor = typer.Type(*tag, code, value, next);
        if (last)
            last->AddAfter(tag);
        else
            head = tag;
        last = tag;
    }
    return head;
}
