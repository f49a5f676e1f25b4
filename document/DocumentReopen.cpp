// Text written by scripts: document.write while the page is parsed goes into the page's own
// tokenizer, read before the page's next byte; written after the page was loaded, it
// replaces the page. Nothing that may still be running is freed: while the page's own
// parser runs, the page is not reopened (the text joins it at the script's place), and a
// page tree or parser that a running tokenizer still uses is set aside until the end.

#include "document/Document.h"

#include "document/DocumentBuilder.h"
#include "document/Form.h"
#include "document/Parser.h"
#include "layout/DocumentGlyph.h"
#include "layout/PageSelection.h"

void Document::Reopen()
{
    if (mParser)
        return;
    DropWrittenParser();
    ResetPage();
    auto* builder = new DocumentBuilder(nullptr);
    builder->SetDocument(this, nullptr);
    builder->SetForceCache(mForceCache);
    // The document owns this builder, so the builder holds no reference of its own.
    Dereference();
    auto* parser = new Parser(builder);
    parser->SetEncoding(mEncoding);
    // The written page is read under the same colour preferences as a loaded one.
    parser->SetAttributeOptions({GetBoolPreference("UseBGColors", true), GetBoolPreference("UseFGColors", true)});
    mWrittenParser = parser;
}

void Document::ResetPage()
{
    mImages.MakeEmpty();
    mAnchors.MakeEmpty();
    mBlinking.MakeEmpty();
    mMouseAnchor = nullptr;
    mPressedImage = nullptr;
    mClickedAnchor = nullptr;
    mMouseState = kMouseIdle;
    // The old page's forms go with it: their controls are about to be freed.
    if (mWriting > 0) {
        mRetiredRoots.AddItem(mRootGlyph);
        mRetiredForms.AddList(&mForms);
        mForms.MakeEmpty();
    } else {
        delete mRootGlyph;
        DeleteForms();
    }
    delete mSelection;
    mSelection = nullptr;
    delete mBGImage;
    mBGImage = nullptr;
    mBGSettled = false;
    mTextPool.Reset();
    mBGColor = kDefaultBackground;
    mActiveColor = 0xFF0000;
    mLinkColor = 0x0000FF;
    mVisitedColor = 0x52188C;
    mTextColor = 0x000000;
    mRefreshURL = "";
    mRefreshDelay = -1;
    mRefreshStart = -1;
    mMarginWidth = kDefaultMargin;
    mMarginHeight = kDefaultMargin;
    mIsIndex = false;
    // The written page has the handlers it writes itself, not those of the page it replaces.
    mOnLoad = mOnUnload = mOnKeyDown = mOnKeyPress = mOnKeyUp = mOnMouseDown = mOnMouseUp = "";
    StartPage(mLayoutWidth > 0 ? mLayoutWidth - 2 * mMarginWidth : kDefaultWidth);
    SetPortColors();
    mReadyForDisplay = false;
    mOpen = true;
}

void Document::DropWrittenParser()
{
    if (!mWrittenParser)
        return;
    static_cast<DocumentBuilder*>(mWrittenParser->Builder())->ForgetDocument();
    if (mWriting > 0)
        mRetiredParsers.AddItem(mWrittenParser);
    else
        delete mWrittenParser;
    mWrittenParser = nullptr;
}

void Document::FreeRetired()
{
    for (int32 i = 0; i < mRetiredParsers.CountItems(); i++)
        delete static_cast<Parser*>(mRetiredParsers.ItemAt(i));
    mRetiredParsers.MakeEmpty();
    for (int32 i = 0; i < mRetiredRoots.CountItems(); i++)
        delete static_cast<DocumentGlyph*>(mRetiredRoots.ItemAt(i));
    mRetiredRoots.MakeEmpty();
    for (int32 i = 0; i < mRetiredForms.CountItems(); i++)
        delete static_cast<Form*>(mRetiredForms.ItemAt(i));
    mRetiredForms.MakeEmpty();
}

namespace {

constexpr bigtime_t kScriptLockTimeout = 1'000'000;

}  // namespace

bool Document::LockFromScript()
{
    if (mLock.LockingThread() == find_thread(nullptr))
        return mLock.Lock();
    return mLock.LockWithTimeout(kScriptLockTimeout) == Z_OK;
}

status_t Document::ScriptWrite(const char* text, int32 length)
{
    if (!text || length < 0)
        return Z_BAD_VALUE;
    if (!LockFromScript())
        return Z_ERROR;
    status_t status = Z_ERROR;
    if (mParser) {
        // Only the page's own parsing thread writes into its tokenizer.
        if (mParser->Thread() == find_thread(nullptr))
            status = mParser->ReentrantWrite(reinterpret_cast<const uint8*>(text), length);
    } else {
        if (!mOpen || !mWrittenParser)
            Reopen();
        if (Parser* parser = mWrittenParser) {
            mWriting++;
            status = parser->WriteNow(reinterpret_cast<const uint8*>(text), length);
            mWriting--;
        }
    }
    if (mWriting == 0)
        FreeRetired();
    Unlock();
    return status;
}

void Document::ScriptClose()
{
    if (!LockFromScript())
        return;
    if (mOpen && !mParser && mWrittenParser) {
        mWriting++;
        mWrittenParser->Finish();
        mWriting--;
    }
    Unlock();
}
