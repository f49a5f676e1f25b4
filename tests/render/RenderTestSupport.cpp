/*
 * Turns HTML into its plain-text rendering for the tests. RenderHTML writes its text to a page in
 * a temporary folder and passes the path to RenderFile, which loads it as a resource, has
 * SaveHTMLAsText render it and copies the bytes out. The services are shared by the whole program
 * and are not installed on the way, so a test installs them first.
 */
#include "tests/render/RenderTestSupport.h"

#include "app/Strings.h"
#include "document/DocumentServices.h"
#include "document/SaveText.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "foundation/URLEscape.h"
#include "tests/support/TempHome.h"
#include "zel/storage/ZEntry.h"

void InstallTestDocumentServices()
{
    DocumentServices services;
    services.searchableIndexText = kSearchableIndexText;
    services.searchableKeywordsText = kSearchableKeywordsText;
    InstallDocumentServices(services);
}

std::string RenderFile(const std::string& path, bool* rendered, uint32 encoding)
{
    if (rendered)
        *rendered = false;
    ZEntry file(path.c_str(), ZTraverse::Yes);
    ZString url;
    ZString error;
    if (file.InitCheck() != Z_OK || FileRefToURL(file, url) != Z_OK)
        return std::string();
    UResourceImp* html = GetUResource(nullptr, url, error, ForceCache::No, nullptr, nullptr, nullptr);
    if (!html)
        return std::string();
    UResourceImp* text = SaveHTMLAsText(html, encoding);
    // Released before the check, so that both ways out give the input back.
    html->RefCount(-1);
    if (!text)
        return std::string();
    std::string result;
    int32 length = text->GetLength();
    if (void* data = length > 0 ? text->GetData(0, length) : nullptr) {
        result.assign(static_cast<const char*>(data), size_t(length));
        text->ReleaseData(data, length);
    }
    text->RefCount(-1);
    // Set for an empty rendering too, which tells an empty page from a failure.
    if (rendered)
        *rendered = true;
    return result;
}

std::string RenderHTML(const std::string& html, uint32 encoding)
{
    TempDir folder;
    std::string path = folder.File("page.html");
    if (!WriteTestFile(path, html))
        return std::string();
    return RenderFile(path, nullptr, encoding);
}

std::string WithNewlines(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        // A "\r" without "\n" behind it stays: "a\rb\r\n" becomes "a\rb\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        result += text[i];
    }
    return result;
}
