#pragma once
// Shared by the site-password tests: a dialog that the test answers, a running application
// stand-in that hands folder notices to the store, and the store's settings in a temporary
// folder.

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/BasicAuthFolder.h"
#include "net/PasswordDialog.h"
#include "tests/foundation/FolderWatcherTestSupport.h"
#include "tests/support/TempHome.h"

// Answers each dialog with the next scripted answer, or holds it open for the test to answer
// (HoldOpen) when none is scripted.
class ScriptedDialog : public PasswordDialog {
public:
    status_t Open(const PasswordPrompt& prompt, std::shared_ptr<PasswordReply> reply) override
    {
        std::unique_lock<std::mutex> hold(mLock);
        mPrompts.push_back(prompt);
        mOpen++;
        mMostOpen = std::max(mMostOpen, mOpen);
        if (mAnswers.empty()) {
            mHeld.push_back(std::move(reply));
            mChanged.notify_all();
            return Z_OK;
        }
        PasswordAnswer answer = mAnswers.front();
        mAnswers.pop_front();
        mOpen--;
        hold.unlock();
        reply->Answer(answer);
        return Z_OK;
    }

    void Script(const char* user, const char* password, bool remember, bool confirmed = true)
    {
        std::lock_guard<std::mutex> hold(mLock);
        PasswordAnswer answer;
        answer.confirmed = confirmed;
        answer.user = user;
        answer.password = password;
        answer.remember = remember;
        mAnswers.push_back(answer);
    }

    // Waits (real time, bounded) until `count` dialogs are held open.
    bool WaitForHeld(size_t count)
    {
        std::unique_lock<std::mutex> hold(mLock);
        return mChanged.wait_for(hold, std::chrono::seconds(10), [&] { return mHeld.size() >= count; });
    }

    // Answers the oldest dialog held open.
    void AnswerHeld(const char* user, const char* password)
    {
        std::shared_ptr<PasswordReply> reply;
        {
            std::lock_guard<std::mutex> hold(mLock);
            reply = mHeld.front();
            mHeld.pop_front();
            mOpen--;
        }
        PasswordAnswer answer;
        answer.confirmed = true;
        answer.user = user;
        answer.password = password;
        reply->Answer(answer);
    }

    std::vector<PasswordPrompt> Prompts()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mPrompts;
    }
    int MostOpen()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mMostOpen;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<PasswordAnswer> mAnswers;
    std::deque<std::shared_ptr<PasswordReply>> mHeld;
    std::vector<PasswordPrompt> mPrompts;
    int mOpen = 0;
    int mMostOpen = 0;
};

constexpr char kPasswordType[] = "application/x-vnd.Zel-KRVO-Password";

inline CredentialSite HTTPSite(const char* host, int32 port, const char* realm, bool secure = false)
{
    CredentialSite site;
    site.kind = CredentialKind::HTTP;
    site.secure = secure;
    site.host = host;
    site.port = port;
    site.realm = realm;
    return site;
}

inline CredentialSite FTPSite(const char* host, int32 port = 21)
{
    CredentialSite site;
    site.kind = CredentialKind::FTP;
    site.host = host;
    site.port = port;
    return site;
}

// A running store on a running application stand-in, with the dialog installed, for a test
// fixture to start in its SetUp and end in its TearDown.
class PasswordStoreHarness {
protected:
    void SetUpStore()
    {
        mSettings.folderPath = mDir.File("settings/Kiravo/Passwords").c_str();
        mSettings.keyFilePath = mDir.File("settings/Kiravo/PasswordKey").c_str();
        mSettings.fileType = kPasswordType;
        mSettings.appSignature = "application/x-vnd.Zel-KRVO";
        mSettings.attributes = {"KRVO:password_ftp", "KRVO:password_user", "KRVO:password_auth",
                                "KRVO:password_realm"};
        mSettings.anonymousUser = "anonymous";
        mSettings.anonymousPassword = "guest@example.com";
        mApp = new FolderApp(mLog);
        mApp->Run();
        PasswordDialog::Install(&mDialog);
        Start();
    }

    void TearDownStore()
    {
        Stop();
        PasswordDialog::Install(nullptr);
        if (mApp->Lock())
            mApp->Quit();
    }

    // The store as the application starts it, handed the application's notices.
    void Start()
    {
        ASSERT_EQ(BasicAuthFolder::CreateFolderWatcher(mApp, mSettings), Z_OK);
        ASSERT_TRUE(mApp->Lock());
        mApp->AddWatcher(gBasicAuthFolder);
        mApp->Unlock();
    }

    void Stop()
    {
        if (gBasicAuthFolder == nullptr)
            return;
        if (mApp->Lock()) {
            mApp->RemoveWatcher(gBasicAuthFolder);
            mApp->Unlock();
        }
        BasicAuthFolder::DeleteFolderWatcher();
    }

    void Restart()
    {
        Stop();
        Start();
    }

    // Waits for the folder's notice of the next added record file and answers its name.
    std::string NextAddedFile()
    {
        std::vector<ZMessage> before;
        ZMessage added;
        bool found = mLog->TakeUntil(
            [&](const ZMessage& notice) {
                if (notice.what != kFolderFileAdded)
                    return false;
                added = notice;
                return true;
            },
            &before);
        EXPECT_TRUE(found);
        return added.GetString(kFolderNoticeFilename, "");
    }

    std::vector<std::string> RecordFiles() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(mSettings.folderPath.String(), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir mDir;
    BasicAuthSettings mSettings;
    std::shared_ptr<NoticeLog> mLog = std::make_shared<NoticeLog>();
    FolderApp* mApp = nullptr;
    ScriptedDialog mDialog;
};

class PasswordStoreTest : public testing::Test, public PasswordStoreHarness {
protected:
    void SetUp() override { SetUpStore(); }
    void TearDown() override { TearDownStore(); }
};
