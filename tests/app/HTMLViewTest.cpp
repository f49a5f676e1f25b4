// The document view in a window of its own (offscreen display): what it shows for file:,
// kiravo: and loopback http: pages of each content type, fragments, "javascript:" URLs,
// secure-site warnings, stop, reload and link targets.

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/NetworkSetup.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "document/Document.h"
#include "document/DocumentServices.h"
#include "document/GlyphFactories.h"
#include "foundation/BucketStore.h"
#include "foundation/ResourceServices.h"
#include "foundation/UResourceImp.h"
#include "layout/DocumentGlyph.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/net/SSLTestServer.h"
#include "tests/support/net/TestCertificates.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/interface/WindowRoster.h"

namespace {

std::mutex sRecordLock;
std::vector<std::string> sAlerts;
std::vector<std::string> sSaved;

std::vector<std::string> Alerts()
{
    std::lock_guard<std::mutex> lock(sRecordLock);
    return sAlerts;
}

std::vector<std::string> Saved()
{
    std::lock_guard<std::mutex> lock(sRecordLock);
    return sSaved;
}

class HTMLViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitPrefs();
        StartNetwork();
        DocumentServices services;
        SetGlyphFactories(services);
        InstallDocumentServices(services);
        ResourceServices resources = GetResourceServices();
        resources.getNamedResource = GetNamedResource;
        InstallResourceServices(resources);
        SetSimpleAlertHook([](const char* text) {
            std::lock_guard<std::mutex> lock(sRecordLock);
            sAlerts.push_back(text);
        });
        HTMLViewHooks hooks;
        hooks.saveLink = [](HTMLView*, const char* url) {
            std::lock_guard<std::mutex> lock(sRecordLock);
            sSaved.push_back(url);
        };
        HTMLView::SetHooks(hooks);
    }

    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(sRecordLock);
            sAlerts.clear();
            sSaved.clear();
        }
        mWindow = new HTMLWindow(ZRect(20, 20, 659, 499), nullptr, false, kEncodingFromPrefs, false, true, true);
        mWindow->Show();
    }

    void TearDown() override
    {
        CloseOtherWindows();
        if (mWindow->Lock())
            mWindow->Quit();
    }

    void CloseOtherWindows()
    {
        WindowRoster& roster = WindowRoster::Get();
        for (int32 i = roster.Count() - 1; i >= 0; i--) {
            ZWindow* window = roster.At(i);
            if (window && window != mWindow && window->Lock())
                window->Quit();
        }
    }

    template <typename Read>
    auto WithView(Read read)
    {
        EXPECT_TRUE(mWindow->Lock());
        auto answer = read(mWindow->MainView());
        mWindow->Unlock();
        return answer;
    }

    void Post(ZMessage& message) { mWindow->PostMessage(&message); }

    // Returns once the window has handled the request, so that a wait for the load to end
    // never sees the state from before it began.
    void Open(const std::string& url)
    {
        ZMessage open(kOpenURLMessage);
        open.AddString("url", url.c_str());
        ZMessage handled;
        ASSERT_EQ(Z_OK, ZMessenger(mWindow).SendMessage(&open, &handled));
    }

    // Opens the URL and waits until the view has nothing more to load.
    bool Load(const std::string& url)
    {
        Open(url);
        return Settle();
    }

    bool Settle()
    {
        snooze(20'000);
        return WaitUntil([&] {
            return WithView([](HTMLView* view) { return !view->HasPendingResource() && !view->IsBusy(); });
        });
    }

    std::string Title()
    {
        return WithView([](HTMLView* view) { return std::string(view->Window()->Title()); });
    }
    std::string DocumentURL()
    {
        return WithView([](HTMLView* view) { return std::string(view->GetDocumentURL()); });
    }
    Document* ShownDocument()
    {
        return WithView([](HTMLView* view) { return view->GetDocument(); });
    }

    std::string FileURL(const std::string& path) { return "file://" + path; }

    HTMLWindow* mWindow = nullptr;
    TempDir mSite;
};

TEST_F(HTMLViewTest, ShowsEachKindOfPage)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>A page</TITLE><P>text"));
    ASSERT_TRUE(WriteTestFile(mSite.File("notes.txt"), "just notes"));
    ASSERT_TRUE(WriteTestFile(mSite.File("dot.gif"), std::string("GIF89a\\1\\0\\1\\0\\0\\0\\0;", 14)));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string site = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    struct Case {
        std::string url;
        std::string title;
        std::string imageURL;
    } cases[] = {
        {FileURL(mSite.File("page.html")), "A page", ""},
        {"kiravo:Startup.html", "Welcome to Kiravo", ""},
        {site + "page.html", "A page", ""},
        // Plain text has no title: the window gets the program's name.
        {site + "notes.txt", kApplicationName, ""},
        // An image is shown in a page of its own, titled with its file name.
        {site + "dot.gif", "dot.gif", site + "dot.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(Load(c.url));
        ASSERT_TRUE(WaitUntil([&] { return Title() == c.title; })) << Title();
        EXPECT_EQ(c.url, DocumentURL());
        EXPECT_EQ(c.imageURL, WithView([](HTMLView* view) { return std::string(view->GetImageURL()); }));
        EXPECT_EQ(kStoreComplete, WithView([](HTMLView* view) { return view->GetStatus(); }));
    }
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(HTMLViewTest, ImagePageEscapesItsURL)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("a\"b<i>.gif"), std::string("GIF89a\\1\\0\\1\\0\\0\\0\\0;", 14)));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/a%22b%3Ci%3E.gif";
    ASSERT_TRUE(Load(url));
    ASSERT_TRUE(WaitUntil([&] { return Title() == "a%22b%3Ci%3E.gif"; })) << Title();
    Document* document = ShownDocument();
    ASSERT_NE(nullptr, document);
    // The generated page holds one image and nothing a crafted name could add.
    EXPECT_NE(nullptr, document->GetNextImage(nullptr));
    EXPECT_EQ(nullptr, document->GetNextImage(document->GetNextImage(nullptr)));
}

// The page is parsed while its image is held half sent: the image's end, which its reader
// announces only by quitting, is what finishes the page.
TEST_F(HTMLViewTest, APageIsDoneWhenItsLastImageEnds)
{
    const std::string gif("GIF89a\x01\0\x01\0\0\0\0;", 14);
    const std::string page = "<TITLE>Held</TITLE><IMG SRC=\"dot.gif\">";
    auto head = [](const char* type, size_t length) {
        return std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + type +
               "\r\nConnection: close\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    };
    TempDir gate;
    ScriptedServer server({Reply(head("text/html", page.size()) + page),
        Script({Read(), Send(head("image/gif", gif.size()) + gif.substr(0, 6)), Gate(gate.File("open"), 30),
            Send(gif.substr(6))})});
    Open(server.URL("/page.html"));
    ASSERT_TRUE(WaitUntil([&] { return WithView([](HTMLView* view) { return view->GetStatus(); }) == kStoreLoadingImages; }));
    ASSERT_TRUE(WriteTestFile(gate.File("open"), ""));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(kStoreComplete, WithView([](HTMLView* view) { return view->GetStatus(); }));
    EXPECT_EQ("Held", Title());
}

// A picture whose size never comes holds the layout back for a while only: the page is laid
// out past it once the wait is over, though nothing arrives any more to ask for a pass.
TEST_F(HTMLViewTest, ALayoutWaitingForAPictureGoesOnWhenTheWaitIsOver)
{
    const std::string page = "<TITLE>Held</TITLE>before<IMG SRC=\"held.gif\"><P>after";
    auto head = [](const char* type, size_t length) {
        return std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + type +
               "\r\nConnection: close\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    };
    TempDir gate;
    // The picture's header comes, and then nothing until the test ends.
    ScriptedServer server({Reply(head("text/html", page.size()) + page),
        Script({Read(), Send(head("image/gif", 14) + "GIF89a"), Gate(gate.File("open"), 30), Send("")})});
    Open(server.URL("/page.html"));
    auto laidOutWhole = [&] {
        return WithView([](HTMLView* view) {
            Document* document = view->GetDocument();
            if (!document || !document->Lock())
                return false;
            DocumentGlyph* root = document->GetRootGlyph();
            bool whole = !root->IsOpen() && root->GetLastChild() && root->LastLaidOut() == root->GetLastChild();
            document->Unlock();
            return whole;
        });
    };
    EXPECT_TRUE(WaitUntil(laidOutWhole));
    ASSERT_TRUE(WriteTestFile(gate.File("open"), ""));
}

TEST_F(HTMLViewTest, TypeItCannotShowIsSavedAndThePageStays)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Kept</TITLE>"));
    ASSERT_TRUE(WriteTestFile(mSite.File("archive.zip"), "PK\\3\\4 not shown"));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string site = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    ASSERT_TRUE(Load(site + "page.html"));
    Document* shown = ShownDocument();
    ASSERT_TRUE(Load(site + "archive.zip"));
    EXPECT_EQ(std::vector<std::string>{site + "archive.zip"}, Saved());
    EXPECT_EQ(shown, ShownDocument());
    EXPECT_EQ(site + "page.html", DocumentURL());
}

// Without a way to save it, a reply the view cannot show is named in the window, in place of
// the page, instead of leaving the window as it was without a word.
TEST_F(HTMLViewTest, TypeItCannotShowIsSaidInTheWindowWhenItCannotBeSaved)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Kept</TITLE>"));
    ASSERT_TRUE(WriteTestFile(mSite.File("archive.zip"), "PK\\3\\4 not shown"));
    PythonPeer server("static_http.py", {mSite.Path()});
    std::string site = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    ASSERT_TRUE(Load(site + "page.html"));
    ASSERT_TRUE(WaitUntil([&] { return Title() == "Kept"; }));
    HTMLViewHooks saved = HTMLView::GetHooks();
    HTMLView::SetHooks(HTMLViewHooks());
    bool loaded = Load(site + "archive.zip");
    HTMLView::SetHooks(saved);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(WaitUntil([&] { return Title() == kApplicationName; })) << Title();
    EXPECT_EQ(site + "archive.zip", DocumentURL());
    std::string shown = WithView([](HTMLView* view) {
        Document* document = view->GetDocument();
        std::string text;
        if (document && document->Lock()) {
            text.assign(document->GetTextPool()->GetData(), size_t(document->GetTextLength()));
            document->Unlock();
        }
        return text;
    });
    EXPECT_NE(std::string::npos, shown.find(kFileCannotBeOpenedError)) << shown;
    EXPECT_TRUE(Saved().empty());
}

// The built-in start page is also the default home page: it never claims that a home page
// failed to open.
TEST_F(HTMLViewTest, TheStartPageDoesNotClaimTheHomePageFailed)
{
    ASSERT_TRUE(Load("kiravo:Startup.html"));
    std::string shown = WithView([](HTMLView* view) {
        Document* document = view->GetDocument();
        std::string text;
        if (document && document->Lock()) {
            text.assign(document->GetTextPool()->GetData(), size_t(document->GetTextLength()));
            document->Unlock();
        }
        return text;
    });
    EXPECT_NE(std::string::npos, shown.find("Welcome")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("because the home page could not be opened")) << shown;
}

TEST_F(HTMLViewTest, FailedLoadShowsItsErrorAndThePageStays)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Kept</TITLE>"));
    ASSERT_TRUE(Load(FileURL(mSite.File("page.html"))));
    PythonPeer closed("static_http.py", {mSite.Path()});
    int port = closed.Port();
    closed.Stop();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/gone.html";
    ASSERT_TRUE(Load(url));
    ASSERT_EQ(1u, Alerts().size());
    EXPECT_NE(std::string::npos, Alerts()[0].find("127.0.0.1")) << Alerts()[0];
    EXPECT_EQ(FileURL(mSite.File("page.html")), DocumentURL());
    EXPECT_EQ(kStoreFailed, WithView([](HTMLView* view) { return view->GetStatus(); }));
}

TEST_F(HTMLViewTest, FragmentsOfTheShownPageOnlyScroll)
{
    std::string tall = "<TITLE>Tall</TITLE>";
    for (int i = 0; i < 200; i++)
        tall += "<P>line " + std::to_string(i);
    tall += "<A NAME=end>end</A>";
    // Room below the anchor, so the view can scroll it to the top.
    for (int i = 0; i < 100; i++)
        tall += "<P>more " + std::to_string(i);
    ASSERT_TRUE(WriteTestFile(mSite.File("tall.html"), tall));
    std::string url = FileURL(mSite.File("tall.html"));
    ASSERT_TRUE(Load(url));
    Document* shown = ShownDocument();
    float top = WithView([](HTMLView* view) {
        view->GetDocument()->Lock();
        float answer = view->GetDocument()->GetFragmentTop("end");
        view->GetDocument()->Unlock();
        return answer;
    });
    ASSERT_GT(top, 1000);
    for (const std::string& link : {url + "#end", std::string("#end")}) {
        SCOPED_TRACE(link);
        WithView([](HTMLView* view) {
            view->ScrollTo(ZPoint(0, 0));
            return 0;
        });
        Open(link);
        // The view stands 20 pixels above the anchor once the worker has scrolled there.
        ASSERT_TRUE(WaitUntil([&] {
            // Scroll positions are whole pixels.
            return WithView([&](HTMLView* view) {
                return std::abs(view->Bounds().top - (top - HTMLView::kFragmentMargin)) <= 1;
            });
        })) << WithView([](HTMLView* view) { return view->Bounds().top; }) << " anchor " << top;
        EXPECT_EQ(shown, ShownDocument());
        EXPECT_STREQ("", WithView([](HTMLView* view) { return view->GetFragment(); }));
    }
}

// Each new page starts at its top, whatever the page before it was scrolled to.
TEST_F(HTMLViewTest, ANewPageStartsAtItsTop)
{
    std::string tall = "<TITLE>Tall</TITLE>";
    for (int i = 0; i < 300; i++)
        tall += "<P>line " + std::to_string(i);
    ASSERT_TRUE(WriteTestFile(mSite.File("a.html"), tall));
    ASSERT_TRUE(WriteTestFile(mSite.File("b.html"), tall));
    auto top = [&] { return WithView([](HTMLView* view) { return view->Bounds().top; }); };
    auto scrollDown = [&] {
        WithView([](HTMLView* view) {
            view->ScrollTo(ZPoint(0, 2000));
            return 0;
        });
        ASSERT_GT(top(), 1000);
    };
    ASSERT_TRUE(Load(FileURL(mSite.File("a.html"))));
    scrollDown();
    ASSERT_TRUE(Load(FileURL(mSite.File("b.html"))));
    EXPECT_EQ(0, top());
    scrollDown();
    ASSERT_TRUE(Load(FileURL(mSite.File("a.html"))));
    EXPECT_EQ(0, top());
}

// A page as wide as the view, or narrower, gets no horizontal scroll bar; one wider does.
TEST_F(HTMLViewTest, AHorizontalScrollBarOnlyWhenThePageOverflows)
{
    struct Case {
        const char* name;
        std::string html;
        bool bar;
    } cases[] = {
        {"short text", "<TITLE>T</TITLE><P>a few words", false},
        {"a rule", "<TITLE>T</TITLE><P>text<HR><P>more", false},
        {"a full-width table", "<TITLE>T</TITLE><TABLE WIDTH=100% BORDER=1><TR><TD>cell<TD>cell</TABLE>", false},
        {"a long tall page", "<TITLE>T</TITLE>" + std::string(2000, ' ') + [] {
            std::string text;
            for (int i = 0; i < 200; i++)
                text += "<P>line of text " + std::to_string(i);
            return text;
        }(), false},
        {"a wide picture", "<TITLE>T</TITLE><IMG SRC=x.gif WIDTH=2000 HEIGHT=20>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), c.html));
        ASSERT_TRUE(Load(FileURL(mSite.File("page.html"))));
        // The bars follow the layout on the worker's next step.
        snooze(100'000);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(c.bar, WithView([](HTMLView* view) { return view->Bar(Z_HORIZONTAL) != nullptr; }));
    }
}

TEST_F(HTMLViewTest, LongFragmentNamesAreCut)
{
    // A name longer than the view keeps is cut to its first 255 bytes, and finds the anchor
    // named by them.
    std::string kept(HTMLView::kFragmentBytes - 1, 'x');
    std::string page = "<TITLE>Page</TITLE>";
    for (int i = 0; i < 200; i++)
        page += "<P>line " + std::to_string(i);
    page += "<A NAME=" + kept + ">here</A>";
    for (int i = 0; i < 100; i++)
        page += "<P>more " + std::to_string(i);
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), page));
    ASSERT_TRUE(Load(FileURL(mSite.File("page.html"))));
    Open(FileURL(mSite.File("page.html")) + "#" + kept + std::string(1000, 'y'));
    EXPECT_TRUE(WaitUntil([&] { return WithView([](HTMLView* view) { return view->Bounds().top > 1000; }); }));
}

TEST_F(HTMLViewTest, PageWhoseFragmentIsMissingStillRefreshes)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("a.html"),
        "<META HTTP-EQUIV=Refresh CONTENT=\"0; URL=b.html\"><TITLE>A</TITLE>"));
    ASSERT_TRUE(WriteTestFile(mSite.File("b.html"), "<TITLE>B</TITLE>"));
    Open(FileURL(mSite.File("a.html")) + "#nowhere");
    EXPECT_TRUE(WaitUntil([&] { return DocumentURL() == FileURL(mSite.File("b.html")); })) << DocumentURL();
}

TEST_F(HTMLViewTest, JavaScriptURLsNeverLoad)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Page</TITLE>"));
    // Without a document nothing runs and nothing loads.
    for (const char* url : {"javascript:alert(1)", "JavaScript:/void(0)"}) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(Load(url));
        EXPECT_EQ("", DocumentURL());
        EXPECT_EQ(nullptr, ShownDocument());
    }
    ASSERT_TRUE(Load(FileURL(mSite.File("page.html"))));
    Document* shown = ShownDocument();
    ASSERT_TRUE(Load("JAVASCRIPT:void(0)"));
    EXPECT_EQ(shown, ShownDocument());
    EXPECT_EQ(FileURL(mSite.File("page.html")), DocumentURL());
}

TEST_F(HTMLViewTest, EnteringASecureSiteWarnsAndAFailedLoadLeavesTheViewInsecure)
{
    ASSERT_TRUE(gPreferences.GetBool("SSLEnterWarning", false));
    PythonPeer closed("static_http.py", {mSite.Path()});
    int port = closed.Port();
    closed.Stop();
    std::string url = "HTTPS://127.0.0.1:" + std::to_string(port) + "/";
    ASSERT_TRUE(Load(url));
    std::vector<std::string> alerts = Alerts();
    ASSERT_GE(alerts.size(), 2u);
    EXPECT_EQ(kWarningEnteringSSL, alerts[0]);
    EXPECT_FALSE(WithView([](HTMLView* view) { return view->IsSecure(); }));
    // Still not on a secure page: the next attempt warns again.
    ASSERT_TRUE(Load(url));
    EXPECT_EQ(kWarningEnteringSSL, Alerts()[alerts.size()]);
}

TEST_F(HTMLViewTest, SecureSiteWarningsOnEnteringAndLeaving)
{
    TestCA ca;
    ASSERT_TRUE(ca.IsValid());
    TestCertificate certificate = ca.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    ScopedTrust trust(ca.CertFile());
    SSLTestServer secure(certificate.certFile, certificate.keyFile, {"-WWW"});
    ASSERT_TRUE(WriteTestFile(secure.Folder().File("page.html"), "<TITLE>Secure</TITLE>"));
    ASSERT_TRUE(secure.Start()) << secure.Log();
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Plain</TITLE>"));
    PythonPeer plain("static_http.py", {mSite.Path()});
    std::string https = "https://127.0.0.1:" + std::to_string(secure.Port()) + "/page.html";
    std::string http = "http://127.0.0.1:" + std::to_string(plain.Port()) + "/page.html";
    struct Step {
        std::string url;
        const char* alert;  // the warning this load adds, or null
        bool secure;
    } steps[] = {
        {http, nullptr, false},
        {https, kWarningEnteringSSL, true},
        {https, nullptr, true},  // already on a secure site
        {http, kWarningLeavingSSL, false},
    };
    size_t alerts = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.url);
        ASSERT_TRUE(Load(step.url));
        EXPECT_EQ(step.url, DocumentURL());
        std::vector<std::string> shown = Alerts();
        ASSERT_EQ(alerts + (step.alert ? 1 : 0), shown.size());
        if (step.alert) {
            EXPECT_EQ(step.alert, shown.back());
        }
        alerts = shown.size();
        EXPECT_EQ(step.secure, WithView([](HTMLView* view) { return view->IsSecure(); }));
    }
}

TEST_F(HTMLViewTest, StopDropsTheLoadInProgress)
{
    // A server that answers nothing for a while.
    ScriptedServer server({R"([{"read": "request"}, {"hold": 5}])"});
    Open(server.URL("/slow.html"));
    ASSERT_TRUE(WaitUntil([&] { return WithView([](HTMLView* view) { return view->HasPendingResource(); }); }));
    ZMessage stop(kStopCommand);
    Post(stop);
    ASSERT_TRUE(Settle());
    EXPECT_EQ("", DocumentURL());
    EXPECT_TRUE(Alerts().empty());
}

// A Stop that reaches the view after the transfer has switched to the cached copy but before
// the view has heard so (its 'Rswt' waits behind the window's lock) lets go of what the switch
// moved to the copy, and frees nothing twice.
TEST_F(HTMLViewTest, AStopBetweenASwitchToTheCachedCopyAndItsNoticeLetsGoOfTheCopy)
{
    struct CacheInUse {
        CacheInUse() { UseTestCache(1); }
        ~CacheInUse()
        {
            ResourceServices services = GetResourceServices();
            services.cache = nullptr;
            InstallResourceServices(services);
        }
    } cacheInUse;
    TempDir gate;
    ScriptedServer server({Script({Read(), Gate(gate.File("open"), 15), Send("HTTP/1.1 304 Not Modified\r\n\r\n")})});
    std::string url = server.URL("/cached.html");
    std::string page = "<TITLE>Cached</TITLE>";
    auto* store = new BucketStore;
    store->Write(page.data(), long(page.size()));
    store->Flush(kStoreComplete);
    auto* copy = new UResourceImp(url.c_str(), store, nullptr, nullptr);
    copy->SetContentType("text/html");
    copy->SetContentLength(long(page.size()));
    copy->SetLastModified(1'600'000'000);
    TestCache().CacheOnDisk(copy);
    TestCache().Add(copy);
    copy->SetUpToDate(false);
    int32 held = copy->GetRefCount();

    Open(url);
    ASSERT_TRUE(WaitUntil([&] { return WithView([](HTMLView* view) { return view->HasPendingResource(); }); }));
    ASSERT_TRUE(mWindow->Lock());
    ASSERT_TRUE(WriteTestFile(gate.File("open"), ""));
    // Besides the transfer's lookup, the copy takes on the view's listener and reference.
    bool switched = WaitUntil([&] { return copy->GetRefCount() >= held + 2; });
    mWindow->MainView()->StopCommand();
    mWindow->Unlock();
    ASSERT_TRUE(switched) << "the transfer never switched to the copy";
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(WaitUntil([&] { return copy->GetRefCount() == held; })) << copy->GetRefCount() << " counts left";
    EXPECT_EQ("", DocumentURL());
}

TEST_F(HTMLViewTest, ReloadFetchesThePageAgain)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>First</TITLE>"));
    ASSERT_TRUE(Load(FileURL(mSite.File("page.html"))));
    ASSERT_TRUE(WaitUntil([&] { return Title() == "First"; }));
    ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>Second</TITLE>"));
    ZMessage reload(kReloadPageMessage);
    mWindow->PostMessage(&reload, mWindow->MainView());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(WaitUntil([&] { return Title() == "Second"; })) << Title();
}

TEST_F(HTMLViewTest, LinkTargetsChooseTheView)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("a.html"), "<TITLE>A</TITLE>"));
    ASSERT_TRUE(WriteTestFile(mSite.File("b.html"), "<TITLE>B</TITLE>"));
    ASSERT_TRUE(Load(FileURL(mSite.File("a.html"))));
    struct Case {
        const char* target;
        bool newWindow;
    } cases[] = {{"", false}, {"_self", false}, {"_top", false}, {"_parent", false}, {"_blank", true}, {"elsewhere", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(Load(FileURL(mSite.File("a.html"))));
        int32 before = WindowRoster::Get().Count();
        WithView([&](HTMLView* view) {
            view->OpenLink(ZString(FileURL(mSite.File("b.html")).c_str()), c.target, nullptr, nullptr);
            return 0;
        });
        ASSERT_TRUE(Settle());
        if (c.newWindow) {
            EXPECT_TRUE(WaitUntil([&] { return WindowRoster::Get().Count() == before + 1; }));
            EXPECT_EQ(FileURL(mSite.File("a.html")), DocumentURL());
        } else {
            EXPECT_TRUE(WaitUntil([&] { return DocumentURL() == FileURL(mSite.File("b.html")); })) << DocumentURL();
            EXPECT_EQ(before, WindowRoster::Get().Count());
        }
        CloseOtherWindows();
        ASSERT_TRUE(WaitUntil([&] { return WindowRoster::Get().Count() == 1; }));
    }
}

}  // namespace

// A page's background sound is fetched and handed to the song player once whole, with its
// loop flag; the song stops when the page goes. A page from the network never plays a file
// of the user's.
TEST_F(HTMLViewTest, ABackgroundSongPlaysWithItsPageAndStopsWhenItGoes)
{
    static std::mutex sSongLock;
    static std::vector<std::string> sSongs;
    HTMLViewHooks saved = HTMLView::GetHooks();
    HTMLViewHooks hooks = saved;
    hooks.playSong = [](UResourceImp* sound, bool loop) {
        std::lock_guard<std::mutex> lock(sSongLock);
        sSongs.push_back(std::string("play ") + sound->GetURL() + (loop ? " loop" : " once"));
    };
    hooks.stopSong = [] {
        std::lock_guard<std::mutex> lock(sSongLock);
        sSongs.push_back("stop");
    };
    HTMLView::SetHooks(hooks);
    auto reply = [](const char* type, const std::string& body) {
        return Reply(std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + type +
                     "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    };
    const std::string song("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);
    ScriptedServer server({reply("text/html", "<TITLE>Song</TITLE><BGSOUND SRC=\"song.mid\" LOOP=-1>words"),
        reply("audio/midi", song),
        reply("text/html", "<TITLE>Local</TITLE><BGSOUND SRC=\"file:///etc/hostname\">words")});
    ASSERT_TRUE(Load(server.URL("/page.html")));
    auto songs = [] {
        std::lock_guard<std::mutex> lock(sSongLock);
        return sSongs;
    };
    EXPECT_TRUE(WaitUntil([&] { return !songs().empty(); })) << "the song was never played";
    ASSERT_TRUE(Load(server.URL("/local.html")));
    EXPECT_EQ("Local", Title());
    snooze(100'000);
    EXPECT_EQ(songs(), (std::vector<std::string>{"play " + server.URL("/song.mid") + " loop", "stop"}));
    HTMLView::SetHooks(saved);
}

// A form sent by GET to a local page, as a documentation's search box sends it, opens that
// page with the query in its address.
TEST_F(HTMLViewTest, AFormSentToALocalPageOpensIt)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("search.html"), "<TITLE>Search</TITLE>results"));
    std::string url = FileURL(mSite.File("search.html")) + "?q=getenv&area=default";
    ZMessage open(kOpenURLMessage);
    open.AddString("url", url.c_str());
    open.AddBool("isForm", true);
    ZMessage handled;
    ASSERT_EQ(Z_OK, ZMessenger(mWindow).SendMessage(&open, &handled));
    ASSERT_TRUE(Settle());
    EXPECT_EQ("Search", Title());
    EXPECT_EQ(url, DocumentURL());
    std::lock_guard<std::mutex> lock(sRecordLock);
    EXPECT_TRUE(sAlerts.empty()) << sAlerts.front();
}
