#pragma once
// Base of every reference-counted object. The count starts at 1 and changes only through
// the kernel's atomic add, so any thread may take or drop a reference.

#include "zel/support/SupportDefs.h"

class Counted {
public:
    Counted() = default;
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    virtual ~Counted();

    void Reference();
    // Returns the new count; the object deletes itself when that count is 0.
    int32 Dereference();

private:
    int32 mCount = 1;
};
