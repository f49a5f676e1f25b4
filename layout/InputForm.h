#pragma once
// What a form control needs of the form it belongs to: the encoding its values are
// submitted in, and which control Enter submits and Tab moves to. The form implements it.

#include "zel/support/SupportDefs.h"

class InputGlyph;

class InputForm {
public:
    // A document encoding (the document's, unless a script changed it).
    virtual uint32 Encoding() const = 0;
    // The control that Enter in `field` submits with, or null when Enter submits nothing.
    virtual InputGlyph* SubmitTextField(InputGlyph* field) = 0;
    // The text or password field after `field`, cyclically; null when there is none other.
    virtual InputGlyph* NextTextField(InputGlyph* field) = 0;

protected:
    ~InputForm() = default;
};
