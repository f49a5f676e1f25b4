// The location and history objects: a URL's parts read and set, navigations a page may not
// start, reload and replace, and moves through the window's history.

#include <gtest/gtest.h>

#include "script/LocationParts.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

TEST(LocationParts, SplitAsScriptsReadThem)
{
    struct Case {
        const char* href;
        const char* protocol;
        const char* hostname;
        const char* port;
        const char* host;
        const char* pathname;
        const char* search;
        const char* hash;
    } cases[] = {
        {"http://www.site.test:8080/a/b.html?x=1&y=2#top", "http:", "www.site.test", "8080", "www.site.test:8080",
            "/a/b.html", "?x=1&y=2", "#top"},
        {"http://www.site.test/", "http:", "www.site.test", "80", "www.site.test:80", "/", "", ""},
        {"https://secure.test/pay", "https:", "secure.test", "443", "secure.test:443", "/pay", "", ""},
        {"ftp://user:pw@files.test/pub/", "ftp:", "files.test", "21", "files.test:21", "/pub/", "", ""},
        {"file:///home/ann/page.html#n", "file:", "", "", "", "/home/ann/page.html", "", "#n"},
        {"kiravo:start", "kiravo:", "", "", "", "start", "", ""},
        {"mailto:ann@site.test", "mailto:", "", "", "", "ann@site.test", "", ""},
        {"", "", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        LocationParts parts = SplitLocation(c.href);
        EXPECT_STREQ(parts.protocol.String(), c.protocol) << c.href;
        EXPECT_STREQ(parts.hostname.String(), c.hostname) << c.href;
        EXPECT_STREQ(parts.port.String(), c.port) << c.href;
        EXPECT_STREQ(parts.host.String(), c.host) << c.href;
        EXPECT_STREQ(parts.pathname.String(), c.pathname) << c.href;
        EXPECT_STREQ(parts.search.String(), c.search) << c.href;
        EXPECT_STREQ(parts.hash.String(), c.hash) << c.href;
        // The href must come back unchanged, so the default port filled in for port and host must
        // not leak into it.
        EXPECT_STREQ(parts.href.String(), c.href);
    }
}

// Each row replaces one part and expects the others to stay as they were. Search and hash take a
// value with or without their leading mark, and an empty hash drops the "#" as well. Port 80 on an
// http URL leaves the text altogether, while a host given without a port keeps the old 8080. A
// port that isn't a number, an empty protocol and a name that isn't a replaceable part, such as
// "href" or "target", are refused with an empty result.
TEST(LocationParts, OnePartReplaced)
{
    // The base has an explicit port that isn't the default, a query and a hash, so a replacement
    // that loses or reorders a neighbouring part shows in the result.
    const char* base = "http://www.site.test:8080/a/b.html?x=1#top";
    struct Case {
        const char* href;
        const char* part;
        const char* value;
        const char* result;  // "" when refused
    } cases[] = {
        {base, "hash", "end", "http://www.site.test:8080/a/b.html?x=1#end"},
        {base, "hash", "#end", "http://www.site.test:8080/a/b.html?x=1#end"},
        {base, "hash", "", "http://www.site.test:8080/a/b.html?x=1"},
        {base, "search", "?q=2", "http://www.site.test:8080/a/b.html?q=2#top"},
        {base, "search", "q=2", "http://www.site.test:8080/a/b.html?q=2#top"},
        {base, "pathname", "/c.html", "http://www.site.test:8080/c.html?x=1#top"},
        {base, "hostname", "other.test", "http://other.test:8080/a/b.html?x=1#top"},
        {base, "port", "9090", "http://www.site.test:9090/a/b.html?x=1#top"},
        {base, "port", "80", "http://www.site.test/a/b.html?x=1#top"},
        {base, "port", "http", ""},
        {base, "host", "h.test:81", "http://h.test:81/a/b.html?x=1#top"},
        {base, "host", "h.test", "http://h.test:8080/a/b.html?x=1#top"},
        {base, "host", "h.test:x", ""},
        {base, "protocol", "https:", "https://www.site.test:8080/a/b.html?x=1#top"},
        // A default port moves with the scheme.
        {"http://www.site.test/", "protocol", "https", "https://www.site.test/"},
        {base, "protocol", "", ""},
        {base, "href", "x", ""},
        {base, "target", "_top", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ReplaceLocationPart(c.href, c.part, c.value).String(), c.result) << c.part << "=" << c.value;
}

// The schemes of both ends decide. From http, https or ftp, a file or kiravo target is refused,
// and "FILE:" counts as "file:" whatever its case. Local pages may go to either kind, and a target
// without a scheme passes because it names no local page by itself.
TEST(LocationParts, ANetworkPageNeverLeadsToLocalPages)
{
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://a.test/", "http://b.test/", true},
        {"http://a.test/", "file:///etc/passwd", false},
        {"https://a.test/", "FILE:///etc/passwd", false},
        {"ftp://a.test/", "kiravo:about", false},
        {"file:///home/a.html", "file:///home/b.html", true},
        {"kiravo:start", "file:///home/b.html", true},
        {"file:///home/a.html", "http://a.test/", true},
        {"http://a.test/", "relative.html", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayNavigate(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(LocationObject, ReadsTheViewsURL)
{
    ScriptEnvironment environment;
    FakeView view;
    view.url = "http://www.site.test:8080/a/b.html?x=1#top";
    ScriptPage page(&view);
    page.Run("window.browserUpdate()");
    // The target is put in brackets because it is expected to be empty. Without them an empty
    // value would leave only a trailing space in the joined text.
    EXPECT_EQ(page.Eval("[location.protocol, location.host, location.hostname, location.port, location.pathname, "
                        "location.search, location.hash, location.href, '[' + location.target + ']'].join(' ')"),
        "http: www.site.test:8080 www.site.test 8080 /a/b.html ?x=1 #top http://www.site.test:8080/a/b.html?x=1#top "
        "[]");
    EXPECT_EQ(page.Eval("document.location + ' ' + (window.location === location) + ' ' + "
                        "typeof location.reload + typeof location.replace"),
        "http://www.site.test:8080/a/b.html?x=1#top true functionfunction");
}

TEST(LocationObject, SettingAPartNavigatesOnlyWhenItChanges)
{
    ScriptEnvironment environment;
    FakeView view;
    view.url = "http://www.site.test/a/b.html?x=1#top";
    ScriptPage page(&view);
    page.Run("window.browserUpdate()");
    // A page that sets its own part on every load must not reload for ever.
    page.Run("location.hash = '#top'; location.search = 'x=1'; location.port = '80'; location.protocol = 'http:'");
    EXPECT_TRUE(view.visited.empty());
    // The fake view only records a target and keeps its own URL, so each of these assignments
    // starts again from the first address. That is why the second visit still ends in "#top" and
    // not in "#end".
    page.Run("location.hash = 'end'");
    page.Run("location.search = '?y=2'");
    // Assigning a whole href navigates even when it is the present address, unlike setting a part
    // to the value it has.
    page.Run("location.href = location.href");
    page.Run("location.replace('c.html')");
    page.Run("window.location = 'http://other.test/'");
    ASSERT_EQ(view.visited.size(), 5u);
    EXPECT_EQ(view.visited[0], "http://www.site.test/a/b.html?x=1#end");
    EXPECT_EQ(view.visited[1], "http://www.site.test/a/b.html?y=2#top");
    EXPECT_EQ(view.visited[2], "http://www.site.test/a/b.html?x=1#top");
    // Only the file name is checked, so the test holds whether replace passes the relative address
    // on or resolves it first.
    EXPECT_NE(view.visited[3].find("c.html"), std::string::npos) << view.visited[3];
    EXPECT_EQ(view.visited[4], "http://other.test/");
    // Assigning the window's location leaves it the location object.
    EXPECT_EQ(page.Eval("typeof location + ' ' + location.hostname"), "object www.site.test");
    page.Run("location.reload(); location.reload(true)");
    EXPECT_EQ(view.actions, (std::vector<std::string>{"reload", "reload"}));
}

TEST(LocationObject, ANetworkPageCannotOpenLocalPages)
{
    ScriptEnvironment environment;
    FakeView view;
    view.url = "http://www.site.test/";
    ScriptPage page(&view);
    page.Run("window.browserUpdate()");
    // Each way out is tried in turn: the location itself, its href, replace, a changed protocol
    // and a new window. The fake view's OpenWindow returns null as well, so it is the empty opened
    // list that shows the request never reached the view.
    page.Run("location = 'file:///etc/passwd'; location.href = 'kiravo:about'; location.replace('file:///tmp/x');"
             "location.protocol = 'file:'; var w = open('file:///etc/passwd'); document.write(w === null)");
    EXPECT_TRUE(view.visited.empty());
    EXPECT_TRUE(view.opened.empty());
    // A local page may.
    view.url = "file:///home/ann/a.html";
    // No browserUpdate follows the change of URL, so permission must go by the view's address at
    // the time of the call, not by one kept from the last update.
    page.Run("location.href = 'file:///home/ann/b.html'");
    EXPECT_EQ(view.visited, std::vector<std::string>{"file:///home/ann/b.html"});
}

// The argument is turned into a whole number first: '-2' moves two back and 1.7 is cut to 1. Zero
// becomes a reload instead of a move, and a value that gives no finite number does nothing and
// reports no error.
TEST(HistoryObject, GoMovesThatManyEntriesAndZeroReloads)
{
    ScriptEnvironment environment;
    FakeView view;
    ScriptPage page(&view);
    struct Case {
        const char* script;
        const char* action;  // "" for none
    } cases[] = {
        {"history.back()", "go -1"},
        {"history.forward()", "go 1"},
        {"history.go(-3)", "go -3"},
        {"history.go(2)", "go 2"},
        {"history.go('-2')", "go -2"},
        {"history.go(1.7)", "go 1"},
        {"history.go(0)", "reload"},
        {"history.go('somewhere')", ""},
        {"history.go(Infinity)", ""},
    };
    for (const Case& c : cases) {
        // The actions are emptied for each case, so a row that expects none can't be satisfied or
        // spoiled by the row before it.
        view.actions.clear();
        page.Run(c.script);
        std::vector<std::string> expected;
        if (*c.action)
            expected.push_back(c.action);
        EXPECT_EQ(view.actions, expected) << c.script;
    }
    EXPECT_TRUE(Recorded().errors.empty());
}

TEST(HistoryObject, AnotherSitesEntriesReadEmpty)
{
    ScriptEnvironment environment;
    FakeView view;
    view.url = "http://www.site.test/now.html";
    view.history = {"http://www.site.test/first.html", "https://bank.test/account", "http://WWW.site.test/now.html",
        "http://www.site.test:8080/other"};
    ScriptPage page(&view);
    page.Run("window.browserUpdate()");
    EXPECT_EQ(page.Eval("history.length + ' [' + history[0] + '] [' + history[1] + '] [' + history[2] + '] [' + "
                        "history[3] + ']'"),
        "4 [http://www.site.test/first.html] [] [http://WWW.site.test/now.html] []");
    // Fewer entries after a rebuild leave no old entry readable.
    view.history.resize(1);
    page.Run("history.browserUpdate()");
    // Index 2 held a readable address before the rebuild, so it would show a leftover. Indexes 1
    // and 3 were empty already and would prove nothing.
    EXPECT_EQ(page.Eval("history.length + ' [' + history[2] + ']'"), "1 []");
}

// With a null view, moving and reloading must both do nothing quietly, and the length reads as 0.
TEST(HistoryObject, WithoutAViewNothingMoves)
{
    ScriptEnvironment environment;
    ScriptPage page;
    page.Run("history.back(); history.go(0)");
    EXPECT_EQ(page.Eval("history.length"), "0");
    EXPECT_TRUE(Recorded().errors.empty());
}

}  // namespace
