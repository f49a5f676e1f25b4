#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/net/CookieTestSupport.h"
#include "net/CookiePolicy.h"
#include "tests/support/TempHome.h"
#include "zel/support/InternetDate.h"

namespace {

class CookieFileTest : public CookieTest {
protected:
    void SetUp() override
    {
        CookieTest::SetUp();
        Cookie::SetFilePath(mFile.c_str());
    }

    // Lays a file in place of the cookie file, as a former run or another program left it.
    bool Leave(const std::string& contents)
    {
        mkdir((mDir.Path() + "/cache").c_str(), 0700);
        return WriteTestFile(mFile, contents);
    }

    // Forgets the list as a quit does and reads the file as the next start does.
    status_t Restart()
    {
        Cookie::DeleteAll();
        return Cookie::Open(nullptr);
    }

    TempDir mDir;
    std::string mFile = mDir.Path() + "/cache/Cookies";
};

TEST_F(CookieFileTest, LastingCookiesSurviveARestartAndSessionCookiesDoNot)
{
    ASSERT_EQ(Cookie::Open(nullptr), Z_OK);  // no file yet
    Set("https://www.h.com/shop/cart", "sid=a b  c; expires=Wed, 09 Jun 2100 10:18:14 GMT; secure");
    Set("http://h.com/", "pref=1; expires=Sun, 06 Nov 2033 08:49:37 GMT; domain=H.com");
    Set("http://h.com/", "session=1");
    // An expiry the date parser cannot read makes the cookie last, written as -1.
    Set("http://h.com/", "unreadable=1; expires=someday");
    ASSERT_EQ(Cookie::Close(), Z_OK);

    EXPECT_EQ(ReadTestFile(mFile), "#Cookies\n"
                                   "www.h.com /shop 4116219494 sid=a b  c TRUE ACCEPT\n"
                                   "h.com / 2014879777 pref=1 FALSE ACCEPT\n"
                                   "h.com / -1 unreadable=1 FALSE ACCEPT\n"
                                   "#Cookies\n");
    struct stat info{};
    ASSERT_EQ(stat(mFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_EQ(Restart(), Z_OK);
    EXPECT_EQ(Sent("https://www.h.com/shop/x"), "sid=a b  c; pref=1; unreadable=1");
    EXPECT_EQ(Sent("http://www.h.com/shop/x"), "pref=1; unreadable=1");
    EXPECT_EQ(CountCookies(), 3);

    mClock.Advance(int64(300) * 365 * 24 * 3600 * 1'000'000);  // centuries on
    EXPECT_EQ(Sent("https://www.h.com/shop/x"), "unreadable=1");
    ASSERT_EQ(Cookie::Close(), Z_OK);
    EXPECT_EQ(ReadTestFile(mFile), "#Cookies\nh.com / -1 unreadable=1 FALSE ACCEPT\n#Cookies\n");
}

TEST_F(CookieFileTest, ExpiredAndRejectedCookiesAreWrittenAsTheyStand)
{
    ASSERT_EQ(Cookie::Open(nullptr), Z_OK);
    const std::string soon = std::string("; expires=") + FormatInternetDate(kTestNow + 10).String();
    const std::string later = std::string("; expires=") + FormatInternetDate(kTestNow + 1000).String();
    Set("http://h.com/", ("short=1" + soon).c_str());
    mClock.Advance(20'000'000);  // expired, though never matched since
    class RejectAll : public CookiePolicy {
        int32 CookieOption() override { return kCookieRejectAll; }
        CookieAnswer AskToAccept(const char*, const char*) override { return CookieAnswer::Reject; }
    } reject;
    Cookie::SetPolicy(&reject);
    Set("http://h.com/", ("tracker=secret" + later).c_str());
    ASSERT_EQ(Cookie::Close(), Z_OK);
    EXPECT_EQ(ReadTestFile(mFile), "#Cookies\nh.com / 1700001000 tracker= FALSE REJECT\n#Cookies\n");

    ASSERT_EQ(Restart(), Z_OK);
    Set("http://h.com/", ("tracker=again" + later).c_str());
    EXPECT_EQ(Sent("http://h.com/"), "");
    EXPECT_EQ(CountCookies(), 1);
}

TEST_F(CookieFileTest, HostileLinesAreSkippedAndTheGoodOnesKept)
{
    ASSERT_TRUE(Leave(
                              "#Cookies\r\n"
                              "h.com / 4116219494 good=1 FALSE\r\n"  // older form: no accept field
                              "h.com / 4116219494 few\n"
                              "h.com / 12ab x=1 FALSE ACCEPT\n"
                              "h.com / 99999999999999999999999 x=2 FALSE ACCEPT\n"
                              "h.com / 1000 old=1 FALSE ACCEPT\n"  // long expired
                              "h.com / 0 dead=1 FALSE ACCEPT\n"
                              "h.com / 4116219494 . FALSE REJECT\n"
                              "h.com relative 4116219494 x=3 FALSE ACCEPT\n"
                              "h.com / 4116219494 x\x01=4 FALSE ACCEPT\n"
                              "h.com / 4116219494 =5 FALSE ACCEPT\n"
                              " / 4116219494 x=6 FALSE ACCEPT\n"
                              "..h.com / 4116219494 x=7 FALSE ACCEPT\n"
                              ".H.COM /p 4116219494 also=good TRUE ACCEPT\n"
                              "#Cookies\n"));
    ASSERT_EQ(Cookie::Open(nullptr), Z_OK);
    EXPECT_EQ(Sent("https://h.com/p"), "good=1; also=good");
    EXPECT_EQ(CountCookies(), 2);
}

// Bytes no cookie file holds, the same in every run.
std::string RandomBytes(size_t count, uint32 seed)
{
    std::string bytes;
    for (size_t i = 0; i < count; i++) {
        seed = seed * 1103515245u + 12345u;
        bytes += char(seed >> 16);
    }
    return bytes;
}

// A damaged file is set aside, its readable cookies are kept, and the next save writes a
// whole file that the next start reads (before, it blocked every save for good).
TEST_F(CookieFileTest, ADamagedFileIsSetAsideAndItsReadableCookiesKept)
{
    const std::string good = "h.com / 4116219494 a=1 FALSE ACCEPT\n";
    std::string oversized = "#Cookies\n" + good;
    const std::string filler = "h.com / 4116219494 f=" + std::string(900, 'x') + " FALSE ACCEPT\n";
    while (oversized.size() <= Cookie::kMaxFileSize)
        oversized += filler;
    oversized += "h.com / 4116219494 beyond=1 FALSE ACCEPT\n#Cookies\n";
    struct Case {
        const char* what;
        std::string contents;
        std::string kept;  // what the stored cookies send afterwards
    } cases[] = {
        {"no mark", "not a cookie file\n" + good, "a=1"},
        {"random bytes", RandomBytes(4096, 7), ""},
        {"random bytes, then a good line", RandomBytes(4096, 9) + "\n" + good, "a=1"},
        {"over the size bound", oversized, "a=1; f=" + std::string(900, 'x')},
    };
    for (const Case& c : cases) {
        Cookie::DeleteAll();
        std::remove((mFile + ".damaged").c_str());
        ASSERT_TRUE(Leave(c.contents)) << c.what;
        EXPECT_EQ(Cookie::Open(nullptr), Z_OK) << c.what;
        EXPECT_EQ(ReadTestFile(mFile + ".damaged"), c.contents) << c.what;
        Set("http://h.com/", "b=1; expires=Wed, 09 Jun 2100 10:18:14 GMT");
        EXPECT_EQ(Cookie::Close(), Z_OK) << c.what;

        ASSERT_EQ(Restart(), Z_OK) << c.what;
        const std::string expected = c.kept.empty() ? "b=1" : c.kept + "; b=1";
        EXPECT_EQ(Sent("http://h.com/"), expected) << c.what;
    }
}

TEST_F(CookieFileTest, AnEarlierDamagedFileIsKeptBesideTheNewOne)
{
    ASSERT_TRUE(Leave("first damage"));
    ASSERT_TRUE(WriteTestFile(mFile + ".damaged", "earlier"));
    EXPECT_EQ(Cookie::Open(nullptr), Z_OK);
    EXPECT_EQ(ReadTestFile(mFile + ".damaged"), "earlier");
    EXPECT_EQ(ReadTestFile(mFile + ".damaged-2"), "first damage");
}

// The list is bounded as common browsers bound it, so the file always reads back: before,
// 20,000 cookies of 900 bytes made a file the reader refused, and every cookie was lost.
TEST_F(CookieFileTest, TheListIsBoundedAndTheFileAlwaysReadsBack)
{
    ASSERT_EQ(Cookie::Open(nullptr), Z_OK);
    const std::string lasting = "; expires=Wed, 09 Jun 2100 10:18:14 GMT";
    Set("http://other.com/", ("other=1" + lasting).c_str());
    const std::string value(900, 'v');
    for (int i = 0; i < 20000; i++)
        Set("http://h.com/", ("c" + std::to_string(i) + "=" + value + lasting).c_str());
    EXPECT_EQ(Cookie::Count(), Cookie::kMaxPerDomain + 1);
    ASSERT_EQ(Cookie::Close(), Z_OK);

    ASSERT_EQ(Restart(), Z_OK);
    EXPECT_EQ(Cookie::Count(), Cookie::kMaxPerDomain + 1);
    EXPECT_EQ(Sent("http://other.com/"), "other=1");
    const std::string sent = Sent("http://h.com/");
    EXPECT_EQ(sent.find("c19949="), std::string::npos);  // the oldest made room
    EXPECT_NE(sent.find("c19950="), std::string::npos);
    EXPECT_NE(sent.find("c19999="), std::string::npos);

    // In all: one cookie from each of more sites than the list holds.
    for (size_t i = 0; i <= Cookie::kMaxCookies; i++)
        Set(("http://s" + std::to_string(i) + ".com/").c_str(), ("s=1" + lasting).c_str());
    EXPECT_EQ(Cookie::Count(), Cookie::kMaxCookies);
    EXPECT_EQ(Sent("http://s0.com/"), "");
    EXPECT_EQ(Sent("http://s3000.com/"), "s=1");

    // A single cookie larger than any site needs is refused.
    Set("http://big.com/", ("big=" + std::string(Cookie::kMaxNameValue, 'b')).c_str());
    EXPECT_EQ(Sent("http://big.com/"), "");
}

TEST_F(CookieFileTest, ClosingBeforeTheFileWasReadKeepsIt)
{
    const std::string stored = "#Cookies\nh.com / 4116219494 a=1 FALSE ACCEPT\n#Cookies\n";
    ASSERT_TRUE(Leave(stored));
    Set("http://h.com/", "b=1; expires=Wed, 09 Jun 2100 10:18:14 GMT");
    EXPECT_EQ(Cookie::Close(), Z_NOT_ALLOWED);
    EXPECT_EQ(ReadTestFile(mFile), stored);
}

TEST_F(CookieFileTest, ACookieSetBeforeTheFileWasReadWinsOverTheStoredOne)
{
    ASSERT_TRUE(Leave("#Cookies\nh.com / 4116219494 a=old FALSE ACCEPT\n#Cookies\n"));
    Set("http://h.com/", "a=new");
    ASSERT_EQ(Cookie::Open(nullptr), Z_OK);
    EXPECT_EQ(Sent("http://h.com/"), "a=new");
}

}  // namespace
