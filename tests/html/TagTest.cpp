/*
 * Checks the attribute records of a tag, first one by one and then linked into a chain. A record
 * holds either a number, which may be relative, or its own copy of a text, and setting one kind
 * replaces the other. The fixture builds a fresh chain for each chain test and frees it from its
 * head afterwards.
 */
#include "html/Tag.h"

#include <gtest/gtest.h>

#include "html/HTMLTags.h"

namespace {

// A chain of three records: WIDTH 50%, NAME "first", NAME "second".
class TagChain : public testing::Test {
protected:
    void SetUp() override
    {
        mHead = new Tag;
        mHead->SetAttribute(kAttrWidth, 50, true);
        mFirstName = new Tag;
        mFirstName->SetAttributeStr(kAttrName, "first");
        mSecondName = new Tag;
        mSecondName->SetAttributeStr(kAttrName, "second");
        // Add puts a record at the end of the chain, so "first" comes before "second" and is the
        // one a search by name finds.
        mHead->Add(mFirstName);
        mHead->Add(mSecondName);
    }

    void TearDown() override { mHead->DeleteAll(); }

    Tag* mHead = nullptr;
    Tag* mFirstName = nullptr;
    Tag* mSecondName = nullptr;
};

}  // namespace

TEST(Tag, StartsAsAnEmptyNumericRecord)
{
    Tag tag;
    EXPECT_TRUE(tag.IsNumeric());
    EXPECT_FALSE(tag.IsRelative());
    EXPECT_EQ(tag.Code(), 0);
    EXPECT_EQ(tag.Value(), 0);
    EXPECT_STREQ(tag.String(), "");
}

TEST(Tag, SettingAValueReplacesTheOldOne)
{
    Tag tag;
    char text[] = "blue";
    tag.SetAttributeStr(kAttrAlt, text);
    text[0] = 'g';
    EXPECT_FALSE(tag.IsNumeric());
    EXPECT_STREQ(tag.String(), "blue") << "the record keeps its own copy";

    // The argument points into the text that is being replaced, so the old text must stay alive
    // until the new one has been copied.
    tag.SetAttributeStr(kAttrAlt, tag.String() + 1);
    EXPECT_STREQ(tag.String(), "lue") << "a record may be set from its own text";

    tag.SetAttribute(kAttrWidth, -3, true);
    EXPECT_TRUE(tag.IsNumeric());
    EXPECT_TRUE(tag.IsRelative());
    EXPECT_EQ(tag.Value(), -3);
    EXPECT_STREQ(tag.String(), "");

    // A null text still makes a text record, though an empty one, and clears the relative mark
    // left by the line before.
    tag.SetAttributeStr(kAttrAlt, nullptr);
    EXPECT_FALSE(tag.IsNumeric());
    EXPECT_FALSE(tag.IsRelative());
    EXPECT_STREQ(tag.String(), "");
}

TEST_F(TagChain, FindSearchesTheWholeChainFromAnyRecord)
{
    // Starting at the last record must still find WIDTH at the head, so the search cannot just run
    // forward from where it is called.
    for (Tag* start : {mHead, mFirstName, mSecondName}) {
        EXPECT_EQ(start->Find(kAttrWidth), mHead);
        EXPECT_EQ(start->Find(kAttrName), mFirstName) << "the first of two wins";
        EXPECT_EQ(start->Find(kAttrHref), nullptr);
    }
}

TEST_F(TagChain, RecordsCanBeTakenOutOfTheChain)
{
    // Once unlinked, the record is no longer reached by DeleteAll in TearDown, so the test has to
    // delete it itself.
    mFirstName->Remove();
    delete mFirstName;
    EXPECT_EQ(mHead->Find(kAttrName), mSecondName);
    EXPECT_EQ(mHead->Next(), mSecondName);
    EXPECT_EQ(mSecondName->Next(), nullptr);
}
