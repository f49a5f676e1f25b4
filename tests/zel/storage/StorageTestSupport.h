#pragma once
// Helpers shared by the storage tests: a fresh folder per test and a switch of the
// attribute back end that is undone when the test ends.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "zel/storage/NodeAttributes.h"

class ScopedAttrStoreMode {
public:
    explicit ScopedAttrStoreMode(AttrStoreMode mode) : mPrevious(attr_store_mode()) { set_attr_store_mode(mode); }
    ~ScopedAttrStoreMode() { set_attr_store_mode(mPrevious); }

private:
    AttrStoreMode mPrevious;
};

inline void PrintTo(AttrStoreMode mode, std::ostream* out)
{
    *out << (mode == AttrStoreMode::Automatic ? "extended attributes" : "sidecar store");
}

// Names the instances of tests run on both attribute back ends.
inline std::string BackEndName(const testing::TestParamInfo<AttrStoreMode>& info)
{
    return info.param == AttrStoreMode::Automatic ? "ExtendedAttributes" : "Sidecar";
}

class StorageTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return mDir.File(name); }
    std::string MakeFile(const std::string& name, const std::string& contents = "")
    {
        std::string path = Path(name);
        EXPECT_TRUE(WriteTestFile(path, contents)) << path;
        return path;
    }

    TempDir mDir;
};
