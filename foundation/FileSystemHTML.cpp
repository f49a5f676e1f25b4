/*
 * Builds the HTML page that lists a folder and writes it into a resource. WriteHeader opens the
 * table that WriteTrailer closes, so the rows belong between the two calls. WriteFile sends its
 * row at once, while AddFile stores an entry until WriteTrailer, which needs the full count to
 * choose between one column and two. Writes are made without notice, and listeners are told once,
 * when the trailer is in.
 */
#include "foundation/FileSystemHTML.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "foundation/URLEscape.h"
#include "foundation/UResourceImp.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr long kKilobyte = 1024;
constexpr long kMegabyte = 1024 * 1024;
// The title is the URL less its scheme's first six characters ("file:/", "ftp://").
constexpr size_t kTitleSkip = 6;
// The path links start at the first '/' from here on, past "scheme://host" or "file:/x".
constexpr size_t kPathSearchStart = 7;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats twice: the first pass only measures, the second fills the string. The first uses up its
// argument list, hence the copy. An empty or failed result gives an empty string.
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        // One byte extra for the terminator vsnprintf writes, cut off again below.
        text.resize(size_t(length) + 1);
        vsnprintf(text.data(), text.size(), format, again);
        text.resize(size_t(length));
    }
    va_end(again);
    return text;
}

// Matches anywhere in the name, not just at its end, and case counts: "Gif" matches neither "gif"
// nor "GIF".
bool Contains(const std::string& name, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (name.find(part) != std::string::npos)
            return true;
    }
    return false;
}

std::string Image(const char* prefix, const char* name)
{
    return std::string("<IMG SRC=\"") + prefix + name + "\" ALIGN=ABSMIDDLE>";
}

}  // namespace

// Quotes are replaced too, because the result also goes inside quoted attribute values.
std::string EscapeHTML(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string EscapeLinkName(const std::string& name)
{
    return EscapeAllBut(name, "-._~");
}

FileSystemHTML::FileSystemHTML(UResourceImp* resource, const ListingLabels& labels)
    : mResource(resource), mLabels(labels)
{
}

FileSystemHTML::~FileSystemHTML() = default;

bool FileSystemHTML::Write(const std::string& text)
{
    if (!mResource->Lock())
        return false;
    mResource->Write(text.data(), long(text.size()), Notify::No);
    mResource->Unlock();
    return true;
}

void FileSystemHTML::WriteHeader()
{
    mResource->SetContentType("text/html");
    // The title and the path links are both built from this copy, so what WithoutPassword takes
    // out stays off the page.
    std::string url = WithoutPassword(mResource->GetURL());
    // "file:/boot/home/" becomes "boot/home/"; a URL of six characters or fewer gets an empty
    // title.
    std::string title = url.size() > kTitleSkip ? url.substr(kTitleSkip) : std::string();
    std::string header = "<HTML><HEAD><TITLE>" + EscapeHTML(title) +
                         "</TITLE></HEAD><BODY BGCOLOR=#F0F0F0>" + kLineEnd + "<HR>" + kLineEnd +
                         "<TABLE WIDTH=100% CELLSPACING=0 BORDER=0><TR><TD WIDTH=85% BGCOLOR=#E0E0E0>" + kLineEnd;
    header += PathLinks(url);
    header += std::string("</TD></TR></TABLE>") + kLineEnd + "<HR>" + kLineEnd + "<TABLE WIDTH=100% BORDER=0>" +
              kLineEnd;
    Write(header);
}

// One link per folder on the way down, the folder itself in bold, then a link one level up.
std::string FileSystemHTML::PathLinks(const std::string& url) const
{
    size_t slash = url.size() > kPathSearchStart ? url.find('/', kPathSearchStart) : std::string::npos;
    if (slash == std::string::npos)
        return Image(mLabels.imagePrefix, "Divider.gif") + kLineEnd;
    std::string links;
    std::string parentLink;
    // For "file:/boot/home/docs/" the search starts at the slash after "boot", which therefore
    // gets no link; "home" is linked and "docs" is bold. A last part without a closing slash is
    // not found and gets no link.
    for (size_t next = url.find('/', slash + 1); next != std::string::npos; slash = next, next = url.find('/', slash + 1)) {
        std::string piece = EscapeHTML(url.substr(slash + 1, next - slash - 1));
        // Doubled slashes give an empty piece, which is passed over but stays in the later
        // targets.
        if (piece.empty())
            continue;
        std::string target = EscapeHTML(url.substr(0, next));
        // Only a slash that ends the URL marks the listed folder itself. Earlier folders overwrite
        // parentLink in turn, so it ends up as the nearest one above.
        if (next == url.size() - 1) {
            links += "<A HREF=\"" + target + "/\"><B>" + piece + "</B></A>";
        } else {
            parentLink = "<A HREF=\"" + target + "/\">";
            links += parentLink + piece + "</A>" + Image(mLabels.imagePrefix, "Divider.gif");
        }
    }
    if (!parentLink.empty()) {
        links += "</TD><TD ALIGN=RIGHT WIDTH=15% BGCOLOR=#E0E0FF>" + parentLink + EscapeHTML(mLabels.upLevel) +
                 "</A><IMG SRC=\"" + mLabels.imagePrefix + "UpArrow.gif\" BORDER=0 ALIGN=ABSMIDDLE HSPACE=2>";
    }
    return links;
}

void FileSystemHTML::AddFile(char type, long size, long date, const char* name)
{
    mEntries.push_back(Entry{type, size, date, name ? name : ""});
}

void FileSystemHTML::WriteFile(char type, long size, long date, const char* name)
{
    Write(Row(Entry{type, size, date, name ? name : ""}));
}

const char* FileSystemHTML::IconOf(const Entry& entry) const
{
    const std::string& name = entry.name;
    // Tested before the name, so a folder called "gifs" keeps its folder icon. The first match
    // wins below: "doc.html" is HTML, not text.
    if (entry.type == 'd')
        return "Folder.gif";
    if (Contains(name, {"gif", "jpg", "GIF", "JPG"}))
        return "Image.gif";
    if (Contains(name, {"htm", "HTM"}))
        return "HTML.gif";
    if (Contains(name, {"txt", "doc", "TXT", "DOC"}))
        return "Text.gif";
    if (Contains(name, {"mov", "mpg", "MOV", "MPG"}))
        return "Mov.gif";
    return "File.gif";
}

// Row adds no closing cell tag after this text, so a folder's answer consists of that tag alone.
// The labels serve as format strings: megabytes must take a double, kilobytes and manyBytes an
// int.
std::string FileSystemHTML::SizeCell(const Entry& entry) const
{
    if (entry.type == 'd')
        return "</TD>";
    if (entry.size >= kMegabyte)
        return Format(mLabels.megabytes, double(entry.size) / double(kMegabyte));
    // Rounded to the nearest kilobyte: 1535 bytes give 1 and 1536 give 2. Just under a megabyte,
    // 1048575 bytes give 1024.
    if (entry.size >= kKilobyte)
        return Format(mLabels.kilobytes, int((entry.size + kKilobyte / 2) / kKilobyte));
    if (entry.size == 1)
        return mLabels.oneByte;
    return Format(mLabels.manyBytes, int(entry.size));
}

std::string FileSystemHTML::Row(const Entry& entry) const
{
    // A folder's link ends in one '/', whether or not its name brought one.
    bool folder = entry.type == 'd';
    // The slash is taken off before escaping and put back after it, so it stays a plain separator
    // in the link. The visible text keeps the name as it was given.
    std::string name = folder && entry.name.ends_with('/') ? entry.name.substr(0, entry.name.size() - 1) : entry.name;
    std::string link = EscapeLinkName(name) + (folder ? "/" : "");
    return "<TR><TD WIDTH=80% BGCOLOR=#F0F0F0><A HREF=\"" + link + "\"><IMG SRC=\"" + mLabels.imagePrefix +
           IconOf(entry) + "\" ALIGN=ABSMIDDLE BORDER=0 HSPACE=6>" + EscapeHTML(entry.name) + "</A></TD>" +
           "<TD ALIGN=RIGHT WIDTH=20%>" + SizeCell(entry) + "</TR>" + kLineEnd;
}

// Covers the entries from first up to but not including end, so WriteTrailer can pass the same
// half to both columns.
std::string FileSystemHTML::Column(size_t first, size_t end) const
{
    std::string text = std::string("<TD WIDTH=50%><TABLE BORDER=0>") + kLineEnd;
    for (size_t i = first; i < end; i++)
        text += Row(mEntries[i]);
    return text + "</TABLE></TD>" + kLineEnd;
}

void FileSystemHTML::WriteTrailer()
{
    std::string rows;
    size_t count = mEntries.size();
    if (count == 0) {
        rows = std::string(mLabels.emptyRow) + kLineEnd;
    } else if (count <= size_t(kOneColumnLimit)) {
        for (const Entry& entry : mEntries)
            rows += Row(entry);
    } else {
        // With an odd count the left column gets the extra row: 101 entries split into 51 and 50.
        size_t half = (count + 1) / 2;
        rows = Column(0, half) + Column(half, count);
    }
    rows += std::string("</TABLE>") + kLineEnd + "<HR>" + kLineEnd + "</BODY>" + kLineEnd;
    if (!mResource->Lock())
        return;
    mResource->Write(rows.data(), long(rows.size()), Notify::No);
    // Taken after the last write and under the same lock, so the announced length covers the whole
    // page.
    mResource->SetContentLength(mResource->GetLength());
    mResource->Unlock();
    // Sent after unlocking, since a listener may lock the resource to read it, as a consumer's
    // pass does.
    mResource->NotifyListeners(kResourceChanged);
}
