/*
 * Checks that resources and version information can be read through a file object opened on the
 * running test binary. The fixture swaps in the test's resource table and opens the binary; the
 * tests then look resources up by type and name or by type and id, and compare the bytes with the
 * source files the table was made from. A plain file serves as the counterexample that has neither
 * resources nor a version.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/storage/ResourceTable.h"
#include "zel/storage/ZAppFileInfo.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZResources.h"

// The test binary carries the files of tests/zel/storage/resources as a table of its own,
// which stands in for the application's while a test runs.
extern const ResourceTable kTestResources;

namespace {

class ResourcesTest : public StorageTest {
protected:
    void SetUp() override
    {
        // UseTable hands back the table that was in use, and TearDown needs it to put that one
        // back; otherwise later tests in the same process would still see the test table.
        mPrevious = ZResources::UseTable(&kTestResources);
        ASSERT_EQ(mSelf.SetTo("/proc/self/exe", Z_READ_ONLY), Z_OK);
    }
    void TearDown() override { ZResources::UseTable(mPrevious); }

    static std::string Source(const char* name)
    {
        return ReadTestFile(std::string(KIRAVO_TEST_RESOURCES) + "/" + name);
    }

    ZFile mSelf;
    const ResourceTable* mPrevious = nullptr;
};

TEST_F(ResourcesTest, EveryFileIsADataResourceByName)
{
    ZResources resources(&mSelf);
    ASSERT_EQ(resources.InitCheck(), Z_OK);
    for (const char* name : {"About.html", "AllBytes.bin", "Empty.dat"}) {
        std::string expected = Source(name);
        // Starts at a value other than 0, so that a resource of length 0 passes only if the call
        // really stores its size.
        size_t size = 1;
        const void* data = resources.LoadResource('data', name, &size);
        ASSERT_EQ(size, expected.size()) << name;
        ASSERT_TRUE(data) << name;
        EXPECT_EQ(std::string(static_cast<const char*>(data), size), expected) << name;
        int32 id = 0;
        size_t length = 0;
        ASSERT_TRUE(resources.GetResourceInfo('data', name, &id, &length)) << name;
        // The lookup by id must give the same pointer as the one by name, not merely equal bytes.
        EXPECT_EQ(resources.LoadResource('data', id, &size), data);
        const char* foundName = nullptr;
        ASSERT_TRUE(resources.GetResourceInfo('data', id, &foundName, &length));
        EXPECT_STREQ(foundName, name);
    }
    EXPECT_EQ(resources.LoadResource('data', "About.html", nullptr) != nullptr, true);
}

TEST_F(ResourcesTest, MissingResourcesGiveNothing)
{
    ZResources resources(&mSelf);
    size_t size = 99;
    EXPECT_EQ(resources.LoadResource('data', "Startup.htm", &size), nullptr);
    // A failed lookup sets the size to 0 rather than leaving the caller's 99 in place.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(resources.LoadResource('ICON', "About.html", &size), nullptr);
    // The casts here and on the next line choose between the overloads for a name and for an id,
    // which a bare null or 0 would leave ambiguous.
    EXPECT_FALSE(resources.HasResource('data', static_cast<const char*>(nullptr)));
    EXPECT_FALSE(resources.HasResource('data', int32(0)));
    EXPECT_TRUE(resources.HasResource('data', "About.html"));
}

TEST_F(ResourcesTest, ReadsPiecesOfAResource)
{
    ZResources resources(&mSelf);
    int32 id = 0;
    ASSERT_TRUE(resources.GetResourceInfo('data', "AllBytes.bin", &id, nullptr));
    unsigned char buffer[4];
    EXPECT_EQ(resources.ReadResource('data', id, buffer, 254, 4), 4);
    EXPECT_EQ(buffer[0], 254);
    EXPECT_EQ(buffer[2], 0);
    // Reads are cut at the end: 2 bytes from offset 766 mean a length of 768. An offset past the
    // end gives 0, not an error, while a negative one is refused.
    EXPECT_EQ(resources.ReadResource('data', id, buffer, 766, 4), 2);
    EXPECT_EQ(resources.ReadResource('data', id, buffer, 5000, 4), 0);
    EXPECT_EQ(resources.ReadResource('data', id, buffer, -1, 4), Z_BAD_VALUE);
    EXPECT_EQ(resources.ReadResource('data', 999, buffer, 0, 4), Z_NAME_NOT_FOUND);
}

TEST_F(ResourcesTest, OtherFilesHaveNoResourcesOrVersion)
{
    ZFile other(MakeFile("other", "not an application").c_str(), Z_READ_ONLY);
    ZResources resources(&other);
    EXPECT_EQ(resources.InitCheck(), Z_BAD_VALUE);
    size_t size = 5;
    EXPECT_EQ(resources.LoadResource('data', "About.html", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ZResources(nullptr).InitCheck(), Z_BAD_VALUE);

    ZAppFileInfo info(&other);
    version_info version;
    EXPECT_EQ(info.GetVersionInfo(&version, Z_APP_VERSION_KIND), Z_BAD_VALUE);
}

TEST_F(ResourcesTest, VersionComesFromTheBuild)
{
    ZAppFileInfo info(&mSelf);
    ASSERT_EQ(info.InitCheck(), Z_OK);
    version_info version;
    ASSERT_EQ(info.GetVersionInfo(&version, Z_APP_VERSION_KIND), Z_OK);
    EXPECT_STREQ(version.short_info, KIRAVO_TEST_VERSION);
    EXPECT_EQ(std::string(version.long_info).rfind(KIRAVO_TEST_VERSION, 0), 0u);
    EXPECT_NE(strstr(version.long_info, "\xc2\xa9"), nullptr);
    std::string numbers = std::to_string(version.major) + "." + std::to_string(version.middle) + "." +
                          std::to_string(version.minor);
    // A build version of 1.2.3, for example, has to come back as major 1, middle 2 and minor 3.
    EXPECT_EQ(numbers, KIRAVO_TEST_VERSION);
    EXPECT_EQ(info.GetVersionInfo(&version, Z_SYSTEM_VERSION_KIND), Z_NAME_NOT_FOUND);
}

}  // namespace
