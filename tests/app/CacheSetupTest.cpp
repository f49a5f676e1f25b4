#include <gtest/gtest.h>

#include "app/CacheSetup.h"
#include "app/Preferences.h"
#include "foundation/ResourceServices.h"
#include "foundation/UResourceCache.h"
#include "tests/app/PrefsTestSupport.h"
#include "zel/kernel/OS.h"

namespace {

// Twice in turn, each in a settings folder of its own: a second install must not keep the
// first cache's folder or its spent start-up.
TEST(CacheSetupTest, TheCacheLivesInTheSettingsFolderAndFollowsThePreferences)
{
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        PrefsHome home;
        UResourceCache* cache = InstallDiskCache();
        EXPECT_EQ(cache, GetResourceServices().cache);
        InitPrefs();
        EXPECT_EQ(10 * 1048576, cache->MaxCacheSize());
        EXPECT_EQ(1, cache->CacheOption());

        thread_id init = StartDiskCache();
        ASSERT_GT(init, 0);
        status_t result;
        wait_for_thread(init, &result);
        EXPECT_EQ(home.KiravoFolder() + "/NetCache", cache->FolderPath());
        EXPECT_EQ(Z_OK, CloseDiskCache());
        EXPECT_EQ("--Cache Log--\n--Cache Log--\n", ReadTestFile(home.KiravoFolder() + "/NetCache/CacheLog"));
    }

    ResourceServices services = GetResourceServices();
    services.cache = nullptr;
    InstallResourceServices(services);
}

}  // namespace
