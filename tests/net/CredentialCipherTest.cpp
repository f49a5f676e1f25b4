/*
 * Checks that a protected password opens again only with the same key file, the same context text
 * and unchanged stored text. Protect creates the key file when there is none, and Reveal reads it,
 * so the order of calls decides which error a test sees.
 */
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "net/CredentialCipher.h"
#include "tests/support/TempHome.h"

namespace {

class CredentialCipherTest : public testing::Test {
protected:
    TempDir mDir;
    // Built from mDir, which must therefore stay declared before it.
    std::string mKeyFile = mDir.File("private/key");
};

TEST_F(CredentialCipherTest, OpensOnlyForTheSameContextKeyAndUnchangedText)
{
    CredentialCipher cipher(mKeyFile.c_str());
    ZString stored;
    ASSERT_EQ(cipher.Protect("hunter2", "http\nhttp://h:80 R\nalice", &stored), Z_OK);
    EXPECT_TRUE(CredentialCipher::IsProtected(stored.String()));
    EXPECT_LT(stored.FindFirst("hunter2"), 0);
    struct stat info{};
    ASSERT_EQ(stat(mKeyFile.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may read and write,
    // others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ZString plain;
    EXPECT_EQ(cipher.Reveal(stored.String(), "http\nhttp://h:80 R\nalice", &plain), Z_OK);
    EXPECT_STREQ(plain.String(), "hunter2");
    // A second protection of the same text differs (fresh nonce).
    ZString again;
    ASSERT_EQ(cipher.Protect("hunter2", "http\nhttp://h:80 R\nalice", &again), Z_OK);
    EXPECT_NE(again, stored);

    std::string changed(stored.String());
    // Swaps one character for A, or for B if it already was A, so the text differs whatever it
    // held.
    changed[changed.size() - 3] = changed[changed.size() - 3] == 'A' ? 'B' : 'A';
    const char* refused[] = {changed.c_str(), "gcm1:", "gcm1:!!!", "gcm1:AAAA"};
    for (const char* text : refused)
        EXPECT_EQ(cipher.Reveal(text, "http\nhttp://h:80 R\nalice", &plain), Z_BAD_DATA) << text;
    EXPECT_EQ(cipher.Reveal(stored.String(), "http\nhttp://evil:80 R\nalice", &plain), Z_BAD_DATA);

    TempDir otherDir;
    CredentialCipher otherKey(otherDir.File("key").c_str());
    ZString unused;
    // Makes the second cipher create its own key first. Without it Reveal would fail for want of a
    // key file, with Z_ENTRY_NOT_FOUND, and not because the key is wrong.
    ASSERT_EQ(otherKey.Protect("x", "c", &unused), Z_OK);
    EXPECT_EQ(otherKey.Reveal(stored.String(), "http\nhttp://h:80 R\nalice", &plain), Z_BAD_DATA);

    // A restart reads the same key back.
    CredentialCipher restarted(mKeyFile.c_str());
    EXPECT_EQ(restarted.Reveal(stored.String(), "http\nhttp://h:80 R\nalice", &plain), Z_OK);
}

TEST_F(CredentialCipherTest, ADamagedKeyFileIsNeverReplaced)
{
    ASSERT_TRUE(WriteTestFile(mDir.File("key"), "short"));
    CredentialCipher cipher(mDir.File("key").c_str());
    ZString stored;
    EXPECT_EQ(cipher.Protect("pw", "c", &stored), Z_BAD_DATA);
    EXPECT_EQ(ReadTestFile(mDir.File("key")), "short");
    ZString plain;
    // Revealing does not create a key: a missing file is reported as such, apart from the
    // Z_BAD_DATA of a damaged one.
    EXPECT_EQ(CredentialCipher(mDir.File("none").c_str()).Reveal("gcm1:AAAA", "c", &plain), Z_ENTRY_NOT_FOUND);
}

}  // namespace
