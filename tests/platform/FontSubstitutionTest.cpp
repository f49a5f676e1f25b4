// The font substitution store on a real folder under the test run's settings folder, with
// real folder monitoring: seeded once, followed when files change from outside.

#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/FontSubstitution.h"
#include "tests/foundation/FolderWatcherTestSupport.h"
#include "zel/kernel/OS.h"
#include "zel/storage/ZDirectory.h"

namespace {

constexpr char kType[] = "application/x-vnd.Zel-KRVO-FontSubstitution";
constexpr char kOriginal[] = "KRVO:font_orig";
constexpr char kMapsTo[] = "KRVO:font_maps_to";
// The third pair names a face that is installed, so its substitute should not come up. The pair of
// nulls closes the list, which is handed over without a count.
constexpr FontSubstitutionPair kPairs[] = {
    {"Arial", "Swis721 BT"},
    {"Times", "Dutch801 Rm BT"},
    {"DejaVu Sans", "Not Drawn"},
    {nullptr, nullptr},
};

struct Answer {
    FontMapResult result;
    std::string face;
};

class FontSubstitutionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the counter give each test a folder name of its own, so the store
        // starts without a folder and seeds it.
        static int sFolders = 0;
        mFolderName = "FontSubstitutionTest/" + std::to_string(getpid()) + "-" + std::to_string(sFolders++);
        // The setup takes a pointer into mFolderName, so that string must stay unchanged while the
        // setup is in use.
        mSetup = {mFolderName.c_str(), kType, "application/x-vnd.Zel-KRVO", kOriginal, kMapsTo, kPairs};
        mApp = new FolderApp(mLog);
        mApp->Run();
    }

    void TearDown() override
    {
        Stop();
        if (mApp->Lock())
            mApp->Quit();
    }

    void Start()
    {
        ASSERT_TRUE(mApp->Lock());
        mStore = FontSubFolder::CreateFolderWatcher(mSetup, mApp);
        if (mStore)
            mApp->AddWatcher(mStore);
        mApp->Unlock();
        // Checked after Unlock, because a failed ASSERT returns at once and would leave the app
        // locked. The wait also runs unlocked and is bounded at 30 seconds.
        ASSERT_NE(mStore, nullptr);
        ASSERT_TRUE(mStore->WaitForLoad(30'000'000)) << "the store never finished loading";
    }

    void Stop()
    {
        // Makes a second call harmless: a test that calls Stop itself is followed by the one in
        // TearDown.
        if (!mStore)
            return;
        mApp->Lock();
        mApp->RemoveWatcher(mStore);
        mApp->Unlock();
        FontSubFolder::DeleteFolderWatcher();
        mStore = nullptr;
    }

    static Answer Map(const char* face)
    {
        // Starts as Installed, so the Unknown expected for a null face shows that MapFont wrote
        // the result.
        FontMapResult result = FontMapResult::Installed;
        ZString mapped = FontSubFolder::MapFont(face, result);
        return {result, mapped.String()};
    }

    // Waits (bounded) until the store answers `face` so; false when it never does.
    static bool AnswersWithin(const char* face, FontMapResult result, const std::string& mapped)
    {
        // 3000 tries with pauses of 10 milliseconds come to about 30 seconds. Polling is needed
        // because file changes reach the store through folder monitoring, some time after they are
        // made.
        for (int tries = 0; tries < 3000; tries++) {
            Answer answer = Map(face);
            if (answer.result == result && answer.face == mapped)
                return true;
            snooze(10'000);
        }
        return false;
    }

    std::string FilePathFor(const char* original)
    {
        // Needs a started store for the path. Files are told apart by their original-face
        // attribute, compared with case, not by file name; no match gives an empty string.
        ZDirectory folder(mStore->FolderPath().Path());
        ZEntry entry;
        while (folder.GetNextEntry(&entry) == Z_OK) {
            ZMessage attributes;
            ZPath path;
            entry.GetPath(&path);
            if (FolderWatcher::ReadFileAttributes(path.Path(), attributes) == Z_OK &&
                std::string(attributes.GetString(kOriginal, "")) == original)
                return path.Path();
        }
        return "";
    }

    std::string mFolderName;
    FontSubstitutionSetup mSetup;
    std::shared_ptr<NoticeLog> mLog = std::make_shared<NoticeLog>();
    FolderApp* mApp = nullptr;
    FontSubFolder* mStore = nullptr;
};

TEST_F(FontSubstitutionTest, FacesAreInstalledSubstitutedOrUnknown)
{
    Start();
    // Waits for a seeded pair before the table runs, as the rows are asked just once and would
    // fail on a store still filling.
    ASSERT_TRUE(AnswersWithin("Times", FontMapResult::Substituted, "Dutch801 Rm BT")) << "the seeded files never arrived";
    struct Case {
        const char* face;
        FontMapResult result;
        const char* mapped;
    } cases[] = {
        {"arial", FontMapResult::Substituted, "Swis721 BT"},
        {"ARIAL", FontMapResult::Substituted, "Swis721 BT"},
        {"DejaVu Sans", FontMapResult::Installed, "DejaVu Sans"},  // installed wins over its file
        {"dejavu sans", FontMapResult::Installed, "dejavu sans"},
        {"No Such Face", FontMapResult::Unknown, "No Such Face"},
        {"", FontMapResult::Unknown, ""},
    };
    for (const Case& c : cases) {
        Answer answer = Map(c.face);
        EXPECT_EQ(answer.result, c.result) << c.face;
        EXPECT_EQ(answer.face, c.mapped) << c.face;
    }
    EXPECT_EQ(Map(nullptr).result, FontMapResult::Unknown);
}

TEST_F(FontSubstitutionTest, FilesChangedFromOutsideAreFollowedAndNeverSeededAgain)
{
    Start();
    ASSERT_TRUE(AnswersWithin("Times", FontMapResult::Substituted, "Dutch801 Rm BT"));
    std::string times = FilePathFor("Times");
    ASSERT_FALSE(times.empty());
    ASSERT_EQ(unlink(times.c_str()), 0);
    EXPECT_TRUE(AnswersWithin("Times", FontMapResult::Unknown, "Times")) << "a removed file still maps";

    // A file made by the user, and one whose original is empty, which never matches.
    std::string folder = mStore->FolderPath().Path();
    {
        ZFile file((folder + "/mine").c_str(), Z_READ_WRITE | Z_CREATE_FILE);
        // The 9 bytes are the 8 letters of Garamond and the closing null; WriteAttr returns the
        // number written.
        ASSERT_EQ(file.WriteAttr(kOriginal, Z_STRING_TYPE, 0, "Garamond", 9), 9);
        ASSERT_EQ(file.WriteAttr(kMapsTo, Z_STRING_TYPE, 0, "DejaVu Serif", 13), 13);
        ASSERT_EQ(ZNodeInfo(&file).SetType(kType), Z_OK);
    }
    {
        ZFile file((folder + "/empty").c_str(), Z_READ_WRITE | Z_CREATE_FILE);
        ASSERT_EQ(file.WriteAttr(kOriginal, Z_STRING_TYPE, 0, "", 1), 1);
        ASSERT_EQ(file.WriteAttr(kMapsTo, Z_STRING_TYPE, 0, "Wrong", 6), 6);
        ASSERT_EQ(ZNodeInfo(&file).SetType(kType), Z_OK);
    }
    EXPECT_TRUE(AnswersWithin("garamond", FontMapResult::Substituted, "DejaVu Serif"));
    EXPECT_EQ(Map("").result, FontMapResult::Unknown);

    // A restart finds the folder and does not bring the removed pair back.
    Stop();
    Start();
    // These two positive answers come first: Times could read as Unknown merely because the
    // restarted store had not read its files yet.
    EXPECT_TRUE(AnswersWithin("Arial", FontMapResult::Substituted, "Swis721 BT"));
    EXPECT_TRUE(AnswersWithin("Garamond", FontMapResult::Substituted, "DejaVu Serif"));
    EXPECT_EQ(Map("Times").result, FontMapResult::Unknown);
    // Looks in the folder itself, so a seeded file that the store had not yet noticed would also
    // show.
    EXPECT_TRUE(FilePathFor("Times").empty());
}

}  // namespace
