#pragma once
// What the platform drawing tests share: the font settings put back after each test, a
// settings store in memory, and a port drawing into a view of a bitmap whose pixels a test
// reads.

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/FontSettings.h"
#include "platform/ZelDrawPort.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/View.h"

// Keeps the six groups' settings and restores them when the test ends.
class FontSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (uint32 group = 0; group < kEncodingGroupCount; group++)
            mSaved[group] = FontSettings::Get(group);
    }
    void TearDown() override { FontSettings::SetAll(mSaved); }

    static void SetSizes(uint32 group, int32 proportional, int32 proportionalMin, int32 fixed, int32 fixedMin)
    {
        FontSetting setting = FontSettings::Get(group);
        setting.proportionalSize = proportional;
        setting.proportionalMinSize = proportionalMin;
        setting.fixedSize = fixed;
        setting.fixedMinSize = fixedMin;
        FontSettings::Set(group, setting);
    }

private:
    FontSetting mSaved[kEncodingGroupCount];
};

class MemorySettingStore : public FontSettingStore {
public:
    bool FindString(const char* key, ZString* value) const override
    {
        auto found = mStrings.find(key);
        if (found == mStrings.end())
            return false;
        *value = found->second.c_str();
        return true;
    }
    bool FindInt32(const char* key, int32* value) const override
    {
        auto found = mInts.find(key);
        if (found == mInts.end())
            return false;
        *value = found->second;
        return true;
    }
    void ReplaceString(const char* key, const char* value) override { mStrings[key] = value; }
    void ReplaceInt32(const char* key, int32 value) override { mInts[key] = value; }

    std::map<std::string, std::string> mStrings;
    std::map<std::string, int32> mInts;
};

// A white bitmap with one view, and a port drawing into it.
class BitmapCanvas {
public:
    BitmapCanvas(int32 width, int32 height)
        : mBitmap(ZRect(0, 0, float(width - 1), float(height - 1)), Z_RGB32, Z_BITMAP_ACCEPTS_VIEWS)
    {
        mView = new ZView(mBitmap.Bounds(), "canvas", Z_FOLLOW_ALL, Z_WILL_DRAW);
        mBitmap.AddChild(mView);
        mBitmap.Lock();
        mView->SetHighColor(255, 255, 255);
        mView->FillRect(mView->Bounds());
        mView->SetHighColor(0, 0, 0);
        mPort.SetView(mView);
    }
    ~BitmapCanvas() { mBitmap.Unlock(); }

    rgb_color Pixel(int32 x, int32 y) const
    {
        rgb_color color = {};
        DisplayTest::PixelAt(mBitmap, x, y, &color);
        color.alpha = 255;
        return color;
    }
    // Pixels of exactly the colour inside the rectangle (inclusive).
    int32 Count(rgb_color color, ZRect area) const
    {
        int32 count = 0;
        for (int32 y = int32(area.top); y <= int32(area.bottom); y++)
            for (int32 x = int32(area.left); x <= int32(area.right); x++)
                count += Pixel(x, y) == color;
        return count;
    }

    ZBitmap mBitmap;
    ZView* mView;
    ZelDrawPort mPort;
};
