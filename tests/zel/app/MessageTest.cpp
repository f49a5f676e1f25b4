// ZMessage fields: adding, finding, replacing and removing values of every type, and what
// absent names, wrong types and bad indexes answer.

#include <cstring>

#include <gtest/gtest.h>

#include "tests/zel/app/MessageTestSupport.h"
#include "zel/app/ZMessage.h"

namespace {

// What the typed test below needs to know of one value type: its type code, two distinct
// values and the accessors for it.
template <typename T>
struct Kind;

// Name is pasted onto the verbs, so Bool leads to AddBool, FindBool, ReplaceBool and HasBool.
// Values with commas, such as ZPoint(1.5f, -2), stay one argument thanks to their parentheses. The
// type needs an operator== for Equal().
#define SIMPLE_KIND(T, Name, code, first, second)                                                                  \
    template <>                                                                                                  \
    struct Kind<T> {                                                                                             \
        static constexpr type_code kType = code;                                                                 \
        static T First() { return first; }                                                                       \
        static T Second() { return second; }                                                                     \
        static status_t Add(ZMessage& m, const char* n, const T& v) { return m.Add##Name(n, v); }                 \
        static status_t Find(const ZMessage& m, const char* n, int32 i, T* v) { return m.Find##Name(n, i, v); }    \
        static status_t Replace(ZMessage& m, const char* n, int32 i, const T& v) { return m.Replace##Name(n, i, v); } \
        static bool Has(const ZMessage& m, const char* n, int32 i) { return m.Has##Name(n, i); }                   \
        static bool Equal(const T& a, const T& b) { return a == b; }                                             \
    };

// The two values of a type must differ, or the replacement and removal tests could not tell the
// items apart. Many lie at the edge of a type or need its full width, such as -(1LL << 62), which
// would be lost in 32 bits. Exact comparison of floating-point values is right here because they
// are stored and not calculated with.
SIMPLE_KIND(bool, Bool, Z_BOOL_TYPE, true, false)
SIMPLE_KIND(int8, Int8, Z_INT8_TYPE, int8(-128), int8(127))
SIMPLE_KIND(int16, Int16, Z_INT16_TYPE, int16(-32768), int16(12345))
SIMPLE_KIND(int32, Int32, Z_INT32_TYPE, -7, 2147483647)
SIMPLE_KIND(int64, Int64, Z_INT64_TYPE, -(1LL << 62), 42)
SIMPLE_KIND(float, Float, Z_FLOAT_TYPE, 0.25f, -1e30f)
SIMPLE_KIND(double, Double, Z_DOUBLE_TYPE, 1e300, -0.5)
SIMPLE_KIND(ZPoint, Point, Z_POINT_TYPE, ZPoint(1.5f, -2), ZPoint(100, 200))
SIMPLE_KIND(ZRect, Rect, Z_RECT_TYPE, ZRect(0, 0, 9, 9), ZRect(-5, 10.5f, 3, 4))
SIMPLE_KIND(entry_ref, Ref, Z_REF_TYPE, entry_ref(1, 2, "name"), entry_ref(-1, 3, nullptr))
SIMPLE_KIND(ZString, String, Z_STRING_TYPE, ZString("short"), ZString("a string well past eight bytes"))
#undef SIMPLE_KIND

int gFirstTarget;
// The tests use these two variables only for their distinct addresses; the pointers are compared
// and not followed.
int gSecondTarget;

// Written out by hand with the pointer passed by value. It offers the same members as the macro
// does, so the typed tests need not know the difference.
template <>
struct Kind<void*> {
    static constexpr type_code kType = Z_POINTER_TYPE;
    static void* First() { return &gFirstTarget; }
    static void* Second() { return &gSecondTarget; }
    static status_t Add(ZMessage& m, const char* n, void* v) { return m.AddPointer(n, v); }
    static status_t Find(const ZMessage& m, const char* n, int32 i, void** v) { return m.FindPointer(n, i, v); }
    static status_t Replace(ZMessage& m, const char* n, int32 i, void* v) { return m.ReplacePointer(n, i, v); }
    static bool Has(const ZMessage& m, const char* n, int32 i) { return m.HasPointer(n, i); }
    static bool Equal(void* a, void* b) { return a == b; }
};

// Nested messages are compared with SameMessage(). The first value has a single field and the
// second is the rich message, so exchanging them also changes the size of the item.
template <>
struct Kind<ZMessage> {
    static constexpr type_code kType = Z_MESSAGE_TYPE;
    static ZMessage First()
    {
        ZMessage message('frst');
        message.AddInt32("x", 1);
        return message;
    }
    static ZMessage Second() { return RichMessage(); }
    static status_t Add(ZMessage& m, const char* n, const ZMessage& v) { return m.AddMessage(n, v); }
    static status_t Find(const ZMessage& m, const char* n, int32 i, ZMessage* v) { return m.FindMessage(n, i, v); }
    static status_t Replace(ZMessage& m, const char* n, int32 i, const ZMessage& v)
    {
        return m.ReplaceMessage(n, i, v);
    }
    static bool Has(const ZMessage& m, const char* n, int32 i) { return m.HasMessage(n, i); }
    static bool Equal(const ZMessage& a, const ZMessage& b) { return SameMessage(a, b); }
};

// Runs once for each entry of ValueTypes and reaches the type's accessors through Kind<T>. Each
// test starts with "field" holding First() at index 0 and Second() at index 1, with the string
// "before" ahead of it and the int32 "after" behind it.
template <typename T>
class MessageValueTest : public testing::Test {
protected:
    using K = Kind<T>;

    // A message where the field under test sits between two others, so that changes to it
    // must leave its neighbours intact.
    void SetUp() override
    {
        mMessage.AddString("before", "neighbour");
        ASSERT_EQ(K::Add(mMessage, "field", K::First()), Z_OK);
        ASSERT_EQ(K::Add(mMessage, "field", K::Second()), Z_OK);
        mMessage.AddInt32("after", 99);
    }

    // The lookup is asserted first, so that a value that was not found is never compared. Its
    // failure ends only this helper, and the calling test goes on.
    void ExpectValue(const ZMessage& message, int32 index, const T& expected)
    {
        T found{};
        ASSERT_EQ(K::Find(message, "field", index, &found), Z_OK) << "index " << index;
        EXPECT_TRUE(K::Equal(found, expected)) << "index " << index;
    }

    // The defaults "lost" and -1 differ from the stored values, so a neighbour that has vanished
    // fails just like one that was changed.
    void ExpectNeighbours(const ZMessage& message)
    {
        EXPECT_STREQ(message.GetString("before", "lost"), "neighbour");
        EXPECT_EQ(message.GetInt32("after", -1), 99);
    }

    ZMessage mMessage{'test'};
};

using ValueTypes =
    testing::Types<bool, int8, int16, int32, int64, float, double, void*, ZPoint, ZRect, entry_ref, ZString, ZMessage>;
// Registers the suite for 13 types and must come before the typed tests. A type added to the list
// needs its own Kind and an accepted "wrong type" neighbour in the failure test.
TYPED_TEST_SUITE(MessageValueTest, ValueTypes);

TYPED_TEST(MessageValueTest, AddThenFindEachItemInOrder)
{
    using K = Kind<TypeParam>;
    // The fixture is a template, so its members are found only through this->.
    this->ExpectValue(this->mMessage, 0, K::First());
    this->ExpectValue(this->mMessage, 1, K::Second());
    type_code type = 0;
    int32 count = 0;
    ASSERT_EQ(this->mMessage.GetInfo("field", &type, &count), Z_OK);
    EXPECT_EQ(type, K::kType);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(K::Has(this->mMessage, "field", 1));
    EXPECT_FALSE(K::Has(this->mMessage, "field", 2));
    this->ExpectNeighbours(this->mMessage);
}

TYPED_TEST(MessageValueTest, ReplaceChangesOnlyThatItem)
{
    using K = Kind<TypeParam>;
    // Both items take each other's value. For ZString the first grows from "short" to the long
    // text and the second shrinks, so the bytes behind each item have to move in both directions.
    ASSERT_EQ(K::Replace(this->mMessage, "field", 0, K::Second()), Z_OK);
    ASSERT_EQ(K::Replace(this->mMessage, "field", 1, K::First()), Z_OK);
    this->ExpectValue(this->mMessage, 0, K::Second());
    this->ExpectValue(this->mMessage, 1, K::First());
    this->ExpectNeighbours(this->mMessage);
}

TYPED_TEST(MessageValueTest, FailuresAnswerTheirStatusAndLeaveTheOutputAlone)
{
    using K = Kind<TypeParam>;
    const TypeParam untouched = K::First();
    // The output starts with a known value that must still be there after all the failed lookups
    // below.
    TypeParam value = untouched;
    EXPECT_EQ(K::Find(this->mMessage, "absent", 0, &value), Z_NAME_NOT_FOUND);
    EXPECT_EQ(K::Find(this->mMessage, "field", 2, &value), Z_BAD_INDEX);
    EXPECT_EQ(K::Find(this->mMessage, "field", -1, &value), Z_BAD_INDEX);
    EXPECT_EQ(K::Find(this->mMessage, nullptr, 0, &value), Z_BAD_VALUE);
    EXPECT_EQ(K::Find(this->mMessage, "field", 0, nullptr), Z_BAD_VALUE);
    // The name must belong to a field of another type. "after" holds an int32 and serves every
    // type but int32 itself, which uses the string field "before".
    const char* wrongTypeName = K::kType == Z_INT32_TYPE ? "before" : "after";
    EXPECT_EQ(K::Find(this->mMessage, wrongTypeName, 0, &value), Z_BAD_TYPE);
    EXPECT_TRUE(K::Equal(value, untouched));

    EXPECT_EQ(K::Replace(this->mMessage, "absent", 0, K::First()), Z_NAME_NOT_FOUND);
    EXPECT_EQ(K::Replace(this->mMessage, "field", 2, K::First()), Z_BAD_INDEX);
    EXPECT_EQ(K::Replace(this->mMessage, wrongTypeName, 0, K::First()), Z_BAD_TYPE);
    // Adding does not change the type of an existing field, and it makes no second field with the
    // same name either.
    EXPECT_EQ(K::Add(this->mMessage, wrongTypeName, K::First()), Z_BAD_TYPE);
    // The field exists, but Has answers for the pair of name and type, so the wrong type gives
    // false.
    EXPECT_FALSE(K::Has(this->mMessage, wrongTypeName, 0));
    this->ExpectValue(this->mMessage, 1, K::Second());
    this->ExpectNeighbours(this->mMessage);
}

TYPED_TEST(MessageValueTest, SurvivesCopyAndFlattening)
{
    using K = Kind<TypeParam>;
    ZMessage copy(this->mMessage);
    // The copy is changed first and the original read afterwards; storage shared between the two
    // would show up here.
    ASSERT_EQ(K::Replace(copy, "field", 0, K::Second()), Z_OK);
    this->ExpectValue(this->mMessage, 0, K::First());

    // Flattens the original, not the changed copy, so the values expected below are the ones from
    // SetUp().
    const std::vector<char> bytes = FlatBytes(this->mMessage);
    ZMessage back;
    ASSERT_EQ(back.Unflatten(bytes.data(), ssize_t(bytes.size())), Z_OK);
    EXPECT_EQ(back.what, uint32('test'));
    this->ExpectValue(back, 0, K::First());
    this->ExpectValue(back, 1, K::Second());
    this->ExpectNeighbours(back);
}

TYPED_TEST(MessageValueTest, RemovingAnItemKeepsTheOthers)
{
    using K = Kind<TypeParam>;
    // A third item makes the field First, Second, First. Removing index 0 leaves Second, First;
    // removing index 1 leaves Second; removing index 0 then empties the field.
    ASSERT_EQ(K::Add(this->mMessage, "field", K::First()), Z_OK);
    ASSERT_EQ(this->mMessage.RemoveData("field", 0), Z_OK);
    this->ExpectValue(this->mMessage, 0, K::Second());
    this->ExpectValue(this->mMessage, 1, K::First());
    ASSERT_EQ(this->mMessage.RemoveData("field", 1), Z_OK);
    ASSERT_EQ(this->mMessage.RemoveData("field", 0), Z_OK);
    EXPECT_FALSE(K::Has(this->mMessage, "field", 0));
    // The field went away with its last item, so only the two neighbours are counted.
    EXPECT_EQ(this->mMessage.CountNames(Z_ANY_TYPE), 2);
    this->ExpectNeighbours(this->mMessage);
}

TEST(MessageTest, GettersAnswerTheDefaultWhenTheValueCannotBeFound)
{
    ZMessage message;
    message.AddInt32("count", 3);
    message.AddString("text", "hello");
    message.AddBool("flag", true);

    EXPECT_EQ(message.GetInt32("count", 0), 3);
    // With three arguments the middle one is the item index. "count" has only index 0, so the
    // default is returned.
    EXPECT_EQ(message.GetInt32("count", 1, -1), -1);
    EXPECT_EQ(message.GetInt32("absent", 17), 17);
    // A field of another type counts as not found for a getter, which cannot report why it fell
    // back to the default.
    EXPECT_EQ(message.GetInt32("text", 17), 17);
    // The stored 3 is an int32 and is not widened for the int64 getter, so the default 5 comes
    // back.
    EXPECT_EQ(message.GetInt64("count", 5), 5);
    EXPECT_STREQ(message.GetString("text", "none"), "hello");
    EXPECT_STREQ(message.GetString("count", "none"), "none");
    EXPECT_EQ(message.GetString("absent", nullptr), nullptr);
    EXPECT_TRUE(message.GetBool("flag", false));
    EXPECT_TRUE(message.GetBool("absent", true));
    // The message's own address is merely a convenient pointer that is not null.
    EXPECT_EQ(message.GetPointer("absent", &message), &message);
    EXPECT_EQ(message.GetRect("absent", ZRect(1, 2, 3, 4)), ZRect(1, 2, 3, 4));
    EXPECT_EQ(message.GetPoint("absent", ZPoint(5, 6)), ZPoint(5, 6));
    EXPECT_EQ(message.GetDouble("absent", 2.5), 2.5);
    EXPECT_EQ(message.GetFloat("absent", 0.5f), 0.5f);
    EXPECT_EQ(message.GetInt8("absent", 8), 8);
    EXPECT_EQ(message.GetInt16("absent", 16), 16);
}

TEST(MessageTest, FieldsKeepTheOrderTheirNamesWereFirstAdded)
{
    ZMessage message;
    message.AddInt32("c", 1);
    message.AddString("a", "x");
    message.AddInt32("b", 2);
    // "c" and "a" exist already, so these calls append an item to each and leave the order c, a, b
    // as it was.
    message.AddInt32("c", 3);
    message.AddString("a", "y");

    const struct {
        const char* name;
        type_code type;
        int32 count;
    } expected[] = {{"c", Z_INT32_TYPE, 2}, {"a", Z_STRING_TYPE, 2}, {"b", Z_INT32_TYPE, 1}};
    for (int32 i = 0; i < 3; i++) {
        const char* name = nullptr;
        type_code type = 0;
        int32 count = 0;
        ASSERT_EQ(message.GetInfo(Z_ANY_TYPE, i, &name, &type, &count), Z_OK);
        EXPECT_STREQ(name, expected[i].name);
        EXPECT_EQ(type, expected[i].type);
        EXPECT_EQ(count, expected[i].count);
    }
    // Index 3 is one past the last of the three fields. The cast picks one of the two GetInfo()
    // overloads for the name, which a bare null pointer would leave open.
    EXPECT_EQ(message.GetInfo(Z_ANY_TYPE, 3, static_cast<const char**>(nullptr), nullptr), Z_BAD_INDEX);

    char* name = nullptr;
    // With a type given, the index counts only fields of that type. The int32 fields are "c" and
    // "b", so index 1 is "b" although it is third in the message.
    ASSERT_EQ(message.GetInfo(Z_INT32_TYPE, 1, &name, nullptr), Z_OK);
    EXPECT_STREQ(name, "b");
    EXPECT_EQ(message.GetInfo(Z_INT32_TYPE, 2, &name, nullptr), Z_BAD_INDEX);
    EXPECT_EQ(message.GetInfo(Z_INT32_TYPE, -1, &name, nullptr), Z_BAD_INDEX);
    // With no field of the type at all the answer is Z_BAD_TYPE, not Z_BAD_INDEX as for an index
    // beyond the fields that match.
    EXPECT_EQ(message.GetInfo(Z_RECT_TYPE, 0, &name, nullptr), Z_BAD_TYPE);

    EXPECT_EQ(message.CountNames(Z_ANY_TYPE), 3);
    // Counts names and not items: the message holds three int32 values under two names.
    EXPECT_EQ(message.CountNames(Z_INT32_TYPE), 2);
    EXPECT_EQ(message.CountNames(Z_STRING_TYPE), 1);
    EXPECT_EQ(message.CountNames(Z_RECT_TYPE), 0);
    EXPECT_EQ(message.GetInfo("absent", nullptr, nullptr), Z_NAME_NOT_FOUND);
    EXPECT_EQ(message.GetInfo(static_cast<const char*>(nullptr), nullptr, nullptr), Z_BAD_VALUE);
}

TEST(MessageTest, RemoveRenameAndEmpty)
{
    ZMessage message('keep');
    message.AddInt32("one", 1);
    message.AddString("two", "2");
    message.AddInt32("three", 3);

    EXPECT_EQ(message.RemoveName("two"), Z_OK);
    EXPECT_EQ(message.RemoveName("two"), Z_NAME_NOT_FOUND);
    EXPECT_EQ(message.RemoveData("one", 1), Z_BAD_INDEX);
    EXPECT_EQ(message.RemoveData("absent"), Z_NAME_NOT_FOUND);
    // "three" was added behind the removed field, so it shows that closing the gap did not harm
    // what follows.
    EXPECT_EQ(message.GetInt32("three", 0), 3);

    // A rename never merges two fields or replaces one. It fails while another field has the name,
    // and "one" keeps its own.
    EXPECT_EQ(message.Rename("one", "three"), Z_NAME_IN_USE);
    EXPECT_EQ(message.Rename("absent", "x"), Z_NAME_NOT_FOUND);
    EXPECT_EQ(message.Rename("one", nullptr), Z_BAD_VALUE);
    // The name is in use only by the field itself, which is no conflict.
    EXPECT_EQ(message.Rename("one", "one"), Z_OK);
    // The new name needs more room than the old one. The field must keep its value and first
    // place, and "three" behind it must stay readable, as the checks below show.
    EXPECT_EQ(message.Rename("one", "a much longer name than before"), Z_OK);
    EXPECT_EQ(message.GetInt32("a much longer name than before", 0), 1);
    EXPECT_FALSE(message.HasInt32("one"));
    const char* first = nullptr;
    message.GetInfo(Z_ANY_TYPE, 0, &first, nullptr);
    EXPECT_STREQ(first, "a much longer name than before");
    EXPECT_EQ(message.GetInt32("three", 0), 3);

    EXPECT_FALSE(message.IsEmpty());
    message.MakeEmpty();
    EXPECT_TRUE(message.IsEmpty());
    // Emptying removes the fields but not the code; compare a refused Unflatten(), which also sets
    // the code to 0.
    EXPECT_EQ(message.what, uint32('keep'));
    EXPECT_EQ(message.CountNames(Z_ANY_TYPE), 0);
    // An emptied message can be filled again, and no trace of the former "one" gets in the way.
    EXPECT_EQ(message.AddInt32("one", 5), Z_OK);
    EXPECT_EQ(message.GetInt32("one", 0), 5);
}

TEST(MessageTest, CopiesAreDeepAndMovesEmptyTheSource)
{
    ZMessage original = RichMessage();
    ZMessage copy(original);
    EXPECT_TRUE(SameMessage(copy, original));
    // The copy is given a longer value and a new field. Neither may appear in the original.
    copy.ReplaceString("string", 0, "changed");
    copy.AddInt32("extra", 1);
    EXPECT_STREQ(original.GetString("string", ""), "first");
    EXPECT_FALSE(original.HasInt32("extra"));

    ZMessage assigned('othr');
    assigned.AddBool("old", true);
    // The target had a code and a field of its own, and both must be replaced and not merged.
    assigned = original;
    EXPECT_TRUE(SameMessage(assigned, original));
    // This is an assignment to itself. It has to keep the fields, which an operator that clears
    // the target before copying would lose.
    assigned = *&assigned;
    EXPECT_TRUE(SameMessage(assigned, original));

    ZMessage moved(std::move(copy));
    EXPECT_STREQ(moved.GetString("string", ""), "changed");
    // The language promises little about a moved-from object in general. ZMessage is held to more
    // here: the source is empty afterwards and can still be asked.
    EXPECT_TRUE(copy.IsEmpty());
    ZMessage moveAssigned;
    moveAssigned = std::move(moved);
    EXPECT_EQ(moveAssigned.what, uint32('rich'));
    EXPECT_TRUE(moveAssigned.HasInt32("extra"));
    EXPECT_TRUE(moved.IsEmpty());
}

// Data added under a known type code is what the typed accessor reads, as long as its bytes
// fit the type; bytes that do not fit are bad data, never read past their end.
TEST(MessageTest, RawDataIsFoundByTheTypedAccessorOfItsType)
{
    const int32 number = 0x12345678;
    const int64 wide = -5;
    // A byte that is neither 0 nor 1, which the bool accessor has to read as true.
    const uint8 two = 2;
    // Two 8-byte numbers, 1 and 2, lowest byte first, then "leaf" with its NUL: 8 + 8 + 5 = 21
    // bytes. Passing 20 bytes below cuts off just the NUL, and passing 10 ends inside the second
    // number.
    const char refBytes[] = "\x01\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0leaf";  // with its NUL
    ZMessage message;
    message.AddData("int32", Z_INT32_TYPE, &number, sizeof(number));
    // Added with the fixed-size flag off. The typed accessor has to find it all the same, as only
    // the type code and the item's size count.
    message.AddData("int64", Z_INT64_TYPE, &wide, sizeof(wide), false);
    message.AddData("bool", Z_BOOL_TYPE, &two, 1);
    message.AddData("string", Z_STRING_TYPE, "abc", 4);
    message.AddData("ref", Z_REF_TYPE, refBytes, sizeof(refBytes));
    // AddData() does not check that the bytes fit the type code. The items from here on are
    // accepted and are refused only when a typed accessor reads them.
    message.AddData("short int32", Z_INT32_TYPE, &number, 3);
    message.AddData("unterminated", Z_STRING_TYPE, "abc", 3, false);
    message.AddData("empty string", Z_STRING_TYPE, "", 0, false);
    message.AddData("short ref", Z_REF_TYPE, refBytes, 10);
    message.AddData("unterminated ref", Z_REF_TYPE, refBytes, 20);
    message.AddData("garbage message", Z_MESSAGE_TYPE, "ZMSG garbage", 12);
    message.AddData("short pointer", Z_POINTER_TYPE, &number, 4);
    message.AddData("short rect", Z_RECT_TYPE, &wide, 8);

    int32 found32 = 0;
    EXPECT_EQ(message.FindInt32("int32", &found32), Z_OK);
    EXPECT_EQ(found32, number);
    EXPECT_EQ(message.GetInt64("int64", 0), -5);
    EXPECT_TRUE(message.GetBool("bool", false));
    EXPECT_STREQ(message.GetString("string", ""), "abc");
    entry_ref ref;
    ASSERT_EQ(message.FindRef("ref", &ref), Z_OK);
    EXPECT_EQ(ref, entry_ref(1, 2, "leaf"));

    const char* text = "untouched";
    ZMessage nested;
    void* pointer = nullptr;
    ZRect rect;
    EXPECT_EQ(message.FindInt32("short int32", &found32), Z_BAD_DATA);
    EXPECT_EQ(message.FindString("unterminated", &text), Z_BAD_DATA);
    // Even an empty string needs its NUL, so an item of 0 bytes is not a valid string. AddData()
    // above passed size 0 and so left the terminator out.
    EXPECT_EQ(message.FindString("empty string", &text), Z_BAD_DATA);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(message.FindRef("short ref", &ref), Z_BAD_DATA);
    EXPECT_EQ(message.FindRef("unterminated ref", &ref), Z_BAD_DATA);
    EXPECT_EQ(message.FindMessage("garbage message", &nested), Z_BAD_DATA);
    EXPECT_EQ(message.FindPointer("short pointer", &pointer), Z_BAD_DATA);
    EXPECT_EQ(message.FindRect("short rect", &rect), Z_BAD_DATA);

    const void* data = nullptr;
    ssize_t size = 0;
    // The raw lookup still gives access to bytes that the string accessor refuses, and Z_ANY_TYPE
    // accepts whatever type the field has.
    ASSERT_EQ(message.FindData("unterminated", Z_ANY_TYPE, 0, &data, &size), Z_OK);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(memcmp(data, "abc", 3), 0);
    ASSERT_EQ(message.FindData("int32", Z_INT32_TYPE, &data, &size), Z_OK);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(message.FindData("int32", Z_STRING_TYPE, &data, &size), Z_BAD_TYPE);
}

// The first item decides whether a field has one size for all its items, and the flag of later
// calls does not change that.
TEST(MessageTest, FixedSizeFieldsTakeOnlyItemsOfTheirSize)
{
    ZMessage message;
    ASSERT_EQ(message.AddData("fixed", 'RAWT', "abcd", 4), Z_OK);
    EXPECT_EQ(message.AddData("fixed", 'RAWT', "abc", 3), Z_BAD_VALUE);
    EXPECT_EQ(message.ReplaceData("fixed", 'RAWT', 0, "abcdef", 6), Z_BAD_VALUE);
    // The flag says varying, but the field is fixed already. The call succeeds because the item
    // has the required 4 bytes.
    EXPECT_EQ(message.AddData("fixed", 'RAWT', "wxyz", 4, false), Z_OK);

    ASSERT_EQ(message.AddData("varying", 'RAWT', "abcd", 4, false), Z_OK);
    // No flag is passed, yet the shorter item is accepted, since the field was made as varying.
    EXPECT_EQ(message.AddData("varying", 'RAWT', "a", 1), Z_OK);
    EXPECT_EQ(message.ReplaceData("varying", 'RAWT', 0, "abcdefghijklmnop", 16), Z_OK);

    // A string field made by raw fixed-size data keeps its size.
    ASSERT_EQ(message.AddData("name", Z_STRING_TYPE, "abc", 4), Z_OK);
    // With its NUL, "xyz" takes 4 bytes and fits. "longer" would take 7 and is refused, although
    // string fields can normally vary.
    EXPECT_EQ(message.AddString("name", "xyz"), Z_OK);
    EXPECT_EQ(message.AddString("name", "longer"), Z_BAD_VALUE);

    int32 count = 0;
    message.GetInfo("fixed", nullptr, &count);
    // One item from the first call and one from the last; the two refused calls left nothing
    // behind.
    EXPECT_EQ(count, 2);
    message.GetInfo("varying", nullptr, &count);
    EXPECT_EQ(count, 2);
    const void* data;
    ssize_t size;
    ASSERT_EQ(message.FindData("varying", 'RAWT', 0, &data, &size), Z_OK);
    EXPECT_EQ(size, 16);
    EXPECT_EQ(memcmp(data, "abcdefghijklmnop", 16), 0);
    EXPECT_STREQ(message.GetString("name", 1, ""), "xyz");
}

TEST(MessageTest, BadArgumentsAreRefused)
{
    ZMessage message;
    EXPECT_EQ(message.AddInt32(nullptr, 1), Z_BAD_VALUE);
    EXPECT_EQ(message.AddString("s", static_cast<const char*>(nullptr)), Z_BAD_VALUE);
    EXPECT_EQ(message.AddData("d", 'RAWT', "x", -1), Z_BAD_VALUE);
    EXPECT_EQ(message.AddData("d", 'RAWT', nullptr, 4), Z_BAD_VALUE);
    // A fixed-size field cannot have items of 0 bytes.
    EXPECT_EQ(message.AddData("d", 'RAWT', "x", 0), Z_BAD_VALUE);
    EXPECT_EQ(message.AddData("d", Z_ANY_TYPE, "x", 1), Z_BAD_TYPE);
    // None of the refused calls may have created its field before noticing the bad argument.
    EXPECT_TRUE(message.IsEmpty());
    // A varying item may be empty, and with a size of 0 the data pointer may be null. The same
    // null pointer with a size of 4 was refused above.
    EXPECT_EQ(message.AddData("d", 'RAWT', nullptr, 0, false), Z_OK);
    const void* data;
    // Starts at -1 so that the 0 checked below must have been written by FindData().
    ssize_t size = -1;
    EXPECT_EQ(message.FindData("d", 'RAWT', 0, &data, &size), Z_OK);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(message.FindData("d", 'RAWT', 0, nullptr, &size), Z_BAD_VALUE);
    EXPECT_EQ(message.ReplaceData("d", 'RAWT', 0, nullptr, 3), Z_BAD_VALUE);
    EXPECT_EQ(message.RemoveName(nullptr), Z_BAD_VALUE);
    EXPECT_FALSE(message.HasData(nullptr, Z_ANY_TYPE));
}

// Values read from a message may be written back into it, although the write moves the
// bytes they point to.
TEST(MessageTest, ValuesFromTheSameMessageCanBeAddedBack)
{
    ZMessage message;
    message.AddString("source", "a value that is long enough to matter");
    for (int i = 0; i < 50; i++) {
        // The argument points into the message's own storage, which may have to grow for the new
        // item. Repeating this 50 times makes it likely that some calls do move the storage.
        ASSERT_EQ(message.AddString("copies", message.GetString("source", "")), Z_OK);
        // In round i, item i is the copy just added, so each round passes the text from "source"
        // to "copies" and back. Damage in one round would be carried on to the last.
        ASSERT_EQ(message.ReplaceString("source", message.GetString("copies", i, "")), Z_OK);
    }
    EXPECT_STREQ(message.GetString("copies", 49, ""), "a value that is long enough to matter");

    const char* name = nullptr;
    message.GetInfo(Z_ANY_TYPE, 0, &name, nullptr);
    // Both arguments come from the message: the long text becomes the name of the new field, and
    // the name of field 0, "source", becomes its value.
    ASSERT_EQ(message.AddString(message.GetString("source", ""), name), Z_OK);
    EXPECT_STREQ(message.GetString("a value that is long enough to matter", ""), "source");
    // Item 3 holds the same long text, which the call above has just made the name of a field, so
    // the rename must fail.
    ASSERT_EQ(message.Rename("source", message.GetString("copies", 3, "")), Z_NAME_IN_USE);
    message.AddString("new name", "renamed source");
    // The new name is read from a field of the same message, and it must survive the change that
    // the rename makes to the storage.
    ASSERT_EQ(message.Rename("source", message.GetString("new name", "")), Z_OK);
    EXPECT_TRUE(message.HasString("renamed source"));
}

TEST(MessageTest, NestedMessagesAreCopiesThatKeepTheirCodeAndFields)
{
    ZMessage inner('innr');
    inner.AddString("name", "inner");
    ZMessage middle('midl');
    middle.AddMessage("inner", inner);
    middle.AddInt32("level", 2);
    ZMessage outer('outr');
    outer.AddMessage("middle", middle);
    // Comes after both messages were stored, so it must not reach them. The count of 1 below
    // confirms that only the first "name" was kept.
    inner.AddString("name", "changed after adding");

    ZMessage foundMiddle, foundInner;
    ASSERT_EQ(outer.FindMessage("middle", &foundMiddle), Z_OK);
    EXPECT_EQ(foundMiddle.what, uint32('midl'));
    EXPECT_EQ(foundMiddle.GetInt32("level", 0), 2);
    ASSERT_EQ(foundMiddle.FindMessage("inner", &foundInner), Z_OK);
    EXPECT_EQ(foundInner.what, uint32('innr'));
    int32 count = 0;
    foundInner.GetInfo("name", nullptr, &count);
    EXPECT_EQ(count, 1);

    // A message may be added to itself; what is added is its state before the call.
    ASSERT_EQ(outer.AddMessage("self", outer), Z_OK);
    ZMessage self;
    ASSERT_EQ(outer.FindMessage("self", &self), Z_OK);
    // The copy holds only "middle". Counting 2 would mean that it had been taken after "self" was
    // already added.
    EXPECT_EQ(self.CountNames(Z_ANY_TYPE), 1);
}

TEST(MessageTest, PrintToStreamShowsCodeNamesAndValues)
{
    ZMessage message = RichMessage();
    // The 13 bytes leave out the NUL, so the item is no valid string. The printout has to show it
    // by type code and size, and must not run past its end in search of a terminator.
    message.AddData("bad string", Z_STRING_TYPE, "no terminator", 13, false);
    // Output goes to a buffer until the captured text is fetched. The two calls must be paired, as
    // a capture left open would hide later output.
    testing::internal::CaptureStdout();
    message.PrintToStream();
    const std::string text = testing::internal::GetCapturedStdout();
    for (const char* part :
         {"ZMessage('rich')", "flag[1] bool false", "int32[1] int32 -2147483648", "string[2] string \"third",
          "ref[0] entry_ref (7, 8, \"file name\")", "message[0] ZMessage('innr')", "leaf[0] string \"inside\"",
          "rect[0] rect (1, 2, 30, 40)", "raw[1] 'RAWT' 3 bytes 04 05 06", "bad string[0] 'CSTR' 13 bytes"}) {
        // Looks for fragments only, so the spacing and order of the lines between them may change
        // without breaking the test.
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    }
}

// Wraps an empty message the given number of times, which makes levels + 1 messages in all. Adding
// the level to the code changes its last character, giving 'lv00', 'lv01' and so on; past 'lv09'
// the characters are no longer digits.
ZMessage NestedChain(int32 levels)
{
    ZMessage message;
    for (int32 level = 0; level < levels; level++) {
        ZMessage outer(uint32('lv00') + uint32(level));
        outer.AddMessage("inner", message);
        message = std::move(outer);
    }
    return message;
}

// Goes on one character after each match, so overlapping matches count too. For "ZMessage(" that
// makes no difference, because the text cannot overlap itself.
size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

TEST(MessageTest, PrintToStreamShowsNestingUpToTheLimitAndRawBytesBeyond)
{
    testing::internal::CaptureStdout();
    NestedChain(ZMessage::kMaxNesting).PrintToStream();
    std::string text = testing::internal::GetCapturedStdout();
    // One more than the limit, because the outermost message is not nested in anything but is
    // printed too.
    EXPECT_EQ(CountOccurrences(text, "ZMessage("), size_t(ZMessage::kMaxNesting + 1));

    testing::internal::CaptureStdout();
    NestedChain(ZMessage::kMaxNesting + 10).PrintToStream();
    text = testing::internal::GetCapturedStdout();
    // The first nested item holds a chain of kMaxNesting + 9 levels, which is still too deep to
    // read. Only the outermost message is therefore printed as one, and the item is shown by its
    // type code instead.
    EXPECT_EQ(CountOccurrences(text, "ZMessage("), 1u);
    EXPECT_NE(text.find("inner[0] 'MSGG'"), std::string::npos);
}

}  // namespace
