#pragma once
// One record file of a watched folder, as its store keeps it. Each store derives its own
// kind and reads its fields from the file's attributes.

#include "zel/support/ZString.h"

class ZMessage;

class FolderItem {
public:
    // Takes the item's fields from the attributes of its file (one field per attribute).
    virtual void ReadMessageAttributes(ZMessage* attributes) = 0;
    virtual ~FolderItem() = default;

    // The file's name relative to the folder.
    const ZString& Name() const { return mName; }
    void SetName(const char* name) { mName = name; }

private:
    ZString mName;
};
