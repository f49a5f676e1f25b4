/*
 * Tests the rules for MIME type names and the database in which ZMimeType keeps descriptions,
 * preferred apps, attribute descriptions and icons. The validity tests work on names alone; the
 * MimeTypeTest cases set items through one ZMimeType and read them back, sometimes through a
 * second object for the same type. Some go below the class to the type's entry under the settings
 * folder, whose name is in lower case whatever case the caller used.
 */
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZMimeType.h"
#include "zel/storage/ZNode.h"
#include "zel/storage/ZPath.h"
#include "zel/support/TypeConstants.h"

namespace {

// Each test uses types of its own name, so that the shared database of the run does not
// carry anything from one test to the next.
class MimeTypeTest : public testing::Test {
protected:
    // For the test IconsOfBothSizes and an empty suffix this gives
    // "application/x-test-IconsOfBothSizes". It may be called only while a test runs, since
    // current_test_info() is null otherwise. The mixed case is why tests that look at the disk
    // lower the name first.
    std::string TypeName(const char* suffix) const
    {
        return std::string("application/x-test-") +
               testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
    }
};

TEST(MimeTypeValidityTest, AcceptsTokensOnly)
{
    struct Case {
        const char* type;
        bool valid;
    };
    // A supertype alone is valid, but an empty half, a second slash, white space, parameters and
    // bytes outside ASCII are not. Names become paths in the database, so a part such as ".."
    // would lead out of its folder.
    const Case cases[] = {
        {"text/plain", true},
        {"text", true},
        {"application/x-vnd.Zel-KRVO", true},
        {"image/svg+xml", true},
        {"", false},
        {"text/", false},
        {"/plain", false},
        {"text/plain/extra", false},
        {"text/pl ain", false},
        {"text/plain;charset=x", false},
        {"../secrets", false},
        {"text/..", false},
        {".hidden/type", false},
        {"tab\t/x", false},
        {"caf\xc3\xa9/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZMimeType::IsValid(c.type), c.valid) << c.type;
    EXPECT_FALSE(ZMimeType::IsValid(nullptr));
    // The name is two characters longer than the limit, whatever the constant is, and has no other
    // fault.
    EXPECT_FALSE(ZMimeType::IsValid(("a/" + std::string(Z_MIME_TYPE_LENGTH, 'b')).c_str()));
    EXPECT_EQ(ZMimeType("bad type").InitCheck(), Z_BAD_VALUE);
    // A refused name is not kept: the object has no type at all.
    EXPECT_EQ(ZMimeType("bad type").Type(), nullptr);
}

TEST(MimeTypeValidityTest, SupertypesAndComparison)
{
    ZMimeType type("Text/HTML");
    EXPECT_FALSE(type.IsSupertypeOnly());
    ZMimeType super;
    ASSERT_EQ(type.GetSupertype(&super), Z_OK);
    // The letters keep the case they were given in; only comparing ignores it.
    EXPECT_STREQ(super.Type(), "Text");
    EXPECT_TRUE(super.IsSupertypeOnly());
    // A name without a slash has nothing above it, so this is an error and not a copy of itself.
    EXPECT_EQ(super.GetSupertype(&type), Z_BAD_VALUE);
    EXPECT_TRUE(ZMimeType("text/html") == ZMimeType("TEXT/Html"));
    EXPECT_TRUE(ZMimeType("text/html") == "Text/HTML");
    EXPECT_FALSE(ZMimeType("text/html") == "text/plain");
}

TEST_F(MimeTypeTest, InstallsUnderTheSettingsFolder)
{
    std::string name = TypeName("");
    ZMimeType type(name.c_str());
    EXPECT_FALSE(type.IsInstalled());
    ASSERT_EQ(type.Install(), Z_OK);
    EXPECT_TRUE(type.IsInstalled());
    ZPath settings;
    ASSERT_EQ(find_directory(Z_USER_SETTINGS_DIRECTORY, &settings), Z_OK);
    std::string lower = name;
    // The cast matters because tolower() is undefined for negative values, which a plain char can
    // have.
    for (char& c : lower)
        c = char(tolower(static_cast<unsigned char>(c)));
    struct stat st;
    EXPECT_EQ(stat((std::string(settings.Path()) + "/zel/mime/" + lower).c_str(), &st), 0);
    // Letter case does not make another type.
    std::string upper = name;
    for (char& c : upper)
        c = char(toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(ZMimeType(upper.c_str()).IsInstalled());

    ASSERT_EQ(type.Delete(), Z_OK);
    EXPECT_FALSE(type.IsInstalled());
    // Deleting a type that is no longer installed is reported, not ignored.
    EXPECT_EQ(type.Delete(), Z_ENTRY_NOT_FOUND);
}

TEST_F(MimeTypeTest, DescriptionsAndPreferredApp)
{
    ZMimeType type(TypeName("").c_str());
    char text[Z_MIME_TYPE_LENGTH];
    EXPECT_EQ(type.GetShortDescription(text), Z_ENTRY_NOT_FOUND);
    // Setting an item installs the type.
    ASSERT_EQ(type.SetShortDescription("Kiravo Password"), Z_OK);
    EXPECT_TRUE(type.IsInstalled());
    ASSERT_EQ(type.SetLongDescription("Kiravo Saved Site Password"), Z_OK);
    ASSERT_EQ(type.SetPreferredApp("application/x-vnd.Zel-KRVO"), Z_OK);
    EXPECT_EQ(type.GetLongDescription(text), Z_OK);
    EXPECT_STREQ(text, "Kiravo Saved Site Password");

    // A second object for the same name finds the items, so they live in the database and not in
    // the object that set them.
    ZMimeType again(TypeName("").c_str());
    EXPECT_EQ(again.GetShortDescription(text), Z_OK);
    EXPECT_STREQ(text, "Kiravo Password");
    EXPECT_EQ(again.GetPreferredApp(text), Z_OK);
    EXPECT_STREQ(text, "application/x-vnd.Zel-KRVO");

    // A null description removes the item, and the other object notices without being set up
    // again.
    ASSERT_EQ(type.SetShortDescription(nullptr), Z_OK);
    EXPECT_EQ(again.GetShortDescription(text), Z_ENTRY_NOT_FOUND);
    // A text of exactly this length would leave no room for its NUL in the buffers of
    // Z_MIME_TYPE_LENGTH used for reading.
    EXPECT_EQ(type.SetShortDescription(std::string(Z_MIME_TYPE_LENGTH, 'd').c_str()), Z_BAD_VALUE);
    EXPECT_EQ(type.SetPreferredApp("no app"), Z_BAD_VALUE);
}

TEST_F(MimeTypeTest, AttributeDescriptionsRoundTrip)
{
    ZMessage info;
    const char* names[] = {"KRVO:font_orig", "KRVO:font_maps_to"};
    const char* publicNames[] = {"Original Font", "Maps to"};
    // Each field is added once per attribute, so the fields run in parallel by index: index 1 of
    // "attr:public_name" and of "attr:width" both belong to "KRVO:font_maps_to".
    for (int i = 0; i < 2; i++) {
        info.AddString("attr:name", names[i]);
        info.AddString("attr:public_name", publicNames[i]);
        info.AddInt32("attr:type", int32(Z_STRING_TYPE));
        info.AddBool("attr:viewable", true);
        info.AddBool("attr:editable", true);
        info.AddInt32("attr:width", 100);
        info.AddInt32("attr:alignment", 0);
    }
    ZMimeType type(TypeName("").c_str());
    ZMessage read;
    EXPECT_EQ(type.GetAttrInfo(&read), Z_ENTRY_NOT_FOUND);
    ASSERT_EQ(type.SetAttrInfo(&info), Z_OK);
    // A field already in the message must be gone after reading, so GetAttrInfo() replaces the
    // contents instead of adding to them.
    read.AddInt32("stale", 1);
    ASSERT_EQ(type.GetAttrInfo(&read), Z_OK);
    EXPECT_FALSE(read.HasData("stale", Z_INT32_TYPE));
    const char* text = nullptr;
    ASSERT_EQ(read.FindString("attr:public_name", 1, &text), Z_OK);
    EXPECT_STREQ(text, "Maps to");
    int32 width = 0;
    ASSERT_EQ(read.FindInt32("attr:width", 1, &width), Z_OK);
    EXPECT_EQ(width, 100);
    ASSERT_EQ(type.SetAttrInfo(nullptr), Z_OK);
    EXPECT_EQ(type.GetAttrInfo(&read), Z_ENTRY_NOT_FOUND);
}

TEST_F(MimeTypeTest, IconsOfBothSizes)
{
    ZMimeType type(TypeName("").c_str());
    // The icons take 1024 and 256 bytes.
    std::vector<uint8> large(32 * 32), mini(16 * 16);
    // The large icon counts up and starts again at 0 after 255, while the mini icon counts down
    // from 255, so an icon stored or read under the wrong size would show.
    for (size_t i = 0; i < large.size(); i++)
        large[i] = uint8(i);
    for (size_t i = 0; i < mini.size(); i++)
        mini[i] = uint8(255 - i);
    ASSERT_EQ(type.SetIcon(large.data(), Z_LARGE_ICON), Z_OK);
    ASSERT_EQ(type.SetIcon(mini.data(), Z_MINI_ICON), Z_OK);
    std::vector<uint8> readLarge(32 * 32), readMini(16 * 16);
    ASSERT_EQ(type.GetIcon(readLarge.data(), Z_LARGE_ICON), Z_OK);
    ASSERT_EQ(type.GetIcon(readMini.data(), Z_MINI_ICON), Z_OK);
    EXPECT_EQ(readLarge, large);
    EXPECT_EQ(readMini, mini);
    // Only the two named sizes are accepted; 20 is neither.
    EXPECT_EQ(type.SetIcon(large.data(), icon_size(20)), Z_BAD_VALUE);
    // A null icon removes the item of that size, which then reads as not found.
    ASSERT_EQ(type.SetIcon(nullptr, Z_MINI_ICON), Z_OK);
    EXPECT_EQ(type.GetIcon(readMini.data(), Z_MINI_ICON), Z_ENTRY_NOT_FOUND);
}

TEST_F(MimeTypeTest, DamagedItemsAreReported)
{
    ZMimeType type(TypeName("").c_str());
    ASSERT_EQ(type.Install(), Z_OK);
    ZPath settings;
    find_directory(Z_USER_SETTINGS_DIRECTORY, &settings);
    std::string lower = TypeName("");
    for (char& c : lower)
        c = char(tolower(static_cast<unsigned char>(c)));
    ZNode node((std::string(settings.Path()) + "/zel/mime/" + lower).c_str());
    ASSERT_EQ(node.InitCheck(), Z_OK);
    // The damaged values are written straight to the type's node, past the setters, which would
    // not produce them.
    ASSERT_EQ(node.WriteAttr("META:ATTR_INFO", Z_MESSAGE_TYPE, 0, "not a message", 13), 13);
    // Five bytes stand where a large icon needs 1024.
    ASSERT_EQ(node.WriteAttr("META:L:ICON", 'ICON', 0, "short", 5), 5);
    ZMessage info;
    // Damage has its own status, so a caller can tell it from an item that was never set, which
    // gives Z_ENTRY_NOT_FOUND.
    EXPECT_EQ(type.GetAttrInfo(&info), Z_BAD_DATA);
    std::vector<uint8> icon(32 * 32);
    EXPECT_EQ(type.GetIcon(icon.data(), Z_LARGE_ICON), Z_BAD_DATA);
}

TEST_F(MimeTypeTest, SupertypesAreFoldersOfTheirTypes)
{
    // The supertype is this test's own. With a shared one, types left by other tests would keep
    // the last Delete() from succeeding.
    std::string super = std::string("x-test-super-") + testing::UnitTest::GetInstance()->current_test_info()->name();
    ZMimeType type((super + "/member").c_str());
    ASSERT_EQ(type.SetShortDescription("Member"), Z_OK);
    ZMimeType supertype(super.c_str());
    // Setting an item on the member has installed its supertype as well.
    EXPECT_TRUE(supertype.IsInstalled());
    ASSERT_EQ(supertype.SetShortDescription("A family"), Z_OK);
    char text[Z_MIME_TYPE_LENGTH];
    EXPECT_EQ(supertype.GetShortDescription(text), Z_OK);
    EXPECT_STREQ(text, "A family");
    // A supertype can't be deleted while it still has a member, so the member has to go first.
    EXPECT_EQ(supertype.Delete(), Z_DIRECTORY_NOT_EMPTY);
    ASSERT_EQ(type.Delete(), Z_OK);
    EXPECT_EQ(supertype.Delete(), Z_OK);
}

}  // namespace
