// The resolver: one lookup per new name, a failed name remembered briefly, remembered answers
// given while another lookup is slow, nothing before start.

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/NetworkSetup.h"
#include "net/DNSLooper.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/VirtualClock.h"

namespace {

class DNSLooperTest : public testing::Test {
protected:
    void SetUp() override { StartNetwork(); }

    // Lookups the calls cost.
    int32 Cost(const std::vector<const char*>& names)
    {
        int32 before = DNSLooper::LookupCount();
        for (const char* name : names)
            DNSLooper::GetHostByName(name);
        return DNSLooper::LookupCount() - before;
    }
};

TEST_F(DNSLooperTest, Addresses)
{
    EXPECT_EQ(0x7F000001u, DNSLooper::GetHostByName("127.0.0.1"));
    EXPECT_EQ(0x7F000001u, DNSLooper::GetHostByName("localhost"));
    EXPECT_EQ(0x7F000002u, DNSLooper::GetHostByName("127.0.0.2"));
    EXPECT_EQ(0u, DNSLooper::GetHostByName(UnresolvableHost().c_str()));
    EXPECT_EQ(0u, DNSLooper::GetHostByName(""));
    EXPECT_EQ(0u, DNSLooper::GetHostByName(nullptr));
}

TEST_F(DNSLooperTest, LastAnswerIsRemembered)
{
    DNSLooper::GetHostByName("127.0.0.9");
    EXPECT_EQ(1, Cost({"localhost", "localhost"}));
    EXPECT_EQ(3, Cost({"127.0.0.1", "localhost", "127.0.0.1"}));
}

// A failed name is answered at once for a while; once that has passed it is tried again.
class DNSFailureTest : public VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        DNSLooper::Stop();
        DNSLooper::SetLookup([](const char* name) { return strcmp(name, "dead.test") == 0 ? 0u : 0x7F000001u; });
        DNSLooper::Start();
    }
    void TearDown() override
    {
        DNSLooper::Stop();
        DNSLooper::SetLookup(nullptr);
        DNSLooper::Start();
        VirtualClockTest::TearDown();
    }

    static int32 Cost(const std::vector<const char*>& names)
    {
        int32 before = DNSLooper::LookupCount();
        for (const char* name : names)
            DNSLooper::GetHostByName(name);
        return DNSLooper::LookupCount() - before;
    }
};

TEST_F(DNSFailureTest, AFailedNameIsRememberedBriefly)
{
    EXPECT_EQ(1, Cost({"dead.test", "dead.test"}));
    // Other names in between do not make it forgotten.
    EXPECT_EQ(1, Cost({"a.test", "dead.test", "a.test"}));
    mClock.Advance(DNSLooper::kFailureMemory - 1);
    EXPECT_EQ(0, Cost({"dead.test"}));
    mClock.Advance(1);
    EXPECT_EQ(1, Cost({"dead.test", "dead.test"}));
}

// Only a few failed names are kept: the oldest goes first.
TEST_F(DNSFailureTest, TheRememberedFailuresAreBounded)
{
    std::vector<std::string> names;
    for (int32 i = 0; i <= DNSLooper::kFailedNamesKept; i++)
        names.push_back("dead.test." + std::to_string(i));
    DNSLooper::SetLookup([](const char*) { return 0u; });
    for (const std::string& name : names)
        DNSLooper::GetHostByName(name.c_str());
    EXPECT_EQ(0, Cost({names.back().c_str(), names[1].c_str()}));
    EXPECT_EQ(1, Cost({names[0].c_str()}));
}

// While one name takes long to look up, remembered answers are given at once: the lookup
// holds no lock the others need.
TEST(DNSSlowLookup, RememberedAnswersDoNotWaitBehindIt)
{
    static std::atomic<bool> slowStarted = false;
    static std::atomic<bool> slowReleased = false;
    static std::atomic<bool> slowEnded = false;
    slowStarted = false;
    slowReleased = false;
    slowEnded = false;
    DNSLooper::Stop();
    DNSLooper::SetLookup([](const char* name) -> uint32 {
        if (strcmp(name, "slow.test") != 0)
            return strcmp(name, "gone.test") == 0 ? 0u : 0x7F000001u;
        slowStarted = true;
        // Bounded: gives up by itself after five seconds.
        for (int32 i = 0; i < 500 && !slowReleased; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        slowEnded = true;
        return 0x7F000002u;
    });
    DNSLooper::Start();
    ASSERT_EQ(0x7F000001u, DNSLooper::GetHostByName("fast.test"));
    ASSERT_EQ(0u, DNSLooper::GetHostByName("gone.test"));
    std::thread slow([] { DNSLooper::GetHostByName("slow.test"); });
    for (int32 i = 0; i < 500 && !slowStarted; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(slowStarted) << "the slow lookup did not start";
    EXPECT_EQ(0x7F000001u, DNSLooper::GetHostByName("fast.test"));
    EXPECT_EQ(0u, DNSLooper::GetHostByName("gone.test"));
    EXPECT_FALSE(slowEnded) << "the remembered answers waited for the slow lookup";
    slowReleased = true;
    slow.join();
    DNSLooper::Stop();
    DNSLooper::SetLookup(nullptr);
    DNSLooper::Start();
}

TEST_F(DNSLooperTest, NothingIsResolvedWhileStopped)
{
    DNSLooper::Stop();
    EXPECT_EQ(0u, DNSLooper::GetHostByName("127.0.0.1"));
    DNSLooper::Start();
    EXPECT_EQ(0x7F000001u, DNSLooper::GetHostByName("127.0.0.1"));
}

}  // namespace
