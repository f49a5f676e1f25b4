#pragma once
// One FRAMESET level: its rows or columns in order, and the URL of the document that
// declared it. Levels are counted: a history entry and a view may share one.

#include "document/FrameItem.h"
#include "foundation/Counted.h"

class FrameList : public CLinkedList, public Counted {
public:
    explicit FrameList(const char* url);
    ~FrameList() override;

    // Appends one item per entry of a FRAMESET size list ("30%, *, 100"), each with the
    // direction; entries are separated by white space and ','. An entry holding '*' is '*';
    // otherwise the first number of the entry counts, a percentage when '%' follows it, and
    // text that starts no number is skipped. At most kMaxItems items are kept.
    void AddSizes(const char* sizes, bool isCols);
    static constexpr int32 kMaxItems = 256;

    const char* GetURL() const { return mURL.String(); }
    FrameItem* FirstItem() const { return static_cast<FrameItem*>(First()); }
    int32 CountItems() const;
    FrameItem* ItemAt(int32 index) const;
    // Depth first, the first frame named exactly `name`; null for null or no match.
    FrameItem* FindFrame(const char* name) const;
    bool operator==(const FrameList& other) const;

private:
    ZString mURL;
};
