// ZMessage against a plain model: a long, repeatable run of random additions, replacements,
// removals and renames of fields with items of odd and varying sizes, checked after every
// step, so that a change to one field can never disturb another.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/zel/app/MessageTestSupport.h"
#include "zel/app/ZMessage.h"

namespace {

// Add() passes the two fixed types with the fixed-size flag set and kVarying with it cleared.
// Items of 3 bytes matter because they do not end on a boundary of 4 or 8.
constexpr type_code kFour = 'FOUR';     // fixed-size items of 4 bytes
constexpr type_code kThree = 'THRE';    // fixed-size items of 3 bytes
constexpr type_code kVarying = 'VARY';  // items of 0 to 20 bytes

// One field as the message should hold it. The items are raw bytes kept in strings, so they may
// contain NULs and must be compared by length.
struct ModelField {
    std::string name;
    type_code type;
    std::vector<std::string> items;
};

// Each edit method draws its arguments, works out from mModel which status is due, applies the
// edit to mModel if it should succeed, and then makes the same call on mMessage. The model and the
// message must change together; an edit to just one of them makes the check after the step fail.
class MessageModelTest : public testing::Test {
protected:
    // With only six names, draws often hit an existing field, which is what brings about type
    // conflicts and renames onto used names. The empty name and one longer than eight bytes are
    // included. The bound must equal the number of names.
    const char* RandomName()
    {
        static const char* const kNames[] = {"a", "bb", "a name longer than eight bytes", "", "x1", "seven77"};
        return kNames[Random(6)];
    }
    type_code RandomType()
    {
        static const type_code kTypes[] = {kFour, kThree, kVarying};
        return kTypes[Random(3)];
    }
    // Random(21) gives 0 to 20, so a varying item can be empty. The bytes take all 256 values, NUL
    // among them.
    std::string RandomItem(type_code type)
    {
        const size_t size = type == kFour ? 4 : type == kThree ? 3 : Random(21);
        std::string item(size, '\0');
        for (char& c : item)
            c = char(Random(256));
        return item;
    }
    // Gives 0 to bound - 1, as the distribution includes both ends. The bound must be at least 1,
    // because 0 - 1 would wrap to the largest size_t.
    size_t Random(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(mRandom); }

    // The pointer leads into mModel and must not be followed after an element has been added or
    // erased.
    ModelField* Find(const std::string& name)
    {
        for (ModelField& field : mModel) {
            if (field.name == name)
                return &field;
        }
        return nullptr;
    }

    // The first item fixes the type of a field. If "bb" holds 'FOUR' items and 'THRE' is drawn,
    // the model stays as it is and Z_BAD_TYPE is expected.
    void Add()
    {
        const char* name = RandomName();
        const type_code type = RandomType();
        const std::string item = RandomItem(type);
        ModelField* field = Find(name);
        status_t expected = Z_OK;
        if (field && field->type != type)
            expected = Z_BAD_TYPE;
        else if (field)
            field->items.push_back(item);
        else
            mModel.push_back({name, type, {item}});
        EXPECT_EQ(mMessage.AddData(name, type, item.data(), ssize_t(item.size()), type != kVarying), expected);
    }

    void Replace()
    {
        const char* name = RandomName();
        const type_code type = RandomType();
        const std::string item = RandomItem(type);
        ModelField* field = Find(name);
        // Draws 0 to 3 whatever the field holds, so short fields often get an index past their
        // end. The checks below also set the precedence: a wrong type is reported before a bad
        // index.
        const int32 index = int32(Random(4));
        status_t expected = Z_OK;
        if (!field)
            expected = Z_NAME_NOT_FOUND;
        else if (field->type != type)
            expected = Z_BAD_TYPE;
        else if (size_t(index) >= field->items.size())
            expected = Z_BAD_INDEX;
        else
            field->items[size_t(index)] = item;
        EXPECT_EQ(mMessage.ReplaceData(name, type, index, item.data(), ssize_t(item.size())), expected);
    }

    void RemoveData()
    {
        const char* name = RandomName();
        ModelField* field = Find(name);
        // Includes the index one past the last item, so a field with two items gets 0, 1 or 2, and
        // 2 has to fail. Without a field the bound is 1, since Random() cannot take 0.
        const int32 index = int32(Random(field ? field->items.size() + 1 : 1));
        status_t expected = Z_OK;
        if (!field)
            expected = Z_NAME_NOT_FOUND;
        else if (size_t(index) >= field->items.size())
            expected = Z_BAD_INDEX;
        else
            field->items.erase(field->items.begin() + index);
        // A field does not outlive its last item. The message must drop the name too, or the count
        // of names would differ at the next check.
        if (field && field->items.empty())
            mModel.erase(mModel.begin() + (field - mModel.data()));
        EXPECT_EQ(mMessage.RemoveData(name, index), expected);
    }

    void RemoveName()
    {
        const char* name = RandomName();
        ModelField* field = Find(name);
        if (field)
            mModel.erase(mModel.begin() + (field - mModel.data()));
        // After the erase the pointer only tells whether the name existed; the element it led to
        // is gone.
        EXPECT_EQ(mMessage.RemoveName(name), field ? Z_OK : Z_NAME_NOT_FOUND);
    }

    void Rename()
    {
        const char* oldName = RandomName();
        const char* newName = RandomName();
        ModelField* field = Find(oldName);
        status_t expected = Z_OK;
        if (!field)
            expected = Z_NAME_NOT_FOUND;
        else if (Find(newName) && Find(newName) != field)
            expected = Z_NAME_IN_USE;
        else
            field->name = newName;
        EXPECT_EQ(mMessage.Rename(oldName, newName), expected);
    }

    void CopyAndFlatten()
    {
        const std::vector<char> bytes = FlatBytes(mMessage);
        ZMessage back;
        ASSERT_EQ(back.Unflatten(bytes.data(), ssize_t(bytes.size())), Z_OK);
        // Later steps go on with the message that was read back, so edits are also tried on
        // storage made by Unflatten() and by assignment, not just on storage grown by adding.
        mMessage = back;
    }

    // Compares by position, so the order of fields and items is checked along with their contents.
    // The item count is asserted before the loop that uses it to index the model's items.
    void ExpectMessageMatchesModel(size_t step)
    {
        ASSERT_EQ(mMessage.CountNames(Z_ANY_TYPE), int32(mModel.size())) << "step " << step;
        for (size_t i = 0; i < mModel.size(); i++) {
            const ModelField& field = mModel[i];
            const char* name;
            type_code type;
            int32 count;
            ASSERT_EQ(mMessage.GetInfo(Z_ANY_TYPE, int32(i), &name, &type, &count), Z_OK);
            ASSERT_EQ(name, field.name) << "step " << step;
            ASSERT_EQ(type, field.type) << "step " << step;
            ASSERT_EQ(size_t(count), field.items.size()) << "step " << step;
            for (int32 item = 0; item < count; item++) {
                const void* data;
                ssize_t size;
                ASSERT_EQ(mMessage.FindData(name, type, item, &data, &size), Z_OK);
                // The string is built from pointer and size, so embedded NULs take part in the
                // comparison and an item of 0 bytes becomes an empty string.
                ASSERT_EQ(std::string(static_cast<const char*>(data), size_t(size)), field.items[size_t(item)])
                    << "step " << step << ", field " << name << ", item " << item;
            }
        }
    }

    // The fixed seed makes a failing step number repeatable with the same standard library. One
    // more or one fewer draw anywhere changes all the steps after it.
    std::mt19937 mRandom{20240611};
    std::vector<ModelField> mModel;
    ZMessage mMessage{'modl'};
};

TEST_F(MessageModelTest, RandomEditsKeepEveryFieldIntact)
{
    for (size_t step = 0; step < 6000; step++) {
        // Of ten draws, three add, two replace, two remove an item, one renames and one makes the
        // round trip. The remaining one removes a whole field in a quarter of its cases and
        // otherwise adds. Adding thus has a share of 37.5 percent against 22.5 for removing, which
        // lets the message grow.
        switch (Random(10)) {
            case 0:
            case 1:
            case 2:
                Add();
                break;
            case 3:
            case 4:
                Replace();
                break;
            case 5:
            case 6:
                RemoveData();
                break;
            case 7:
                Rename();
                break;
            case 8:
                if (Random(4) == 0)
                    RemoveName();
                else
                    Add();
                break;
            default:
                CopyAndFlatten();
                break;
        }
        ExpectMessageMatchesModel(step);
        // A failed ASSERT in a helper leaves only that helper. Stopping here keeps the first bad
        // step from being buried under failures that follow from it.
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

}  // namespace
