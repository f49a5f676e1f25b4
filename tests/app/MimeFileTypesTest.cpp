/*
 * Checks the file types the program registers for its settings files, at two levels. The first
 * test registers them and reads the descriptions, the preferred application and the number of
 * attributes back from the type database. The others build the attribute message straight from the
 * kOwnFileTypes table, so they need no registration and can look at single columns.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "app/MimeFileTypes.h"
#include "app/Strings.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/ZMimeType.h"

namespace {

// The last field is the number of attribute columns the type must have.
struct Expected {
    const char* type;
    const char* shortDescription;
    const char* longDescription;
    int32 attributes;
};

const Expected kExpected[] = {
    {"application/x-vnd.Zel-KRVO-Filter", "Kiravo Filter", "Kiravo Filter", 5},
    {"application/x-vnd.Zel-KRVO-Password", "Kiravo Password", "Kiravo Saved Site Password", 4},
    {"application/x-vnd.Zel-KRVO-FontSubstitution", "Kiravo Font", "Kiravo Font Substitution Mapping", 2},
};

TEST(MimeFileTypesTest, TheSettingsFileTypesAreInstalledWithTheProgramAsTheirApplication)
{
    RegisterOwnFileTypes();
    // The result is dropped; the call comes after the registration and before the lookups.
    MimeType::MatchMime("x.txt", nullptr, 0);
    for (const Expected& e : kExpected) {
        ZMimeType mime(e.type);
        ASSERT_TRUE(mime.IsInstalled()) << e.type;
        // One buffer serves all three texts, so each is checked before the next call overwrites
        // it.
        char text[Z_MIME_TYPE_LENGTH];
        ASSERT_EQ(mime.GetShortDescription(text), Z_OK);
        EXPECT_STREQ(text, e.shortDescription);
        ASSERT_EQ(mime.GetLongDescription(text), Z_OK);
        EXPECT_STREQ(text, e.longDescription);
        ASSERT_EQ(mime.GetPreferredApp(text), Z_OK);
        EXPECT_STREQ(text, kApplicationSig);
        ZMessage info;
        ASSERT_EQ(mime.GetAttrInfo(&info), Z_OK);
        int32 count = 0;
        // The count of "attr:name" values is the number of columns, for example 5 for the filter
        // type.
        ASSERT_EQ(info.GetInfo("attr:name", nullptr, &count), Z_OK);
        EXPECT_EQ(count, e.attributes) << e.type;
    }
}

TEST(MimeFileTypesTest, AttributeRowsFollowTheFilterTable)
{
    ZMessage info = MimeType::AttrInfoMessage(kOwnFileTypes[0]);
    const char* names[] = {"KRVO:filter_site", "KRVO:filter", "KRVO_filter_action", "KRVO:filter_tag",
                           "KRVO_filter_attribute"};
    const int32 widths[] = {100, 200, 100, 75, 75};
    // Values at the same index in the separate fields describe one column, so names[2] and
    // widths[2] belong together.
    for (int32 i = 0; i < 5; ++i) {
        const char* name;
        int32 width;
        int32 alignment;
        ASSERT_EQ(info.FindString("attr:name", i, &name), Z_OK);
        EXPECT_STREQ(name, names[i]);
        ASSERT_EQ(info.FindInt32("attr:width", i, &width), Z_OK);
        EXPECT_EQ(width, widths[i]);
        ASSERT_EQ(info.FindInt32("attr:alignment", i, &alignment), Z_OK);
        EXPECT_EQ(alignment, 0);
    }
    int32 type;
    ASSERT_EQ(MimeType::AttrInfoMessage(kOwnFileTypes[1]).FindInt32("attr:type", 0, &type), Z_OK);
    EXPECT_EQ(uint32(type), uint32('BOOL'));
}

TEST(MimeFileTypesTest, TheSavedCredentialIsNeverAColumn)
{
    ZMessage info = MimeType::AttrInfoMessage(kOwnFileTypes[1]);
    // The password type has four columns. Both flags default to true, so a credential column that
    // lacks either flag fails instead of passing by omission.
    for (int32 i = 0; i < 4; ++i) {
        const char* name = info.GetString("attr:name", i, "");
        const bool secret = strcmp(name, "KRVO:password_auth") == 0;
        EXPECT_EQ(info.GetBool("attr:viewable", i, true), !secret) << name;
        EXPECT_EQ(info.GetBool("attr:editable", i, true), !secret) << name;
    }
}

}  // namespace
