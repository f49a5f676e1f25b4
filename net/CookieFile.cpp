// Reading and writing the cookie file; the format is described in Cookie.h.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/Cookie.h"
#include "net/CookieRules.h"
#include "net/CookieText.h"
#include "zel/kernel/OS.h"
#include "zel/storage/AsidePath.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZPath.h"
#include "zel/storage/ZStagedFile.h"

namespace {

constexpr char kFileMark[] = "#Cookies";
constexpr mode_t kFileMode = 0600;

ZString sFilePath;  // guarded by Cookie::sLocker

// A whole decimal number, as the file writes expiry times, or the -1 of an expiry that could
// not be read.
bool ReadNumber(const char* text, int64* value)
{
    if (strcmp(text, "-1") == 0) {
        *value = Cookie::kBadExpiry;
        return true;
    }
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long number = strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    *value = number;
    return true;
}

// The last blank-separated field of `text`, cut off from it; null when there is no blank.
const char* CutLastField(char* text)
{
    char* blank = strrchr(text, ' ');
    if (blank == nullptr)
        return nullptr;
    *blank = '\0';
    return blank + 1;
}

bool IsCookieText(const char* nameValue)
{
    const char* equals = strchr(nameValue, '=');
    return equals != nullptr && equals != nameValue && !HasControlBytes(nameValue);
}

}  // namespace

void Cookie::SetFilePath(const char* path)
{
    ZAutolock lock(sLocker);
    sFilePath = path;
}

// DOMAIN PATH EXPIRES NAME=VALUE SECURE [ACCEPT]: the first three fields hold no blank, the
// value may, so the last one or two fields are taken from the end.
bool Cookie::LoadLine(char* line)
{
    char* path = NextField(line);
    char* expires = path != nullptr ? NextField(path) : nullptr;
    char* nameValue = expires != nullptr ? NextField(expires) : nullptr;
    const char* last = nameValue != nullptr ? CutLastField(nameValue) : nullptr;
    if (last == nullptr)
        return false;
    const char* accept = nullptr;
    const char* secure = last;
    if (strcmp(last, "ACCEPT") == 0 || strcmp(last, "REJECT") == 0) {
        accept = last;
        secure = CutLastField(nameValue);
    }
    Fields fields;
    fields.lasting = true;
    if (secure == nullptr || !ReadNumber(expires, &fields.expires) || ExpiredAt(fields.expires, true, Now()))
        return false;
    fields.domain = line[0] == '.' ? line + 1 : line;
    fields.domain.ToLower();
    fields.path = path;
    fields.nameValue = nameValue;
    fields.secure = strncmp(secure, "TRUE", 4) == 0;
    fields.accept = accept == nullptr || strcmp(accept, "REJECT") != 0;
    if (!IsFieldText(fields.domain.String()) || fields.domain.ByteAt(0) == '.' || fields.path.ByteAt(0) != '/' ||
        !IsFieldText(path) ||
        !IsCookieText(nameValue))
        return false;
    ZAutolock lock(sLocker);
    if (FindSame(fields) != nullptr)
        return false;  // set again in this session before the file was read
    Append(fields);
    return true;
}

status_t Cookie::Load(const char* path)
{
    ZFile file(path, Z_READ_ONLY);
    status_t status = file.InitCheck();
    if (status == Z_ENTRY_NOT_FOUND || status == Z_FILE_NOT_FOUND)
        return Z_OK;
    off_t_z size = 0;
    if (status == Z_OK)
        status = file.GetSize(&size);
    if (status != Z_OK)
        return status;
    // Of a file over the bound only its first kMaxFileSize bytes are read, whole lines only.
    const bool oversized = size > off_t_z(kMaxFileSize);
    std::string data(oversized ? kMaxFileSize : size_t(size), '\0');
    if (file.ReadAt(0, data.data(), data.size()) != ssize_t(data.size()))
        return Z_IO_ERROR;
    if (oversized) {
        const size_t lineEnd = data.find_last_of("\r\n");
        data.resize(lineEnd == std::string::npos ? 0 : lineEnd + 1);
    }
    status = ReadText(data.data(), data.size());
    if (!oversized && status != Z_BAD_DATA)
        return status;
    // What could be read is in; the file is kept aside for the user and the next save
    // writes a whole one in its place.
    std::string aside;
    if (SetAside(path, &aside) != Z_OK)
        return Z_BAD_DATA;  // left where it is, and so never replaced
    fprintf(stderr, "Damaged cookie file set aside as %s.\n", aside.c_str());
    return Z_OK;
}

status_t Cookie::ReadText(const char* text, size_t length)
{
    const std::string data(text, length);
    const bool marked = data.empty() || data.compare(0, strlen(kFileMark), kFileMark) == 0;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line[0] != '#')
            LoadLine(line.data());
        start = end + 1;
    }
    return marked ? Z_OK : Z_BAD_DATA;
}

status_t Cookie::Open(void*)
{
    ZString path;
    {
        ZAutolock lock(sLocker);
        path = sFilePath;
    }
    const status_t status = path.IsEmpty() ? Z_OK : Load(path.String());
    ZAutolock lock(sLocker);
    sLoadState = status == Z_OK ? LoadState::Loaded : LoadState::Failed;
    return status;
}

ZString Cookie::FileText()
{
    ZAutolock lock(sLocker);
    ZString text(kFileMark);
    text << "\n";
    const int64 now = Now();
    // Room for the closing mark: the file never grows past what the reader accepts.
    const size_t room = kMaxFileSize - (sizeof(kFileMark) - 1) - 1;
    for (Cookie* cookie = First(); cookie != nullptr; cookie = cookie->NextCookie()) {
        if (!cookie->mLasting || ExpiredAt(cookie->mExpires, true, now))
            continue;
        ZString line;
        line << cookie->mDomain << " " << cookie->mPath << " " << cookie->mExpires << " " << cookie->mNameValue
             << (cookie->mSecure ? " TRUE" : " FALSE") << (cookie->mAccept ? " ACCEPT" : " REJECT") << "\n";
        if (size_t(text.Length()) + size_t(line.Length()) <= room)
            text << line;
    }
    text << kFileMark << "\n";
    return text;
}

status_t Cookie::Close()
{
    ZString path;
    ZString text;
    {
        ZAutolock lock(sLocker);
        if (sLoadState != LoadState::Loaded)
            return Z_NOT_ALLOWED;
        path = sFilePath;
        text = FileText();
    }
    if (path.IsEmpty())
        return Z_OK;
    ZPath folder;
    status_t status = ZPath(path.String()).GetParent(&folder);
    if (status == Z_OK)
        status = create_directory(folder.Path(), 0700);
    ZStagedFile staged;
    if (status == Z_OK)
        status = staged.SetTo(path.String(), kFileMode);
    if (status == Z_OK)
        status = staged.WriteAll(text.String(), size_t(text.Length()));
    return status == Z_OK ? staged.Commit(ZClobber::Yes) : status;
}
