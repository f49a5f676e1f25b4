#pragma once
// What a tree of views draws into: a window's back buffer or a bitmap that accepts views.
// The host is used only by the thread that holds its lock (the window's or the bitmap's).

#include "zel/interface/Rect.h"
#include "zel/interface/Region.h"
#include "zel/support/SupportDefs.h"

typedef struct _cairo_surface cairo_surface_t;
class ZView;
class ZWindow;

class ViewHost {
public:
    virtual ~ViewHost() = default;

    // The Cairo surface the views draw into; pixel (0, 0) is the host's top-left pixel.
    virtual cairo_surface_t* DrawingSurface() const = 0;
    // These areas (host coordinates) must be drawn again: a window schedules an update, a
    // bitmap leaves drawing to its owner.
    virtual void InvalidateArea(const ZRegion& area) = 0;
    // Drawing has just changed these pixels (host coordinates).
    virtual void NoteDrawn(const ZRect& area) = 0;
    // The window the views live in; null for a bitmap.
    virtual ZWindow* HostWindow() = 0;
    // The view leaves the host: forget every pointer to it.
    virtual void ViewDetached(ZView* view) = 0;

    // Bumped whenever a view of the tree moves, resizes, scrolls, hides, shows, joins or
    // leaves, so that cached clipping is rebuilt.
    uint32 Generation() const { return mGeneration; }
    void TreeChanged() { mGeneration++; }

    // While an update is drawn: the area being drawn (host coordinates); drawing is clipped
    // to it. Null outside an update.
    const ZRegion* CurrentUpdate() const { return mCurrentUpdate; }

protected:
    void SetCurrentUpdate(const ZRegion* update)
    {
        mCurrentUpdate = update;
        mGeneration++;
    }

private:
    uint32 mGeneration = 1;
    const ZRegion* mCurrentUpdate = nullptr;
};
