#include "foundation/LocalResource.h"

#include <algorithm>
#include <memory>

#include "foundation/BufferedStore.h"
#include "foundation/DestinationFile.h"
#include "foundation/MimeType.h"
#include "foundation/ResourceServices.h"
#include "foundation/URLEscape.h"
#include "foundation/URLParser.h"
#include "foundation/UResourceImp.h"
#include "foundation/ZFileStore.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"

namespace {

// Local paths longer than this give no resource.
constexpr int32 kMaxLocalPath = 2048;
// How many of a file's first bytes its type is sniffed from.
constexpr long kSniffLength = 256;

// Whether a URL's query is read as part of the file's name.
enum class QueryInName { No, Yes };

ZString LocalPath(URLParser& url, QueryInName query)
{
    ZString path;
    if (*url.Path())
        CleanName(url.Path(), path);
    else
        path = "/";
    if (query == QueryInName::Yes && *url.Query())
        path << "?" << url.Query();
    return path;
}

ZString DirectoryURL(const ZEntry& directory)
{
    ZPath path;
    directory.GetPath(&path);
    ZString escaped(path.Path());
    EscapeFilePath(escaped);
    ZString url("file:");
    url << escaped;
    if (!url.EndsWith("/"))
        url << "/";
    return url;
}

ZString SniffType(UResourceImp* resource, const ZEntry& file)
{
    ZString type("application/octet-stream");
    long length = std::min<long>(resource->GetLength(), kSniffLength);
    const char* data = length > 0 ? static_cast<const char*>(resource->GetData(0, length)) : nullptr;
    if (!data)
        return type;
    char name[Z_FILE_NAME_LENGTH] = {};
    file.GetName(name);
    ZString lowerName(name);
    lowerName.ToLower();
    MimeType::DetermineFileType(lowerName.String(), data, int32(length), type);
    resource->ReleaseData(const_cast<char*>(data), length);
    return type;
}

// The caller's reference is taken before the listeners hear of the resource, so that none
// of them can drop the last reference while it is being handed out.
UResourceImp* HandOut(UResourceImp* resource)
{
    resource->RefCount(1);
    resource->NotifyListeners(kResourceChanged);
    resource->NotifyListeners(kResourceFlushed);
    return resource;
}

}  // namespace

UResourceImp* ReadFromDisk(URLParser& url, const char* destinationPath, ZMessenger* listener)
{
    // A file whose name holds the query comes first; else the query is one for the page (a
    // form sent by GET to a local page, as a documentation's search box does), which opens
    // with the query kept in its URL.
    ZString path = LocalPath(url, QueryInName::Yes);
    if (path.Length() >= kMaxLocalPath)
        return nullptr;
    ZEntry entry(path.String(), ZTraverse::Yes);
    if ((entry.InitCheck() != Z_OK || !entry.Exists()) && *url.Query()) {
        path = LocalPath(url, QueryInName::No);
        entry.SetTo(path.String(), ZTraverse::Yes);
    }
    if (entry.InitCheck() != Z_OK || !entry.Exists())
        return nullptr;
    if (entry.IsDirectory()) {
        ZDirectory directory(&entry);
        if (directory.InitCheck() != Z_OK)
            return nullptr;
        return DirectoryResource(DirectoryURL(entry), directory, destinationPath, listener);
    }
    if (!entry.IsFile())
        return nullptr;
    ZString fullURL;
    url.WriteURL(fullURL, URLWriteMode::Full);
    return FileResource(fullURL, entry, destinationPath, listener);
}

UResourceImp* FileResource(const ZString& url, const ZEntry& file, const char* destinationPath, ZMessenger* listener)
{
    off_t_z size = 0;
    if (file.GetSize(&size) != Z_OK || size == 0)
        return nullptr;
    if (destinationPath && CopyFile(file, destinationPath) != Z_OK)
        return nullptr;
    auto store = std::make_unique<BufferedStore>(new ZFileStore(file));
    if (store->Open(ReadAll::Yes) < 0)
        return nullptr;
    int32 length = store->GetLength();
    auto* resource = new UResourceImp(url.String(), store.release(), listener, destinationPath);
    resource->SetContentType(SniffType(resource, file).String());
    resource->SetContentLength(length);
    return HandOut(resource);
}

UResourceImp* DirectoryResource(const ZString& url, ZDirectory& directory, const char* destinationPath,
                                ZMessenger* listener)
{
    ListingPage* (*newListingPage)(UResourceImp*) = GetResourceServices().newListingPage;
    if (!newListingPage)
        return nullptr;
    auto* resource = new UResourceImp(url.String(), nullptr, listener, destinationPath);
    resource->RefCount(1);
    std::unique_ptr<ListingPage> page(newListingPage(resource));
    if (!page) {
        resource->RemoveListener(listener);
        resource->RefCount(-1);
        return nullptr;
    }
    page->WriteHeader();
    ZEntry entry;
    while (directory.GetNextEntry(&entry) == Z_OK) {
        char name[Z_FILE_NAME_LENGTH] = {};
        entry.GetName(name);
        ZPath path;
        entry.GetPath(&path);
        ZEntry target(path.Path(), ZTraverse::Yes);
        off_t_z size = 0;
        if (target.IsFile() && target.GetSize(&size) == Z_OK)
            page->AddFile('-', long(size), 0, name);
        else
            page->AddFile('d', 0, 0, name);
    }
    page->WriteTrailer();
    resource->Flush(kStoreComplete);
    return resource;
}
