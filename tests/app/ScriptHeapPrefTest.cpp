// The script heap's bound comes from the "ScriptHeapLimit" preference, in megabytes, kept
// within sound bounds, and reaches the page scripts' binding when scripts start.

#include <gtest/gtest.h>

#include "app/Preferences.h"
#include "app/ScriptSetup.h"
#include "document/ScriptBinding.h"

namespace {

TEST(ScriptHeapPrefTest, TheBoundComesFromThePreferenceWithinItsLimits)
{
    InitPrefs();
    int32 saved = gPreferences.GetInt32("ScriptHeapLimit", kDefaultScriptHeapMegabytes);
    EXPECT_EQ(kDefaultScriptHeapMegabytes, saved) << "the default";
    struct Case {
        int32 megabytes;
        size_t bytes;
    } cases[] = {
        {256, size_t(256) << 20},
        {64, size_t(64) << 20},
        {1, size_t(16) << 20},        // too small for a page's own objects
        {-5, size_t(16) << 20},
        {1 << 30, size_t(4096) << 20},  // no wrap past the size type
    };
    for (const Case& c : cases) {
        gPreferences.ReplaceInt32("ScriptHeapLimit", c.megabytes);
        EXPECT_EQ(c.bytes, ScriptHeapLimit()) << c.megabytes;
    }
    gPreferences.ReplaceInt32("ScriptHeapLimit", 32);
    StartScripts();
    EXPECT_EQ(size_t(32) << 20, GetScriptBinding().heapLimit);
    StopScripts();
    gPreferences.ReplaceInt32("ScriptHeapLimit", saved);
}

}  // namespace
