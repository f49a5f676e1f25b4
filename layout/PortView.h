#pragma once
// The platform view behind a drawing port, as the document and its root glyph use it: the
// view's window lock, invalidation, the bitmap the platform tiles behind the view, the blink
// phase and the kind of pixel buffer that draws best on the screen. A port that draws into a
// window derives from this besides DrawPort; a port without a window (the text grid, a
// printer page) does not, and the document then locks itself alone.

#include "zel/support/Rect.h"

class DrawPort;
class Pixels;

class PortView {
public:
    // The lock of the view's window; false when the view has no window or it is gone.
    virtual bool LockWindow() = 0;
    virtual void UnlockWindow() = 0;
    // The whole view when rect is null.
    virtual void InvalidateView(const ZRect* rect) = 0;
    // Redraws what was invalidated at once.
    virtual void UpdateWindow() = 0;
    // The platform repeats the tile behind the view; null removes it.
    virtual void SetViewBitmap(Pixels* tile) = 0;
    // The next phase of blinking text.
    virtual void AdvanceBlinkPhase() = 0;
    // A new, empty pixel buffer of the kind the screen draws best; owned by the caller.
    virtual Pixels* NewPixels() = 0;

    // The port's view, or null for a port that draws into no window.
    static PortView* Of(DrawPort* port);

protected:
    ~PortView() = default;
};
