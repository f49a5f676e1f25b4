#pragma once
// What the two views of a selection list share: the pop-up (MenuView) and the scrolling
// list (ListView). The glyph's options are the state; a view shows them (Refresh) and
// hands the user's choices to the glyph.

#include "platform/FormControlView.h"

class SelectView : public FormControlView {
public:
    explicit SelectView(const void* owner) : FormControlView(owner) {}

    virtual void GetOptimalSize(float* width, float* height) = 0;
    // Builds the items from the glyph's options.
    virtual void SetOptions() = 0;
    // Shows the options' selected flags.
    virtual void Refresh() = 0;
};
