#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/net/PasswordTestSupport.h"
#include "zel/support/Base64.h"

namespace {

std::string Basic(const char* userAndPassword)
{
    return EncodeBase64(userAndPassword, strlen(userAndPassword)).String();
}

// Every byte this test run keeps on disk: file contents and extended attribute values.
std::string AllStoredBytes()
{
    std::string bytes;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TestRunRoot(), error)) {
        const std::string path = entry.path().string();
        if (entry.is_regular_file(error)) {
            std::ifstream in(path, std::ios::binary);
            bytes += std::string(std::istreambuf_iterator<char>(in), {});
        }
        char names[8192];
        const ssize_t length = llistxattr(path.c_str(), names, sizeof(names));
        for (ssize_t at = 0; at < length; at += ssize_t(strlen(names + at)) + 1) {
            char value[8192];
            const ssize_t size = lgetxattr(path.c_str(), names + at, value, sizeof(value));
            if (size > 0)
                bytes.append(value, size_t(size));
        }
    }
    return bytes;
}

// Waits (real time, bounded) until that many threads hold or wait for the dialog lock.
bool WaitForQueuedQuestions(int32 count)
{
    for (int i = 0; i < 2000 && PasswordDialog::sPasswordLock.CountLockRequests() < count; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return PasswordDialog::sPasswordLock.CountLockRequests() == count;
}

mode_t Mode(const std::string& path)
{
    struct stat info{};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

TEST_F(PasswordStoreTest, ARememberedCredentialSurvivesARestartAndNeverLiesOnDiskInTheClear)
{
    const CredentialSite site = HTTPSite("Intranet.example", 8080, "Staff only", true);
    mDialog.Script("alice", "s3cret-Passw0rd", true);
    EXPECT_EQ(gBasicAuthFolder->Get(site).String(), Basic("alice:s3cret-Passw0rd"));
    EXPECT_TRUE(RecordFiles().empty());  // not before the server accepted it
    gBasicAuthFolder->Good(site);
    const std::string file = NextAddedFile();
    EXPECT_EQ(RecordFiles(), std::vector<std::string>{file});
    EXPECT_EQ(Mode(std::string(mSettings.folderPath.String()) + "/" + file), 0600u);
    EXPECT_EQ(Mode(mSettings.keyFilePath.String()), 0600u);

    const std::string stored = AllStoredBytes();
    ASSERT_NE(stored.find("https://intranet.example:8080 Staff only"), std::string::npos);  // the scan sees the record
    for (const std::string& secret : {std::string("s3cret-Passw0rd"), Basic("alice:s3cret-Passw0rd")})
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;

    Restart();
    EXPECT_EQ(gBasicAuthFolder->Get(site).String(), Basic("alice:s3cret-Passw0rd"));
    EXPECT_EQ(mDialog.Prompts().size(), 1u);
    gBasicAuthFolder->Good(site);  // already saved: no second file
    EXPECT_EQ(RecordFiles().size(), 1u);
}

TEST_F(PasswordStoreTest, TheDialogNamesRealmHostAndSecurity)
{
    mDialog.Script("u", "p", false);
    gBasicAuthFolder->Get(HTTPSite("www.example.com", 443, "Members", true));
    mDialog.Script("u", "p", false);
    ZString user, password;
    EXPECT_TRUE(gBasicAuthFolder->GetFTP(FTPSite("ftp.example.com"), &user, &password, true));
    const std::vector<PasswordPrompt> prompts = mDialog.Prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_STREQ(prompts[0].realm.String(), "Members");
    EXPECT_STREQ(prompts[0].host.String(), "www.example.com");
    EXPECT_TRUE(prompts[0].secure);
    EXPECT_EQ(prompts[0].kind, CredentialKind::HTTP);
    EXPECT_STREQ(prompts[1].realm.String(), "ftp.example.com");
    EXPECT_FALSE(prompts[1].secure);
    EXPECT_EQ(prompts[1].kind, CredentialKind::FTP);
}

TEST_F(PasswordStoreTest, ACredentialIsOfferedOnlyToItsSchemeHostPortRealmAndKind)
{
    const CredentialSite site = HTTPSite("h.example", 80, "R");
    mDialog.Script("alice", "pw", false);
    ASSERT_EQ(gBasicAuthFolder->Get(site).String(), Basic("alice:pw"));
    EXPECT_EQ(gBasicAuthFolder->Get(HTTPSite("H.EXAMPLE", 80, "R")).String(), Basic("alice:pw"));

    const CredentialSite others[] = {HTTPSite("h.example", 80, "R", true), HTTPSite("h.example", 8080, "R"),
                                     HTTPSite("h.example", 80, "r"), HTTPSite("other.example", 80, "R")};
    for (const CredentialSite& other : others) {
        mDialog.Script("", "", false, false);  // cancelled
        EXPECT_STREQ(gBasicAuthFolder->Get(other).String(), "") << other.Key().String();
    }
    EXPECT_EQ(mDialog.Prompts().size(), 1u + std::size(others));

    // Nor does an FTP log-on for the same host see it.
    ZString user, password;
    EXPECT_TRUE(gBasicAuthFolder->GetFTP(FTPSite("h.example", 80), &user, &password, false));
    EXPECT_STREQ(user.String(), "anonymous");
    EXPECT_STREQ(password.String(), "guest@example.com");
}

TEST_F(PasswordStoreTest, WithoutRememberTheCredentialLastsTheSessionOnly)
{
    const CredentialSite site = HTTPSite("h.example", 80, "R");
    mDialog.Script("bob", "pw", false);
    gBasicAuthFolder->Get(site);
    gBasicAuthFolder->Good(site);
    EXPECT_EQ(gBasicAuthFolder->Get(site).String(), Basic("bob:pw"));
    EXPECT_TRUE(RecordFiles().empty());
    Restart();
    EXPECT_EQ(gBasicAuthFolder->CountCredentials(), 0);
}

TEST_F(PasswordStoreTest, ACredentialThatCouldNotBeWrittenIsWrittenAtTheNextAcceptance)
{
    const CredentialSite site = HTTPSite("h.example", 80, "R");
    mDialog.Script("dana", "pw", true);
    gBasicAuthFolder->Get(site);
    const std::string folder = mSettings.folderPath.String();
    std::filesystem::rename(folder, folder + ".away");
    gBasicAuthFolder->Good(site);
    EXPECT_FALSE(std::filesystem::exists(folder));
    std::filesystem::rename(folder + ".away", folder);
    EXPECT_TRUE(RecordFiles().empty());
    gBasicAuthFolder->Good(site);
    EXPECT_EQ(RecordFiles().size(), 1u);
}

TEST_F(PasswordStoreTest, ARefusedCredentialIsForgottenWithItsFile)
{
    const CredentialSite site = FTPSite("ftp.example");
    mDialog.Script("carol", "old", true);
    ZString user, password;
    ASSERT_TRUE(gBasicAuthFolder->GetFTP(site, &user, &password, true));
    gBasicAuthFolder->Good(site);
    NextAddedFile();
    ASSERT_EQ(RecordFiles().size(), 1u);

    gBasicAuthFolder->Bad(site);
    EXPECT_TRUE(RecordFiles().empty());
    EXPECT_EQ(gBasicAuthFolder->CountCredentials(), 0);
    mDialog.Script("carol", "new", false);
    ASSERT_TRUE(gBasicAuthFolder->GetFTP(site, &user, &password, true));
    EXPECT_STREQ(password.String(), "new");
    EXPECT_EQ(mDialog.Prompts().size(), 2u);
}

// A refusal that arrives while an accepted credential's file is being written.
std::thread sRefusal;
std::atomic<bool> sRefused{false};

void RefuseWhileWriting(const CredentialSite& site)
{
    sRefusal = std::thread([site] {
        gBasicAuthFolder->Bad(site);
        sRefused = true;
    });
    // Long enough for the refusal to run to its end when nothing holds it back.
    for (int i = 0; i < 200 && !sRefused; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(PasswordStoreTest, ARefusalWhileTheFileIsWrittenLeavesNoFileBehind)
{
    const CredentialSite site = HTTPSite("h.example", 80, "R");
    mDialog.Script("erin", "pw", true);
    ASSERT_EQ(gBasicAuthFolder->Get(site).String(), Basic("erin:pw"));
    sRefused = false;
    BasicAuthFolder::SetWriteHook(RefuseWhileWriting);
    gBasicAuthFolder->Good(site);
    BasicAuthFolder::SetWriteHook(nullptr);
    ASSERT_TRUE(sRefusal.joinable());
    sRefusal.join();

    EXPECT_TRUE(RecordFiles().empty());
    EXPECT_EQ(gBasicAuthFolder->CountCredentials(), 0);
    Restart();
    EXPECT_EQ(gBasicAuthFolder->CountCredentials(), 0);
}

TEST_F(PasswordStoreTest, AnswersThatCannotGoIntoTheProtocolCountAsCancelled)
{
    struct Case {
        CredentialKind kind;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {CredentialKind::HTTP, "a:b", "pw"},
        {CredentialKind::HTTP, "alice", "pw\r\nX-Injected: 1"},
        {CredentialKind::FTP, "alice\r\nDELE x", "pw"},
        {CredentialKind::FTP, "alice", "pw\nQUIT"},
        {CredentialKind::FTP, "alice", ""},  // an empty FTP password is no answer
    };
    for (const Case& c : cases) {
        mDialog.Script(c.user, c.password, true);
        if (c.kind == CredentialKind::HTTP) {
            EXPECT_STREQ(gBasicAuthFolder->Get(HTTPSite("h.example", 80, "R")).String(), "") << c.user;
        } else {
            ZString user, password;
            EXPECT_FALSE(gBasicAuthFolder->GetFTP(FTPSite("h.example"), &user, &password, true)) << c.user;
        }
    }
    EXPECT_EQ(gBasicAuthFolder->CountCredentials(), 0);
}

TEST_F(PasswordStoreTest, WithoutADialogEveryQuestionIsCancelled)
{
    PasswordDialog::Install(nullptr);
    EXPECT_STREQ(gBasicAuthFolder->Get(HTTPSite("h.example", 80, "R")).String(), "");
    ZString user, password;
    EXPECT_FALSE(gBasicAuthFolder->GetFTP(FTPSite("h.example"), &user, &password, true));
}

TEST_F(PasswordStoreTest, OneDialogAtATimeWhileTheAskingThreadsWait)
{
    ZString first, second;
    std::thread one([&] { first = gBasicAuthFolder->Get(HTTPSite("a.example", 80, "A")); });
    ASSERT_TRUE(mDialog.WaitForHeld(1));
    std::thread two([&] { second = gBasicAuthFolder->Get(HTTPSite("b.example", 80, "B")); });
    // The second question waits for the first dialog's lock, not in a dialog of its own.
    EXPECT_TRUE(WaitForQueuedQuestions(2));
    EXPECT_EQ(mDialog.Prompts().size(), 1u);
    mDialog.AnswerHeld("ann", "1");
    ASSERT_TRUE(mDialog.WaitForHeld(1));
    mDialog.AnswerHeld("ben", "2");
    one.join();
    two.join();
    EXPECT_EQ(first.String(), Basic("ann:1"));
    EXPECT_EQ(second.String(), Basic("ben:2"));
    EXPECT_EQ(mDialog.MostOpen(), 1);
}

TEST_F(PasswordStoreTest, ASecondAskerForTheSameSiteTakesTheFirstAnswer)
{
    ZString first, second;
    std::thread one([&] { first = gBasicAuthFolder->Get(HTTPSite("a.example", 80, "A")); });
    ASSERT_TRUE(mDialog.WaitForHeld(1));
    std::thread two([&] { second = gBasicAuthFolder->Get(HTTPSite("a.example", 80, "A")); });
    ASSERT_TRUE(WaitForQueuedQuestions(2));
    mDialog.AnswerHeld("ann", "1");
    one.join();
    two.join();
    EXPECT_EQ(second, first);
    EXPECT_EQ(mDialog.Prompts().size(), 1u);
}

}  // namespace
