// HTTP Basic authentication against a loopback server, with the saved site passwords and the
// password dialog answered by the test.

#include "net/SitePasswords.h"
#include "tests/net/HeaderLine.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/PasswordTestSupport.h"

namespace {

// The Content-Length of 6 matches "denied", as it does "secret" in the page below, so a test can
// tell from the body which reply a fetch ended with.
constexpr char kChallenge[] = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Staff\"\r\n"
                              "Content-Type: text/plain\r\nContent-Length: 6\r\nConnection: close\r\n\r\ndenied";
constexpr char kPage[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n"
                         "Connection: close\r\n\r\nsecret";

class BasicAuthTransferTest : public NetTest, public PasswordStoreHarness {
protected:
    void SetUp() override
    {
        // The network side is set up first and taken down first. The store must be ready before
        // the passwords are installed on it.
        NetTest::SetUp();
        SetUpStore();
        PasswordStore::Install(&mPasswords);
    }
    void TearDown() override
    {
        NetTest::TearDown();
        TearDownStore();
    }


    SitePasswords mPasswords;
};

TEST_F(BasicAuthTransferTest, TheAnsweredCredentialIsSentSavedAndUsedAfterARestart)
{
    mDialog.Script("alice", "pw", true);
    // Each of the two fetches uses up two replies, the challenge and then the page.
    ScriptedServer server({Reply(kChallenge), Reply(kPage), Reply(kChallenge), Reply(kPage)});
    const Fetched page = Fetch(server.URL("/private/"));
    EXPECT_EQ(page.result, 0);
    EXPECT_EQ(page.body, "secret");
    const std::string file = NextAddedFile();
    EXPECT_EQ(RecordFiles(), std::vector<std::string>{file});
    ASSERT_EQ(mDialog.Prompts().size(), 1u);
    EXPECT_STREQ(mDialog.Prompts()[0].realm.String(), "Staff");
    EXPECT_STREQ(mDialog.Prompts()[0].host.String(), "127.0.0.1");
    EXPECT_FALSE(mDialog.Prompts()[0].secure);

    // The third request goes out without a credential, so nothing was kept in memory. The prompt
    // count stays at 1, which shows that the fourth request took its credential from the saved
    // record.
    Restart();
    EXPECT_EQ(Fetch(server.URL("/private/")).body, "secret");
    EXPECT_EQ(mDialog.Prompts().size(), 1u);
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const char* sent[] = {"", "Authorization: Basic YWxpY2U6cHc=", "", "Authorization: Basic YWxpY2U6cHc="};
    for (size_t i = 0; i < 4; i++)
        EXPECT_EQ(HeaderLine(requests[i].bytes, "Authorization"), sent[i]) << i;
}

TEST_F(BasicAuthTransferTest, ACredentialRefusedAgainIsForgottenAndNeverSaved)
{
    mDialog.Script("alice", "wrong", true);
    ScriptedServer server({Reply(kChallenge), Reply(kChallenge)});
    const Fetched page = Fetch(server.URL("/private/"));
    EXPECT_EQ(page.body, "denied");
    // One request without the credential and one with it. The second refusal ends the fetch
    // instead of asking again.
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(gBasicAuthFolder->CountCredentials(), 0);
    EXPECT_TRUE(RecordFiles().empty());
}

TEST_F(BasicAuthTransferTest, ACancelledDialogLeavesTheChallengePage)
{
    mDialog.Script("", "", false, false);
    ScriptedServer server({Reply(kChallenge)});
    const Fetched page = Fetch(server.URL("/private/"));
    // With no credential to send, the 401 becomes the result and no second request is made.
    EXPECT_EQ(page.result, kNetNotAuthorized);
    EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
