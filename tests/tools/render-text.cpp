// Prints the plain-text rendering of a local HTML file to standard output, as the document
// layer renders it: the file's resource is parsed, built, laid out at 640 pixels through the
// character grid and written as lines ended by "\r\n".
//
//     render-text [--encoding N] [--scripts] FILE.html
//
// N is a document encoding number (14 Windows Latin-1 by default, 258 UTF-8). A file
// FILE.rules beside it gives content-filter rules (see CaseFilterRules.h). With
// --scripts the page's scripts run as a window would run them, in a window without a
// screen whose dialogs are answered by their default buttons, so that text written by
// scripts is laid out and printed; script errors are printed to standard output.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <vector>

#include "app/Strings.h"
#include "document/DocumentServices.h"
#include "document/ScriptBinding.h"
#include "document/SaveText.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "foundation/URLEscape.h"
#include "script/BrowserBinding.h"
#include "script/WindowlessScripts.h"
#include "tests/tools/CaseFilterRules.h"
#include "zel/storage/ZAppFileInfo.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"

namespace {

int Usage()
{
    fprintf(stderr, "usage: render-text [--encoding N] [--scripts] FILE.html\n");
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

namespace {

// The program's version texts, and its content types as the navigator lists them.
void InstallScripts()
{
    static version_info version;
    ZFile self("/proc/self/exe", Z_READ_ONLY);
    ZAppFileInfo info(&self);
    info.GetVersionInfo(&version, Z_APP_VERSION_KIND);
    static std::vector<ScriptMimeRow> rows;
    for (const CanHandleType* row = GetCanHandleList(); row->type; row++)
        rows.push_back({row->type, row->description, row->suffixes});
    rows.push_back({nullptr, nullptr, nullptr});
    InstallBrowserBinding(version.long_info, version.short_info, rows.data());
}

}  // namespace

int main(int argc, char** argv)
{
    uint32 encoding = kEncodingDefault;
    bool scripts = false;
    int first = 1;
    while (first < argc - 1) {
        if (strcmp(argv[first], "--scripts") == 0) {
            scripts = true;
            first++;
        } else if (strcmp(argv[first], "--encoding") == 0 && first + 2 < argc) {
            char* end = nullptr;
            encoding = uint32(strtoul(argv[first + 1], &end, 10));
            if (!*argv[first + 1] || *end)
                return Usage();
            first += 2;
        } else {
            return Usage();
        }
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
    std::unique_ptr<WindowlessScripts> window;
    if (scripts) {
        InstallScripts();
        window = std::make_unique<WindowlessScripts>();
    }
    UResourceImp* text = SaveHTMLAsText(html, encoding, kSaveTextTimeout, window ? window->Scripts() : nullptr);
    html->RefCount(-1);
    if (!text) {
        fprintf(stderr, "render-text: cannot render %s\n", argv[first]);
        return 1;
    }
    bool written = WriteAll(text);
    text->RefCount(-1);
    return written ? 0 : 1;
}
