#pragma once
// A line of text that is not edited: a label, drawn in the view's font and high colour,
// aligned in the view and centred vertically.

#include <string>

#include "zel/interface/View.h"

class ZStringView : public ZView {
public:
    ZStringView(ZRect frame, const char* name, const char* text, uint32 resizingMode = Z_FOLLOW_LEFT_TOP,
                uint32 flags = Z_WILL_DRAW);
    explicit ZStringView(ZMessage* archive);
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;

    void SetText(const char* text);
    const char* Text() const { return mText.c_str(); }
    void SetAlignment(alignment flag);
    alignment Alignment() const { return mAlignment; }

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void GetPreferredSize(float* width, float* height) override;

private:
    std::string mText;
    alignment mAlignment = Z_ALIGN_LEFT;
};
