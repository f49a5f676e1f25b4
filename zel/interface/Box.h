#pragma once
// A box: a border around a group of views, with an optional label set into its top edge.
// Plain borders are one line, fancy ones an etched pair, and Z_NO_BORDER draws none.

#include <string>

#include "zel/interface/View.h"

class ZBox : public ZView {
public:
    ZBox(ZRect frame, const char* name = nullptr, uint32 resizingMode = Z_FOLLOW_LEFT_TOP,
         uint32 flags = Z_WILL_DRAW | Z_FRAME_EVENTS | Z_NAVIGABLE_JUMP, border_style border = Z_FANCY_BORDER);
    explicit ZBox(ZMessage* archive);
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;

    void SetBorder(border_style border);
    border_style Border() const { return mBorder; }
    void SetLabel(const char* label);
    const char* Label() const { return mLabel.c_str(); }
    // The box's inside, below the label, in its own coordinates.
    ZRect InnerFrame() const;

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;

private:
    float TopEdge() const;

    std::string mLabel;
    border_style mBorder;
};
