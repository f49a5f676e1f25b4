// The content filter: host patterns, rules arriving, changing and going with folder notices,
// and the rules applied to the tags of pages.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/AdFilter.h"
#include "document/AdFilterList.h"
#include "document/Document.h"
#include "document/FrameItem.h"
#include "document/FrameList.h"
#include "foundation/FolderWatcher.h"
#include "html/HTMLTags.h"
#include "tests/document/BuilderTestSupport.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"

namespace {

constexpr char kSignature[] = "application/x-vnd.Zel-KRVO";

TEST(AdFilterHosts, PatternsMatchWholeHostsByLabels)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"anything.example", "*", true},
        {"", "*", true},
        {"", "", true},
        {"www.example", "", false},
        {"www.example.com", "www.example.com", true},
        {"WWW.Example.COM", "www.example.com", true},
        {"www.example.com", "www.example", false},
        {"www.example", "www.example.com", false},
        {"ads.example.com", "ads.*", true},
        {"adsl.example.com", "ads.*", false},
        {"ads", "ads.*", false},
        {"www.example.com", "*.example.com", true},
        {"a.b.example.com", "*.example.com", true},
        {"badexample.com", "*.example.com", false},
        {"www.example.com.evil.net", "*.example.com", false},
        {"badexample.com", "*example.com", false},
        {"example.com", "*example.com", true},
        {"ads.tracker.example.net", "ads.*.net", true},
        {"ads.net", "ads.*.net", false},
        {"x.ads.y.com", "*.ads.*", true},
        {"xads.y.com", "*ads*", false},
    };
    for (const auto& [host, pattern, expected] : cases)
        EXPECT_EQ(AdFilter::MatchHostName(host, pattern), expected) << host << " / " << pattern;
    // A host of 300 characters does not match even a pattern equal to it, yet the lone star still
    // accepts it.
    std::string longHost(300, 'a');
    EXPECT_FALSE(AdFilter::MatchHostName(longHost.c_str(), longHost.c_str()));
    EXPECT_TRUE(AdFilter::MatchHostName(longHost.c_str(), "*"));
}

// A running stand-in of the application, which hands folder notices to the filter.
class FilterApp : public ZLooper {
public:
    FilterApp() : ZLooper("filter app") {}

    void MessageReceived(ZMessage* message) override
    {
        // Only these three notices go to the filter; the looper's other messages keep their
        // default handling.
        if (message->what == kFolderFileAdded || message->what == kFolderFileChanged ||
            message->what == kFolderFileRemoved)
            AdFilter::FolderWatcherMsg(message);
        else
            ZLooper::MessageReceived(message);
    }
};

class AdFilterFixture : public BuilderFixture {
protected:
    void SetUp() override
    {
        mApp = new FilterApp;
        // The looper runs before the filter is given it as the target, so that notices from the
        // folder have a thread to be handled on.
        mApp->Run();
        ASSERT_EQ(AdFilter::Init(mApp, kSignature), Z_OK);
        BuilderFixture::SetUp();
    }

    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the builder first, then the looper,
        // then the filter.
        BuilderFixture::TearDown();
        // The application's thread hands notices to the filter: it goes first.
        if (mApp->Lock())
            mApp->Quit();
        AdFilter::Shutdown();
    }

    DocumentServices Services() override
    {
        DocumentServices services = FakeServices();
        // Replaces just the preference lookup: "FilterEnabled" answers from sFilterEnabled and
        // other keys return the caller's fallback. The lambda captures nothing, which works
        // because the flag is static.
        services.getBoolPreference = [](const char* key, bool fallback) {
            return strcmp(key, "FilterEnabled") == 0 ? sFilterEnabled : fallback;
        };
        return services;
    }

    // Makes a notice like the folder watcher's. The fields are, in order, site, text, tag,
    // attribute and action; a shorter list leaves out the later ones, and an empty list leaves out
    // the attribute data altogether, as for a removal or a rule file without attributes.
    static ZMessage Notice(uint32 what, const char* file, const std::vector<const char*>& fields)
    {
        ZMessage notice(what);
        notice.AddString(kFolderNoticeFilename, file);
        // Names the sender. A notice that carries another watcher's pointer is ignored by the
        // filter.
        notice.AddPointer(kFolderNoticeWatcher, AdFilter::GetWatcher());
        if (!fields.empty()) {
            ZMessage attributes;
            const char* names[] = {kFilterSiteAttr, kFilterTextAttr, kFilterTagAttr, kFilterAttributeAttr,
                kFilterActionAttr};
            for (size_t i = 0; i < fields.size() && i < 5; i++)
                attributes.AddString(names[i], fields[i]);
            notice.AddMessage(kFolderNoticeAttrData, attributes);
        }
        return notice;
    }

    // Calls the filter on the test's own thread, so the result can be checked at once without
    // waiting for the looper.
    static void Deliver(ZMessage notice) { AdFilter::FolderWatcherMsg(&notice); }

    // Builds the page as if from `host`, with that host's rules.
    void BuildFiltered(const char* host, const std::string& html)
    {
        mBuilder->SetDocument(mDocument, AdFilter::BuildFilterList(host));
        mDocument->Dereference();
        Build(html);
    }

    std::vector<std::string> ImageSources() const
    {
        std::vector<std::string> sources;
        for (FakeImage* image : Made().images)
            sources.push_back(image->src);
        return sources;
    }

    // Static, so its value outlasts a test: one that turns it off must turn it on again.
    inline static bool sFilterEnabled = true;
    FilterApp* mApp = nullptr;
};

TEST_F(AdFilterFixture, NoticesAddChangeAndRemoveRules)
{
    Deliver(Notice(kFolderFileAdded, "r1", {"*", "banner", "IMG", "SRC", "DELETE TAG"}));
    // A rule file without attributes still counts as a filter.
    Deliver(Notice(kFolderFileAdded, "r2", {}));
    EXPECT_EQ(AdFilter::CountFilters(), 2);
    ZMessage foreign = Notice(kFolderFileAdded, "r3", {"*"});
    // Neither a notice with a foreign watcher nor one without a file name adds a rule, so the
    // count stays at two.
    foreign.ReplacePointer(kFolderNoticeWatcher, &foreign);
    Deliver(foreign);
    ZMessage nameless(kFolderFileAdded);
    nameless.AddPointer(kFolderNoticeWatcher, AdFilter::GetWatcher());
    Deliver(nameless);
    EXPECT_EQ(AdFilter::CountFilters(), 2);

    std::unique_ptr<AdFilterList> list(AdFilter::BuildFilterList("h.test"));
    // Only r1 names a tag, so the list may apply to images and not to links; r2, having no fields,
    // adds nothing for either.
    EXPECT_TRUE(list->MayApply(kTagImg));
    EXPECT_FALSE(list->MayApply(kTagA));

    // The file name identifies the rule: the change replaces the IMG rule of r1 with one for A
    // instead of adding a second.
    Deliver(Notice(kFolderFileChanged, "r1", {"*", "banner", "A", "HREF", "DELETE TAG"}));
    list.reset(AdFilter::BuildFilterList("h.test"));
    EXPECT_FALSE(list->MayApply(kTagImg));
    EXPECT_TRUE(list->MayApply(kTagA));

    Deliver(Notice(kFolderFileRemoved, "r1", {}));
    Deliver(Notice(kFolderFileRemoved, "r2", {}));
    // Removing a name that is not known leaves the count alone.
    Deliver(Notice(kFolderFileRemoved, "unknown", {}));
    EXPECT_EQ(AdFilter::CountFilters(), 0);
}

TEST_F(AdFilterFixture, DeleteTagDropsMatchingImagesOnly)
{
    // Tag, attribute and action names are accepted in lower case, but the text is matched with its
    // case and anywhere in the value: topbanner.gif is dropped and Banner.gif stays.
    Deliver(Notice(kFolderFileAdded, "r", {"*", "banner", "img", "src", "delete tag"}));
    BuildFiltered("h.test", "<img src=a.gif><img src=topbanner.gif><img src=b.gif><img src=Banner.gif>");
    EXPECT_EQ(ImageSources(), (std::vector<std::string>{"http://h.test/dir/a.gif", "http://h.test/dir/b.gif", "http://h.test/dir/Banner.gif"}));
}

TEST_F(AdFilterFixture, RulesApplyOnlyToMatchingSites)
{
    // With text and attribute both empty, a rule applies to every IMG on a matching site. The rule
    // with the empty site pattern matches neither of the two hosts used here.
    Deliver(Notice(kFolderFileAdded, "site", {"*.ads.test", "", "IMG", "", "DELETE TAG"}));
    Deliver(Notice(kFolderFileAdded, "nosite", {"", "", "IMG", "", "DELETE TAG"}));
    BuildFiltered("www.ads.test", "<img src=a.gif>");
    EXPECT_TRUE(ImageSources().empty());
    // Starts again with a new builder and filter for the second host, so the rules are delivered
    // again. The framework's own TearDown at the end then matches this SetUp.
    TearDown();
    SetUp();
    Deliver(Notice(kFolderFileAdded, "site", {"*.ads.test", "", "IMG", "", "DELETE TAG"}));
    Deliver(Notice(kFolderFileAdded, "nosite", {"", "", "IMG", "", "DELETE TAG"}));
    BuildFiltered("www.example.test", "<img src=a.gif>");
    EXPECT_EQ(ImageSources(), (std::vector<std::string>{"http://h.test/dir/a.gif"}));
}

TEST_F(AdFilterFixture, NothingIsRemovedWhileFilteringIsOff)
{
    Deliver(Notice(kFolderFileAdded, "r", {"*", "", "IMG", "", "DELETE TAG"}));
    sFilterEnabled = false;
    BuildFiltered("h.test", "<img src=a.gif>");
    // Turned back on before the check, so that later tests find filtering enabled.
    sFilterEnabled = true;
    EXPECT_EQ(ImageSources(), (std::vector<std::string>{"http://h.test/dir/a.gif"}));
}

// Builds a chain with one Tag per attribute, in the given order, and returns its head, or null for
// an empty list. The caller frees it with DeleteAll.
Tag* Chain(const std::vector<std::pair<int32, const char*>>& attributes)
{
    Tag* head = nullptr;
    for (const auto& [code, value] : attributes) {
        auto* tag = new Tag;
        tag->SetAttributeStr(code, value);
        if (head)
            head->Add(tag);
        else
            head = tag;
    }
    return head;
}

std::vector<int32> Codes(Tag* chain)
{
    std::vector<int32> codes;
    for (Tag* tag = chain; tag; tag = tag->Next())
        codes.push_back(tag->Code());
    return codes;
}

TEST_F(AdFilterFixture, DeleteAttrStripsTheAttributeAndKeepsTheTag)
{
    // Stars in the site, text and tag fields make the rule hold for every value of ONMOUSEOVER on
    // every tag.
    Deliver(Notice(kFolderFileAdded, "r", {"*", "*", "*", "ONMOUSEOVER", "DELETE ATTR"}));
    std::unique_ptr<AdFilterList> list(AdFilter::BuildFilterList("h.test"));
    Tag* chain = Chain({{kAttrOnMouseOver, "a()"}, {kAttrHref, "x"}, {kAttrOnMouseOver, "b()"}});
    // The chain is passed by address because its head may be removed. Here the first and third
    // attributes go, and chain then points at the HREF tag; false means the page keeps the tag
    // itself.
    EXPECT_FALSE(list->ShouldFilterTag(kTagA, &chain));
    EXPECT_EQ(Codes(chain), (std::vector<int32>{kAttrHref}));
    chain->DeleteAll();

    Tag* only = Chain({{kAttrOnMouseOver, "a()"}});
    EXPECT_FALSE(list->ShouldFilterTag(kTagImg, &only));
    // Stripping the only attribute leaves a null chain, so there is nothing to free.
    EXPECT_EQ(only, nullptr);
    // A tag may also come without attributes, as a null chain.
    Tag* none = nullptr;
    EXPECT_FALSE(list->ShouldFilterTag(kTagBr, &none));
}

// The first rule that applies decides; a tag without attributes meets only rules that
// need none.
TEST_F(AdFilterFixture, RulesAreTriedInOrder)
{
    Deliver(Notice(kFolderFileAdded, "1", {"*", "track", "*", "SRC", "DELETE ATTR"}));
    Deliver(Notice(kFolderFileAdded, "2", {"*", "", "IMG", "", "DELETE TAG"}));
    Deliver(Notice(kFolderFileAdded, "3", {"*", "", "HR", "ALIGN", "DELETE TAG"}));
    Deliver(Notice(kFolderFileAdded, "4", {"*", "", "BR", "", "KEEP"}));
    std::unique_ptr<AdFilterList> list(AdFilter::BuildFilterList("h.test"));
    Tag* image = Chain({{kAttrSrc, "track.gif"}, {kAttrAlt, "x"}});
    // Rule 1 strips SRC because its value contains "track", and the search goes on. Rule 2 needs
    // no attribute and deletes the tag, so the result is true while ALT is still in the chain.
    EXPECT_TRUE(list->ShouldFilterTag(kTagImg, &image));
    EXPECT_EQ(Codes(image), (std::vector<int32>{kAttrAlt}));
    // The chain stays the caller's to free even when the tag is to be dropped.
    image->DeleteAll();
    Tag* none = nullptr;
    // Rule 3 needs an ALIGN attribute, which this HR lacks. Rule 4 does apply to BR, but its
    // action deletes nothing.
    EXPECT_FALSE(list->ShouldFilterTag(kTagHr, &none));
    EXPECT_FALSE(list->ShouldFilterTag(kTagBr, &none));
}

// Every tag, the one the tables do not know (code 0) too, meets a rule for every tag.
TEST_F(AdFilterFixture, RulesForEveryTagReachUnknownTags)
{
    Deliver(Notice(kFolderFileAdded, "r", {"*", "", "*", "", "DELETE TAG"}));
    std::unique_ptr<AdFilterList> list(AdFilter::BuildFilterList("h.test"));
    Tag* none = nullptr;
    EXPECT_TRUE(list->ShouldFilterTag(0, &none));
    EXPECT_TRUE(list->ShouldFilterTag(kTagBr, &none));
    // The tag count used as a code must be accepted as well; a lookup indexed by tag has to allow
    // for it.
    EXPECT_TRUE(list->ShouldFilterTag(int16(kTagCount), &none));
}

// A frame whose SRC a rule takes out is a frame without a source, left out of its frameset,
// never one showing the frameset page itself.
TEST_F(AdFilterFixture, AFrameWhoseSourceIsStrippedIsLeftOut)
{
    // The text "ads" is found in ads.html but in neither of the other two sources.
    Deliver(Notice(kFolderFileAdded, "r", {"*", "ads", "FRAME", "SRC", "DELETE ATTR"}));
    BuildFiltered("h.test", "<frameset rows='1,2,3'><frame src=a.html name=a><frame src=ads.html name=b>"
                            "<frame src=c.html name=c></frameset>");
    FrameList* frameset = nullptr;
    ASSERT_TRUE(mDocument->GetFrameset(&frameset));
    ASSERT_NE(frameset, nullptr);
    std::vector<std::string> frames;
    for (FrameItem* item = frameset->FirstItem(); item; item = item->NextItem())
        frames.push_back(std::string(item->Name() ? item->Name() : "-") + "=" + (item->URL() ? item->URL() : "-"));
    // Frame b is gone and c moves up to second place. The frameset has three rows, so a third item
    // without name or source fills the last one.
    EXPECT_EQ(frames, (std::vector<std::string>{"a=http://h.test/dir/a.html", "c=http://h.test/dir/c.html", "-=-"}));
    // Gives back the reference obtained from GetFrameset.
    frameset->Dereference();
}

// A rule written through the watcher arrives with the folder's own notice.
TEST_F(AdFilterFixture, NewRulesArriveThroughTheFolder)
{
    ASSERT_EQ(AdFilter::AddNewFilter("*", "", "img", "", "DELETE TAG"), Z_OK);
    // The rule is written to the folder and its notice arrives on the looper's thread, so the test
    // polls for it, but gives up after 500 rounds instead of hanging.
    for (int i = 0; i < 500 && AdFilter::CountFilters() == 0; i++)
        snooze(10'000);
    ASSERT_EQ(AdFilter::CountFilters(), 1);
    BuildFiltered("h.test", "<img src=a.gif>text");
    EXPECT_TRUE(ImageSources().empty());
    // Only the tag is dropped; the text after it still reaches the page.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"text"}));
}

}  // namespace
