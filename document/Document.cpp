/*
 * Builds a page's document, ties it to its parser and takes both down again. CreateFromResource
 * does the set-up under the document lock, and StartParser connects filter, builder, parser and
 * worker. Text then reaches the pool through AddText, and Finalize closes the root glyph, lets go
 * of the parser and opens the mParsed gate for WaitForParsing. Colour and margin setters store
 * their value and pass it on to the port or the root glyph. The destructor gives back the
 * references taken on the way.
 */
#include "document/Document.h"

#include <algorithm>
#include <cstring>

#include "document/AdFilter.h"
#include "document/AdFilterList.h"
#include "document/BrowserWindow.h"
#include "document/DocumentBuilder.h"
#include "document/DocumentServices.h"
#include "html/HTMLTags.h"
#include "document/Parser.h"
#include "foundation/UResourceImp.h"
#include "layout/DocumentGlyph.h"
#include "draw/DrawPort.h"
#include "layout/PageSelection.h"
#include "layout/PortView.h"
#include "layout/TextGlyph.h"
#include "zel/app/AppDefs.h"
#include "zel/app/ZMessage.h"

namespace {

constexpr uint32 kAddConsumer = 'Acns';

// UTF-8 continuation bytes have the form 10xxxxxx, so 0xA9 passes and the lead byte 0xC3 does not.
bool IsContinuation(char c)
{
    return (uint8(c) & 0xC0) == 0x80;
}

int32 Seconds(bigtime_t microseconds)
{
    return int32(microseconds / 1'000'000);
}

}  // namespace

Document::Document(DrawPort* port) : mPort(port), mParsed(create_sem(0, "document parsed"))
{
    StartPage(kDefaultWidth);
}

void Document::StartPage(float width)
{
    mRootGlyph = new DocumentGlyph(this);
    mRootGlyph->SetBGColor(mBGColor);
    mRootGlyph->SetWidth(width);
    mRootGlyph->SetTop(mMarginHeight);
    mRootGlyph->SetLeft(mMarginWidth);
    mRootGlyph->Open();
    DocumentServices services = GetDocumentServices();
    if (services.newSelection)
        mSelection = services.newSelection();
}

Document::~Document()
{
    KillJSEContext();
    // The parent's lock is taken and released before this document's own, so the two are not held
    // together here.
    if (mParent && mParent->Lock()) {
        mParent->mChildren.RemoveItem(this);
        mParent->Unlock();
    }
    Lock();
    if (mResource)
        mResource->RefCount(-1);
    DropWrittenParser();
    FreeRetired();
    delete mPort;
    delete mRootGlyph;
    delete mSelection;
    delete mBGImage;
    DeleteForms();
    ReleaseFrameset();
    while (CLinkable* map = mImageMaps.First()) {
        mImageMaps.Remove(map);
        delete map;
    }
    DocumentServices services = GetDocumentServices();
    if (mConnectionManager && services.referenceManager)
        services.referenceManager(mConnectionManager, -1);
    // Children may outlive this document, and the cleared pointer keeps their destructors from
    // locking a freed parent.
    for (int32 i = 0; i < mChildren.CountItems(); i++)
        static_cast<Document*>(mChildren.ItemAt(i))->mParent = nullptr;
    delete_sem(mParsed);
    Unlock();
}

Document* Document::CreateFromResource(ConnectionManager* manager, UResourceImp* resource, DrawPort* port,
    bool openAsText, uint32 encoding, bool forceCache, CLinkedList* savedValues, ZMessenger* worker,
    const char* frameName, int32 frameValue, Document* parent, BrowserWindow* browserWindow, void* scriptEngine)
{
    auto* document = new Document(port);
    // Held through the whole set-up, so another thread that takes the document lock finds it
    // finished.
    if (!document->Lock()) {
        document->Dereference();
        return nullptr;
    }
    document->mForceCache = forceCache;
    document->mEncoding = encoding;
    if (manager) {
        DocumentServices services = GetDocumentServices();
        if (services.referenceManager)
            services.referenceManager(manager, 1);
        document->mConnectionManager = manager;
    }
    document->mBrowserWindow = browserWindow;
    if (scriptEngine) {
        document->EnableJavaScript(true, scriptEngine);
        if (browserWindow && !browserWindow->view)
            browserWindow->document = document;
    }
    if (worker) {
        document->mWorker = *worker;
        document->mHasWorker = true;
    }
    if (frameName) {
        document->mIsFrame = true;
        document->mFrameName = frameName;
        document->mFrameValue = frameValue;
    }
    if (resource) {
        document->SetResource(resource);
        document->SetBase(resource->GetURL());
        document->StartParser(resource, openAsText, savedValues);
    }
    if (parent)
        document->JoinParent(parent);
    document->Unlock();
    return document;
}

void Document::StartParser(UResourceImp* resource, bool openAsText, CLinkedList* savedValues)
{
    ContentFilter* filter = nullptr;
    DocumentServices services = GetDocumentServices();
    if (GetBoolPreference("FilterEnabled", false)) {
        URLParser url;
        url.SetURL(resource->GetURL());
        url.ParseNetLocation();
        const char* host = url.HostName();
        // The list goes to the builder through SetDocument; the pointer stays null when filtering
        // is off.
        filter = services.buildFilterList ? services.buildFilterList(host) : AdFilter::BuildFilterList(host);
    }
    auto* builder = new DocumentBuilder(savedValues);
    builder->SetDocument(this, filter);
    builder->SetForceCache(mForceCache);
    auto* parser = new Parser(builder);
    parser->SetEncoding(mEncoding);
    parser->SetAttributeOptions({GetBoolPreference("UseBGColors", true), GetBoolPreference("UseFGColors", true)});
    const char* type = resource->GetContentType();
    // A substring test, so "text/plain; charset=utf-8" counts too. A resource without a type has
    // its tags read unless openAsText is set.
    if (openAsText || (type && (strstr(type, "text/plain") || strstr(type, "text/text"))))
        parser->IgnoreTags();
    mParser = parser;
    parser->SetResourceImp(resource);
    mParserMessenger = ZMessenger(parser, parser);
    if (mHasWorker) {
        ZMessage message(kAddConsumer);
        message.AddPointer("Consumer", parser);
        mWorker.SendMessage(&message);
    }
}

void Document::JoinParent(Document* parent)
{
    mParent = parent;
    if (!parent->Lock())
        return;
    parent->mChildren.AddItem(this);
    bool shareScripts = parent->mScriptsEnabled;
    void* engine = parent->mScriptEngine;
    // The parent's settings are copied out first, so that its lock is not held here while
    // EnableJavaScript runs.
    parent->Unlock();
    if (shareScripts)
        EnableJavaScript(true, engine);
}

bool Document::Lock()
{
    return mLock.Lock();
}

void Document::Unlock()
{
    mLock.Unlock();
}

bool Document::IsLocked()
{
    return mLock.IsLocked();
}

bool Document::LockWindow()
{
    PortView* view = mPort ? PortView::Of(mPort) : nullptr;
    return view && view->LockWindow();
}

void Document::UnlockWindow()
{
    if (PortView* view = mPort ? PortView::Of(mPort) : nullptr)
        view->UnlockWindow();
}

bool Document::LockDocAndWindow()
{
    bool windowed = mPort && PortView::Of(mPort);
    if (windowed && !LockWindow())
        return false;
    if (Lock())
        return true;
    if (windowed)
        UnlockWindow();
    return false;
}

void Document::UnlockDocAndWindow()
{
    Unlock();
    // Asks again whether there is a window, so the port's view must not change between locking and
    // unlocking.
    if (mPort && PortView::Of(mPort))
        UnlockWindow();
}

void Document::SetTitle(const char* title)
{
    // Scans one byte past the limit, enough to tell that a title is too long.
    int32 length = title ? int32(strnlen(title, kMaxTitleBytes + 1)) : 0;
    if (length > kMaxTitleBytes) {
        length = kMaxTitleBytes;
        // Backs up to the start of the cut character: if one fills bytes 126 to 128, title[127] is
        // a continuation byte and the length becomes 126.
        while (length > 0 && IsContinuation(title[length]))
            length--;
    }
    mTitle.SetTo(title ? title : "", length);
}

void Document::SetBase(const char* url)
{
    mBase.SetURL(url);
}

void Document::ResolveURL(ZString& out, const char* url)
{
    if (!url || !*url) {
        mBase.WriteURL(out, URLWriteMode::Full);
        return;
    }
    URLParser relative;
    relative.SetURL(url);
    relative.BuildURL(out, mBase);
}

void Document::SetRefreshTime(int32 seconds)
{
    mRefreshDelay = seconds;
    mRefreshStart = Seconds(system_time());
}

bool Document::GetRefreshURL(ZString& out)
{
    // A negative delay means no refresh is pending. Times are whole seconds, so a delay of 5 set
    // at 100.9 s is counted from 100 and passes at 105.0 s.
    if (mRefreshDelay < 0 || Seconds(system_time()) - mRefreshStart < mRefreshDelay)
        return false;
    out = mRefreshURL;
    mRefreshDelay = -1;
    mRefreshStart = -1;
    mRefreshURL = "";
    return true;
}

void Document::AddBackgroundSound(const char* url, bool loop)
{
    mBGSound = url ? url : "";
    mBGSoundLoops = loop;
}

void Document::SetMarginWidth(float width)
{
    mMarginWidth = width;
    mRootGlyph->SetLeft(width);
    // The margin counts on both sides: a layout width of 600 with a margin of 8 leaves 584. While
    // mLayoutWidth is 0 the root keeps the width it has.
    if (mLayoutWidth > 0)
        mRootGlyph->SetWidth(std::max(0.0f, mLayoutWidth - 2 * width));
    mRootGlyph->SetNeedsRelayout();
}

void Document::SetMarginHeight(float height)
{
    mMarginHeight = height;
    mRootGlyph->SetTop(height);
    mRootGlyph->SetNeedsRelayout();
}

void Document::AddText(TextGlyph* glyph, const Style& style, const char* text, int32 length)
{
    // The pool's count is the offset where the text is about to land, so it is read before
    // AddData. With a count of 100, a text of length 20 takes 100 to 119.
    glyph->SetText(&mTextPool, mTextPool.GetCount(), length, style);
    mTextPool.AddData(text, length);
}

void Document::Finalize()
{
    mRootGlyph->Close();
    mOpen = false;
    // A parser that nobody else follows is ended with its parse; it holds the builder,
    // whose reference keeps the document. It is done before onLoad runs, so that a page
    // the script reopens gets a parser of its own.
    if (!mHasWorker && mParser)
        mParserMessenger.SendMessage(Z_QUIT_REQUESTED);
    // From here IsParsingComplete is true, also for the onLoad script.
    mParser = nullptr;
    if (!mOnLoad.IsEmpty())
        ExecuteScript(mOnLoad.String());
    // Released last, so waiters wake after ExecuteScript has returned.
    release_sem(mParsed);
}

void Document::StopParser()
{
    if (!Lock())
        return;
    if (mParser)
        mParserMessenger.SendMessage(Z_QUIT_REQUESTED);
    // With this cleared, a later Finalize sends no second quit request.
    mParser = nullptr;
    Unlock();
}

bool Document::WaitForParsing(bigtime_t timeout)
{
    if (acquire_sem_etc(mParsed, 1, Z_RELATIVE_TIMEOUT, timeout) != Z_OK)
        return false;
    // Put back so that mParsed works as a gate: once open, it lets later waiters through as well.
    release_sem(mParsed);
    return true;
}

void Document::SetResource(UResourceImp* resource)
{
    // The new reference is taken before the old one is dropped, so passing the current resource
    // again cannot bring its count to zero.
    if (resource)
        resource->RefCount(1);
    if (mResource)
        mResource->RefCount(-1);
    mResource = resource;
}

void Document::SetPortColors()
{
    if (mPort)
        mPort->SetColors(mTextColor, mBGColor, mLinkColor, mVisitedColor, mActiveColor);
}

void Document::InvalidateView()
{
    if (PortView* view = mPort ? PortView::Of(mPort) : nullptr)
        view->InvalidateView(nullptr);
}

void Document::SetBGColor(int32 color)
{
    // Kept here as well, because StartPage gives mBGColor to a new root glyph.
    mBGColor = color;
    mRootGlyph->SetBGColor(color);
    SetPortColors();
    InvalidateView();
}

void Document::SetFGColor(int32 color)
{
    mTextColor = color;
    SetPortColors();
    InvalidateView();
}

void Document::SetLinkColor(int32 color)
{
    mLinkColor = color;
    SetPortColors();
    InvalidateView();
}

void Document::SetVLinkColor(int32 color)
{
    mVisitedColor = color;
    SetPortColors();
    InvalidateView();
}

void Document::SetALinkColor(int32 color)
{
    mActiveColor = color;
    SetPortColors();
    InvalidateView();
}

void Document::AddBlinkGlyph(TextGlyph* glyph)
{
    // A glyph is listed once, so the single removal in RemoveBlinkGlyph is enough. That removal
    // must come before the glyph is freed, since DoBlink calls the listed pointers.
    if (!mBlinking.HasItem(glyph))
        mBlinking.AddItem(glyph);
}

void Document::RemoveBlinkGlyph(TextGlyph* glyph)
{
    mBlinking.RemoveItem(glyph);
}

void Document::DoBlink()
{
    PortView* view = mPort ? PortView::Of(mPort) : nullptr;
    if (!view)
        return;
    // The phase advances once, before the glyphs are invalidated, so that they redraw in the same
    // phase.
    view->AdvanceBlinkPhase();
    for (int32 i = 0; i < mBlinking.CountItems(); i++) {
        ZRect bounds;
        static_cast<TextGlyph*>(mBlinking.ItemAt(i))->GetBounds(&bounds);
        view->InvalidateView(&bounds);
    }
}
