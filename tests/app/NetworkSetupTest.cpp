/*
 * Runs the network start-up and checks that it fills the process-wide service table, then sends a
 * text through the table's alert to see that it reaches the application's alert hook.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/KVApp.h"
#include "app/NetworkSetup.h"
#include "net/NetServices.h"

namespace {

std::vector<std::string> sShown;

void Record(const char* text)
{
    sShown.push_back(text);
}

// The network layer's alerts (the refused password among them) go nowhere unless start-up
// hands it the application's alert.
TEST(NetworkSetupTest, StartUpLeavesNoNetworkServiceEmpty)
{
    // Both the services and the hook are global, so they are saved before start-up and put back
    // before the final comparison.
    const NetServices before = GetNetServices();
    const SimpleAlertHook previousHook = GetSimpleAlertHook();
    StartNetwork();
    const NetServices services = GetNetServices();
    EXPECT_NE(services.errorTemplate, nullptr);
    EXPECT_NE(services.canHandleType, nullptr);
    EXPECT_NE(services.maxConnections, nullptr);
    EXPECT_NE(services.browserString, nullptr);
    ASSERT_NE(services.simpleAlert, nullptr);

    sShown.clear();
    // The hook is replaced after StartNetwork, so the installed alert must look it up at each
    // call.
    SetSimpleAlertHook(Record);
    services.simpleAlert("Your username or password for Staff were incorrect.");
    SetSimpleAlertHook(previousHook);
    InstallNetServices(before);
    EXPECT_EQ(sShown, std::vector<std::string>{"Your username or password for Staff were incorrect."});
}

}  // namespace
