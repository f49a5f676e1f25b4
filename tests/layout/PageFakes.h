/*
 * Lets tests script what the layout code is told and read back what it asked for. The image and
 * the link are real glyphs that also implement the page's interface, so one object can be a child
 * of a page and answer through the seam. Tests set public fields to choose the answers and read
 * counters and lists afterwards. The selection and the windowed port write to a log that the test
 * owns and they only point to, so it has to outlive them.
 */
#pragma once
// Stand-ins for what the document and its root glyph reach through seams: an image glyph, a
// link glyph, a text selection and a drawing port with a window. Header only, so that the
// document's tests use them too.

#include <string>
#include <vector>

#include "html/HTMLTags.h"
#include "draw/DrawPort.h"
#include "layout/PageAnchor.h"
#include "layout/PageImage.h"
#include "layout/PageSelection.h"
#include "draw/Pixels.h"
#include "layout/PortView.h"
#include "layout/SpatialGlyph.h"
#include "draw/UpdateRegion.h"

// An image of fixed size that completes when told, or after a number of idle steps.
class FakeImage : public SpatialGlyph, public PageImage {
public:
    explicit FakeImage(float width = 20, float height = 10) : SpatialGlyph(nullptr)
    {
        SetHasBounds();
        SetDoesDrawing();
        mWidth = width;
        mHeight = height;
    }

    bool IsImage() const override { return true; }
    void Draw(DrawPort*) override { draws++; }
    // Codes other than these two are dropped. The value must not be null, because it is assigned
    // to a std::string.
    void SetAttributeStr(int32 code, const char* value) override
    {
        if (code == kAttrSrc)
            src = value;
        else if (code == kAttrUseMap)
            usemap = value;
    }
    // Code and value are packed into one number, so code 7 with value 20 is kept as 7020. The two
    // can be told apart only while values stay within 0 to 999; the third argument is not kept.
    void SetAttribute(int32 code, int32 value, bool) override { attributes.push_back(code * 1000 + value); }

    void Load() override
    {
        loads++;
        handle = true;
    }
    // True only for a load still under way. The answer is worked out before the handle is dropped,
    // so a second Abort in a row returns false.
    bool Abort() override
    {
        aborts++;
        bool live = handle && !complete;
        handle = false;
        return live;
    }
    void Reset() override { resets++; }
    bool Idle(DrawPort*) override
    {
        idles++;
        // With 3 in completeAfterIdles the third call completes the image; 0 leaves completion to
        // the test. The count runs on across Load and Abort, which do not restart it.
        if (completeAfterIdles > 0 && idles >= completeAfterIdles)
            complete = true;
        return handle;
    }
    bool GetComplete() override { return complete; }
    bool GetResourceComplete() override { return resourceComplete; }
    bool IsDead() override { return dead; }
    bool IsTransparent() override { return transparent; }
    bool HasHandle() override { return handle; }
    bool IsPositionFinal() override { return positionFinal; }
    bool GetUpdate(UpdateRegion& out) override
    {
        // An update is handed over once: it is copied out before the reset, and the next call
        // finds nothing unless the test has set a new one.
        out = update;
        update.Reset();
        return out.NonZero();
    }
    // Pixels set by a test stay hidden until the image is complete. The fake does not delete them.
    Pixels* GetCompletePixels() override { return complete ? pixels : nullptr; }
    void Place(float left, float top)
    {
        mLeft = left;
        mTop = top;
    }
    const char* GetSRC() override { return src.c_str(); }
    void SetSRC(const char* url) override { src = url; }
    const char* GetUSEMAP() override { return usemap.c_str(); }
    void SetNoBreak(bool value) override { noBreak = value; }
    void SetAnchor(Glyph* link) override { anchor = link; }

    std::string src;
    std::string usemap;
    std::vector<int32> attributes;
    bool complete = false;
    bool resourceComplete = false;
    bool dead = false;
    bool transparent = false;
    bool handle = false;
    bool positionFinal = false;
    bool noBreak = false;
    int32 completeAfterIdles = 0;
    int32 loads = 0;
    int32 aborts = 0;
    int32 resets = 0;
    int32 idles = 0;
    int32 draws = 0;
    UpdateRegion update;
    Pixels* pixels = nullptr;
    Glyph* anchor = nullptr;
};

// A link with a rectangle of its own; it logs its highlights and mouse handlers.
class FakeAnchor : public SpatialGlyph, public PageAnchor {
public:
    FakeAnchor() : SpatialGlyph(nullptr) { SetHasBounds(); }

    bool IsAnchor() const override { return true; }
    void SetAttributeStr(int32 code, const char* value) override
    {
        if (code == kAttrHref)
            href = value;
        else if (code == kAttrName)
            name = value;
        else if (code == kAttrTarget)
            target = value;
    }
    void Hilite(int32 state, DrawPort*) override { hilites.push_back(state); }

    const char* GetHREF() override { return href.c_str(); }
    void SetHREF(const char* url) override { href = url; }
    const char* GetName() override { return name.c_str(); }
    const char* GetTarget() override { return target.c_str(); }
    void SetTarget(const char* value) override { target = value; }
    void SetVisited(bool value) override { visited = value; }
    void AddGlyph(Glyph* glyph) override { gathered.push_back(glyph); }
    // Enter and leave share one answer, handlerRuns, and are counted whatever it is.
    bool MouseEnter() override
    {
        enters++;
        return handlerRuns;
    }
    bool MouseLeave() override
    {
        leaves++;
        return handlerRuns;
    }
    bool IsImageMap() override { return imageMap; }
    void GetAnchorBounds(ZRect* bounds) override { GetBounds(bounds); }
    void GetURL(ZString& url, ZString& targetOut) override
    {
        url = href.c_str();
        targetOut = target.c_str();
    }

    void Place(float left, float top, float width, float height)
    {
        mLeft = left;
        mTop = top;
        mWidth = width;
        mHeight = height;
    }

    std::string href;
    std::string name;
    std::string target;
    bool visited = false;
    bool imageMap = false;
    bool handlerRuns = false;
    int32 enters = 0;
    int32 leaves = 0;
    std::vector<int32> hilites;
    std::vector<Glyph*> gathered;
};

// A selection that starts wherever it is asked to and logs the drag.
class FakeSelection : public PageSelection {
public:
    // The log starts out null and is used without a check, so a test must set it before the first
    // call, drawing included.
    bool MouseDown(float, float, DrawPort*, Glyph*) override
    {
        log->push_back("down");
        return true;
    }
    void MouseMove(float, float, DrawPort*, Glyph*) override { log->push_back("move"); }
    void MouseUp(float, float, DrawPort*, Glyph*) override { log->push_back("up"); }
    void Draw(DrawPort*) override { log->push_back("draw"); }

    std::vector<std::string>* log = nullptr;
};

// What the view behind a windowed port was asked to do.
struct ViewLog {
    // Counts successful locks only, since a refused one returns before counting; it can therefore
    // be compared with windowUnlocks to see whether the two balance.
    int32 windowLocks = 0;
    int32 windowUnlocks = 0;
    bool lockFails = false;
    int32 wholeInvalidations = 0;
    std::vector<ZRect> invalidated;
    int32 updates = 0;
    Pixels* viewBitmap = nullptr;
    int32 bitmapChanges = 0;
    int32 blinkPhases = 0;
};

// A port of the given kind that draws into a window.
template <typename Port>
class WindowedPort : public Port, public PortView {
public:
    // The base port is default constructed, so Port needs a constructor without arguments.
    explicit WindowedPort(ViewLog* log) : mLog(log) {}

    bool LockWindow() override
    {
        if (mLog->lockFails)
            return false;
        mLog->windowLocks++;
        return true;
    }
    void UnlockWindow() override { mLog->windowUnlocks++; }
    // A null rectangle stands for the whole view and is counted apart from the listed ones.
    void InvalidateView(const ZRect* rect) override
    {
        if (rect)
            mLog->invalidated.push_back(*rect);
        else
            mLog->wholeInvalidations++;
    }
    void UpdateWindow() override { mLog->updates++; }
    void SetViewBitmap(Pixels* tile) override
    {
        mLog->viewBitmap = tile;
        mLog->bitmapChanges++;
    }
    void AdvanceBlinkPhase() override { mLog->blinkPhases++; }
    // The port keeps no pointer to what it makes, so deleting it is up to the caller.
    Pixels* NewPixels() override { return new Pixels; }

private:
    ViewLog* mLog;
};
