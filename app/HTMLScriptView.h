#pragma once
// A document view as its page scripts see it. Scripts call it from their own threads with
// their context lock held, and may keep its window record after the view is gone, so it
// never touches the view: it answers from a copy the view keeps up to date, and hands
// what a script asks for to the view as messages. It lives as long as the window record
// (for the process), and is cut off when its view goes.

#include <mutex>
#include <vector>

#include "document/BrowserWindow.h"
#include "script/ScriptView.h"
#include "zel/app/ZMessenger.h"

// What the view is asked to do, with "url", "x"/"y" as the case needs.
enum : uint32 {
    kScriptGoMessage = 'JSgo',
    kScriptCloseMessage = 'JScl',
    kScriptBlurMessage = 'JSbl',
    kScriptFocusMessage = 'JSfo',
    kScriptScrollMessage = 'JSsc',
    kScriptMoveMessage = 'JSmv',
    kScriptHistoryMessage = 'JShi',  // "steps"
    kScriptStatusMessage = 'JSst',   // "str", "default"
};

class HTMLScriptView final : public ScriptView {
public:
    // A new record bound to a new script view; both stay for the process.
    static BrowserWindow* NewWindowRecord(bool isSubview);
    static HTMLScriptView* Of(BrowserWindow* record);

    // The view's side: where messages go, what it shows, and its end.
    void SetTarget(const ZMessenger& messenger);
    void SetShown(Document* document, const ZString& url, const ZString& referrer, int64 lastModified);
    void SetName(const ZString& name);
    // The window's history as it stood when the view last showed a page.
    void SetHistory(const std::vector<ZString>& entries);
    void Detach();

    Document* AcquireCurrentDocument() override;
    bool HasCurrentDocument() override;
    ZString URL() override;
    ZString Referrer() override;
    int64 LastModified() override;
    BrowserWindow* ParentWindow() override { return nullptr; }
    BrowserWindow* TopWindow() override;
    BrowserWindow* OpenerWindow() override { return nullptr; }
    std::vector<Frame> Frames() override { return {}; }
    ZString Name() override;
    ZString DefaultStatus() override;
    void SetDefaultStatus(const char* text) override;
    ZString Status() override;
    void SetStatus(const char* text) override;
    void GoToURL(const char* url) override;
    BrowserWindow* OpenWindow(const char* url) override;
    void CloseWindow() override;
    void Blur() override;
    void Focus() override;
    void ScrollTo(float x, float y) override;
    void MoveWindowBy(float dx, float dy) override;
    void Reload() override;
    int32 HistoryLength() override;
    ZString HistoryItem(int32 index) override;
    void HistoryGo(int32 steps) override;
    void SubmitForm(const char* url, const char* post, const char* target) override;

private:
    explicit HTMLScriptView(BrowserWindow* record, bool isSubview) : mRecord(record), mIsSubview(isSubview) {}
    void Post(ZMessage* message);

    std::mutex mLock;
    BrowserWindow* mRecord;
    bool mIsSubview;
    ZMessenger mTarget;
    Document* mDocument = nullptr;
    ZString mURL;
    ZString mReferrer;
    int64 mLastModified = 0;
    ZString mName;
    ZString mStatus;
    ZString mDefaultStatus;
    std::vector<ZString> mHistory;
};
