#pragma once
// The pieces of the FTP control connection that read text from the server: a reply made of
// one or more lines, the numbers of the SIZE, PASV and PWD replies, and the lines of a
// directory listing. The server is outside input: every number is checked and nothing it
// says is trusted beyond what the transfer needs (the address of a passive reply, above all,
// is ignored: the data connection goes to the control connection's peer).

#include <string>

#include "zel/support/SupportDefs.h"

// One reply, fed line by line. "123-text" opens a multi-line reply that ends at the first
// line "123 text" with the same code; any other reply is one line. Empty lines are skipped.
class FTPReply {
public:
    // More lines than this in one reply make it a protocol error.
    static constexpr int32 kMaxLines = 10000;

    // Whether the reply is complete with this line.
    bool AddLine(const char* line);
    // The code of the complete reply (0 when its last line has none), or -1 while it is not
    // complete or has run past kMaxLines.
    int32 Code() const { return mCode; }
    bool Overlong() const { return mLines > kMaxLines; }
    const std::string& LastLine() const { return mLast; }
    void Reset();

private:
    int32 mOpenCode = -1;
    int32 mCode = -1;
    int32 mLines = 0;
    std::string mLast;
};

// "213 <size>": the size of a file, not negative.
bool ParseSizeReply(const char* line, int64* size);
// "227 ... (a,b,c,d,p1,p2)": the port p1 * 256 + p2; false unless the six numbers are all
// there, each from 0 to 255, and the port is not 0.
bool ParsePassiveReply(const char* line, int32* port);
// "257 \"<folder>\" ...": the folder, with a "/" appended when it does not end in one; false
// without a pair of quotes.
bool ParseDirectoryReply(const char* line, std::string* directory);

// One entry of a listing in the Unix long form:
//   drwxr-xr-x  2 owner group  4096 Jan  1 12:00 name with spaces
// The type is the permissions' first character ('d' a folder, 'l' a link, '-' a file).
struct FTPListEntry {
    char type = '-';
    long size = 0;
    std::string name;
};

// False for lines of any other form (a "total" line, a blank line). A link's name is cut
// before its " -> target", so that the entry names the link itself.
bool ParseListLine(const char* line, FTPListEntry* entry);

// Skips white space and copies the following run of other characters into `token`;
// answers the position after it, or null when nothing but white space is left.
const char* FTPToken(const char* text, std::string* token);
