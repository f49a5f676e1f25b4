/*
 * Decides the type of a resource from its first bytes and its name, using a table built once, on
 * the first query. A query tries the listed rows by signature and then by suffix; if none fits,
 * the content tests choose one of three fallback rows kept outside that list. The program's own
 * file types take a separate path into the platform's database. They are stored under a lock and
 * installed when the table is built, or at once if that has already begun, so they may be set
 * before or after the first query.
 */
#include "foundation/MimeType.h"

#include <cstring>
#include <mutex>

#include "zel/app/ZMessage.h"

namespace {

// Constant data for one row of the table. The signature's length is explicit because the bytes may
// include a NUL: "MM\0*" has 4 bytes, where strlen would count 2.
struct MimeRow {
    const char* type;
    const char* description;
    const char* suffix;
    const char* signature;
    int32 signatureLength;
    int32 offset;
};

// Tested in this order: the first row whose signature, then whose suffix, matches wins.
constexpr MimeRow kMimeRows[] = {
    {"image/gif", "GIF Image", ".gif", "GIF8", 4, 0},
    {"image/jpeg", "JPEG Image", ".jpg", "\xFF\xD8\xFF\xE0", 4, 0},
    {"image/jpeg", "JPEG Image", ".jpg", "\xFF\xD8\xFF\xEE", 4, 0},
    // Any other JPEG: Exif photographs (APP1) and files that start with their tables.
    {"image/jpeg", "JPEG Image", ".jpg", "\xFF\xD8\xFF", 3, 0},
    {"image/png", "PNG Image", ".png", "\x89PNG", 4, 0},
    {"image/tiff", "TIFF Image", ".tif", "MM\0*", 4, 0},
    {"image/tiff", "TIFF Image", ".tif", "II*", 3, 0},
    {"audio/x-wav", "WAVE Sound File", ".wav", "WAVE", 4, 8},
    {"audio/x-midi", "Midi Data", ".midi", "MThd", 4, 0},
    {"application/x-postscript", "Postscript File", ".ps", "%!", 2, 0},
    {"application/x-pdf", "PDF File", ".pdf", "%PDF", 4, 0},
    {"application/x-tar", "Tar Archive", ".tar", "ustar", 5, 257},
    {"application/x-mac-binhex40", "Macintosh Binhex File", ".hqx", nullptr, 0, 0},
    {"application/x-macbinary", "Macintosh File", ".bin", nullptr, 0, 0},
    {"application/zip", "Zip File", ".zip", "PK", 2, 0},
    {"application/x-gzip", "GZip File", ".gz", "\x1F\x8B", 2, 0},
    {"application/x-compress", "Compress File", ".z", "\x1F\x9D", 2, 0},
    {"application/x-scode-UPkg", "StarCode Installer Package", ".pkg", "AlB\x1A\xFF\n\r", 7, 0},
};

constexpr char kDefaultType[] = "application/octet-stream";

// The three rows beside the list are reached through MatchMime's content tests alone. Their
// suffixes are not compared with file names, so "notes.txt" gets its type from its bytes.
struct MimeTable {
    CLinkedList rows;
    MimeType text{"text/plain", "Text File", ".txt", nullptr, 0, 0};
    MimeType generic{kDefaultType, "Generic File", ".dat", nullptr, 0, 0};
    MimeType html{"text/html", "HTML File", ".htm", nullptr, 0, 0};
};

MimeTable& Table()
{
    static MimeTable table;
    return table;
}

std::once_flag sInitOnce;

struct OwnFileTypes {
    std::mutex lock;
    const MimeFileTypeDescription* types = nullptr;
    int32 count = 0;
    const char* preferredApp = nullptr;
    // Set once BuildTable has taken up the types; from then on SetOwnFileTypes has to install them
    // itself.
    bool tableUsed = false;
};

OwnFileTypes& Own()
{
    static OwnFileTypes own;
    return own;
}

// Called with the lock held.
void InstallOwnFileTypes(const OwnFileTypes& own)
{
    for (int32 i = 0; i < own.count; ++i) {
        const MimeFileTypeDescription& type = own.types[i];
        ZMessage info = MimeType::AttrInfoMessage(type);
        // With force 0, an installed type that has all the items given is left as it is. The
        // result is ignored, so one type that fails does not hold up the rest.
        MimeType::InstallMimeIfNeeded(type.type, nullptr, nullptr, type.shortDescription, type.longDescription,
                                      own.preferredApp, &info, 0);
    }
}

void BuildTable()
{
    {
        OwnFileTypes& own = Own();
        std::lock_guard<std::mutex> guard(own.lock);
        // Set under the same lock as the install. A concurrent SetOwnFileTypes either stores its
        // types first, and they are installed here, or finds the flag set and installs them
        // itself.
        own.tableUsed = true;
        InstallOwnFileTypes(own);
    }
    // The lock is already released: call_once alone guards the filling of the rows, which are only
    // read afterwards.
    for (const MimeRow& row : kMimeRows) {
        Table().rows.Add(new MimeType(row.type, row.description, row.suffix, row.signature, row.signatureLength,
                                      row.offset));
    }
}

const MimeType* MatchSignatures(const void* data, int32 length)
{
    for (CLinkable* node = Table().rows.First(); node; node = node->Next()) {
        // The downcast is valid because BuildTable, the one place that fills the list, adds
        // nothing but MimeType objects.
        auto* row = static_cast<MimeType*>(node);
        if (row->MatchSignature(data, length))
            return row;
    }
    return nullptr;
}

const MimeType* MatchSuffixes(const char* fileName)
{
    ZString extension(fileName);
    int32 dot = extension.FindLast('.');
    if (dot < 0)
        return nullptr;
    // Keeps the dot and lowers the case to suit the table: "Photo.TIFF" has its last dot at 5 and
    // leaves ".tiff". Row order matters in the search, as ".zip" also contains ".z" but meets the
    // zip row first.
    extension.Remove(0, dot).ToLower();
    for (CLinkable* node = Table().rows.First(); node; node = node->Next()) {
        auto* row = static_cast<MimeType*>(node);
        if (row->MatchSuffix(extension.String()))
            return row;
    }
    return nullptr;
}

}  // namespace

// The signature is copied by its length, which keeps embedded NULs. A null pointer or a length of
// 0 or less leaves it empty, and the row then matches by suffix only.
MimeType::MimeType(const char* type, const char* description, const char* suffix, const char* signature,
                   int32 signatureLength, int32 offset)
    : mType(type),
      mDescription(description),
      mSuffix(suffix),
      mSignature(signature && signatureLength > 0 ? std::string(signature, size_t(signatureLength)) : std::string()),
      mOffset(offset)
{
}

MimeType::~MimeType() = default;

bool MimeType::MatchSignature(const void* data, int32 length) const
{
    // Comparing zero bytes would succeed on any data, so a row without a signature must be refused
    // here.
    if (mSignature.empty() || !data || mOffset < 0)
        return false;
    // The sum is made in 64 bits so that it cannot overflow. The tar row needs 257 + 5 = 262
    // bytes; a shorter sample does not match and is not read past its end.
    if (int64(length) < int64(mOffset) + int64(mSignature.size()))
        return false;
    return memcmp(static_cast<const char*>(data) + mOffset, mSignature.data(), mSignature.size()) == 0;
}

bool MimeType::MatchSuffix(const char* extension) const
{
    // strstr finds an empty string in any text, so an empty suffix has to be ruled out first.
    return !mSuffix.IsEmpty() && extension && strstr(extension, mSuffix.String()) != nullptr;
}

void MimeType::InitMimes()
{
    std::call_once(sInitOnce, BuildTable);
}

const MimeType* MimeType::MatchMime(const char* fileName, const void* data, int32 length)
{
    InitMimes();
    // Null data or a negative length counts as no bytes, which leaves the choice to the name.
    if (!data || length < 0)
        length = 0;
    const char* bytes = static_cast<const char*>(data);
    const MimeType* row = length > 0 ? MatchSignatures(data, length) : nullptr;
    if (!row && fileName)
        row = MatchSuffixes(fileName);
    if (row)
        return row;
    // Must come before the text test, which an ASCII web page would pass as well.
    if (SmellsLikeHTML(bytes, length))
        return &Table().html;
    if (!LooksLikeText(bytes, length))
        return &Table().generic;
    // Empty data ends here too, because LooksLikeText accepts it.
    return &Table().text;
}

void MimeType::DetermineFileType(const char* fileName, const char* data, int32 length, ZString& type)
{
    type = MatchMime(fileName, data, length)->GetMimeType();
}

ZString MimeType::RepairMimeType(const ZString& contentType)
{
    ZString type(contentType);
    int32 semicolon = type.FindFirst(';');
    // "text/html; charset=utf-8" has its semicolon at 9 and becomes "text/html".
    if (semicolon >= 0)
        type.Truncate(semicolon);
    if (type.IsEmpty())
        type = kDefaultType;
    else if (type.ICompare("application/gzip") == 0)
        type = "application/x-gzip";
    return type;
}

void MimeType::SetOwnFileTypes(const MimeFileTypeDescription* types, int32 count, const char* preferredApp)
{
    OwnFileTypes& own = Own();
    std::lock_guard<std::mutex> guard(own.lock);
    own.types = types;
    // A null table gets count 0, so the install loop does not read through it.
    own.count = types ? count : 0;
    own.preferredApp = preferredApp;
    if (own.tableUsed)
        InstallOwnFileTypes(own);
}
