#pragma once
// The HTML page the browser generates for a folder: a local folder ("file:" URL) or an FTP
// listing. The caller writes the header, adds the entries in the order it meets them and
// writes the trailer, which writes every row, sets the content length and tells the
// resource's listeners. The page is ordinary data of the resource; its icons are built-in
// images named after the internal URL prefix.
//
// The resource is borrowed: the caller keeps its reference while the page is written.
// Entry names and the URL come from outside (a folder, a server), so every one is escaped
// before it goes into the page, and a password in the URL never appears in it.

#include <string>
#include <vector>

#include "foundation/ResourceServices.h"

class UResourceImp;

// The program's texts for the page. The size labels are formats: manyBytes and kilobytes
// take one int, megabytes one double.
struct ListingLabels {
    const char* imagePrefix = "";  // the internal URL prefix, before "Folder.gif" and the rest
    const char* upLevel = "";
    const char* emptyRow = "";
    const char* oneByte = "";
    const char* manyBytes = "";
    const char* kilobytes = "";
    const char* megabytes = "";
};

class FileSystemHTML : public ListingPage {
public:
    // More entries than this are shown in two columns.
    static constexpr int32 kOneColumnLimit = 19;

    FileSystemHTML(UResourceImp* resource, const ListingLabels& labels);
    ~FileSystemHTML() override;

    void WriteHeader() override;
    // `type` 'd' is a folder; anything else a file. The date is kept but not shown.
    void AddFile(char type, long size, long date, const char* name) override;
    void WriteTrailer() override;
    void WriteFile(char type, long size, long date, const char* name);

    int32 Count() const { return int32(mEntries.size()); }

private:
    struct Entry {
        char type;
        long size;
        long date;
        std::string name;
    };

    std::string PathLinks(const std::string& url) const;
    std::string Row(const Entry& entry) const;
    std::string SizeCell(const Entry& entry) const;
    const char* IconOf(const Entry& entry) const;
    std::string Column(size_t first, size_t end) const;
    // Appends under the resource's lock; false when the lock could not be taken.
    bool Write(const std::string& text);

    UResourceImp* mResource;
    ListingLabels mLabels;
    std::vector<Entry> mEntries;
};

// `text` with &, <, > and " replaced by character references.
std::string EscapeHTML(const std::string& text);
// A file name as a relative link: every byte but letters, digits and -._~ percent-escaped, so
// that no name can become a scheme, a query, a fragment or a path of more than one step.
std::string EscapeLinkName(const std::string& name);
