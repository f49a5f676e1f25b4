/*
 * Checks which paths find_directory() gives for the user, settings and temporary folders as
 * environment variables change. Most tests set the variables through ScopedVariable and ask
 * through Find(); the environment belongs to the whole process, so it has to be put back after
 * each of them. The last test depends on that, as it uses the KIRAVO_HOME of the run.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZPath.h"

namespace {

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : mName(name)
    {
        // The old value is copied because setenv() may invalidate the pointer from getenv().
        if (const char* old = getenv(name))
            mOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    // Empty when the variable was not set at all, which is different from being set to an empty
    // string; the destructor then unsets it.
    std::optional<std::string> mOld;
};

std::string Find(directory_which which)
{
    ZPath path;
    EXPECT_EQ(find_directory(which, &path), Z_OK);
    // A std::string must not be built from a null pointer, so an unset path becomes "".
    return path.Path() ? path.Path() : "";
}

TEST(FindDirectoryTest, KiravoHomeComesFirst)
{
    ScopedVariable home("KIRAVO_HOME", "/k/home");
    ScopedVariable config("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(Find(Z_USER_DIRECTORY), "/k/home");
    EXPECT_EQ(Find(Z_USER_SETTINGS_DIRECTORY), "/k/home/config/settings");
}

TEST(FindDirectoryTest, WithoutKiravoHomeTheUsersFoldersServe)
{
    // KIRAVO_HOME would win over the other variables, so it is cleared first.
    ScopedVariable kiravo("KIRAVO_HOME", nullptr);
    ScopedVariable home("HOME", "/users/me");
    {
        ScopedVariable config("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(Find(Z_USER_SETTINGS_DIRECTORY), "/xdg");
    }
    {
        // A relative path is passed over, and the answer falls back to .config under HOME.
        ScopedVariable config("XDG_CONFIG_HOME", "relative/ignored");
        EXPECT_EQ(Find(Z_USER_SETTINGS_DIRECTORY), "/users/me/.config");
    }
    ScopedVariable config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(Find(Z_USER_SETTINGS_DIRECTORY), "/users/me/.config");
    EXPECT_EQ(Find(Z_USER_DIRECTORY), "/users/me");
}

TEST(FindDirectoryTest, TempFolder)
{
    {
        ScopedVariable temp("TMPDIR", "/scratch");
        EXPECT_EQ(Find(Z_SYSTEM_TEMP_DIRECTORY), "/scratch");
    }
    ScopedVariable temp("TMPDIR", nullptr);
    EXPECT_EQ(Find(Z_SYSTEM_TEMP_DIRECTORY), "/tmp");
}

TEST(FindDirectoryTest, CreatesThePrivateSettingsFolderWhenAsked)
{
    // The shared test main points KIRAVO_HOME at a fresh folder of this run.
    ZPath path;
    ASSERT_EQ(find_directory(Z_USER_SETTINGS_DIRECTORY, &path, ZCreateFolder::Yes), Z_OK);
    EXPECT_EQ(std::string(path.Path()), std::string(getenv("KIRAVO_HOME")) + "/config/settings");
    struct stat st;
    ASSERT_EQ(stat(path.Path(), &st), 0);
    // The mask drops the file type and keeps the permission bits: the new folder must be open to
    // its owner alone.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(find_directory(Z_USER_SETTINGS_DIRECTORY, nullptr), Z_BAD_VALUE);
}

}  // namespace
