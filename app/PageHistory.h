#pragma once
// One entry of a window's back/forward history: the page's URL, the frame it was loaded
// into ("" for a whole-window page), the frameset that was shown, the page's scroll position
// and form values, and its title. Entries form a chain: the next node is one step forward,
// the previous one step back.

#include <memory>
#include <vector>

#include "foundation/LinkedList.h"
#include "zel/support/ZString.h"

class FrameList;

struct ExtraPageData {
    float x = 0;
    float y = 0;
    // Form values the user entered (saved values of the page's controls), or null.
    std::unique_ptr<CLinkedList> values;
};

class PageHistory : public CLinkable {
public:
    static constexpr int32 kMaxEntries = 50;
    // Addresses longer than this are not recorded; titles and frame names are cut to fit.
    static constexpr int32 kMaxURLBytes = 65536;
    static constexpr int32 kMaxNameBytes = 1024;

    // Takes a reference on the frame list when there is one.
    PageHistory(const char* url, const char* target, FrameList* frameList);
    ~PageHistory() override;

    const char* URL() const { return mURL.String(); }
    const char* Target() const { return mTarget.String(); }
    const char* GetTitle() const { return mTitle.String(); }
    FrameList* GetFrameList() const { return mFrameList; }
    ExtraPageData* GetExtra() { return &mExtra; }
    // Never the same for two entries of a run (never 0), so a view can find its page's
    // entry again, or learn that it is gone, without holding a pointer to it.
    uint64 Id() const { return mId; }

    void SetURL(const char* url);
    void SetTarget(const char* target);
    void SetTitle(const char* title);
    // Takes its own reference on the new list and releases the old one, so the entry never
    // releases a reference it did not take.
    void SetFrameList(FrameList* frameList);

    PageHistory* GetForw() const { return static_cast<PageHistory*>(Next()); }
    PageHistory* GetBack() const { return static_cast<PageHistory*>(Previous()); }

    // Called on the current entry: the new current entry. A URL equal to this entry's adds
    // nothing unless `always`; otherwise the new entry follows this one, the entries that
    // were ahead are deleted, and the oldest goes when the chain passes kMaxEntries.
    PageHistory* AddPage(const char* url, const char* target, FrameList* frameList, bool always);

private:
    ZString mURL;
    ZString mTarget;
    ZString mTitle;
    FrameList* mFrameList = nullptr;
    ExtraPageData mExtra;
    uint64 mId;
};
