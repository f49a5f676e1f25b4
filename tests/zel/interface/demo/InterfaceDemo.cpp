// A window with a rectangle, an ellipse, a line and text. Clicking the rectangle or the
// ellipse changes its colour; every click is counted and marked with a small cross.
//
//   kiravo_interface_demo                  runs until the window is closed
//   kiravo_interface_demo --snapshot FILE  clicks the rectangle and the ellipse itself,
//                                          writes what the display shows to FILE (PNG) and
//                                          quits; exit status 0 on success

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemoMain.h"
#include "zel/app/ZApplication.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/View.h"
#include "zel/interface/Window.h"
#include "zel/kernel/OS.h"

namespace {

constexpr ZRect kWindowFrame(100, 100, 359, 279);
constexpr ZRect kBox(20, 20, 119, 79);
constexpr ZRect kOval(140, 20, 239, 99);
constexpr ZPoint kBoxClick(60, 50);
constexpr ZPoint kOvalClick(190, 70);

bool InsideOval(ZPoint p)
{
    float rx = (kOval.Width() + 1) / 2, ry = (kOval.Height() + 1) / 2;
    float dx = (p.x + 0.5f - (kOval.left + rx)) / rx, dy = (p.y + 0.5f - (kOval.top + ry)) / ry;
    return dx * dx + dy * dy <= 1;
}

class DemoView : public ZView {
public:
    explicit DemoView(ZRect frame) : ZView(frame, "demo", Z_FOLLOW_ALL, Z_WILL_DRAW)
    {
        SetViewColor(216, 216, 216);
    }

    void Draw(ZRect) override
    {
        SetDrawingMode(Z_OP_COPY);
        SetHighColor(mBoxToggled ? make_color(0, 160, 0) : make_color(200, 0, 0));
        FillRect(kBox);
        SetHighColor(0, 0, 0);
        StrokeRect(kBox);
        SetHighColor(mOvalToggled ? make_color(0, 200, 200) : make_color(0, 0, 200));
        FillEllipse(kOval);
        SetHighColor(0, 0, 0);
        StrokeEllipse(kOval);
        StrokeLine(ZPoint(20, 110), ZPoint(239, 120));
        SetDrawingMode(Z_OP_OVER);
        DrawString("Kiravo interface demo", ZPoint(20, 145));
        char count[32];
        snprintf(count, sizeof(count), "Clicks: %d", mClicks);
        DrawString(count, ZPoint(20, 165));
        if (mClicks > 0) {
            StrokeLine(mLastClick - ZPoint(2, 0), mLastClick + ZPoint(2, 0));
            StrokeLine(mLastClick - ZPoint(0, 2), mLastClick + ZPoint(0, 2));
        }
    }

    void MouseDown(ZPoint where) override
    {
        mClicks++;
        mLastClick = ZPoint(std::floor(where.x), std::floor(where.y));
        if (kBox.Contains(where))
            mBoxToggled = !mBoxToggled;
        else if (InsideOval(where))
            mOvalToggled = !mOvalToggled;
        Invalidate();
    }

private:
    int mClicks = 0;
    ZPoint mLastClick;
    bool mBoxToggled = false;
    bool mOvalToggled = false;
};

class DemoWindow : public ZWindow {
public:
    DemoWindow() : ZWindow(kWindowFrame, "Kiravo interface demo", Z_TITLED_WINDOW, Z_NOT_RESIZABLE | Z_WILL_ACCEPT_FIRST_CLICK)
    {
        AddChild(new DemoView(Bounds()));
    }

    bool QuitRequested() override
    {
        ZApplication::Current()->PostMessage(Z_QUIT_REQUESTED);
        return true;
    }
};

// Clicks the two shapes as a user would, then records the display.
int RunSnapshot(ZWindow* window, const std::string& path)
{
    if (DisplayTest::WaitUntilIdle(window) != Z_OK)
        return 10;
    for (ZPoint click : {kBoxClick, kOvalClick}) {
        DisplayTest::Click(window, click);
        if (DisplayTest::WaitUntilIdle(window) != Z_OK)
            return 11;
    }
    return DisplayTest::WritePNG(window, path.c_str()) == Z_OK ? 0 : 12;
}

}  // namespace

int main(int argc, char** argv)
{
    return RunDemo(argc, argv, "application/x-vnd.Kiravo-interface-demo", [] { return new DemoWindow; }, RunSnapshot);
}
