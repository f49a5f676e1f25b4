// A form drawn by the page renderer (the one render-png uses): each control's box is drawn
// where its glyph lies, and the page around the boxes stays the page's background. Checked
// by properties of the pixels rather than against a stored picture.

#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/MenuView.h"
#include "platform/MonoText.h"
#include "platform/ZelControl.h"
#include "platform/ZelInputText.h"
#include "platform/ZelSelect.h"
#include "tests/platform/FormControlsSupport.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/Control.h"

namespace {

using FormPicture = FormPage;

bool IsWhite(const rgb_color& c)
{
    return c.red == 255 && c.green == 255 && c.blue == 255;
}

// How many pixels of the rectangle (window coordinates, edges included) pass the test.
int32 Count(const ZBitmap& picture, ZRect rect, const std::function<bool(const rgb_color&)>& test)
{
    int32 count = 0;
    for (int32 y = int32(rect.top); y <= int32(rect.bottom); y++) {
        for (int32 x = int32(rect.left); x <= int32(rect.right); x++) {
            rgb_color color;
            if (DisplayTest::PixelAt(picture, x, y, &color) && test(color))
                count++;
        }
    }
    return count;
}

TEST_F(FormPicture, EachControlIsDrawnInItsBoxAndNothingOutside)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form><input name=t value=Hello size=10><br>"
                                 "<input type=checkbox name=c checked><input type=radio name=r checked><br>"
                                 "<input type=submit value=Send><br>"
                                 "<select name=s><option>First<option>Second</select></form>",
        300, 200));
    auto* field = Input<ZelInputText>(0);
    auto* box = Input<ZelControl>(1);
    auto* radio = Input<ZelControl>(2);
    auto* submit = Input<ZelControl>(3);
    auto* select = Input<ZelSelect>(4);
    ASSERT_TRUE(field && box && radio && submit && select);
    ASSERT_EQ(mPage->Redraw(), Z_OK);
    auto picture = DisplayTest::Capture(Window());
    ASSERT_TRUE(picture);
    ASSERT_TRUE(Window()->Lock());
    auto frameOf = [](ZView* view) { return view->ConvertToWindow(view->Bounds()); };
    ZRect fieldFrame = frameOf(field->TextView());
    ZRect boxFrame = frameOf(box->View());
    ZRect radioFrame = frameOf(radio->View());
    ZRect submitFrame = frameOf(submit->View());
    ZRect selectFrame = frameOf(select->View());
    Window()->Unlock();
    auto dark = [](const rgb_color& c) { return c.red < 128 && c.green < 128 && c.blue < 128; };
    auto notWhite = [](const rgb_color& c) { return !IsWhite(c); };

    // The field's text is drawn inside it, and its bevel just round it.
    EXPECT_GT(Count(*picture, fieldFrame, dark), 20);
    ZRect bevel(fieldFrame.left - 1, fieldFrame.top - 1, fieldFrame.left - 1, fieldFrame.bottom);
    EXPECT_EQ(Count(*picture, bevel, notWhite), int32(bevel.Height()) + 1);
    // The check box and the radio button show their marks, the button its label, the pop-up
    // its grey face, dark frame and chosen label.
    EXPECT_GT(Count(*picture, boxFrame, dark), 8);
    EXPECT_GT(Count(*picture, radioFrame, dark), 8);
    EXPECT_GT(Count(*picture, submitFrame, dark), 10);
    auto grey208 = [](const rgb_color& c) { return c.red == 208 && c.green == 208 && c.blue == 208; };
    EXPECT_GT(Count(*picture, selectFrame, grey208), int32(selectFrame.Width() * selectFrame.Height() / 3));
    EXPECT_GT(Count(*picture, selectFrame, dark), 10);

    // Each control lies inside its glyph; the page between the controls and to their right is
    // white.
    EXPECT_GE(fieldFrame.left, field->GetLeft());
    EXPECT_LE(fieldFrame.right, field->GetLeft() + field->GetWidth());
    EXPECT_GE(selectFrame.top, select->GetTop());
    float right = std::max({fieldFrame.right, radioFrame.right, submitFrame.right, selectFrame.right});
    EXPECT_EQ(Count(*picture, ZRect(right + 12, 0, 299, 199), notWhite), 0);
    ZRect between(fieldFrame.left, fieldFrame.bottom + 3, fieldFrame.right, boxFrame.top - 3);
    ASSERT_GE(between.bottom, between.top);
    EXPECT_EQ(Count(*picture, between, notWhite), 0);
}

}  // namespace
