#include "html/Tokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "html/HTMLTags.h"
#include "html/TagText.h"

namespace {

constexpr uint8 kEscape = 0x1B;
constexpr int32 kTabWidth = 8;
constexpr char kNoScriptEnd[] = "</NOSCRIPT>";
constexpr int32 kNoScriptEndLength = sizeof(kNoScriptEnd) - 1;
constexpr char kScriptEnd[] = "/SCRIPT";
constexpr int32 kScriptEndLength = sizeof(kScriptEnd) - 1;
// An HTML comment opener inside a script becomes a script line comment.
constexpr char kScriptCommentOpener[] = "//<!";

// Bytes that, outside a tag, are simply stored as text.
constexpr std::array<bool, 256> kPlainTextBytes = [] {
    std::array<bool, 256> table{};
    for (int c = '!'; c < 256; c++)
        table[size_t(c)] = c != '<' && c != '>' && c != '&';
    return table;
}();

// Bytes that, inside a tag outside a script, are simply added to the tag text.
constexpr std::array<bool, 256> kPlainTagBytes = [] {
    std::array<bool, 256> table{};
    for (int c = ' '; c < 256; c++)
        table[size_t(c)] = c != '<' && c != '>' && c != '&' && c != '"' && c != '\'' && c != '!';
    for (char c : {'\t', '\n', '\v', '\f', '\r'})
        table[size_t(c)] = true;
    return table;
}();

}  // namespace

Tokenizer::Tokenizer(BuilderInterface* builder) : mBuilder(builder), mDecoder(builder) {}

void Tokenizer::IgnoreTags()
{
    mPlainText = true;
    mPreformattedDepth = 1;
    mBuilder->AddTag(kTagPre, nullptr);
    Style style = gDefaultStyle;
    style.fixed = 1;
    style.preformatted = 1;
    mBuilder->SetTagStyle(style, StyleChange::Open);
}

// Text written by scripts is read before the next byte of the document; text written
// while the last byte of a block is read waits for the next block, or for the end.
void Tokenizer::Write(const uint8* bytes, int32 length)
{
    int32 taken = 0;
    while (taken < length) {
        if (mQueuePosition < mQueue.size())
            TakeQueued();
        else
            taken += TakeTextRun(bytes + taken, length - taken);
    }
}

status_t Tokenizer::ReentrantWrite(const uint8* bytes, int32 length)
{
    if (length < 0 || (!bytes && length > 0))
        return Z_BAD_VALUE;
    mQueue.append(reinterpret_cast<const char*>(bytes), size_t(length));
    return Z_OK;
}

void Tokenizer::TakeQueued()
{
    uint8 c = uint8(mQueue[mQueuePosition++]);
    if (mQueuePosition == mQueue.size()) {
        mQueue.clear();
        mQueuePosition = 0;
    }
    bool outer = mTakingWritten;
    mTakingWritten = true;
    Take(c);
    mTakingWritten = outer;
}

// Runs of plain text and plain tag text take a shorter way than Take, with the same result.
int32 Tokenizer::TakeTextRun(const uint8* bytes, int32 length)
{
    bool plainState = mComment == Comment::None && mNoScriptMatch < 0 && !mPendingEscape &&
                      mDashesToLongComment == 0 && !mReference.IsActive() && !mReferenceJustEnded;
    int32 taken = 0;
    if (plainState)
        taken = mInTag ? TakeTagRun(bytes, length) : TakePlainTextRun(bytes, length);
    if (taken == 0) {
        Take(bytes[0]);
        return 1;
    }
    mPreviousByte = taken >= 2 ? bytes[taken - 2] : mLastByte;
    mLastByte = bytes[taken - 1];
    return taken;
}

int32 Tokenizer::TakePlainTextRun(const uint8* bytes, int32 length)
{
    bool preformatted = IsPreformatted();
    int32 taken = 0;
    for (; taken < length && mTextLength < kTextBufferSize; taken++) {
        uint8 c = bytes[taken];
        if (kPlainTextBytes[c]) {
            mText[mTextLength++] = char(c);
            mSkipWhiteSpace = false;
            mSpaceAllowed = true;
            continue;
        }
        if (preformatted || !IsWhiteSpace(c) || (mInScript && (c == '\r' || c == '\n')))
            break;
        if (mSkipWhiteSpace)
            continue;
        mSkipWhiteSpace = true;
        if (mSpaceAllowed)
            mText[mTextLength++] = ' ';
    }
    return taken;
}

int32 Tokenizer::TakeTagRun(const uint8* bytes, int32 length)
{
    if (mInScript || mSkipWhiteSpace)
        return 0;
    int32 taken = 0;
    while (taken < length && kPlainTagBytes[bytes[taken]])
        taken++;
    mTagText.append(reinterpret_cast<const char*>(bytes), size_t(taken));
    for (int32 i = taken - 1; i >= 0; i--) {
        if (!IsWhiteSpace(bytes[i])) {
            mTagLastNonBlank = bytes[i];
            break;
        }
    }
    return taken;
}

void Tokenizer::TakeWritten()
{
    while (mQueuePosition < mQueue.size())
        TakeQueued();
    if (!mInTag && mComment == Comment::None)
        DispatchText(CutCharacter::Keep);
}

// Unlike the scripts' text that is still queued when the last block has been read, which
// is read here, a reference, an ESC or a tag left open by the data's end is finished.
void Tokenizer::Finish()
{
    for (;;) {
        while (mQueuePosition < mQueue.size())
            TakeQueued();
        if (mComment == Comment::Long) {
            RefeedUnendedComment();
            continue;
        }
        mPendingEscape = false;
        FinishReference();
        if (mInTag)
            EndTag();
        DispatchText();
        if (mQueuePosition == mQueue.size())
            return;
    }
}

// The data ended inside a long comment, so it was none: what follows its first '>' is
// read again. A long comment that opens in that text cannot end either (its end would
// have ended the first), so it reaches only to its own first '>'.
void Tokenizer::RefeedUnendedComment()
{
    std::string text;
    text.swap(mCommentText);
    mComment = Comment::None;
    size_t greater = text.find('>');
    if (greater == std::string::npos)
        return;
    mUnendedLastByte = mLastByte;
    for (size_t i = greater + 1; i < text.size();) {
        if (mQueuePosition < mQueue.size()) {
            TakeQueued();
            continue;
        }
        mCommentsCannotEnd = true;
        Take(uint8(text[i++]));
        mCommentsCannotEnd = false;
    }
    if (mComment == Comment::Unended)
        mComment = Comment::None;
}

void Tokenizer::Take(uint8 c)
{
    if (mPendingEscape)
        ResolveEscape(c);
    mPreviousByte = mLastByte;
    mLastByte = c;
    if (mNoScriptMatch >= 0) {
        SkipNoScript(c);
        return;
    }
    if (mDashesToLongComment > 0)
        ProbeDashes(c);
    if (mInScript && (c == '\r' || c == '\n')) {
        TakeScriptLineEnd();
        return;
    }
    if (c < ' ' && !IsWhiteSpace(c)) {
        // Control bytes are dropped, except ESC, which the converter needs and which
        // switches '<' and '>' off while JIS text is in two-byte mode.
        if (c == kEscape)
            mPendingEscape = true;
        return;
    }
    TakeAfterControl(c);
}

void Tokenizer::ResolveEscape(uint8 next)
{
    mPendingEscape = false;
    mJisTwoByte = next == 'K' || next == '$';
    TakeAfterControl(kEscape);
}

// Everything up to "</NOSCRIPT>" (any case) is skipped. A byte that breaks the match may
// begin it again.
void Tokenizer::SkipNoScript(uint8 c)
{
    uint8 upper = UpperCase(c);
    if (upper == uint8(kNoScriptEnd[mNoScriptMatch]))
        mNoScriptMatch++;
    else
        mNoScriptMatch = upper == uint8(kNoScriptEnd[0]) ? 1 : 0;
    if (mNoScriptMatch == kNoScriptEndLength)
        mNoScriptMatch = -1;
}

void Tokenizer::ProbeDashes(uint8 c)
{
    if (c != '-') {
        mDashesToLongComment = 0;
        return;
    }
    if (--mDashesToLongComment > 0)
        return;
    mComment = mCommentsCannotEnd ? Comment::Unended : Comment::Long;
    if (mComment == Comment::Long)
        mCommentText.assign(1, '-');
}

void Tokenizer::TakeAfterControl(uint8 c)
{
    if (mComment != Comment::None) {
        TakeCommentByte(c);
        return;
    }
    if (mReferenceJustEnded) {
        mReferenceJustEnded = false;
        if (c == ';')
            return;
    }
    mSkipBeforeByte = mSkipWhiteSpace;
    if (!IsWhiteSpace(c))
        mSkipWhiteSpace = false;
    else if (mSkipWhiteSpace)
        return;
    if (!mInTag && !IsPreformatted() && IsWhiteSpace(c)) {
        mSkipWhiteSpace = true;
        c = ' ';
    }
    if (mReference.IsActive() && !TakeReferenceByte(c))
        return;
    Classify(c);
}

void Tokenizer::TakeCommentByte(uint8 c)
{
    if (mComment == Comment::Short || mComment == Comment::Unended) {
        if (c == '>')
            EndComment();
        return;
    }
    size_t length = mCommentText.size();
    if (c == '>' && length >= 2 && mCommentText[length - 1] == '-' && mCommentText[length - 2] == '-') {
        EndComment();
        return;
    }
    mCommentText.push_back(char(c));
}

void Tokenizer::EndComment()
{
    if (mComment == Comment::Unended)
        mLastByte = mUnendedLastByte;
    mComment = Comment::None;
    mCommentText.clear();
}

// Whether the byte goes on to be classified.
bool Tokenizer::TakeReferenceByte(uint8 c)
{
    InDoubleQuotes quotes = mInTag && mInDoubleQuotes ? InDoubleQuotes::Yes : InDoubleQuotes::No;
    ReferenceCollector::Outcome outcome = mReference.Take(char(c), Encoding(), quotes);
    switch (outcome.kind) {
        case ReferenceCollector::Kind::Collecting:
            return false;
        case ReferenceCollector::Kind::Character:
            DeliverReference(outcome.code);
            mReferenceJustEnded = outcome.semicolonFollows;
            return outcome.goOn;
        case ReferenceCollector::Kind::GiveBack:
            GiveBackReference(outcome.giveBack);
            return true;
    }
    return true;
}

void Tokenizer::FinishReference()
{
    if (!mReference.IsActive())
        return;
    InDoubleQuotes quotes = mInTag && mInDoubleQuotes ? InDoubleQuotes::Yes : InDoubleQuotes::No;
    ReferenceCollector::Outcome outcome = mReference.Finish(Encoding(), quotes);
    if (outcome.kind == ReferenceCollector::Kind::Character)
        DeliverReference(outcome.code);
    else
        GiveBackReference(outcome.giveBack);
}

// Inside a tag the character is marked in the tag text, so that it is neither taken for
// markup nor converted again; outside, it goes to the builder at once.
void Tokenizer::DeliverReference(uint32 code)
{
    char marked[kMarkedReferenceMax];
    int32 length = MarkReference(code, marked);
    if (mInTag) {
        AddTagTexts(marked, length);
        return;
    }
    DispatchText();
    mBuilder->AddText(marked + 1, length - 1);
    mSpaceAllowed = true;
}

void Tokenizer::GiveBackReference(int32 count)
{
    if (mInTag) {
        AddTagText('&');
        AddTagTexts(mReference.Text(), count);
        return;
    }
    StoreText('&');
    StoreTexts(mReference.Text(), count);
}

void Tokenizer::Classify(uint8 c)
{
    switch (c) {
        case '\r':
        case '\n':
            TakeLineEnd(c);
            return;
        case '&':
            if (mPlainText || mInScript)
                break;
            mReference.Begin();
            return;
        case '<':
            if (mJisTwoByte)
                break;
            TakeLessThan();
            return;
        case '>':
            if (mJisTwoByte)
                break;
            TakeGreaterThan();
            return;
        default:
            break;
    }
    TakeOther(c);
}

// In a script line ends are kept, as LF.
void Tokenizer::TakeScriptLineEnd()
{
    if (mInTag)
        TakeTagByte('\n');
    else
        StoreText('\n');
}

// Outside a tag a line end gets here only in preformatted text, where it breaks the line.
void Tokenizer::TakeLineEnd(uint8 c)
{
    if (mInTag) {
        TakeTagByte(c);
        return;
    }
    if (mInTextArea) {
        if (mTextLength == 0 && mLastTextEndedNonBlank)
            StoreText(' ');
        StoreText(c);
        return;
    }
    bool endsInBlank = mTextLength > 0 && mText[mTextLength - 1] == ' ';
    if ((mTextLength > 0 && !endsInBlank) || (mTextLength == 0 && mLastTextEndedNonBlank))
        StoreText(' ');
    DispatchText();
    if (mAfterOption) {
        mSpaceAllowed = false;
        return;
    }
    if (c == '\r' || mPreviousByte != '\r')
        mBuilder->AddTag(kTagBr, nullptr);
}

void Tokenizer::TakeLessThan()
{
    DispatchText();
    if (mPlainText) {
        StoreText('<');
        return;
    }
    if (mInTag && InQuotes()) {
        AddTagText('<');
        return;
    }
    if (mInTag && !DispatchTag())
        PassTagAsText(WithText::Yes, Closed::No);
    BeginTag();
}

void Tokenizer::TakeGreaterThan()
{
    if (!mInTag)
        StoreText('>');
    else if (InQuotes())
        AddTagText('>');
    else
        EndTag();
}

void Tokenizer::TakeOther(uint8 c)
{
    if (mInTag) {
        TakeTagByte(c);
        return;
    }
    if (c == ' ' && !IsPreformatted() && !mSpaceAllowed)
        return;
    StoreText(c);
}

void Tokenizer::TakeTagByte(uint8 c)
{
    if (c == '!' && mTagText.empty()) {
        if (mInScript) {
            AbandonTag();
            StoreTexts(kScriptCommentOpener, int32(strlen(kScriptCommentOpener)));
            return;
        }
        if (!mInTextArea && !mInStyle) {
            AbandonTag();
            BeginComment();
            return;
        }
    }
    // A quote opens a value only right after '='; a quote of the other kind inside a
    // value is an ordinary character.
    if (c == '"' && !mInSingleQuotes)
        mInDoubleQuotes = !mInDoubleQuotes && mTagLastNonBlank == '=';
    else if (c == '\'' && !mInDoubleQuotes)
        mInSingleQuotes = !mInSingleQuotes && mTagLastNonBlank == '=';
    AddTagText(c);
    if (mInScript && !ScriptTagGoesOn()) {
        std::string text;
        text.swap(mTagText);
        AbandonTag();
        DispatchText();
        StoreText('<');
        StoreTexts(text.data(), int32(text.size()));
    }
}

// Inside a script only its end tag is markup: "</SCRIPT" in any case, and white space
// before the '>'.
bool Tokenizer::ScriptTagGoesOn() const
{
    size_t length = mTagText.size();
    size_t compared = std::min(length, size_t(kScriptEndLength));
    for (size_t i = 0; i < compared; i++) {
        if (UpperCase(uint8(mTagText[i])) != uint8(kScriptEnd[i]))
            return false;
    }
    for (size_t i = compared; i < length; i++) {
        if (!IsWhiteSpace(uint8(mTagText[i])))
            return false;
    }
    return true;
}

void Tokenizer::BeginComment()
{
    mComment = Comment::Short;
    mDashesToLongComment = 2;
}

void Tokenizer::BeginTag()
{
    mInTag = true;
    mSkipBeforeTag = mSkipBeforeByte;
    mInSingleQuotes = false;
    mInDoubleQuotes = false;
    mTagText.clear();
    mTagLastNonBlank = 0;
}

void Tokenizer::EndTag()
{
    mInTag = false;
    DispatchTag();
    mTagText.clear();
}

void Tokenizer::AbandonTag()
{
    mInTag = false;
    mTagText.clear();
}

void Tokenizer::StoreText(uint8 c)
{
    if (c == '\t' && IsPreformatted()) {
        StoreTab();
        return;
    }
    if (mTextLength == kTextBufferSize)
        DispatchText(CutCharacter::Keep);
    mText[mTextLength++] = char(c);
    mSpaceAllowed = true;
}

// Blanks up to the next multiple of eight, counted from the start of the pending text.
void Tokenizer::StoreTab()
{
    if (kTextBufferSize - mTextLength < kTabWidth)
        DispatchText(CutCharacter::Keep);
    int32 blanks = kTabWidth - mTextLength % kTabWidth;
    memset(mText + mTextLength, ' ', size_t(blanks));
    mTextLength += blanks;
    mSpaceAllowed = true;
}

void Tokenizer::StoreTexts(const char* text, int32 length)
{
    for (int32 i = 0; i < length; i++)
        StoreText(uint8(text[i]));
}

void Tokenizer::AddTagText(uint8 c)
{
    mTagText.push_back(char(c));
    if (!IsWhiteSpace(c))
        mTagLastNonBlank = c;
}

void Tokenizer::AddTagTexts(const char* text, int32 length)
{
    for (int32 i = 0; i < length; i++)
        AddTagText(uint8(text[i]));
}
