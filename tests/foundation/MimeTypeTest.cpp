/*
 * Checks how a MIME type is chosen from a file name and a sample of data, how types sent by
 * servers are tidied, and how types are installed in the type database. The recognition tests run
 * over tables of samples with expected results, so a new case is mostly a new row. The install
 * tests write through MimeType and read back through ZMimeType. That database and the registered
 * file types are shared state, so these tests undo their changes at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/MimeType.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/ZMimeType.h"

namespace {

// Keeps embedded zero bytes, where a string built from a bare literal would stop at the first one.
std::string Bytes(const char* data, size_t length)
{
    return std::string(data, length);
}

// A null file name means that only the data can decide. The name field becomes part of the test's
// name.
struct SniffCase {
    const char* name;
    const char* fileName;
    std::string data;
    const char* type;
};

// Puts the mark at offset 257, for 262 bytes in all. It must be defined before the table below,
// which copies it during initialization in order of definition.
const std::string kTar = std::string(257, 'x') + "ustar";

// The rows fix an order of precedence. A signature beats the suffix, so a GIF named photo.jpg is a
// GIF; a suffix in turn beats the look of the content, as with old.hqx. A suffix matches without
// regard to case and also when the extension merely contains it, so .psd counts as .ps. Content
// decides what is left: HTML, text or binary.
const SniffCase kSniffCases[] = {
    {"SignatureBeforeSuffix", "photo.jpg", "GIF89a....", "image/gif"},
    {"JpegE0", nullptr, Bytes("\xFF\xD8\xFF\xE0xx", 6), "image/jpeg"},
    {"JpegEE", nullptr, Bytes("\xFF\xD8\xFF\xEExx", 6), "image/jpeg"},
    {"JpegExif", nullptr, Bytes("\xFF\xD8\xFF\xE1xx", 6), "image/jpeg"},
    {"JpegTablesFirst", nullptr, Bytes("\xFF\xD8\xFF\xDBxx", 6), "image/jpeg"},
    {"Png", nullptr, Bytes("\x89PNG\r\n", 6), "image/png"},
    {"TiffBigEndianWithNul", nullptr, Bytes("MM\0*\0\0", 6), "image/tiff"},
    {"TiffLittleEndian", nullptr, Bytes("II*\0", 4), "image/tiff"},
    {"WaveAtOffset8", nullptr, "RIFF1234WAVEfmt ", "audio/x-wav"},
    {"Midi", nullptr, "MThd\0\0\0\6", "audio/x-midi"},
    {"PostScript", nullptr, "%!PS-Adobe", "application/x-postscript"},
    {"PdfIsPostScriptFirst", nullptr, "%PDF-1.4", "application/x-pdf"},
    {"TarAt257", nullptr, kTar, "application/x-tar"},
    {"ShortSampleNeverTar", "a.dat", "ustar!", "text/plain"},
    {"Zip", nullptr, "PK\3\4", "application/zip"},
    {"Gzip", nullptr, Bytes("\x1F\x8B\x08", 3), "application/x-gzip"},
    {"Compress", nullptr, Bytes("\x1F\x9D\x90", 3), "application/x-compress"},
    {"Package", nullptr, Bytes("AlB\x1A\xFF\n\rrest", 11), "application/x-scode-UPkg"},
    {"SuffixContainedInExtension", "archive.zoo", Bytes("\1\2\3", 3), "application/x-compress"},
    {"TiffSuffixInTiff", "scan.TIFF", "", "image/tiff"},
    {"PsdMatchesPs", "layers.psd", "", "application/x-postscript"},
    {"ExtensionFromLastDot", "notes.gif.txt", "plain words", "text/plain"},
    {"BinhexBySuffixOnly", "old.hqx", "(This file", "application/x-mac-binhex40"},
    {"HtmlByContent", "page.html", "<!DOCTYPE html>\n<p>x</p><BODY bgcolor=white>", "text/html"},
    {"HtmlNeedsAListedTag", "page.html", "<!DOCTYPE html>\n<p>plain</p>", "text/plain"},
    {"ControlByteIsBinary", nullptr, Bytes("text\1more", 9), "application/octet-stream"},
    {"ControlByteAfterSignature", nullptr, Bytes("GIF8\1", 5), "image/gif"},
    {"NoDataIsText", nullptr, "", "text/plain"},
    {"Utf8CutOffIsText", nullptr, Bytes("caf\xC3\xA9 \xE2\x82", 8), "text/plain"},
    {"ResourceMagicIsBinary", nullptr, "Joy!peffpwpc", "application/octet-stream"},
};

class MimeSniffTest : public testing::TestWithParam<SniffCase> {};

TEST_P(MimeSniffTest, MatchesTheExpectedRow)
{
    const SniffCase& c = GetParam();
    const MimeType* row = MimeType::MatchMime(c.fileName, c.data.data(), int32(c.data.size()));
    // Stops here on null, since the next check reads through the pointer.
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetMimeType(), c.type);
    // Starts with other text to show that the call replaces the string and does not append to it.
    ZString type("stale");
    MimeType::DetermineFileType(c.fileName, c.data.data(), int32(c.data.size()), type);
    EXPECT_STREQ(type.String(), c.type);
}

// The generator names each test after its row, so row names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MimeSniffTest, testing::ValuesIn(kSniffCases),
                         [](const testing::TestParamInfo<SniffCase>& info) { return info.param.name; });

TEST(MimeTypeTest, NullDataOrNegativeLengthsAreNoData)
{
    // A null pointer counts as no data even with a length of 100, and no data is text.
    EXPECT_STREQ(MimeType::MatchMime(nullptr, nullptr, 100)->GetMimeType(), "text/plain");
    // With a negative length the data is not looked at, so the GIF result comes from the suffix.
    EXPECT_STREQ(MimeType::MatchMime("x.gif", "GIF8", -5)->GetMimeType(), "image/gif");
    // Had the control byte been read, the result would be the binary type.
    EXPECT_STREQ(MimeType::MatchMime("x", "\1", -5)->GetMimeType(), "text/plain");
}

TEST(MimeTypeTest, TheSeparateRowsHaveTheirDescriptions)
{
    // HTML, binary and text are picked by content and not by a signature. Each still needs a row
    // with its own description.
    EXPECT_STREQ(MimeType::MatchMime(nullptr, "<html>", 6)->GetDescription(), "HTML File");
    EXPECT_STREQ(MimeType::MatchMime(nullptr, "\1", 1)->GetDescription(), "Generic File");
    EXPECT_STREQ(MimeType::MatchMime(nullptr, "a", 1)->GetDescription(), "Text File");
    EXPECT_STREQ(MimeType::MatchMime(nullptr, "GIF8", 4)->GetDescription(), "GIF Image");
}

TEST(MimeTypeTest, SignatureNeedsAllItsBytesWithinTheData)
{
    // Looks for two bytes at offset 3, so it needs 3 + 2 = 5 bytes of data. With 4 the second byte
    // would lie past the end.
    MimeType row("x/y", "", "", "ab", 2, 3);
    EXPECT_TRUE(row.MatchSignature("123ab", 5));
    EXPECT_FALSE(row.MatchSignature("123ab", 4));
    EXPECT_FALSE(row.MatchSignature("123ax", 5));
    EXPECT_FALSE(row.MatchSignature(nullptr, 5));
    // A row without a signature must not match every sample, as an empty comparison would.
    MimeType unsigned_("x/y", "", ".y", nullptr, 0, 0);
    EXPECT_FALSE(unsigned_.MatchSignature("anything", 8));
    // Adding 2 to the largest signed 32-bit value overflows, so the bounds check must still refuse
    // this offset.
    EXPECT_FALSE(MimeType("x/y", "", "", "ab", 2, 0x7FFFFFFF).MatchSignature("ab", 2));
    EXPECT_FALSE(MimeType("x/y", "", nullptr, nullptr, 0, 0).MatchSuffix(".y"));
}

struct TextCase {
    const char* name;
    std::string data;
    bool text;
};

// White space is the only kind of control character accepted. UTF-8 may be cut off at the end of
// the sample: 0xF0 announces four bytes and two are there, which still passes. A wrong byte inside
// a sequence does not, such as 0x28 where a continuation byte is due, nor does a continuation byte
// without a lead. The last two rows show that the fourth byte completes the mark that makes a
// sample binary.
const TextCase kTextCases[] = {
    {"Empty", "", true},
    {"AsciiWithWhiteSpace", "a\tb\r\nc\f\v", true},
    {"Nul", Bytes("a\0b", 3), false},
    {"Escape", "\x1B[0m", false},
    {"Delete", "a\x7F", false},
    {"TwoByte", "\xC3\xA9", true},
    {"ThreeByte", "\xE2\x82\xAC", true},
    {"FourByte", "\xF0\x9F\x98\x80", true},
    {"CutFourByte", "ok\xF0\x9F", true},
    {"LoneContinuation", "a\x80", false},
    {"LeadF8", "\xF8\x88\x80\x80\x80", false},
    {"LeadFF", "\xFF", false},
    {"BrokenSequence", "\xE2\x28\xA1", false},
    {"JoyShort", "Joy", true},
    {"JoyMagic", "Joy!", false},
};

class MimeLooksLikeTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(MimeLooksLikeTextTest, ClassifiesTheSample)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(MimeType::LooksLikeText(c.data.data(), int32(c.data.size())), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, MimeLooksLikeTextTest, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

struct HTMLCase {
    const char* data;
    int32 length;  // -1: the whole text
    bool html;
};

// A listed tag counts in upper or lower case and anywhere in the data, but the character that ends
// it must be there too: "<body " passes and "<body" does not. With length 5 the closing bracket of
// "<html>" is out of reach, so that fails as well.
const HTMLCase kHTMLCases[] = {
    {"<html>", -1, true},   {"xx<HeAd>", -1, true}, {"<title>", -1, true}, {"<body", -1, false},
    {"<body ", -1, true},   {"<TABLE>", -1, true},  {"<!-- c", -1, true},  {"<meta>", -1, true},
    {"<center>", -1, true}, {"<p><b>", -1, false},  {"< html>", -1, false}, {"<html>", 5, false},
    {"", 0, false},
};

TEST(MimeTypeTest, SmellsLikeHTMLWhenAListedTagFitsBeforeTheEnd)
{
    for (const HTMLCase& c : kHTMLCases) {
        int32 length = c.length < 0 ? int32(strlen(c.data)) : c.length;
        EXPECT_EQ(MimeType::SmellsLikeHTML(c.data, length), c.html) << c.data << " " << length;
    }
    // Null data gives false whatever the length says.
    EXPECT_FALSE(MimeType::SmellsLikeHTML(nullptr, 10));
}

struct RepairCase {
    const char* given;
    const char* repaired;
};

// The text from the first semicolon on is cut before anything else is decided. That is why
// ";charset=x" ends up empty and takes the default, and why the gzip type is still recognised with
// a parameter behind it. Case is ignored in that comparison but kept in types that pass through.
const RepairCase kRepairCases[] = {
    {"TEXT/HTML; charset=ISO-8859-1", "TEXT/HTML"},
    {"", "application/octet-stream"},
    {";charset=x", "application/octet-stream"},
    {"Application/GZIP", "application/x-gzip"},
    {"application/gzip;q=1", "application/x-gzip"},
    {"text/html ; x", "text/html "},
    {"image/png", "image/png"},
};

TEST(MimeTypeTest, RepairsServerGivenTypes)
{
    for (const RepairCase& c : kRepairCases)
        EXPECT_STREQ(MimeType::RepairMimeType(c.given).String(), c.repaired) << c.given;
}

class MimeInstallTest : public testing::Test {
protected:
    // Runs even when a fatal assertion ends the test early, so the type does not stay installed
    // for the next test.
    void TearDown() override { ZMimeType(kType).Delete(); }

    static constexpr char kType[] = "application/x-vnd.test-install";
};

TEST_F(MimeInstallTest, InstallsOnceAndUpdatesOnlyWhatIsMissingOrForced)
{
    // The type is not installed yet, so everything given is written and the call returns true. The
    // steps below build on this state and must stay in this order.
    EXPECT_TRUE(MimeType::InstallMimeIfNeeded(kType, nullptr, nullptr, "Short", "Long", "application/x-vnd.app",
                                              nullptr, 0));
    ZMimeType mime(kType);
    char text[Z_MIME_TYPE_LENGTH];
    ASSERT_EQ(mime.GetShortDescription(text), Z_OK);
    EXPECT_STREQ(text, "Short");
    ASSERT_EQ(mime.GetPreferredApp(text), Z_OK);
    EXPECT_STREQ(text, "application/x-vnd.app");

    // A short description exists and nothing forces a new one, so it is kept. The false result
    // says that nothing was written.
    EXPECT_FALSE(MimeType::InstallMimeIfNeeded(kType, nullptr, nullptr, "Other", nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(mime.GetShortDescription(text), Z_OK);
    EXPECT_STREQ(text, "Short");

    // The flag makes the call overwrite a value that is already there.
    EXPECT_TRUE(MimeType::InstallMimeIfNeeded(kType, nullptr, nullptr, "Other", nullptr, nullptr, nullptr,
                                              kForceShortDescription));
    ASSERT_EQ(mime.GetShortDescription(text), Z_OK);
    EXPECT_STREQ(text, "Other");

    uint8 icon[Z_MINI_ICON * Z_MINI_ICON];
    memset(icon, 7, sizeof(icon));
    // The description already matches and is not forced, so the true result can only come from the
    // missing small icon.
    EXPECT_TRUE(MimeType::InstallMimeIfNeeded(kType, nullptr, icon, "Other", nullptr, nullptr, nullptr, 0));
    // Starts as zeros while the icon is all sevens, so the comparison passes only if GetIcon fills
    // the buffer.
    uint8 read[Z_MINI_ICON * Z_MINI_ICON] = {};
    ASSERT_EQ(mime.GetIcon(read, Z_MINI_ICON), Z_OK);
    EXPECT_EQ(memcmp(icon, read, sizeof(icon)), 0);
}

TEST_F(MimeInstallTest, AnInvalidTypeIsRefused)
{
    // A malformed or null type is refused with false, even though descriptions are supplied.
    EXPECT_FALSE(MimeType::InstallMimeIfNeeded("not a type", nullptr, nullptr, "S", "L", nullptr, nullptr, 0));
    EXPECT_FALSE(MimeType::InstallMimeIfNeeded(nullptr, nullptr, nullptr, "S", "L", nullptr, nullptr, 0));
}

const MimeAttrDescription kTestAttributes[] = {
    {"TEST:name", "Name", 'CSTR', 120},
    {"TEST:flag", "Flag", 'BOOL', 20},
};
// The last number is the length of the attribute table and must follow it when rows are added.
const MimeFileTypeDescription kTestTypes[] = {
    {"application/x-vnd.test-settings", "Test Settings", "Test Settings File", kTestAttributes, 2},
};

TEST(MimeTypeTest, OwnFileTypesAreInstalledWhenTheTableIsUsed)
{
    MimeType::SetOwnFileTypes(kTestTypes, 1, "application/x-vnd.test-owner");
    // Called for its side effect: using the table after the types are registered is what installs
    // them. The result is not needed.
    MimeType::MatchMime("x.gif", nullptr, 0);
    ZMimeType mime(kTestTypes[0].type);
    ASSERT_TRUE(mime.IsInstalled());
    char text[Z_MIME_TYPE_LENGTH];
    ASSERT_EQ(mime.GetLongDescription(text), Z_OK);
    EXPECT_STREQ(text, "Test Settings File");
    ASSERT_EQ(mime.GetPreferredApp(text), Z_OK);
    // The type's own row names no application, so the owner passed at registration becomes the
    // preferred one.
    EXPECT_STREQ(text, "application/x-vnd.test-owner");
    ZMessage info;
    ASSERT_EQ(mime.GetAttrInfo(&info), Z_OK);
    const char* name;
    int32 type;
    int32 width;
    bool editable;
    // Each property is a list running parallel to the attribute table, so index 1 is the flag and
    // index 0 the name.
    ASSERT_EQ(info.FindString("attr:name", 1, &name), Z_OK);
    EXPECT_STREQ(name, "TEST:flag");
    ASSERT_EQ(info.FindString("attr:public_name", 0, &name), Z_OK);
    EXPECT_STREQ(name, "Name");
    ASSERT_EQ(info.FindInt32("attr:type", 1, &type), Z_OK);
    // A multi-character constant has type int, so both sides are cast to compare the same 32 bits.
    EXPECT_EQ(uint32(type), uint32('BOOL'));
    ASSERT_EQ(info.FindInt32("attr:width", 0, &width), Z_OK);
    EXPECT_EQ(width, 120);
    // The attribute table has no field for this, so the value true is supplied by the
    // installation.
    ASSERT_EQ(info.FindBool("attr:editable", 1, &editable), Z_OK);
    EXPECT_TRUE(editable);
    // The registration is static and points at this test's tables. It is cleared before the type
    // is deleted, so that later matching does not install it again.
    MimeType::SetOwnFileTypes(nullptr, 0, nullptr);
    mime.Delete();
}

}  // namespace
