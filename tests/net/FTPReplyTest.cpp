/*
 * Checks the reading of FTP server text: where a reply ends, what its code is, and what passive,
 * size, directory and listing lines yield. FTPReply gathers a reply line by line until AddLine
 * returns true, while the Parse functions each take one finished line. Most tests walk a table and
 * compare the results only for lines that should be accepted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/FTPReply.h"

namespace {

// Lines fed in order to a fresh reply. A code of 0 means the reply ended without a readable code,
// -1 that it did not end.
struct ReplyCase {
    const char* what;
    std::vector<const char*> lines;
    size_t linesTaken;  // the line that completes the reply (1-based), 0 for none
    int32 code;
};

TEST(FTPReplyTest, RepliesEndAtTheirLastLine)
{
    const ReplyCase cases[] = {
        {"one line", {"220 ready", "230 next"}, 1, 220},
        {"empty lines skipped", {"", "331 password"}, 2, 331},
        {"multi-line greeting", {"220-Welcome", "220-to the", " server 230 ok", "220 ready"}, 4, 220},
        {"inner lines with other codes", {"211-Features:", "213 not the end", "211 End"}, 3, 211},
        {"end line with the code alone", {"250-a", "250"}, 2, 250},
        {"a hyphen after the end is text", {"226 done - bye"}, 1, 226},
        {"garbage", {"hello"}, 1, 0},
        {"never ends", {"230-a", "b", "c"}, 0, -1},
    };
    for (const ReplyCase& c : cases) {
        FTPReply reply;
        size_t taken = 0;
        // Stops at the line that completes the reply, so "230 next" in the first case is not fed.
        // Keeping i + 1 lets 0 mean that no line ended it.
        for (size_t i = 0; i < c.lines.size() && !taken; i++) {
            if (reply.AddLine(c.lines[i]))
                taken = i + 1;
        }
        EXPECT_EQ(c.linesTaken, taken) << c.what;
        EXPECT_EQ(c.code, reply.Code()) << c.what;
    }
}

TEST(FTPReplyTest, AnEndlessReplyIsCutOff)
{
    FTPReply reply;
    bool ended = reply.AddLine("230-start");
    // With the opening line this offers one line more than kMaxLines, so the cut-off must come
    // before the loop runs out.
    for (int32 i = 0; i < FTPReply::kMaxLines && !ended; i++)
        ended = reply.AddLine("more");
    EXPECT_TRUE(ended);
    EXPECT_TRUE(reply.Overlong());
    EXPECT_EQ(-1, reply.Code());
}

// The port is the fifth number times 256 plus the sixth: 4 * 256 + 210 gives 1234, and 255,255
// gives 65535. A result of 0, a number outside 0 to 255 or a missing bracket refuses the line.
TEST(FTPReplyTest, PassiveRepliesAreCheckedAndOnlyThePortIsTaken)
{
    struct Case {
        const char* line;
        bool accepted;
        int32 port;
    } cases[] = {
        {"227 Entering Passive Mode (127,0,0,1,4,210).", true, 1234},
        {"227 Entering Passive Mode ( 10, 9, 8, 7, 0, 21 )", true, 21},
        {"227 (192,168,1,1,255,255)", true, 65535},
        {"227 Entering Passive Mode (1,2,3,4,0,0)", false, 0},
        {"227 Entering Passive Mode (1,2,3,4,256,1)", false, 0},
        {"227 Entering Passive Mode (1,2,3,4,-1,1)", false, 0},
        {"227 Entering Passive Mode (1,2,3,4,5)", false, 0},
        {"227 Entering Passive Mode (1,2,3,4,5,6", false, 0},
        {"227 Entering Passive Mode 1,2,3,4,5,6", false, 0},
        {"227 (99999999999999999999,0,0,1,4,210)", false, 0},
    };
    for (const Case& c : cases) {
        int32 port = 0;
        EXPECT_EQ(c.accepted, ParsePassiveReply(c.line, &port)) << c.line;
        if (c.accepted) {
            EXPECT_EQ(c.port, port) << c.line;
        }
    }
}

TEST(FTPReplyTest, SizeAndDirectoryReplies)
{
    int64 size = -1;
    // Five thousand million does not fit in 32 bits, so this fails if the size is narrowed on the
    // way.
    EXPECT_TRUE(ParseSizeReply("213 5000000000", &size));
    EXPECT_EQ(5000000000, size);
    EXPECT_FALSE(ParseSizeReply("213 -5", &size));
    EXPECT_FALSE(ParseSizeReply("550 no such file", &size));
    EXPECT_FALSE(ParseSizeReply("213 ", &size));

    std::string folder;
    EXPECT_TRUE(ParseDirectoryReply("257 \"/pub/my dir\" is current", &folder));
    // The folder comes back with a slash at its end so that a file name can follow; the root
    // already has one and gets no second.
    EXPECT_EQ("/pub/my dir/", folder);
    EXPECT_TRUE(ParseDirectoryReply("257 \"/\"", &folder));
    EXPECT_EQ("/", folder);
    EXPECT_FALSE(ParseDirectoryReply("257 \"/unclosed", &folder));
}

// The name is all that follows the time after its leading blanks, so inner and trailing blanks
// belong to it. For a link it stops before the arrow. A size that is no number counts as 0 and the
// entry is still accepted, but a line without a name or with a permission field one character
// short is not.
TEST(FTPReplyTest, ListingLinesInTheUnixLongForm)
{
    struct Case {
        const char* line;
        bool accepted;
        char type;
        long size;
        const char* name;
    } cases[] = {
        {"-rw-r--r--   1 owner group     1234 Jan 01 12:00 notes.txt", true, '-', 1234, "notes.txt"},
        {"drwxr-xr-x   2 owner group     4096 Jan 01  2020 sub dir", true, 'd', 4096, "sub dir"},
        {"lrwxrwxrwx   1 owner group        9 Jan 01 12:00 link -> target/x", true, 'l', 9, "link"},
        {"-rw-r--r--   1 owner group  5000000000 Jan 01 12:00  two  spaces ", true, '-', 5000000000, "two  spaces "},
        {"-rw-r--r--   1 owner group     size Jan 01 12:00 odd", true, '-', 0, "odd"},
        {"total 12", false, 0, 0, ""},
        {"-rw-r--r--   1 owner group     1234 Jan 01 12:00", false, 0, 0, ""},
        {"-rw-r--r--   1 owner group     1234 Jan 01 12:00    ", false, 0, 0, ""},
        {"-rw-r--r-   1 owner group     1234 Jan 01 12:00 short-permissions", false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        FTPListEntry entry;
        EXPECT_EQ(c.accepted, ParseListLine(c.line, &entry)) << c.line;
        // A refused line makes no promise about the entry, so its fields are left unchecked.
        if (c.accepted) {
            EXPECT_EQ(c.type, entry.type) << c.line;
            EXPECT_EQ(c.size, entry.size) << c.line;
            EXPECT_EQ(c.name, entry.name) << c.line;
        }
    }
}

}  // namespace
