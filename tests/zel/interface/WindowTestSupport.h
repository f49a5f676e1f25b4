#pragma once
// Windows for tests on the offscreen display: a window shown and ready, views that run a
// drawing function or record what reaches them, and pixel grids to compare drawings with.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zel/app/ZMessage.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/View.h"
#include "zel/interface/Window.h"

// A view whose Draw runs a function (on the window's thread).
class PaintView : public ZView {
public:
    PaintView(ZRect frame, std::function<void(ZView*)> paint, uint32 flags = Z_WILL_DRAW)
        : ZView(frame, "paint", Z_FOLLOW_ALL, flags), mPaint(std::move(paint))
    {
    }

    void Draw(ZRect) override
    {
        mDraws++;
        if (mPaint)
            mPaint(this);
    }

    std::atomic<int32> mDraws{0};

private:
    std::function<void(ZView*)> mPaint;
};

// Shows a window and deletes it (through Quit) at the end of the scope.
class ShownWindow {
public:
    explicit ShownWindow(ZRect frame, const char* title = "test")
        : mWindow(new ZWindow(frame, title, Z_TITLED_WINDOW, 0))
    {
    }
    ~ShownWindow()
    {
        if (mWindow->Lock())
            mWindow->Quit();
    }

    // Adds the view (locked), shows the window and waits until it has drawn.
    void ShowWith(ZView* view)
    {
        if (view != nullptr) {
            mWindow->Lock();
            mWindow->AddChild(view);
            mWindow->Unlock();
        }
        mWindow->Show();
        Idle();
    }

    void Idle() { ASSERT_EQ(DisplayTest::WaitUntilIdle(mWindow), Z_OK); }
    ZWindow* operator->() const { return mWindow; }
    ZWindow* Get() const { return mWindow; }

private:
    ZWindow* mWindow;
};

// Pixels as characters: '.' white, '#' black, 'r' red, 'g' green, 'b' blue, 'c' cyan, '?'
// anything else.
inline char PixelChar(rgb_color c)
{
    struct Named {
        uint8 r, g, b;
        char name;
    };
    static const Named kNames[] = {{255, 255, 255, '.'}, {0, 0, 0, '#'},     {255, 0, 0, 'r'},
                                   {0, 255, 0, 'g'},     {0, 0, 255, 'b'},   {0, 255, 255, 'c'}};
    for (const Named& n : kNames) {
        if (c.red == n.r && c.green == n.g && c.blue == n.b)
            return n.name;
    }
    return '?';
}

inline std::vector<std::string> PixelRows(const ZBitmap& bitmap, int32 width, int32 height)
{
    std::vector<std::string> rows;
    for (int32 y = 0; y < height; y++) {
        std::string row;
        for (int32 x = 0; x < width; x++) {
            rgb_color c{};
            row += DisplayTest::PixelAt(bitmap, x, y, &c) ? PixelChar(c) : ' ';
        }
        rows.push_back(row);
    }
    return rows;
}

// Draws with `paint` into a fresh white view of width x height pixels in a window and
// returns what the window shows.
inline std::unique_ptr<ZBitmap> RenderBitmap(int32 width, int32 height, std::function<void(ZView*)> paint)
{
    ShownWindow window(ZRect(50, 50, 50 + width - 1, 50 + height - 1));
    window.ShowWith(new PaintView(ZRect(0, 0, width - 1, height - 1), std::move(paint)));
    return DisplayTest::Capture(window.Get());
}

// The same as rows of PixelChar.
inline std::vector<std::string> Render(int32 width, int32 height, std::function<void(ZView*)> paint)
{
    std::unique_ptr<ZBitmap> pixels = RenderBitmap(width, height, std::move(paint));
    if (pixels == nullptr)
        return {};
    return PixelRows(*pixels, width, height);
}

inline std::string Joined(const std::vector<std::string>& rows)
{
    std::string text = "\n";
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}
