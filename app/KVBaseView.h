#pragma once
// The view that fills a browser window below its menu bar: the location strip at the top,
// the status line and its dragger at the bottom, and between them the HTML area holding the
// main document view. It owns the window's back/forward history and is the one place where
// the navigation commands (100 back ... 105 search, and the 'KV..' codes) and the open-URL
// message 'htms' are resolved.

#include "app/LinkHistory.h"
#include "zel/interface/View.h"
#include "zel/support/ZString.h"

class HTMLView;
class ProgressView;
class URLView;
class UResourceImp;
class ZMenu;

enum : uint32 {
    kContentBackMessage = 'KVBK',
    kContentForwardMessage = 'KVFW',
    kContentHomeMessage = 'KVHM',
    kContentReloadMessage = 'KVRL',
    kContentStopMessage = 'KVST',
};

class KVBaseView : public ZView, public HistoryOwner {
public:
    KVBaseView(ZRect frame, const char* name, UResourceImp* resource, bool openAsText, uint32 encoding,
        bool showControls, bool resizable);
    // From an embedding archive (version 2): the URL it named opens once attached.
    explicit KVBaseView(ZMessage* archive);
    ~KVBaseView() override;

    static constexpr int32 kArchiveVersion = 2;
    // Marks the process as embedded, starts the application's services and makes the view;
    // null for an archive UpgradeArchive refuses.
    static ZArchivable* Instantiate(ZMessage* archive);
    // Makes an archive of this class fit to build from: version 2 as it is, an older deep one
    // (version 0 or none) converted; false for another class or any other version.
    static bool UpgradeArchive(ZMessage* archive);
    // Shallow, always: the page's URL, its text mode and encoding.
    status_t Archive(ZMessage* archive, bool deep = true) const override;
    const char* PendingURL() const { return mPendingURL.String(); }

    void MessageReceived(ZMessage* message) override;
    void AttachedToWindow() override;
    void FrameResized(float width, float height) override;

    void NewHTML(const ZString& url, const char* target, bool forceCache, const char* post);

    // The descendant named as the main document view, found with the window locked.
    HTMLView* GetTopHTMLView();
    ZMenu* GetBookmarkMenu() const { return mBookmarkMenu; }
    void SetBookmarkMenu(ZMenu* menu) { mBookmarkMenu = menu; }
    URLView* GetURLView() const { return mURLView; }
    HTMLView* GetHTMLView() const { return mHTMLView; }
    ProgressView* GetProgressView() const { return mProgressView; }
    LinkHistory* GetLinkHistory() { return &mHistory; }

    // The content view a view sits in, found by walking up from it; null outside one.
    static KVBaseView* Enclosing(ZView* view);
    // The location strip's buttons and the window's Go menu follow the history and the
    // main document view's busy state.
    void UpdateControls();

    // HistoryOwner.
    bool HasTopView() override;
    FrameList* ShownFrameset() override;
    void RebuildFrameset(PageHistory* entry) override;
    void OpenInFrame(const char* url, const char* target) override;
    void OpenFromHistory(const char* url) override;
    void HistoryChanged() override;

private:
    void Init(UResourceImp* resource, bool openAsText, uint32 encoding, bool showControls, bool resizable);
    void GoTo(const char* preference);

    LinkHistory mHistory;
    ZMenu* mBookmarkMenu = nullptr;
    HTMLView* mHTMLView = nullptr;
    URLView* mURLView = nullptr;
    ProgressView* mProgressView = nullptr;
    ZString mPendingURL;
    bool mOpenAsText = false;
    float mLastWidth = 0;
    float mLastHeight = 0;
};
