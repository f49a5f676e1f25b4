#include "layout/NestingGuard.h"

namespace {

// Each thread lays out its own documents.
thread_local int32 sDepth = 0;

}  // namespace

NestingGuard::NestingGuard() : mTooDeep(++sDepth > kMaxDepth) {}

NestingGuard::~NestingGuard()
{
    sDepth--;
}
