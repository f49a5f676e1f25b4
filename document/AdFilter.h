#pragma once
// The content filter: rules that take unwanted elements (advertising images and frames, as
// a rule) or attributes out of pages while they are built. Each rule is a small typed file
// in the folder "Kiravo/Filters" of the settings folder, its fields in file attributes;
// the folder is watched, so rules the user or the program adds, changes or removes take
// effect for the next page. A page copies the rules whose site pattern matches its host
// into an AdFilterList, which the builder asks about every start tag.
//
// The master list is changed on the application's thread (folder notices) and read on the
// threads that create documents; its lock guards it.

#include "foundation/LinkedList.h"
#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

class AdFilterList;
class FolderWatcher;
class Tag;
class ZLooper;
class ZMessage;
class ZPath;

inline constexpr char kFilterFileType[] = "application/x-vnd.Zel-KRVO-Filter";
inline constexpr char kFilterSiteAttr[] = "KRVO:filter_site";
inline constexpr char kFilterTextAttr[] = "KRVO:filter";
inline constexpr char kFilterTagAttr[] = "KRVO:filter_tag";
inline constexpr char kFilterAttributeAttr[] = "KRVO_filter_attribute";
inline constexpr char kFilterActionAttr[] = "KRVO_filter_action";
inline constexpr char kFilterDeleteTag[] = "DELETE TAG";
inline constexpr char kFilterDeleteAttr[] = "DELETE ATTR";

class AdFilter : public CLinkable {
public:
    AdFilter() = default;
    // Tag, attribute and action are kept in upper case.
    AdFilter(const char* site, const char* filter, const char* tag, const char* attribute, const char* action);
    explicit AdFilter(const AdFilter* other);

    // Reads the five fields from a rule file's attributes; a missing one reads as empty.
    void ReadMessageAttributes(const ZMessage& attributes);

    const char* Site() const { return mSite.String(); }
    const char* Filter() const { return mFilter.String(); }
    const char* File() const { return mFile.String(); }
    const char* TagName() const { return mTag.String(); }
    const char* Attribute() const { return mAttribute.String(); }
    const char* Action() const { return mAction.String(); }
    void SetFile(const char* file) { mFile = file ? file : ""; }
    AdFilter* NextFilter() const { return static_cast<AdFilter*>(Next()); }

    // "settings/Kiravo/Filters".
    static status_t GetFilterFolder(ZPath& out);
    // Watches the folder (made when missing, without rules), with notices to the looper.
    static status_t Init(ZLooper* looper, const char* appSignature);
    // Stops watching and forgets every rule.
    static void Shutdown();
    static FolderWatcher* GetWatcher();
    // A folder notice of the application: rules arrive, change and go.
    static void FolderWatcherMsg(ZMessage* notice);
    // Writes a new rule file; the rule arrives with the folder's notice.
    static status_t AddNewFilter(const char* site, const char* filter, const char* tag, const char* attribute,
        const char* action);
    // Asks the file manager (the application with that signature) to show the folder.
    static status_t ShowAdFilters(const char* fileManagerSignature);
    // The rules for a page on `host`, owned by the caller.
    static AdFilterList* BuildFilterList(const char* host);
    static bool ShouldFilterTag(AdFilterList* list, int16 code, Tag** attributes);
    // Whether the host matches the site pattern; see AdFilter.cpp.
    static bool MatchHostName(const char* host, const char* pattern);
    static int32 CountFilters();

private:
    static AdFilter* FindEntry(const char* file);

    ZString mSite;
    ZString mFilter;
    ZString mFile;
    ZString mTag;
    ZString mAttribute;
    ZString mAction;
};
