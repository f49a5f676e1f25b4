#pragma once
// Joining a relative path to the folder of its base and resolving its "." and ".." segments.

#include "zel/support/ZString.h"

// `base` (null counts as empty) followed by `path` without its leading white space, with
// "." segments dropped and each ".." segment taking the segment before it away. Above the
// root (an empty base or "/") leading ".." segments are dropped. A ".." that has no '/'
// before its segment, or follows another "..", is left as it stands. Runs in time linear in
// the length of the text.
ZString JoinURLPath(const char* base, const char* path);
