#pragma once
// The pool of offscreen bitmaps that document views draw large updates into before copying
// them to the screen, so a page never shows half drawn. At most one or two bitmaps exist for
// the whole program; each has one child view, "off", that a drawing port draws into. A
// bitmap is lent to one drawing at a time and grows to the largest area asked of it.
//
// Everything here is guarded by one lock, so windows on their own threads can share it.

#include "zel/kernel/OS.h"
#include "zel/support/SupportDefs.h"

class ZBitmap;

namespace OffscreenBitmaps {

// Updates smaller than this many square pixels are drawn directly.
constexpr float kMinimumArea = 40000;
// Machines below this clock or with no more than this many memory pages draw directly when
// the setting is automatic.
constexpr int64 kMinimumClock = 180000000;
constexpr int64 kTooFewPages = 16383;
constexpr int64 kOneBitmapPages = 16384;

// Values of the setting "DrawOffscreen".
enum : int32 { kDrawDirect = 0, kDrawOffscreen = 1, kDrawAutomatic = 2 };

// Decides from the setting and the machine whether to draw offscreen and how many bitmaps
// may exist, and answers the setting to store: the automatic setting is decided once. A
// machine that cannot tell its clock speed is judged by its memory alone.
int32 Init(int32 setting, const system_info& machine);
// Deletes the bitmaps not lent out; drawing offscreen stays as decided.
void Cleanup();
bool Enabled();
// A bitmap at least width x height, with its child view, or null when offscreen drawing is
// off, the area is small or every bitmap is lent out. Lock it while drawing into it.
ZBitmap* Request(float width, float height);
// Gives a lent bitmap back (null is ignored).
void Finished(ZBitmap* bitmap);

int32 CountFree();
int32 CountLent();
int32 Capacity();

}  // namespace OffscreenBitmaps
