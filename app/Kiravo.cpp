#include "app/Kiravo.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/BackgroundSongs.h"
#include "app/BookmarkFile.h"
#include "app/BookmarkMenus.h"
#include "app/CacheSetup.h"
#include "app/CookieAlert.h"
#include "app/FontSettingsLink.h"
#include "app/FontSubstitutionSetup.h"
#include "app/HistoryMenus.h"
#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/ListingSetup.h"
#include "app/NetworkSetup.h"
#include "app/NetworkStores.h"
#include "app/PasswordWindow.h"
#include "app/Preferences.h"
#include "app/ScriptSetup.h"
#include "app/Strings.h"
#include "app/WindowHooks.h"
#include "document/AdFilter.h"
#include "document/DocumentServices.h"
#include "document/GlyphFactories.h"
#include "foundation/FileSystemHTML.h"
#include "foundation/FolderWatcher.h"
#include "foundation/ResourceServices.h"
#include "foundation/URLEscape.h"
#include "foundation/URLParser.h"
#include "foundation/URLValidate.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "images/Image.h"
#include "images/ImageServices.h"
#include "net/BasicAuthFolder.h"
#include "net/ConnectionManager.h"
#include "net/PasswordDialog.h"
#include "net/TrafficDump.h"
#include "platform/OffscreenBitmaps.h"
#include "platform/ZelFormControls.h"
#include "platform/ZelImageServices.h"
#include "platform/ZelPixels.h"
#include "zel/interface/Screen.h"
#include "zel/kernel/OS.h"
#include "zel/interface/WindowRoster.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"

namespace {

bool sInitialised = false;

constexpr bigtime_t kWindowsEndTime = 5'000'000;
constexpr bigtime_t kWindowsPoll = 10'000;
constexpr float kMinimumWidth = 384;
constexpr float kMinimumHeight = 128;
constexpr char kErrorPageURL[] = "http://kiravo.invalid/error";
constexpr char kShownTypes[][12] = {"image/jpeg", "image/gif", "text/text", "text/html", "text/plain", "image/jpg",
    "image/png"};

bool IsShownType(const char* type)
{
    for (const char* shown : kShownTypes) {
        if (strstr(type, shown))
            return true;
    }
    return false;
}

void InstallDocumentLayer()
{
    DocumentServices services;
    services.getBoolPreference = [](const char* key, bool fallback) { return gPreferences.GetBool(key, fallback); };
    services.searchableIndexText = kSearchableIndexText;
    services.matchFontFace = MatchFontFace;
    services.searchableKeywordsText = kSearchableKeywordsText;
    services.referenceManager = [](ConnectionManager* manager, int32 delta) {
        if (delta > 0)
            manager->Reference();
        else
            manager->Dereference();
    };
    SetGlyphFactories(services);
    InstallFormControls(services, {kSubmitButtonTitle, kResetButtonTitle, kGenericButtonTitle});
    InstallDocumentServices(services);
}

// The platform's one set of pixel services: a picture decoded whole into a bitmap must stay
// the platform's pixels, or the window's port has nothing it can draw.
void InstallImageLayer()
{
    InstallImageServices(ZelImageServices([] { return gPreferences.GetBool("ShowAnimations", true); }));
}

// The document views' shared state: whether pages are drawn through offscreen bitmaps. An
// automatic setting is decided once and kept.
void InitDocumentViews()
{
    system_info machine;
    get_system_info(&machine);
    int32 setting = OffscreenBitmaps::Init(gPreferences.GetInt32("DrawOffscreen", OffscreenBitmaps::kDrawAutomatic),
        machine);
    gPreferences.ReplaceInt32("DrawOffscreen", setting);
}

void InstallNamedResources()
{
    ResourceServices services = GetResourceServices();
    services.getNamedResource = GetNamedResource;
    InstallResourceServices(services);
}

ZRect DefaultFrame()
{
    ZRect frame = gPreferences.GetRect("DefaultBrowserWindowRect", ZRect(50, 50, 690, 530));
    PositionWindowRect(&frame);
    if (frame.Width() < kMinimumWidth)
        frame.left -= kMinimumWidth - frame.Width();
    if (frame.Height() < kMinimumHeight)
        frame.top -= kMinimumHeight - frame.Height();
    return frame;
}

}  // namespace

Kiravo::Kiravo() : ZApplication(kApplicationSig) {}

Kiravo::~Kiravo() = default;

void Kiravo::Init()
{
    if (sInitialised)
        return;
    sInitialised = true;
    ReadVersionStrings();
    // An alert installed before start-up (a test's, a tool's) is kept.
    if (!GetSimpleAlertHook())
        SetSimpleAlertHook(ShowSimpleAlertWindow);
    ThreadRegistry::InstallHooks();
    InstallDiskCache();
    static FontSettingsLink fontLink;
    SetFontPrefsLink(&fontLink);
    InitPrefs();
    InstallNamedResources();
    InstallListingPages();
    // Without its folder the filter has no rules and pages are shown unfiltered.
    AdFilter::Init(ZApplication::Current(), kApplicationSig);
    StartFontSubstitution(ZApplication::Current());
    StartHistory(ZApplication::Current());
    StartBookmarks(ZApplication::Current());
    StartNetwork();
    StartNetworkStores(ZApplication::Current(), gPreferences.GetString("CacheLocation", "").String());
    InstallPasswordWindow();
    InstallCookieAlert();
    StartDiskCache();
    InstallImageLayer();
    Image::Open();
    InstallDocumentLayer();
    srand(unsigned(time(nullptr)));
    if (!gConnectionMgr)
        gConnectionMgr = new ConnectionManager;
    InitDocumentViews();
    InstallWindowHooks();
    InstallSongHooks();
    StartScripts();
}

void Kiravo::QuitSequence()
{
    // Each window ends on its own thread, and its views stop their workers as they go.
    for (bigtime_t waited = 0; HTMLWindow::CountLiveWindows() > 0 && waited < kWindowsEndTime;
         waited += kWindowsPoll)
        snooze(kWindowsPoll);
    if (sInitialised)
        WritePrefs();
    // Threads still at work are stopped before the services they use are closed.
    KillThreads();
    Cleanup();
}

void Kiravo::Cleanup()
{
    if (!sInitialised)
        return;
    // No new question opens while the stores close.
    PasswordDialog::Install(nullptr);
    SetCookieQuestion(nullptr);
    StopNetworkStores();
    Image::Close();
    CloseDiskCache();
    StopNetwork();
    OffscreenBitmaps::Cleanup();
    AdFilter::Shutdown();
    StopFontSubstitution();
    StopBookmarks();
    StopHistory();
    // Every script thread has been killed by now, so no script still runs in the engine.
    StopScripts();
}

void Kiravo::ReadyToRun()
{
    Init();
    if (mWindowOpened)
        return;
    if (!NewWindow())
        NewWindowFromURL(ZString(kDefaultStartupURL), kEncodingFromPrefs, nullptr, false, true, nullptr, true);
}

ZString Kiravo::ArgumentToURL(const char* argument)
{
    ZString url(argument);
    if (url.FindFirst("://") >= 0)
        return url;
    ZString path;
    if (argument[0] != '/') {
        char directory[1024];
        if (getcwd(directory, sizeof directory))
            path << directory << "/";
    }
    path << argument;
    // A name holding '#', '?' or ';' is all name when the file is there; otherwise those
    // characters keep their meaning in a URL (a fragment after the page's path).
    if (access(path.String(), F_OK) == 0)
        EscapeFilePath(path);
    else
        EscapeURL(path);
    url = "file://";
    url << path;
    return url;
}

void Kiravo::OpenArgument(const char* argument)
{
    // A bookmark file opens the page it names; one that names none opens nothing.
    ZString bookmarked;
    if (strstr(argument, "://") == nullptr && ReadBookmarkFileURL(argument, bookmarked)) {
        if (!bookmarked.IsEmpty() &&
            NewWindowFromURL(bookmarked, kEncodingFromPrefs, nullptr, false, true, nullptr, true))
            mWindowOpened = true;
        return;
    }
    if (NewWindowFromURL(ArgumentToURL(argument), kEncodingFromPrefs, nullptr, false, true, nullptr, true))
        mWindowOpened = true;
}

void Kiravo::ArgvReceived(int32 argc, char** argv)
{
    Init();
    for (int32 i = 1; i < argc; i++) {
        if (strcasecmp(argv[i], kEZDebugOption) == 0)
            gEZDebug = true;
        else if (strcasecmp(argv[i], kDumpDataOption) == 0) {
            gDumpData = true;
            TrafficDump::SetEnabled(true);
        } else
            OpenArgument(argv[i]);
    }
}

void Kiravo::RefsReceived(ZMessage* message)
{
    Init();
    entry_ref ref;
    for (int32 i = 0; message->FindRef("refs", i, &ref) == Z_OK; i++) {
        ZEntry entry(&ref, ZTraverse::Yes);
        ZString url;
        ZPath path;
        if (entry.InitCheck() == Z_OK && entry.GetPath(&path) == Z_OK && ReadBookmarkFileURL(path.Path(), url)) {
            if (url.IsEmpty())
                continue;
        } else if (entry.InitCheck() != Z_OK || !entry.IsFile() || FileRefToURL(entry, url) != Z_OK) {
            continue;
        }
        mWindowOpened = true;
        NewWindowFromURL(url, kEncodingFromPrefs, nullptr, false, true, nullptr, true);
    }
}

void Kiravo::MessageReceived(ZMessage* message)
{
    Init();
    if (mThreads.HandleMessage(message))
        return;
    switch (message->what) {
        case kOpenRequestMessage: {
            ZString url;
            message->FindString("zel:url", &url);
            // Another application's request never runs script in a page.
            if (strncasecmp(url.String(), "javascript:", 11) != 0)
                OpenArgument(url.String());
            mWindowOpened = true;
            LastWindowCheck(message);
            break;
        }
        case kOpenURLMessage: {
            ZString url;
            message->FindString("url", &url);
            if (strncasecmp(url.String(), "javascript:", 11) != 0)
                OpenArgument(url.String());
            break;
        }
        case kFolderFileAdded:
        case kFolderFileChanged:
        case kFolderFileRemoved: HandFolderNotice(message); break;
        case kReloadAllMessage: ReloadAllWindows(); break;
        case kWritePrefsMessage: WritePrefs(); break;
        case kWindowClosedMessage: LastWindowCheck(message); break;
        default: ZApplication::MessageReceived(message);
    }
}

// Every folder store sees every notice and acts only on those that name it.
void Kiravo::HandFolderNotice(ZMessage* notice)
{
    AdFilter::FolderWatcherMsg(notice);
    if (gBasicAuthFolder)
        gBasicAuthFolder->MessageReceived(notice);
    HandFontSubstitutionNotice(notice);
    HandHistoryNotice(notice);
    HandBookmarkNotice(notice);
}

void Kiravo::LastWindowCheck(const ZMessage* message)
{
    if (gRunningAsEmbrel)
        return;
    // Not the roster: a closing window says so before it leaves the roster, so two windows
    // closing at once could each find the other still there, and nobody would quit. A window
    // counts itself out before it says it closed.
    if (HTMLWindow::CountLiveWindows() > 0)
        return;
    bool fullScreen = false;
    if (gPreferences.GetBool("SaveWindowPos", false) && message->FindBool("FullScreen", &fullScreen) == Z_OK)
        gPreferences.ReplaceBool("FullScreen", fullScreen);
    PostMessage(Z_QUIT_REQUESTED);
}

bool Kiravo::QuitRequested()
{
    if (mQuitAsked)
        return true;
    // The windows are asked, never locked from here: a window may be waiting for the main
    // thread (the display's events) while it holds its lock. The last browser window to
    // close asks the application again ('Wcls'), and then it quits.
    // Browser windows are counted by their own count, never found in the roster: a window
    // that has counted itself out and said so may still be in the roster while it ends, and
    // its notice will not come again.
    WindowRoster& roster = WindowRoster::Get();
    for (int32 i = roster.Count() - 1; i >= 0; i--) {
        if (ZWindow* window = roster.At(i))
            window->PostMessage(Z_QUIT_REQUESTED);
    }
    mQuitAsked = true;
    return HTMLWindow::CountLiveWindows() == 0;
}

ZWindow* Kiravo::NewWindow()
{
    ZString home = gPreferences.GetString("DefaultURL", "");
    bool fullScreen = gPreferences.GetBool("FullScreen", false);
    if (!home.IsEmpty())
        return NewWindowFromURL(home, kEncodingFromPrefs, nullptr, fullScreen, true, nullptr, true);
    NewWindowOptions options;
    options.fullScreen = fullScreen;
    return NewWindowFromResource(nullptr, kEncodingFromPrefs, options);
}

ZWindow* Kiravo::NewWindowFromURL(const ZString& url, uint32 encoding, const char* formData, bool fullScreen,
    bool showControls, const ZRect* frame, bool resizable)
{
    ZString address(url);
    if (!address.IsEmpty() && !ValidateURL(address))
        return nullptr;
    URLParser parser;
    parser.SetURL(address.String());
    NewWindowOptions options;
    options.fullScreen = fullScreen;
    options.showControls = showControls;
    options.frame = frame;
    options.resizable = resizable;
    if (parser.Scheme() == kFileScheme) {
        ZString errorText;
        UResourceImp* resource =
            GetUResource(gConnectionMgr, address, errorText, ForceCache::No, nullptr, nullptr, nullptr);
        if (!resource) {
            SimpleAlert(errorText.String());
            return nullptr;
        }
        return NewWindowFromResource(resource, encoding, options);
    }
    // Shown once the open request is queued behind it.
    options.show = false;
    auto* window = static_cast<HTMLWindow*>(NewWindowFromResource(nullptr, encoding, options));
    if (!window)
        return nullptr;
    ZMessage open(kOpenURLMessage);
    open.AddString("url", address);
    if (formData && *formData) {
        open.AddBool("isForm", true);
        open.AddString("post", formData);
    }
    window->PostMessage(&open);
    window->Show();
    return window;
}

ZWindow* Kiravo::NewWindowFromResource(UResourceImp* resource, uint32 encoding, const NewWindowOptions& options)
{
    if (resource && resource->GetContentType() && *resource->GetContentType() &&
        !IsShownType(resource->GetContentType())) {
        resource->RefCount(-1);
        SimpleAlert(kFileCannotBeOpenedError);
        return nullptr;
    }
    ZRect windowFrame = options.frame ? *options.frame : DefaultFrame();
    auto* window = new HTMLWindow(windowFrame, resource, options.textOnly, encoding, options.fullScreen,
        options.showControls, options.resizable);
    if (options.show)
        window->Show();
    else
        window->Run();
    return window;
}

ZWindow* Kiravo::NewWindowFromError(const char* title, const char* message, uint32 encoding)
{
    ZString page("<HTML><TITLE>");
    page << kApplicationName << "</TITLE></HEAD><BODY><H1>" << EscapeHTML(title ? title : "").c_str()
         << "</H1><HR>" << EscapeHTML(message ? message : "").c_str() << "<HR></BODY>";
    UResourceImp* resource = NewResourceFromData(page.String(), page.Length(), ZString(kErrorPageURL),
        ZString("text/html"), nullptr);
    return NewWindowFromResource(resource, encoding, NewWindowOptions());
}

void Kiravo::ReloadAllWindows()
{
    WindowRoster& roster = WindowRoster::Get();
    for (int32 i = 0; i < roster.Count(); i++) {
        if (ZWindow* window = roster.At(i))
            window->PostMessage('RlVw');
    }
}
