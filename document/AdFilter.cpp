/*
 * Mirrors the rule folder in a master list in memory and hands out copies of the rules that fit a
 * page's host. Init starts the watcher, whose notices FolderWatcherMsg turns into additions,
 * changes and removals; AddNewFilter only writes a file, so its rule joins the list by that same
 * path. BuildFilterList matches and copies under sLock, so a page can then use its rules without
 * the lock. Shutdown drops the watcher and the list together.
 */
#include "document/AdFilter.h"

#include <strings.h>

#include <mutex>
#include <vector>

#include "document/AdFilterList.h"
#include "document/DocumentServices.h"
#include "foundation/FolderWatcher.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"

namespace {

constexpr char kFilterFolder[] = "Kiravo/Filters";
constexpr uint32 kRefsReceived = 'RRC_';
// Longer hosts (no host name is) or patterns match nothing, which bounds the matching work.
constexpr size_t kMaxMatchLength = 255;

// Guards both sFilters and sWatcher. It is not recursive, so code that runs under it, such as
// FindEntry, must not call a function that takes it.
std::mutex sLock;
CLinkedList sFilters;
FolderWatcher* sWatcher = nullptr;

ZString Upper(const char* text)
{
    ZString upper(text ? text : "");
    upper.ToUpper();
    return upper;
}

bool IsLabelStart(const char* host, size_t at)
{
    return at == 0 || host[at - 1] == '.';
}

bool IsLabelEnd(const char* host, size_t at, size_t length)
{
    return at == length || host[at] == '.';
}

}  // namespace

AdFilter::AdFilter(const char* site, const char* filter, const char* tag, const char* attribute, const char* action)
    : mSite(site ? site : ""), mFilter(filter ? filter : ""), mTag(Upper(tag)), mAttribute(Upper(attribute)),
      mAction(Upper(action))
{
}

// Upper-cases again because a rule read by ReadMessageAttributes keeps the case of its file, while
// ShouldFilterTag compares actions exactly. An action stored as "delete tag" works only through
// this copy. The list link is not copied.
AdFilter::AdFilter(const AdFilter* other)
    : mSite(other->mSite), mFilter(other->mFilter), mFile(other->mFile), mTag(Upper(other->mTag.String())),
      mAttribute(Upper(other->mAttribute.String())), mAction(Upper(other->mAction.String()))
{
}

void AdFilter::ReadMessageAttributes(const ZMessage& attributes)
{
    mSite = attributes.GetString(kFilterSiteAttr, "");
    mFilter = attributes.GetString(kFilterTextAttr, "");
    mTag = attributes.GetString(kFilterTagAttr, "");
    mAttribute = attributes.GetString(kFilterAttributeAttr, "");
    mAction = attributes.GetString(kFilterActionAttr, "");
}

status_t AdFilter::GetFilterFolder(ZPath& out)
{
    ZPath settings;
    status_t status = find_directory(Z_USER_SETTINGS_DIRECTORY, &settings);
    if (status != Z_OK)
        return status;
    return out.SetTo(settings.Path(), kFilterFolder);
}

status_t AdFilter::Init(ZLooper* looper, const char* appSignature)
{
    ZPath folder;
    status_t status = GetFilterFolder(folder);
    if (status != Z_OK)
        return status;
    auto* watcher = new FolderWatcher(ZEntry(folder.Path()), kFilterFileType, appSignature, looper,
        FolderScope::TopLevel, ZCreateFolder::Yes, FolderDelivery::Notices, FolderTypeFilter::FileTypeOnly);
    {
        std::lock_guard<std::mutex> lock(sLock);
        delete sWatcher;
        // The watcher is published before it starts, because FolderWatcherMsg drops notices from
        // any watcher but sWatcher.
        sWatcher = watcher;
    }
    return watcher->Init();
}

void AdFilter::Shutdown()
{
    std::lock_guard<std::mutex> lock(sLock);
    delete sWatcher;
    sWatcher = nullptr;
    sFilters.DeleteAll();
}

FolderWatcher* AdFilter::GetWatcher()
{
    std::lock_guard<std::mutex> lock(sLock);
    return sWatcher;
}

void AdFilter::FolderWatcherMsg(ZMessage* notice)
{
    const char* file = notice->GetString(kFolderNoticeFilename, nullptr);
    std::lock_guard<std::mutex> lock(sLock);
    // A notice still queued from a replaced watcher carries another pointer and is dropped. The
    // separate null test of sWatcher matters after Shutdown, when a notice without a pointer would
    // otherwise compare equal.
    if (!file || !sWatcher || notice->GetPointer(kFolderNoticeWatcher, nullptr) != sWatcher)
        return;
    ZMessage attributes;
    bool hasAttributes = notice->FindMessage(kFolderNoticeAttrData, &attributes) == Z_OK;
    switch (notice->what) {
    case kFolderFileAdded: {
        auto* rule = new AdFilter;
        // Without attributes the rule keeps empty fields, and its empty site matches no named host
        // until a change notice fills it in.
        if (hasAttributes)
            rule->ReadMessageAttributes(attributes);
        rule->SetFile(file);
        sFilters.Add(rule);
        break;
    }
    case kFolderFileChanged:
        if (AdFilter* rule = FindEntry(file); rule && hasAttributes)
            rule->ReadMessageAttributes(attributes);
        break;
    case kFolderFileRemoved:
        if (AdFilter* rule = FindEntry(file))
            sFilters.Delete(rule);
        break;
    default:
        break;
    }
}

// The caller holds sLock and must keep it while using the rule, which a removal notice may delete.
AdFilter* AdFilter::FindEntry(const char* file)
{
    for (auto* rule = static_cast<AdFilter*>(sFilters.First()); rule; rule = rule->NextFilter()) {
        if (rule->mFile == file)
            return rule;
    }
    return nullptr;
}

status_t AdFilter::AddNewFilter(const char* site, const char* filter, const char* tag, const char* attribute,
    const char* action)
{
    ZMessage record;
    record.AddString(kFilterSiteAttr, site ? site : "");
    record.AddString(kFilterTextAttr, filter ? filter : "");
    record.AddString(kFilterTagAttr, tag ? tag : "");
    record.AddString(kFilterAttributeAttr, attribute ? attribute : "");
    record.AddString(kFilterActionAttr, action ? action : "");
    std::lock_guard<std::mutex> lock(sLock);
    return sWatcher ? sWatcher->AddFile("", record) : Z_NO_INIT;
}

status_t AdFilter::ShowAdFilters(const char* fileManagerSignature)
{
    ZPath folder;
    entry_ref ref;
    status_t status = GetFilterFolder(folder);
    if (status == Z_OK)
        status = ZEntry(folder.Path()).GetRef(&ref);
    if (status != Z_OK)
        return status;
    ZMessage message(kRefsReceived);
    message.AddRef("refs", ref);
    ZMessenger fileManager(fileManagerSignature, &status);
    return status == Z_OK ? fileManager.SendMessage(&message) : status;
}

int32 AdFilter::CountFilters()
{
    std::lock_guard<std::mutex> lock(sLock);
    int32 count = 0;
    for (CLinkable* rule = sFilters.First(); rule; rule = rule->Next())
        count++;
    return count;
}

AdFilterList* AdFilter::BuildFilterList(const char* host)
{
    auto* list = new AdFilterList;
    std::lock_guard<std::mutex> lock(sLock);
    for (auto* rule = static_cast<AdFilter*>(sFilters.First()); rule; rule = rule->NextFilter()) {
        // A null host counts as empty, which only an empty pattern or one made of stars matches.
        // The page gets a copy because a later notice may change or delete the original.
        if (MatchHostName(host ? host : "", rule->Site()))
            list->AddRule(new AdFilter(rule));
    }
    return list;
}

bool AdFilter::ShouldFilterTag(AdFilterList* list, int16 code, Tag** attributes)
{
    return list && list->ShouldFilterTag(code, attributes);
}

// "*" matches every host. Otherwise the whole host must match the whole pattern, ignoring
// case, where each '*' stands for whole labels (or nothing): "*.example.com" matches
// "www.example.com" but not "badexample.com" nor "www.example.com.evil", and "ads.*"
// matches "ads.example.com" but not "adsl.example.com". An empty pattern matches only an
// empty host.
bool AdFilter::MatchHostName(const char* host, const char* pattern)
{
    // Tested before the length limit, so "*" also takes a host longer than 255 bytes.
    if (strcmp(pattern, "*") == 0)
        return true;
    size_t hostLength = strlen(host);
    size_t patternLength = strlen(pattern);
    if (hostLength > kMaxMatchLength || patternLength > kMaxMatchLength)
        return false;
    // matches[p * (hostLength + 1) + h]: pattern from p matches host from h.
    size_t width = hostLength + 1;
    std::vector<bool> matches((patternLength + 1) * width, false);
    matches[patternLength * width + hostLength] = true;
    // Rows are filled from the end of the pattern, since row p reads row p + 1. The last row holds
    // one true cell, where pattern and host are both used up.
    for (size_t p = patternLength; p-- > 0;) {
        for (size_t h = hostLength + 1; h-- > 0;) {
            bool match = false;
            if (pattern[p] == '*') {
                match = matches[(p + 1) * width + h];
                // A star that takes text must start and stop at label edges. For "*.example.com"
                // it can take "a.b" of "a.b.example.com", but "example.com" alone fails, because
                // the pattern's first dot needs a dot before "example".
                for (size_t end = h + 1; !match && end <= hostLength && IsLabelStart(host, h); end++)
                    match = IsLabelEnd(host, end, hostLength) && matches[(p + 1) * width + end];
            } else if (h < hostLength && strncasecmp(pattern + p, host + h, 1) == 0) {
                match = matches[(p + 1) * width + h + 1];
            }
            matches[p * width + h] = match;
        }
    }
    return matches[0];
}
