// Prints the plain-text rendering of a local HTML file to standard output, as the document
// layer renders it: the file's resource is parsed, built, laid out at 640 pixels through the
// character grid and written as lines ended by "\r\n".
//
//     render-text [--encoding N] FILE.html
//
// N is a document encoding number (14 Windows Latin-1 by default, 258 UTF-8). A file
// FILE.rules beside it gives content-filter rules (see CaseFilterRules.h).

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Strings.h"
#include "document/DocumentServices.h"
#include "document/SaveText.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "foundation/URLEscape.h"
#include "tests/tools/CaseFilterRules.h"
#include "zel/storage/ZEntry.h"

namespace {

int Usage()
{
    fprintf(stderr, "usage: render-text [--encoding N] FILE.html\n");
    return 2;
}

bool WriteAll(UResourceImp* text)
{
    int32 length = text->GetLength();
    if (length <= 0)
        return true;
    void* data = text->GetData(0, length);
    if (!data)
        return false;
    bool written = fwrite(data, 1, size_t(length), stdout) == size_t(length);
    text->ReleaseData(data, length);
    return written && fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    uint32 encoding = kEncodingDefault;
    int first = 1;
    if (argc == 4 && strcmp(argv[1], "--encoding") == 0) {
        char* end = nullptr;
        encoding = uint32(strtoul(argv[2], &end, 10));
        if (!*argv[2] || *end)
            return Usage();
        first = 3;
    }
    if (argc != first + 1)
        return Usage();

    DocumentServices services;
    services.searchableIndexText = kSearchableIndexText;
    services.searchableKeywordsText = kSearchableKeywordsText;
    UseCaseFilterRules(argv[first], services);
    InstallDocumentServices(services);

    ZEntry file(argv[first], ZTraverse::Yes);
    off_t_z size = 0;
    if (file.InitCheck() != Z_OK || !file.IsFile() || file.GetSize(&size) != Z_OK) {
        fprintf(stderr, "render-text: cannot read %s\n", argv[first]);
        return 1;
    }
    if (size == 0)
        return 0;
    ZString url;
    ZString error;
    UResourceImp* html = nullptr;
    if (FileRefToURL(file, url) == Z_OK)
        html = GetUResource(nullptr, url, error, ForceCache::No, nullptr, nullptr, nullptr);
    if (!html) {
        fprintf(stderr, "render-text: cannot open %s %s\n", argv[first], error.String());
        return 1;
    }
    UResourceImp* text = SaveHTMLAsText(html, encoding);
    html->RefCount(-1);
    if (!text) {
        fprintf(stderr, "render-text: cannot render %s\n", argv[first]);
        return 1;
    }
    bool written = WriteAll(text);
    text->RefCount(-1);
    return written ? 0 : 1;
}
