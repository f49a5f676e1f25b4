// The window's back/forward history: which entries it keeps, where Back and Forward lead,
// how frame pages are loaded again, and that entries hold their own frameset references.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LinkHistory.h"
#include "app/PageHistory.h"
#include "document/FrameList.h"

namespace {

// Records what the history asked of its content view.
class FakeOwner : public HistoryOwner {
public:
    bool HasTopView() override { return topView; }
    FrameList* ShownFrameset() override { return shown; }
    void RebuildFrameset(PageHistory* entry) override { calls.push_back("rebuild " + std::string(entry->URL())); }
    void OpenInFrame(const char* url, const char* target) override
    {
        calls.push_back("frame " + std::string(target) + " " + url);
    }
    void OpenFromHistory(const char* url) override { calls.push_back("open " + std::string(url)); }
    void HistoryChanged() override { changes++; }

    bool topView = true;
    FrameList* shown = nullptr;
    std::vector<std::string> calls;
    int changes = 0;
};

// A frameset that says when its last reference goes.
class WatchedFrames : public FrameList {
public:
    WatchedFrames(const char* url, const char* cols, bool* gone) : FrameList(url), mGone(gone) { AddSizes(cols, true); }
    ~WatchedFrames() override { *mGone = true; }

private:
    bool* mGone;
};

std::vector<std::string> URLs(const LinkHistory& history)
{
    std::vector<std::string> urls;
    for (int32 i = 0; i < history.CountItems(); i++)
        urls.push_back(history.ItemAt(i)->URL());
    return urls;
}

struct HistoryFixture : ::testing::Test {
    HistoryFixture() { history.SetOwner(&owner); }
    void Visit(std::initializer_list<const char*> urls)
    {
        for (const char* url : urls)
            history.AddToHistory(url, nullptr, nullptr);
    }
    FakeOwner owner;
    LinkHistory history;
};

}  // namespace

// Each row: pages visited, then moves ('b' back, 'f' forward, "+url" a new page), then the
// entries kept, the current one, and whether Back and Forward are possible.
TEST_F(HistoryFixture, VisitsAndMovesKeepTheRightEntries)
{
    struct Row {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> kept;
        const char* current;
        bool back;
        bool forward;
    };
    const Row rows[] = {
        {"empty", {}, {}, nullptr, false, false},
        {"one page", {"+a"}, {"a"}, "a", false, false},
        {"same URL twice is one entry", {"+a", "+a", "+b", "+b"}, {"a", "b"}, "b", true, false},
        {"back and forward", {"+a", "+b", "+c", "b", "b", "f"}, {"a", "b", "c"}, "b", true, true},
        {"a new page drops the entries ahead", {"+a", "+b", "+c", "b", "b", "+d"}, {"a", "d"}, "d", true, false},
        {"back past the start stays", {"+a", "+b", "b", "b", "b"}, {"a", "b"}, "a", false, true},
        {"forward past the end stays", {"+a", "+b", "f"}, {"a", "b"}, "b", true, false},
        {"the page shown again after back adds nothing", {"+a", "+b", "b", "+a"}, {"a", "b"}, "a", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LinkHistory h;
        FakeOwner o;
        h.SetOwner(&o);
        for (const std::string& step : row.steps) {
            if (step == "b")
                h.GoBack();
            else if (step == "f")
                h.GoForward();
            else
                h.AddToHistory(step.c_str() + 1, nullptr, nullptr);
        }
        EXPECT_EQ(URLs(h), row.kept);
        if (row.current) {
            ASSERT_TRUE(h.Current()) << "no current entry";
        }
        EXPECT_STREQ(h.Current() ? h.Current()->URL() : nullptr, row.current);
        EXPECT_EQ(h.CanGoBack(), row.back);
        EXPECT_EQ(h.CanGoForward(), row.forward);
    }
}

TEST_F(HistoryFixture, BackAndForwardOpenFromTheCacheWithoutAddingEntries)
{
    Visit({"http://a/", "http://b/"});
    history.GoBack();
    history.GoForward();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"open http://a/", "open http://b/"}));
    EXPECT_EQ(history.CountItems(), 2);
    // Scripts move by a distance; a move past either end does nothing.
    history.Go(-1);
    history.Go(-5);
    history.Go(3);
    EXPECT_EQ(owner.calls.size(), 3u);
    EXPECT_STREQ(history.Current()->URL(), "http://a/");
}

TEST_F(HistoryFixture, SixtyPagesKeepTheLastFifty)
{
    for (int i = 1; i <= 60; i++)
        history.AddToHistory(("http://host/" + std::to_string(i)).c_str(), nullptr, nullptr);
    EXPECT_EQ(history.CountItems(), PageHistory::kMaxEntries);
    EXPECT_STREQ(history.ItemAt(0)->URL(), "http://host/11");
    EXPECT_STREQ(history.ItemAt(49)->URL(), "http://host/60");
    EXPECT_EQ(history.ItemAt(-1), nullptr);
    EXPECT_EQ(history.ItemAt(history.CountItems()), nullptr);
    EXPECT_EQ(history.CurrentIndex(), 49);
    // Home starts from the oldest entry: the next page drops everything after it.
    history.Rewind();
    EXPECT_FALSE(history.CanGoBack());
    history.AddToHistory("http://home/", nullptr, nullptr);
    EXPECT_EQ(URLs(history), (std::vector<std::string>{"http://host/11", "http://home/"}));
}

TEST_F(HistoryFixture, WithoutAContentViewNothingIsAddedAndLoadingOnlyMoves)
{
    owner.topView = false;
    Visit({"http://a/"});
    EXPECT_EQ(history.CountItems(), 0);
    EXPECT_FALSE(history.CanGoBack());
    history.GoBack();
    owner.topView = true;
    Visit({"http://a/", "http://b/"});
    owner.topView = false;
    history.GoBack();
    EXPECT_STREQ(history.Current()->URL(), "http://a/");
    EXPECT_TRUE(owner.calls.empty());
    // Addresses past the bound are not recorded, an empty one neither.
    owner.topView = true;
    history.AddToHistory(std::string(PageHistory::kMaxURLBytes + 1, 'x').c_str(), nullptr, nullptr);
    history.AddToHistory("", nullptr, nullptr);
    EXPECT_EQ(history.CountItems(), 2);
}

// A frame's page comes back in its frame when the same frameset is shown, and rebuilds the
// frameset when it is not.
TEST_F(HistoryFixture, FramePagesReturnToTheirFrameset)
{
    bool goneA = false;
    bool goneB = false;
    auto* frames = new WatchedFrames("http://site/frames.html", "30%,*", &goneA);
    auto* other = new WatchedFrames("http://site/other.html", "50%,50%,*", &goneB);
    owner.shown = frames;
    history.AddToHistory("http://site/frames.html", nullptr, nullptr);
    history.AddToHistory("http://site/left2.html", "left", nullptr);  // takes the shown frameset
    history.AddToHistory("http://site/plain.html", nullptr, nullptr);
    EXPECT_EQ(history.ItemAt(1)->GetFrameList(), frames);
    EXPECT_EQ(history.ItemAt(0)->GetFrameList(), nullptr) << "a whole-window page takes no frameset";

    struct Step {
        FrameList* shown;
        const char* expected;
    };
    const Step steps[] = {
        {nullptr, "rebuild http://site/left2.html"},     // back from a page without frames
        {frames, "frame left http://site/left2.html"},   // the same frameset is still shown
        {other, "rebuild http://site/left2.html"},       // another frameset is shown
    };
    for (const Step& step : steps) {
        owner.calls.clear();
        owner.shown = step.shown;
        history.LoadPageFromHistory(history.ItemAt(1));
        ASSERT_EQ(owner.calls.size(), 1u);
        EXPECT_EQ(owner.calls[0], step.expected);
    }
    owner.shown = nullptr;

    // The entry holds its own reference: the frameset outlives the caller's and goes with
    // the entry.
    frames->Dereference();
    EXPECT_FALSE(goneA);
    history.ItemAt(1)->SetFrameList(other);
    EXPECT_TRUE(goneA) << "replacing the frameset releases the old reference";
    other->Dereference();
    EXPECT_FALSE(goneB);
    history.GoBack();
    history.GoBack();
    history.AddToHistory("http://elsewhere/", nullptr, nullptr);  // drops the frame entry
    EXPECT_TRUE(goneB);
}

TEST(PageHistoryBounds, TitlesAndFrameNamesAreCutAtWholeCharacters)
{
    PageHistory entry("http://a/", nullptr, nullptr);
    EXPECT_STREQ(entry.Target(), "");
    EXPECT_STREQ(entry.GetTitle(), "");
    std::string title(PageHistory::kMaxNameBytes - 1, 'a');
    title += "\xC3\xA9\xC3\xA9";  // two-byte characters across the bound
    entry.SetTitle(title.c_str());
    EXPECT_EQ(strlen(entry.GetTitle()), size_t(PageHistory::kMaxNameBytes - 1));
    entry.SetTarget(std::string(5000, 'n').c_str());
    EXPECT_EQ(strlen(entry.Target()), size_t(PageHistory::kMaxNameBytes));
    EXPECT_EQ(entry.GetExtra()->x, 0);
    EXPECT_EQ(entry.GetExtra()->values, nullptr);
}
