// Handing tags and text on to the builder, and the state the elements set.

#include <cstring>

#include "html/HTMLTags.h"
#include "html/TagText.h"
#include "html/Tokenizer.h"

namespace {

constexpr int32 kLongestTagName = 30;
// The longest character of any document encoding that a buffer handed on may cut off.
constexpr int32 kLongestCutCharacter = 3;

}  // namespace

bool Tokenizer::DispatchTag()
{
    int16 code = GetTagID();
    if (IsTextContent(code)) {
        // A STYLE's text is of no use: its tags go on without their text.
        PassTagAsText(mInStyle ? WithText::No : WithText::Yes, Closed::Yes);
        return true;
    }
    if (code == kTagUnknown || code == -kTagUnknown)
        return false;
    // EMBED leaves the text around it as if it were not there: a blank before it still
    // swallows the white space after it.
    if (code == kTagEmbed || code == -kTagEmbed)
        mSkipWhiteSpace = mSkipBeforeTag;
    CheckTag(code);
    if (code < 0) {
        CloseElement(code);
        mBuilder->AddTag(code, nullptr);
        return true;
    }
    OpenElement(code);
    Tag* chain = BuildTag(mTagText.data(), code, mDecoder, mAttributeOptions);
    mBuilder->AddTag(code, &chain);
    if (chain)
        chain->DeleteAll();
    return true;
}

// Inside TEXTAREA, STYLE and SCRIPT only their own end tag is markup.
bool Tokenizer::IsTextContent(int16 code) const
{
    return (mInTextArea && code != -kTagTextArea) || (mInStyle && code != -kTagStyle) ||
           (mInScript && code != -kTagScript);
}

void Tokenizer::PassTagAsText(WithText withText, Closed closed)
{
    ZString text("<");
    if (withText == WithText::Yes)
        ConvertTagText(mTagText.data(), int32(mTagText.size()), mDecoder, text);
    if (closed == Closed::Yes)
        text += '>';
    mBuilder->AddText(text.String(), text.Length());
}

// A leading '/' marks a closing tag; the name runs to white space or the end.
int16 Tokenizer::GetTagID() const
{
    const char* text = mTagText.c_str();
    bool closing = text[0] == '/';
    if (closing)
        text++;
    char name[kLongestTagName + 1];
    int32 length = 0;
    while (text[length] && !IsWhiteSpace(uint8(text[length])) && length < kLongestTagName) {
        name[length] = char(UpperCase(uint8(text[length])));
        length++;
    }
    name[length] = '\0';
    int16 code = length ? int16(SearchToken(name, gTags, kTagCount)) : 0;
    if (code == 0)
        code = kTagUnknown;
    return closing ? int16(-code) : code;
}

// Block tags end the run of text, so a blank may not begin the next one. EMBED is no block:
// a page lays out as if it were absent.
void Tokenizer::CheckTag(int16 code)
{
    switch (code < 0 ? -code : code) {
        case kTagArea: case kTagBase: case kTagBgSound: case kTagBlockquote: case kTagBody:
        case kTagBr: case kTagDd: case kTagDir: case kTagDiv: case kTagDl: case kTagDt:
        case kTagForm: case kTagH1: case kTagH2: case kTagH3: case kTagH4:
        case kTagH5: case kTagH6: case kTagHead: case kTagHr: case kTagHtml: case kTagImage:
        case kTagImg: case kTagL: case kTagLi: case kTagMap: case kTagMenu: case kTagOl:
        case kTagP: case kTagSelect: case kTagTable: case kTagTd: case kTagTh: case kTagTitle:
        case kTagTr: case kTagUl:
            mSpaceAllowed = false;
            break;
        case kTagListing: case kTagPre: case kTagXmp:
            mSpaceAllowed = code > 0;
            break;
        case kTagOption:
            mSpaceAllowed = false;
            mAfterOption = true;
            break;
        case kTagTextArea:
            mSpaceAllowed = true;
            break;
        default:
            break;
    }
}

void Tokenizer::OpenElement(int16 code)
{
    switch (code) {
        case kTagPre: case kTagXmp: case kTagListing:
            mPreformattedDepth++;
            break;
        case kTagTextArea:
            if (!mInTextArea) {
                mInTextArea = true;
                mPreformattedDepth++;
            }
            break;
        case kTagStyle:
            mInStyle = true;
            break;
        case kTagSelect:
            mInSelect = true;
            break;
        case kTagScript:
            mInScript = true;
            break;
        case kTagNoScript:
            mNoScriptMatch = 0;
            break;
        default:
            break;
    }
}

void Tokenizer::CloseElement(int16 code)
{
    switch (-code) {
        case kTagPre: case kTagXmp: case kTagListing:
            if (mPreformattedDepth > 0)
                mPreformattedDepth--;
            break;
        case kTagTextArea:
            if (mInTextArea) {
                mInTextArea = false;
                if (mPreformattedDepth > 0)
                    mPreformattedDepth--;
            }
            break;
        case kTagStyle:
            mInStyle = false;
            break;
        case kTagScript:
            mInScript = false;
            mSkipWhiteSpace = true;
            break;
        case kTagSelect:
            mInSelect = false;
            mAfterOption = false;
            break;
        default:
            break;
    }
}

// A character cut off at the end of a full buffer is kept for the text that continues it.
void Tokenizer::DispatchText(CutCharacter cut)
{
    if (mTextLength == 0)
        return;
    mConverted.clear();
    int32 read = mDecoder.ConvertRunningText(mText, mTextLength, mConverted);
    int32 kept = cut == CutCharacter::Keep ? mTextLength - read : 0;
    if (kept > kLongestCutCharacter)
        kept = 0;
    if (!mConverted.empty())
        mBuilder->AddText(mConverted.data(), int32(mConverted.size()));
    if (kept < mTextLength)
        mLastTextEndedNonBlank = !IsWhiteSpace(uint8(mText[mTextLength - kept - 1]));
    memmove(mText, mText + mTextLength - kept, size_t(kept));
    mTextLength = kept;
    mAfterOption = false;
}
