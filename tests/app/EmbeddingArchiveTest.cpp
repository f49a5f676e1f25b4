// The content view's embedding archive: what it writes, which archives it takes, and how
// the older deep form is converted.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/HTMLView.h"
#include "app/KVBaseView.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "zel/app/ZMessage.h"

namespace {

// Builds one level of the old nested form: a child names itself in "_name" and holds its own child
// under "_views". A null grandchild leaves "_views" out altogether, which gives an area without a
// page.
ZMessage OldChild(const char* name, const ZMessage* grandchild)
{
    ZMessage child;
    child.AddString("class", "ZView");
    child.AddString("_name", name);
    if (grandchild)
        child.AddMessage("_views", *grandchild);
    return child;
}

}  // namespace

TEST(EmbeddingArchive, ArchivesAreTakenConvertedOrRefused)
{
    // These three fields sit two levels down in the old form and must come out at the top level of
    // the converted archive.
    ZMessage page;
    page.AddString("url", "http://example.org/page.html");
    page.AddBool("openAsText", true);
    page.AddInt32("encoding", 258);
    ZMessage emptyArea = OldChild("HTMLAreaView", nullptr);
    ZMessage fullArea = OldChild("HTMLAreaView", &page);
    ZMessage nearName = OldChild("HTMLAreaViewX", &page);
    struct Row {
        const char* name;
        const char* className;
        int32 version;  // -1: none
        std::vector<const ZMessage*> children;
        bool taken;
        const char* url;
        bool openAsText;
        int32 encoding;
    };
    // The current-version row has no openAsText or encoding, so the expected false and 0 are the
    // fallbacks of the reads below: such an archive is not filled in. An old archive without a
    // page gets the startup page and encoding 14 instead.
    const Row rows[] = {
        {"current version", "KVBaseView", 2, {}, true, "kept", false, 0},
        {"old form with its page", "KVBaseView", 0, {&nearName, &fullArea}, true, "http://example.org/page.html", true, 258},
        {"no version is the old form", "KVBaseView", -1, {&fullArea}, true, "http://example.org/page.html", true, 258},
        {"an area without a page", "KVBaseView", -1, {&emptyArea}, true, "kiravo:Startup.html", false, 14},
        {"nothing inside", "KVBaseView", 0, {}, true, "kiravo:Startup.html", false, 14},
        {"an unknown version", "KVBaseView", 3, {}, false, nullptr, false, 0},
        {"another class", "ZView", 2, {}, false, nullptr, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZMessage archive;
        // "class" is a list, base class first. The row for another class therefore ends with
        // "ZView" alone and lacks the entry that marks the archive as one for this view.
        archive.AddString("class", "ZView");
        if (strcmp(row.className, "ZView") != 0)
            archive.AddString("class", row.className);
        if (row.version >= 0)
            archive.AddInt32("version", row.version);
        if (row.version == 2)
            archive.AddString("url", "kept");
        for (const ZMessage* child : row.children)
            archive.AddMessage("_views", *child);
        // The archive is converted in place, so the checks below read the same message that was
        // passed in.
        ASSERT_EQ(row.taken, KVBaseView::UpgradeArchive(&archive));
        if (!row.taken) {
            // A refused archive must make no view either. The row's url is null here, so the field
            // checks are skipped.
            EXPECT_EQ(nullptr, KVBaseView::Instantiate(&archive));
            continue;
        }
        // Whether the version was 0, absent or already 2, it reads 2 afterwards, so an archive
        // that was converted once counts as current.
        EXPECT_EQ(2, archive.GetInt32("version", -1));
        EXPECT_STREQ(row.url, archive.GetString("url", ""));
        EXPECT_EQ(row.openAsText, archive.GetBool("openAsText", false));
        EXPECT_EQ(row.encoding, archive.GetInt32("encoding", 0));
        ZMessage child;
        EXPECT_NE(Z_OK, archive.FindMessage("_views", 0, &child)) << "the child views are dropped";
    }
}

TEST(EmbeddingArchive, AViewIsWrittenShallowAndMadeAgainFromItsArchive)
{
    InitPrefs();
    KVBaseView view(ZRect(0, 0, 499, 399), kApplicationName, nullptr, true, 17, true, true);
    ZMessage archive;
    ASSERT_EQ(Z_OK, view.Archive(&archive, true));
    EXPECT_STREQ(kApplicationSig, archive.GetString("add_on", ""));
    EXPECT_EQ(KVBaseView::kArchiveVersion, archive.GetInt32("version", 0));
    // The fallback "x" differs from the expected empty text, so a url field that was not written
    // fails here instead of passing.
    EXPECT_STREQ("", archive.GetString("url", "x"));
    EXPECT_TRUE(archive.GetBool("openAsText", false));
    EXPECT_EQ(17, archive.GetInt32("encoding", 0));
    ZMessage child;
    // No child view is stored, so the view made from the archive below has to build its own HTML
    // view.
    EXPECT_NE(Z_OK, archive.FindMessage("_views", 0, &child));
    ASSERT_TRUE(KVBaseView::UpgradeArchive(&archive));

    // The url is changed and the toolbars turned off before the archive is used again, so what the
    // second view shows can only have come from the archive and not from the defaults of the
    // first.
    archive.ReplaceString("url", 0, "http://example.org/");
    archive.AddBool("showToolbars", false);
    KVBaseView again(&archive);
    EXPECT_STREQ("http://example.org/", again.PendingURL());
    EXPECT_EQ(17u, again.GetHTMLView()->GetEncoding());
    EXPECT_EQ(nullptr, again.GetURLView()) << "without toolbars";
    EXPECT_EQ(again.Frame(), view.Frame());
}
