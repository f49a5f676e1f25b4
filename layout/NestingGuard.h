#pragma once
// The glyph tree is walked by recursion: a page lays out, draws and moves its children, and
// a child that is itself a page (a table, a cell) does the same one level down. A hostile
// page could nest containers deeply enough to exhaust the stack, so every recursive walk of
// a container holds a guard, and a walk that would go deeper than kMaxDepth stops there: the
// content below that depth is neither measured, laid out, moved nor drawn.

#include "zel/support/SupportDefs.h"

class NestingGuard {
public:
    static constexpr int32 kMaxDepth = 256;

    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    bool TooDeep() const { return mTooDeep; }

private:
    bool mTooDeep;
};
