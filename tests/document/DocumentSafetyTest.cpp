// What a page may load and where a refresh may lead, by where the page came from.

#include <gtest/gtest.h>

#include "document/Document.h"

namespace {

struct LoadCase {
    const char* page;
    const char* url;
    bool mayLoad;
    bool mayRefresh;
};

// A page from http, https or ftp is refused file: and kiravo: URLs, whatever the case of the
// scheme, as the FILE: row shows. Pages from those two schemes may load their own kind, and the
// kiravo: page may also go to http. A javascript: URL may be loaded but is refused as a refresh
// target.
const LoadCase kLoadCases[] = {
    {"http://example.test/a.html", "http://example.test/b.gif", true, true},
    {"http://example.test/a.html", "https://other.test/", true, true},
    {"http://example.test/a.html", "file:///etc/passwd", false, false},
    {"https://example.test/a.html", "kiravo:Startup.html", false, false},
    {"ftp://example.test/a.html", "FILE:///home/user/x", false, false},
    {"http://example.test/a.html", "javascript:alert(1)", true, false},
    {"file:///home/user/a.html", "file:///home/user/b.gif", true, true},
    {"file:///home/user/a.html", "javascript:alert(1)", true, false},
    {"kiravo:Startup.html", "kiravo:Logo.gif", true, true},
    {"kiravo:Startup.html", "http://example.test/", true, true},
};

TEST(DocumentSafety, LoadsAndRefreshesByWhereThePageCameFrom)
{
    for (const LoadCase& c : kLoadCases) {
        Document* document = Document::CreateFromResource(nullptr, nullptr, nullptr, false, 14, false, nullptr,
            nullptr, nullptr, 0, nullptr, nullptr);
        ASSERT_TRUE(document->Lock());
        document->SetBase(c.page);
        EXPECT_EQ(document->MayLoad(c.url), c.mayLoad) << c.page << " " << c.url;
        // With a delay of 0 the refresh is due at once, so the answer below depends on the URL
        // alone.
        document->SetRefreshTime(0);
        document->SetRefreshURL(c.url);
        ZString target;
        EXPECT_EQ(document->GetRefreshURL(target), c.mayRefresh) << c.page << " " << c.url;
        // A refused refresh must also leave the target empty, not just return false.
        EXPECT_EQ(target.IsEmpty(), !c.mayRefresh) << c.url;
        document->Unlock();
        document->Dereference();
    }
}

}  // namespace
