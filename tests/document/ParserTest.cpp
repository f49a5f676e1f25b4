/*
 * Runs a parser against a resource that the test fills piece by piece, and reads the result from a
 * log shared with the recording builder. A test sets options first, then calls Start, writes data,
 * and flushes the resource to end the transfer. Parsing goes on in the parser's looper, so a test
 * waits for an expected log entry and then settles before comparing the whole log.
 */
#include "document/Parser.h"

#include <string>

#include <gtest/gtest.h>

#include "foundation/UResourceImp.h"
#include "tests/html/RecordingBuilder.h"
#include "zel/app/ZMessenger.h"
#include "zel/textenc/UTF8.h"

namespace {

// A parser reading a resource whose data the test writes as a transfer would.
class ParserTest : public testing::Test {
protected:
    void SetUp() override
    {
        mResource = new UResourceImp("http://h.test/page.html", nullptr, nullptr, nullptr);
        mResource->RefCount(1);
        mLog = std::make_shared<BuilderLog>();
        mParser = new Parser(new RecordingBuilder(mLog));
    }

    void TearDown() override
    {
        // A started parser is ended through its looper, which must be locked for Quit; one that
        // was not started is simply deleted.
        if (mStarted) {
            mParser->Lock();
            mParser->Quit();
        } else {
            delete mParser;
        }
        mResource->RefCount(-1);
    }

    void Start()
    {
        mParser->SetResourceImp(mResource);
        mStarted = true;
    }

    void Arrive(const std::string& bytes) { mResource->Write(bytes.data(), long(bytes.size()), Notify::Yes); }

    // Waits until the parser's current pass is over (passes run with its looper locked).
    void Settle()
    {
        ASSERT_TRUE(mParser->Lock());
        mParser->Unlock();
    }

    UResourceImp* mResource = nullptr;
    std::shared_ptr<BuilderLog> mLog;
    Parser* mParser = nullptr;
    bool mStarted = false;
};

TEST_F(ParserTest, TokenizesDataAsTheyArriveAndFinalizesAtTheEnd)
{
    mParser->SetEncoding(Z_ISO_8859_1_CONVERSION);
    Start();
    // The entity and the comment opening are both cut between writes, yet must come out whole.
    Arrive("<p>a&am");
    Arrive("p;b<!-");
    Arrive("- c -->d<i>");
    ASSERT_TRUE(mLog->WaitFor("<I>"));
    Settle();
    EXPECT_EQ(mLog->Joined(), R"({encoding 0} <P> "a" "&" "b" "d" <I>)");

    // The Latin-1 byte must reach the builder as UTF-8.
    Arrive("caf\xe9");
    mResource->Flush(kStoreComplete);
    ASSERT_TRUE(mLog->WaitFor("{finalize}"));
    Settle();
    EXPECT_EQ(mLog->Joined(), R"({encoding 0} <P> "a" "&" "b" "d" <I> "café" {finalize})");
}

TEST_F(ParserTest, StopsListeningOnceFinalized)
{
    Start();
    Arrive("x");
    mResource->Flush(kStoreComplete);
    ASSERT_TRUE(mLog->WaitFor("{finalize}"));
    Settle();
    ZMessenger nobody;
    EXPECT_FALSE(mParser->AddListener(&nobody));
    EXPECT_TRUE(mParser->Complete());
}

TEST_F(ParserTest, PlainTextDocument)
{
    mParser->IgnoreTags();
    Start();
    Arrive("<b>a&amp;\nb");
    mResource->Flush(kStoreComplete);
    ASSERT_TRUE(mLog->WaitFor("{finalize}"));
    Settle();
    // Tags and entities stay as text, while the line break becomes a BR.
    EXPECT_EQ(mLog->Joined(), R"(<PRE> {style+ fixed pre} "<b>a&amp; " <BR> "b" {finalize})");
}

// A transfer that fails still ends the document with what had arrived.
TEST_F(ParserTest, FailedTransferFinalizesWhatArrived)
{
    Start();
    Arrive("<b>part");
    mResource->Flush(kStoreFailed);
    ASSERT_TRUE(mLog->WaitFor("{finalize}"));
    Settle();
    EXPECT_EQ(mLog->Joined(), R"(<B> "part" {finalize})");
}

TEST_F(ParserTest, WriteTakesEveryByte)
{
    uint8 bytes[] = "<b>x";
    EXPECT_EQ(mParser->Write(bytes, 4), 4);
    EXPECT_EQ(mParser->Write(bytes, -1), 0);
    // The "x" was accepted but is held back, as more text could follow.
    EXPECT_EQ(mLog->Joined(), "<B>");
}

}  // namespace
