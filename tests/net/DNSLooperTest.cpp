// The resolver: one lookup per new name, a failed name looked up again, nothing before start.

#include <gtest/gtest.h>

#include "app/NetworkSetup.h"
#include "net/DNSLooper.h"
#include "tests/net/NetTestSupport.h"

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
    // A failure is not remembered: the name may resolve a moment later.
    std::string unresolvable = UnresolvableHost();
    EXPECT_EQ(2, Cost({unresolvable.c_str(), unresolvable.c_str()}));
}

TEST_F(DNSLooperTest, NothingIsResolvedWhileStopped)
{
    DNSLooper::Stop();
    EXPECT_EQ(0u, DNSLooper::GetHostByName("127.0.0.1"));
    DNSLooper::Start();
    EXPECT_EQ(0x7F000001u, DNSLooper::GetHostByName("127.0.0.1"));
}

}  // namespace
