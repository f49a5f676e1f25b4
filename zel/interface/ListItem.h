#pragma once
// Items of list views: each knows its height and width, whether it is selected and enabled,
// and draws itself into the list. ZStringItem is one line of text.

#include <string>

#include "zel/interface/Rect.h"
#include "zel/support/SupportDefs.h"

class ZFont;
class ZView;

class ZListItem {
public:
    explicit ZListItem(uint32 outlineLevel = 0, bool expanded = true);
    virtual ~ZListItem();

    float Height() const { return mHeight; }
    float Width() const { return mWidth; }
    void SetHeight(float height) { mHeight = height; }
    void SetWidth(float width) { mWidth = width; }
    bool IsSelected() const { return mSelected; }
    void Select() { mSelected = true; }
    void Deselect() { mSelected = false; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    uint32 OutlineLevel() const { return mOutlineLevel; }
    bool IsExpanded() const { return mExpanded; }
    void SetExpanded(bool expanded) { mExpanded = expanded; }

    // Draws the item in `frame` of the owner; `complete` asks for the background too.
    virtual void DrawItem(ZView* owner, ZRect frame, bool complete = false) = 0;
    // Measures the item in the list's font; called when it joins a list in a window.
    virtual void Update(ZView* owner, const ZFont* font);

private:
    float mHeight = 0;
    float mWidth = 0;
    uint32 mOutlineLevel;
    bool mExpanded;
    bool mSelected = false;
    bool mEnabled = true;
};

class ZStringItem : public ZListItem {
public:
    explicit ZStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);

    void SetText(const char* text) { mText = text != nullptr ? text : ""; }
    const char* Text() const { return mText.c_str(); }

    void DrawItem(ZView* owner, ZRect frame, bool complete = false) override;
    void Update(ZView* owner, const ZFont* font) override;

private:
    std::string mText;
    float mBaseline = 0;
};
