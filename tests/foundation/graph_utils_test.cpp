/*
 * Checks the arithmetic that scales a source size into a target box, keeping its aspect ratio and
 * centring it, and the rectangle form built on it. Fit_Resize_Calc reports size, offset and a
 * changed flag through out-parameters. Fit_Rect takes and returns rect_rec values given as left,
 * top, right, bottom.
 */
#include "graph_utils.h"

#include <gtest/gtest.h>

namespace {

// One row: the source sw x sh, the target tw x th and the enlarge flag, then the expected size,
// offset and changed flag.
struct FitCase {
    int32_t sw, sh, tw, th;
    bool enlarge;
    int32_t w, h, x, y;
    bool changed;
};

// For example, 1920x1080 into 640x480 scales by 640/1920 to 640x360, centred at y = (480-360)/2 =
// 60. Without enlarge, a smaller 320x240 keeps its size and is centred at (160,120), with changed
// false. A zero anywhere returns the target box unchanged.
TEST(FitResizeCalc, Cases)
{
    const FitCase cases[] = {
        {1920, 1080, 640, 480, true, 640, 360, 0, 60, true},
        {1920, 1080, 640, 480, false, 640, 360, 0, 60, true},
        {320, 240, 640, 480, false, 320, 240, 160, 120, false},
        {320, 240, 640, 480, true, 640, 480, 0, 0, true},
        {640, 480, 640, 480, true, 640, 480, 0, 0, false},
        {640, 480, 640, 480, false, 640, 480, 0, 0, false},
        {1000, 1, 640, 480, true, 640, 4, 0, 238, true},
        {1280, 720, 640, 480, true, 640, 360, 0, 60, true},
        {720, 1280, 640, 480, true, 270, 480, 185, 0, true},
        // 853.33 rounds to 853; halves go to even: 3 x 2 into 5 x 5 -> 5 x 3.33
        {1280, 720, 1000, 480, true, 853, 480, 73, 0, true},
        // zero sizes: the box stands
        {1920, 1080, 0, 480, true, 0, 480, 0, 0, false},
        {0, 1080, 640, 480, true, 640, 480, 0, 0, false},
        {1920, 0, 640, 480, false, 640, 480, 0, 0, false},
        // products beyond 32 bits
        {100000, 100000, 50000, 60000, true, 50000, 50000, 0, 5000, true},
    };
    for (const auto& c : cases) {
        // changed starts as the opposite of the expected value and the outputs start at -9, so
        // every row proves that each out-parameter is written.
        bool changed = !c.changed;
        int32_t x = -9, y = -9, w = -9, h = -9;
        Fit_Resize_Calc(c.sw, c.sh, c.tw, c.th, c.enlarge, changed, x, y, w, h);
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " into " << c.tw << "x" << c.th);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(changed, c.changed);
    }
}

// The 100x100 box {10,10,110,110} takes a 200x100 source as 100x50 at top 35. A 50x20 source keeps
// its size and is centred. Clearing the third argument places it at the top-left corner instead,
// and clearing the fourth fills the whole box. A source with right below left, or a box with no
// width, gives an empty rect.
TEST(FitRect, PlacesWithoutEnlarging)
{
    const rect_rec target{10, 10, 110, 110};
    EXPECT_EQ(Fit_Rect({0, 0, 200, 100}, target, true, true), (rect_rec{10, 35, 110, 85}));
    EXPECT_EQ(Fit_Rect({0, 0, 200, 100}, target, true, false), (rect_rec{10, 10, 110, 110}));
    EXPECT_EQ(Fit_Rect({0, 0, 50, 20}, target, true, true), (rect_rec{35, 50, 85, 70}));
    EXPECT_EQ(Fit_Rect({0, 0, 50, 20}, target, false, true), (rect_rec{10, 10, 60, 30}));
    EXPECT_EQ(Fit_Rect({0, 0, 100, 300}, target, true, true), (rect_rec{43, 10, 76, 110}));
    EXPECT_EQ(Fit_Rect({50, 0, 10, 100}, target, true, true), (rect_rec{}));
    EXPECT_EQ(Fit_Rect({0, 0, 10, 10}, {5, 5, 5, 50}, true, true), (rect_rec{}));
    int32_t w = 0, h = 0;
    // Width is right minus left clamped at zero, and height is bottom minus top: {10,20,5,50}
    // gives 0 x 30.
    Rect_Size({10, 20, 5, 50}, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 30);
}

} // namespace
