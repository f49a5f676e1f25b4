#pragma once
// The views of a bitmap that accepts them: a top view over the bitmap's bounds, drawing into
// the bitmap's own pixels.

#include "zel/interface/ViewHost.h"

class ZBitmap;

class BitmapViewHost : public ViewHost {
public:
    explicit BitmapViewHost(ZBitmap& bitmap);
    ~BitmapViewHost() override;
    BitmapViewHost(const BitmapViewHost&) = delete;
    BitmapViewHost& operator=(const BitmapViewHost&) = delete;

    ZView* Top() const { return mTop; }

    cairo_surface_t* DrawingSurface() const override;
    void InvalidateArea(const ZRegion&) override {}
    void NoteDrawn(const ZRect&) override {}
    ZWindow* HostWindow() override { return nullptr; }
    void ViewDetached(ZView*) override {}

private:
    ZBitmap& mBitmap;
    ZView* mTop;
};
