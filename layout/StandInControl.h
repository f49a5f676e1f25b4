#pragma once
// The control a page gets where the platform installs none: it shows nothing and takes no
// room, but keeps the whole state of its kind, so the form still submits, resets and
// saves values as it would with a view. Check boxes and radio buttons keep their check
// state and contribute only while checked ("on" when they have no value).

#include "layout/InputGlyph.h"

class StandInControl : public InputGlyph {
public:
    StandInControl(LayoutDocument* document, AnchorDocument* scripts);

    void SetCheck(bool checked, DrawPort* port) override;
    bool GetCheck() const override;
    void Submit(uint32 encoding, ZString& out) override;
};
