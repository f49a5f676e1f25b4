#pragma once
// One page, or the page of one frame: the root of its glyph tree, the text pool every text
// glyph points into, the lists the view and scripts walk (images, links, blinking text), the
// page colours, title, base URL, refresh, background image and sound, and its own lock. The
// document view makes it from a resource, lets it lay itself out incrementally and draw, and
// forwards mouse events to it; the builder fills it while the parser runs.
//
// Locks: window, then document, always in that order (LockDocAndWindow holds both or
// neither). A document whose drawing port has no window (the text rendering) takes its own
// lock alone there, so nothing is skipped for want of a window.

#include <memory>
#include "html/Style.h"
#include "foundation/Bucket.h"
#include "foundation/Counted.h"
#include "foundation/LinkedList.h"
#include "foundation/URLParser.h"
#include "kits/scriptease/ScriptEase.h"
#include "layout/AnchorDocument.h"
#include "layout/LayoutDocument.h"
#include "zel/app/ZMessenger.h"
#include "zel/support/Rect.h"
#include "zel/kernel/OS.h"
#include "zel/support/ZList.h"
#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

struct BrowserWindow;
class BrowserTimeout;
class ContextWrapper;
struct ScriptBinding;
class ConnectionManager;
class DocumentGlyph;
class Form;
class FrameItem;
class FrameList;
class InputGlyph;
class ImageMap;
class DrawPort;
class Glyph;
class PageImage;
class PageSelection;
class Parser;
class TextGlyph;
class UResourceImp;

// What Idle and Stop ask of the view.
enum DocumentIdleResult : int32 {
    kIdleNothing = 0,
    kIdleRedraw = 15,  // redraw the returned rectangle
    kIdleLater = 16,   // layout or the background image is not ready: come back later
};

// The mouse operations' answers.
enum DocumentMouseState : int32 {
    kMouseIdle = 0,
    kMouseOverAnchor = 2,
    kMouseLeftAnchor = 3,
    kMouseSelecting = 4,
    kMouseSelected = 5,
    kMouseAnchorPressed = 6,
    kMouseAnchorClicked = 7,
    kMouseImagePressed = 8,
    kMouseAnchorImagePressed = 9,
};

enum class ImageDisplay { Hidden, Shown };

class Document : public Counted, public LayoutDocument, public AnchorDocument {
public:
    static constexpr int32 kMaxTitleBytes = 127;
    static constexpr float kDefaultMargin = 8;
    static constexpr float kDefaultWidth = 600;
    static constexpr int32 kDefaultBackground = 0xFFFFFF;

    // Takes the drawing port.
    explicit Document(DrawPort* port = nullptr);
    ~Document() override;

    // A document for the resource (which may be null for an empty page), with its builder
    // and parser started; null when it cannot be locked. Takes the port. With a script
    // engine, scripts are enabled before the parser starts, and a window record without a
    // view shows this document.
    static Document* CreateFromResource(ConnectionManager* manager, UResourceImp* resource, DrawPort* port,
        bool openAsText, uint32 encoding, bool forceCache, CLinkedList* savedValues, ZMessenger* worker,
        const char* frameName, int32 frameValue, Document* parent, BrowserWindow* browserWindow,
        void* scriptEngine = nullptr);

    bool Lock() override;
    void Unlock() override;
    bool IsLocked() override;
    thread_id LockingThread() const { return mLock.LockingThread(); }
    // The lock of the port's window; false without a port or window.
    bool LockWindow();
    void UnlockWindow();
    bool LockDocAndWindow() override;
    void UnlockDocAndWindow() override;

    // At most kMaxTitleBytes bytes, cut at a character boundary.
    void SetTitle(const char* title);
    const char* GetTitle() const { return mTitle.String(); }
    void SetBase(const char* url);
    const URLParser& GetBase() const { return mBase; }
    // An empty or null url gives the base itself.
    void ResolveURL(ZString& out, const char* url);
    void SetRefreshTime(int32 seconds);
    // Stored resolved against the base; a refresh to a script URL, or from a page of the
    // network to a local file or a built-in page, is dropped (no refresh at all).
    void SetRefreshURL(const char* url);
    // Whether this page may load the (resolved) URL into a frame, an image or its
    // background: a page of the network may not load local files or built-in pages.
    bool MayLoad(const char* url) const;
    // Hands out the refresh URL once its delay has passed; it fires once.
    bool GetRefreshURL(ZString& out);
    const char* GetStoredRefreshURL() const { return mRefreshURL.String(); }
    int32 GetRefreshTime() const { return mRefreshDelay; }

    void AddBackground(const char* url, int32 text, int32 background, int32 link, int32 visited, int32 active);
    void AddBackgroundSound(const char* url, bool loop);
    const char* GetBGSound() const { return mBGSound.String(); }
    bool GetBGSoundLoops() const { return mBGSoundLoops; }
    void SetMarginWidth(float width);
    void SetMarginHeight(float height);
    // Puts the text into the pool and gives the glyph its slice.
    void AddText(TextGlyph* glyph, const Style& style, const char* text, int32 length);
    void AddImage(Glyph* image);
    void AddAnchor(Glyph* anchor);
    // A new client-side image map, kept by the document; the builder adds its areas.
    ImageMap* AddImageMap(const char* name);
    ImageMap* GetImageMaps() override;
    // A link's or control's handler text runs as script text; it is skipped on a thread
    // that runs a script already. Whether it ran.
    bool ExecuteHandler(const char* text) override;
    bool ExecuteHandlerFor(const void* owner, const char* name, const char* text) override;
    // Runs a form's handler text: false only when it ran and answered false. With an owner
    // (the form) its script object is `this`.
    bool HandlerAllows(const char* text, const void* owner = nullptr, const char* name = nullptr);

    // Forms, which the document owns.
    void AddForm(Form* form);
    // The builder has read the form's end.
    void FormFinished(Form* form);
    // The form after `form` in document order (the first for null), or null.
    Form* GetNextForm(Form* form) const;
    void FormReset(InputGlyph* control);
    // url receives the resolved action (with the query for GET); the answer is the body to
    // post, owned by the caller, or null for GET or a control without a form.
    ZString* FormSubmission(InputGlyph* control, ZString& url);
    ZString* FormSubmission(Form* form, InputGlyph* control, ZString& url);
    // The TARGET of the control's form, or "".
    const char* FormTargetFrame(InputGlyph* control) const;
    // The saved values of every control of every form in order, owned by the caller; null
    // when the page has no controls.
    CLinkedList* UserValues() const;
    // Keeps the saved values the page's builder reads for as long as the document lives.
    void KeepSavedValues(std::unique_ptr<CLinkedList> values) { mKeptSavedValues = std::move(values); }

    // Framesets, as the builder reads FRAMESET and FRAME. FRAMESETs nest at most this deep.
    static constexpr int32 kMaxFrameNesting = 16;
    void OpenFrameset(bool isCols, const char* sizes);
    void CloseFrameset();
    void AddFrame(int32 scrolling, int32 marginWidth, int32 marginHeight, const char* name, const char* src);
    // A filtered FRAME: its place in the frameset is taken out.
    void RemoveFrame();
    // Hands the finished frameset out once, with the document's reference; false while a
    // FRAMESET is open or when there is none.
    bool GetFrameset(FrameList** out);

    void SetIsIndex(bool isIndex) { mIsIndex = isIndex; }
    bool IsIndex() const { return mIsIndex; }
    // The end of parsing: the root page closes and the BODY's onLoad script runs.
    void Finalize();

    void SetBGColor(int32 color);
    void SetFGColor(int32 color);
    void SetLinkColor(int32 color);
    void SetVLinkColor(int32 color);
    void SetALinkColor(int32 color);
    int32 GetBGColor() const { return mBGColor; }
    int32 GetFGColor() const { return mTextColor; }
    int32 GetLinkColor() const { return mLinkColor; }
    int32 GetVLinkColor() const { return mVisitedColor; }
    int32 GetALinkColor() const { return mActiveColor; }

    void Layout(float width);
    // One incremental step of layout (the caller holds the window and document locks): the
    // answer is a DocumentIdleResult, with the rectangle to redraw.
    int32 Idle(ZRect* rect);
    int32 Stop(ZRect* rect);
    void Draw(const ZRect& rect, bool drawBackground);
    float GetHeight() const;
    float GetUsedWidth() const;
    void SpacingChanged();
    bool ReadyForDisplay() const { return mReadyForDisplay; }

    void LoadImages();
    void LoadImage(PageImage* image);
    void ShowImages(ImageDisplay display);
    void ShowBGImages(ImageDisplay display);
    // The image after `image` in document order (the first for null), or null.
    Glyph* GetNextImage(Glyph* image) const;
    // Marks the cached copy of every picture of the page (the background's too) for death,
    // so that the next load fetches each again.
    void KillImageResources();

    Glyph* GetNextAnchor(Glyph* anchor) const;
    // The link clicked last, with its URL and target; the click is forgotten.
    Glyph* GetAnchor(ZString& url, ZString& target);
    // The top of the first anchor named exactly `name`, or -1.
    float GetFragmentTop(const char* name) const;
    Glyph* MouseInAnchor(float x, float y) const;
    Glyph* MouseInImage(float x, float y) const;
    int32 MouseDown(float x, float y, bool images);
    int32 MouseMove(float x, float y);
    int32 MouseUp(float x, float y);
    void MouseURL(ZString& url, bool image, ZRect* rect);

    void AddBlinkGlyph(TextGlyph* glyph) override;
    void RemoveBlinkGlyph(TextGlyph* glyph) override;
    bool NeedsBlink() const { return !mBlinking.IsEmpty(); }
    void DoBlink();

    // Scripts (DocumentScripts.cpp). SCRIPT text (code -1) runs at once; the BODY
    // handlers' texts (their attribute codes) are kept. Nothing happens while scripts are
    // disabled.
    void AddScript(const char* text, int32 code);
    void ExecuteScript(const char* text);
    void EnableJavaScript(bool enable, void* engine);
    bool ScriptsEnabled() const { return mScriptsEnabled; }
    const char* GetOnLoadScript() const { return mOnLoad.String(); }
    // A BODY handler's text by its attribute code ("" when none).
    const char* GetBodyHandler(int32 code) const;
    void InitJavaScript() override;
    // The compiled handler, or null (also when the calling thread runs a script).
    jseVariable AddHandler(jseVariable object, const char* name, const char* text);
    void ExecuteHandler(jseVariable object, jseVariable handler);
    void UpdateObject(jseVariable object);
    void SetupGeneralInfo(bool compatible, jseContext context = nullptr);
    void SetTimeoutThread(BrowserTimeout* timeout);
    void KillJSEContext();
    // Empties the page for text a script writes after it was loaded (the document lock held).
    void Reopen();
    // The document lock taken by a script's native, which already holds the context lock:
    // that order is the reverse of the usual one, so the wait is bounded (false on time-out).
    bool LockFromScript();
    // A script's document.write: into the page at the running script's place while the
    // page is parsed, else into the page reopened for it.
    status_t ScriptWrite(const char* text, int32 length);
    // A script's document.close: finishes a page the script reopened and wrote.
    void ScriptClose();
    // Takes a copy of the document's script object.
    void SetDocumentVar(jseVariable object);
    jseVariable GetDocumentVar() const { return mDocumentVar; }
    ContextWrapper* GetScriptContext() const { return mScriptContext; }

    UResourceImp* GetResource() const { return mResource; }
    // Keeps a reference to the new resource and drops the old one.
    void SetResource(UResourceImp* resource);
    Parser* GetParser() const { return mParser; }
    bool IsParsingComplete() const { return !mParser; }
    // Waits at most `timeout` microseconds for the end of parsing; whether it came.
    bool WaitForParsing(bigtime_t timeout);
    // Ends a parser that is still running; the document stays open.
    void StopParser();
    bool IsOpen() const { return mOpen; }
    Document* GetParent() const { return mParent; }
    DocumentGlyph* GetRootGlyph() const { return mRootGlyph; }
    DrawPort* GetDrawPort() const { return mPort; }
    ConnectionManager* GetConnectionManager() const { return mConnectionManager; }
    BrowserWindow* GetBrowserWindow() const { return mBrowserWindow; }
    // The view's worker, or null.
    ZMessenger* GetWorker() { return mHasWorker ? &mWorker : nullptr; }
    bool GetForceCache() const { return mForceCache; }
    void SetForceCache(bool forceCache) { mForceCache = forceCache; }
    uint32 GetEncoding() const { return mEncoding; }
    int32 GetTextLength() const { return mTextPool.GetCount(); }
    CBucket* GetTextPool() { return &mTextPool; }
    float GetMarginWidth() const { return mMarginWidth; }
    float GetMarginHeight() const { return mMarginHeight; }
    bool IsFrame() const { return mIsFrame; }
    const char* GetFrameName() const { return mFrameName.String(); }

private:
    std::unique_ptr<CLinkedList> mKeptSavedValues;
    void StartParser(UResourceImp* resource, bool openAsText, CLinkedList* savedValues);
    enum class HandlerResult { NotRun, Allowed, Refused };
    void RefreshDocumentVarOnce(const ScriptBinding& binding, jseContext context);
    HandlerResult RunHandlerText(const char* text, const void* owner = nullptr, const char* name = nullptr);
    HandlerResult RunPageObjectHandler(jseContext context, jseVariable object, const char* name, const char* text);
    // A new open root glyph of that width, and a new selection.
    void StartPage(float width);
    void ResetPage();
    void DropWrittenParser();
    void FreeRetired();
    void CloseFrameLevel();
    void DeleteForms();
    void ReleaseFrameset();
    void JoinParent(Document* parent);
    void SetPortColors();
    void InvalidateView();
    void SettleBackground();
    void WaitForBackground();
    int32 IdleBackground(ZRect* rect);
    void IdleImages();
    void DrawImageUpdates(const ZRect& rect);
    void ReloadBackground();
    int32 MouseMoveOverAnchor(float x, float y);
    int32 EnterAnchor(Glyph* anchor);
    PageImage* BackgroundImage() const;

    Glyph* mMouseAnchor = nullptr;
    Glyph* mPressedImage = nullptr;
    int32 mMouseState = kMouseIdle;

    UResourceImp* mResource = nullptr;
    Parser* mParser = nullptr;
    ZMessenger mParserMessenger;
    DrawPort* mPort = nullptr;
    DocumentGlyph* mRootGlyph = nullptr;

    ZString mTitle;
    URLParser mBase;
    ZString mRefreshURL;
    int32 mRefreshDelay = -1;
    int32 mRefreshStart = -1;

    Glyph* mBGImage = nullptr;
    bool mBGSettled = false;
    int32 mBGColor = kDefaultBackground;

    ZList mImages;
    ZList mAnchors;
    CLinkedList mImageMaps;
    CBucket mTextPool;
    Glyph* mClickedAnchor = nullptr;
    PageSelection* mSelection = nullptr;

    bool mInIdle = false;
    bool mShowImages = true;
    bool mShowBGImages = true;
    bool mIsIndex = false;
    bool mForceCache = false;

    ConnectionManager* mConnectionManager = nullptr;
    ZLocker mLock{"HTMLDoc locker"};
    ZMessenger mWorker;
    bool mHasWorker = false;
    bigtime_t mBGWaitStart = 0;

    float mMarginWidth = kDefaultMargin;
    float mMarginHeight = kDefaultMargin;
    float mLayoutWidth = 0;

    ZString mBGSound;
    bool mBGSoundLoops = false;
    int32 mActiveColor = 0xFF0000;
    int32 mLinkColor = 0x0000FF;
    int32 mVisitedColor = 0x52188C;
    int32 mTextColor = 0x000000;

    bool mReadyForDisplay = false;
    bool mOpen = true;
    bool mIsFrame = false;
    ZString mFrameName;
    int32 mFrameValue = 0;
    Document* mParent = nullptr;
    uint32 mEncoding = 14;

    ZList mForms;
    // The frameset being built: its top level, the item the next FRAME fills, and for each
    // open level the item to go on with when it closes.
    FrameList* mFrameset = nullptr;
    FrameItem* mCurrentFrame = nullptr;
    ZList mFrameJumpBacks;
    ZList mFrameLevels;
    int32 mFrameDepth = -1;
    bool mFrameLevelFull = false;
    // FRAMESETs not taken (too deep, or without sizes) whose end has not come yet.
    int32 mIgnoredFramesets = 0;

    ZList mBlinking;
    bool mScriptsEnabled = false;
    void* mScriptEngine = nullptr;
    ZString mOnLoad;
    ZString mOnUnload;
    ZString mOnKeyDown;
    ZString mOnKeyPress;
    ZString mOnKeyUp;
    ZString mOnMouseDown;
    ZString mOnMouseUp;
    bool mScriptsInitialized = false;
    bool mOwnNameGiven = false;
    bool mDocumentVarUpdated = false;
    ContextWrapper* mScriptContext = nullptr;
    // The parser of text written into the page after a script reopened it; owned, and
    // never freed while its tokenizing is on the stack (mWriting).
    Parser* mWrittenParser = nullptr;
    ZList mRetiredParsers;
    ZList mRetiredRoots;
    // The forms of a page replaced while written text was being tokenized: its controls,
    // set aside with their root, still name them until the end.
    ZList mRetiredForms;
    int32 mWriting = 0;
    jseVariable mDocumentVar = nullptr;
    BrowserWindow* mBrowserWindow = nullptr;
    ZList mChildren;
    sem_id mParsed;
};
