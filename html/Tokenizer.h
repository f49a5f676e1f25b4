#pragma once
// The HTML tokenizer: turns a document's bytes, in blocks of any size and split anywhere,
// into tag codes with attribute chains and runs of UTF-8 text, handed to a builder as they
// are found. It never reports a syntax error: what it cannot read as markup becomes text
// or is dropped. The stream handed on does not depend on where the blocks were split.
//
// It also keeps the text written by the page's scripts, which is read before the rest of
// the document's bytes, and converts text from the document's encoding to UTF-8.

#include <string>

#include "html/AttributeChain.h"
#include "html/BuilderInterface.h"
#include "html/DocumentDecoder.h"
#include "html/ReferenceCollector.h"
#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class Tokenizer {
public:
    // Pending text is handed on at the latest when it fills this many bytes.
    static constexpr int32 kTextBufferSize = 8192;

    // The builder is not owned.
    explicit Tokenizer(BuilderInterface* builder);
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // Also passed on to the builder.
    void SetEncoding(uint32 encoding) { mDecoder.SetEncoding(encoding); }
    uint32 Encoding() const { return mDecoder.Encoding(); }
    void SetAttributeOptions(AttributeOptions options) { mAttributeOptions = options; }
    // Plain text: no markup and no references, all of it preformatted in a fixed-width face.
    void IgnoreTags();

    // Tokenizes the next block of the document.
    void Write(const uint8* bytes, int32 length);
    // Text a script writes while the document is tokenized: it is read before the next
    // byte of the document itself. Z_OK, or Z_BAD_VALUE for a negative length.
    status_t ReentrantWrite(const uint8* bytes, int32 length);
    // The document's data have ended: hands on whatever is still open.
    void Finish();
    // Tokenizes the text scripts wrote into a document that has no data of its own (one a
    // script reopened): it is read at once, and its text is handed on without waiting for
    // more; what a tag or comment left open waits for the next text or for Finish.
    void TakeWritten();
    // Whether what is being read now is text a script wrote (a script that ends here was
    // written by a script).
    bool TakingWritten() const { return mTakingWritten; }

private:
    enum class Comment {
        None,
        Short,  // "<!" up to the next '>'
        Long,   // "<!--" up to "-->"
        // A long comment opened after the data ended inside another one: it cannot end
        // either, so it reaches only to its first '>' (the text after which is read again).
        Unended,
    };
    // Whether a text buffer handed on keeps a character cut off at its end.
    enum class CutCharacter { Drop, Keep };
    // What a tag handed on as text holds besides its '<': its text, and a closing '>'.
    enum class WithText { No, Yes };
    enum class Closed { No, Yes };

    static bool IsWhiteSpace(uint8 c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static uint8 UpperCase(uint8 c) { return c >= 'a' && c <= 'z' ? uint8(c - 'a' + 'A') : c; }
    bool IsPreformatted() const { return mPreformattedDepth != 0 && !mInSelect; }
    bool InQuotes() const { return mInSingleQuotes || mInDoubleQuotes; }

    void TakeQueued();
    int32 TakeTextRun(const uint8* bytes, int32 length);
    int32 TakePlainTextRun(const uint8* bytes, int32 length);
    int32 TakeTagRun(const uint8* bytes, int32 length);
    void Take(uint8 c);
    void TakeAfterControl(uint8 c);
    void ResolveEscape(uint8 next);
    void SkipNoScript(uint8 c);
    void ProbeDashes(uint8 c);
    void TakeCommentByte(uint8 c);
    void EndComment();
    bool TakeReferenceByte(uint8 c);
    void Classify(uint8 c);
    void TakeScriptLineEnd();
    void TakeLineEnd(uint8 c);
    void TakeLessThan();
    void TakeGreaterThan();
    void TakeOther(uint8 c);
    void TakeTagByte(uint8 c);

    void DeliverReference(uint32 code);
    void GiveBackReference(int32 count);
    void FinishReference();

    void StoreText(uint8 c);
    void StoreTab();
    void StoreTexts(const char* text, int32 length);
    void AddTagText(uint8 c);
    void AddTagTexts(const char* text, int32 length);
    void BeginTag();
    void EndTag();
    void AbandonTag();
    bool ScriptTagGoesOn() const;
    void BeginComment();
    void RefeedUnendedComment();

    // Hands the tag on; false only for a tag that is not known.
    bool DispatchTag();
    void DispatchText(CutCharacter cut = CutCharacter::Drop);
    int16 GetTagID() const;
    void CheckTag(int16 code);
    void OpenElement(int16 code);
    void CloseElement(int16 code);
    bool IsTextContent(int16 code) const;
    void PassTagAsText(WithText withText, Closed closed);

    BuilderInterface* mBuilder;
    DocumentDecoder mDecoder;
    AttributeOptions mAttributeOptions;
    bool mJisTwoByte = false;
    bool mAfterOption = false;
    bool mSpaceAllowed = false;
    bool mInTag = false;
    bool mSkipWhiteSpace = true;
    // The white-space state before the byte now taken, and before the open tag's '<'.
    bool mSkipBeforeByte = true;
    bool mSkipBeforeTag = true;
    bool mPlainText = false;
    bool mInScript = false;
    bool mInTextArea = false;
    bool mInStyle = false;
    bool mInSelect = false;
    bool mInSingleQuotes = false;
    bool mInDoubleQuotes = false;
    bool mReferenceJustEnded = false;
    bool mLastTextEndedNonBlank = false;
    // An ESC whose meaning waits for the byte after it.
    bool mPendingEscape = false;
    // Dashes still needed after "<!" for a long comment.
    int32 mDashesToLongComment = 0;
    // -1 when not skipping NOSCRIPT content; else the characters of its end tag matched.
    int32 mNoScriptMatch = -1;
    int32 mPreformattedDepth = 0;
    uint8 mPreviousByte = 0;
    uint8 mLastByte = 0;

    ReferenceCollector mReference;
    std::string mTagText;
    uint8 mTagLastNonBlank = 0;
    char mText[kTextBufferSize];
    int32 mTextLength = 0;
    Comment mComment = Comment::None;
    std::string mCommentText;
    // Set while the text after an unended comment is read again.
    bool mCommentsCannotEnd = false;
    // The last byte of the data, taken as the byte before the text after an unended comment.
    uint8 mUnendedLastByte = 0;

    std::string mQueue;
    size_t mQueuePosition = 0;
    bool mTakingWritten = false;

    std::string mConverted;
};
