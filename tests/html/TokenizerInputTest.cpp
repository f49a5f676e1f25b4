// Hostile and unusual input: very long tags and comments, texts written by scripts.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/HTMLTags.h"
#include "html/Tokenizer.h"
#include "tests/html/RecordingBuilder.h"
#include "zel/support/Errors.h"

namespace {

class TokenizerInput : public testing::Test {
protected:
    TokenizerInput() : mLog(std::make_shared<BuilderLog>()), mBuilder(mLog), mTokenizer(&mBuilder) {}

    void Write(const std::string& text)
    {
        mTokenizer.Write(reinterpret_cast<const uint8*>(text.data()), int32(text.size()));
    }

    // A script that writes `text` whenever a SCRIPT element ends.
    void WriteAtScriptEnd(const std::string& text)
    {
        mBuilder.onTag = [this, text](int16 code) {
            if (code == -kTagScript)
                mTokenizer.ReentrantWrite(reinterpret_cast<const uint8*>(text.data()), int32(text.size()));
        };
    }

    std::shared_ptr<BuilderLog> mLog;
    RecordingBuilder mBuilder;
    Tokenizer mTokenizer;
};

// Megabytes inside one tag, a comment or a textarea are taken in linear time and handed
// on whole, with 32-bit lengths.
TEST_F(TokenizerInput, UnterminatedQuoteOverMegabytes)
{
    const std::string value(8 << 20, 'v');
    Write("<img alt=\"");
    for (size_t i = 0; i < value.size(); i += 4096)
        Write(value.substr(i, 4096));
    Write("\">after");
    mTokenizer.Finish();
    std::vector<std::string> entries = mLog->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0] == "<IMG ALT=\"" + value + "\">");
    EXPECT_EQ(entries[1], "\"after\"");
}

TEST_F(TokenizerInput, LongTagInsideTextAreaIsOneText)
{
    const std::string name(100000, 'n');
    Write("<textarea><" + name + "></textarea>");
    mTokenizer.Finish();
    EXPECT_TRUE(mLog->Joined() == "<TEXTAREA> \"<" + name + ">\" </TEXTAREA>");
}

// Each comment left open at the end makes the text after its first '>' be read again; a
// page of such comments must not make that quadratic.
TEST_F(TokenizerInput, ManyUnendedCommentsStayLinear)
{
    std::string page = "<p>";
    for (int i = 0; i < 200000; i++)
        page += "<!-- x>";
    page += "end";
    Write(page);
    mTokenizer.Finish();
    EXPECT_EQ(mLog->Joined(), "<P> \"end\"");
}

TEST_F(TokenizerInput, LongCommentOverMegabytes)
{
    Write("a<!--");
    const std::string body(4 << 20, '-');
    Write(body);
    Write(">b");
    mTokenizer.Finish();
    EXPECT_EQ(mLog->Joined(), "\"a\" \"b\"");
}

TEST_F(TokenizerInput, ScriptTextIsReadBeforeTheRestOfTheDocument)
{
    WriteAtScriptEnd("<b>w</b>");
    Write("<script>s</script>rest");
    mTokenizer.Finish();
    EXPECT_EQ(mLog->Joined(), R"(<SCRIPT> "s" </SCRIPT> <B> "w" </B> "rest")");
}

TEST_F(TokenizerInput, ScriptTextWaitsForTheNextBlock)
{
    WriteAtScriptEnd("w");
    Write("<script>s</script>");
    EXPECT_EQ(mLog->Joined(), R"(<SCRIPT> "s" </SCRIPT>)");
    Write("r");
    mTokenizer.Finish();
    EXPECT_EQ(mLog->Joined(), R"(<SCRIPT> "s" </SCRIPT> "wr")");
}

// Text a script writes at the very end of the document is not lost.
TEST_F(TokenizerInput, ScriptTextAtTheEndIsRead)
{
    WriteAtScriptEnd("<i>w</i>");
    Write("<script>s</script>");
    mTokenizer.Finish();
    EXPECT_EQ(mLog->Joined(), R"(<SCRIPT> "s" </SCRIPT> <I> "w" </I>)");
}

// A script that writes a script: each written text is read in turn.
TEST_F(TokenizerInput, WrittenScriptsWriteAgain)
{
    int writes = 0;
    mBuilder.onTag = [&](int16 code) {
        if (code != -kTagScript || ++writes > 3)
            return;
        std::string text = "<script>" + std::to_string(writes) + "</script>";
        mTokenizer.ReentrantWrite(reinterpret_cast<const uint8*>(text.data()), int32(text.size()));
    };
    Write("<script>0</script>");
    mTokenizer.Finish();
    EXPECT_EQ(mLog->Joined(), R"(<SCRIPT> "0" </SCRIPT> <SCRIPT> "1" </SCRIPT> <SCRIPT> "2" </SCRIPT>)"
                              R"( <SCRIPT> "3" </SCRIPT>)");
}

TEST_F(TokenizerInput, ReentrantWriteRefusesANegativeLength)
{
    const uint8 byte = 'x';
    EXPECT_EQ(mTokenizer.ReentrantWrite(&byte, -1), Z_BAD_VALUE);
    EXPECT_EQ(mTokenizer.ReentrantWrite(&byte, 1), Z_OK);
    Write("y");
    mTokenizer.Finish();
    EXPECT_EQ(mLog->Joined(), "\"xy\"");
}

// Whatever byte comes in whatever state, the elements that are open can still end and
// what follows them is read.
TEST_F(TokenizerInput, EveryByteInEveryStateIsSurvived)
{
    const char* const kPrefixes[] = {"", "<", "<a href=\"", "<a href='", "&", "&#", "<!", "<!--",
        "<script>", "<script></", "<style>", "<textarea>", "<pre>", "<noscript>", "<select><option>"};
    for (const char* prefix : kPrefixes) {
        for (int byte = 0; byte < 256; byte++) {
            auto log = std::make_shared<BuilderLog>();
            RecordingBuilder builder(log);
            Tokenizer tokenizer(&builder);
            std::string input = std::string(prefix) + char(byte) + "--></script></style></textarea>"
                                "</noscript>\"'><b>z";
            tokenizer.Write(reinterpret_cast<const uint8*>(input.data()), int32(input.size()));
            tokenizer.Finish();
            std::vector<std::string> entries = log->Entries();
            ASSERT_GE(entries.size(), 2u) << prefix << " " << byte;
            EXPECT_EQ(entries[entries.size() - 2], "<B>") << prefix << " " << byte;
            EXPECT_EQ(entries.back(), "\"z\"") << prefix << " " << byte;
        }
    }
}

}  // namespace
