/*
 * Checks that an input value item deletes its nested list together with the nodes in it, and that
 * null text reads as empty.
 */
#include "layout/InputValueItem.h"

#include <gtest/gtest.h>

namespace {

class CountedNode : public CLinkable {
public:
    explicit CountedNode(int* deleted) : mDeleted(deleted) {}
    ~CountedNode() override { ++*mDeleted; }

private:
    int* mDeleted;
};

}  // namespace

TEST(InputValueItem, OwnsItsNestedList)
{
    int deleted = 0;
    auto* nested = new CLinkedList;
    nested->Add(new CountedNode(&deleted));
    nested->Add(new CountedNode(&deleted));
    {
        InputValueItem item("text", true, nested);
        EXPECT_EQ(item.Value(), "text");
        EXPECT_TRUE(item.IsSelected());
        // The item keeps the very list it was given, not a copy.
        EXPECT_EQ(item.Nested(), nested);
    }
    EXPECT_EQ(deleted, 2);

    InputValueItem plain(nullptr, false, nullptr);
    EXPECT_EQ(plain.Value(), "");
    EXPECT_EQ(plain.Nested(), nullptr);
}
