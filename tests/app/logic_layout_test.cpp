#include "Main_Form_Layout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

struct widths_case {
    int32_t width;
    int32_t dpi;
    std::array<int32_t, COL_COUNT> expected; // display order
};

class ColumnWidthsTest : public ::testing::TestWithParam<widths_case> {};

TEST_P(ColumnWidthsTest, GivesTheDesignedShares)
{
    const widths_case& c = GetParam();
    EXPECT_EQ(ColumnWidths(c.width, c.dpi), c.expected) << c.width << " at " << c.dpi;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColumnWidthsTest,
    ::testing::Values(
        // "Length" 120 and "Status" 100; the rest R = 740 divided 30/20/15/15/20.
        widths_case{1000, 96, {222, 148, 120, 111, 111, 100, 148}},
        // At 120 pixels per inch the fixed columns grow to 150 and 125.
        widths_case{1000, 120, {202, 135, 150, 101, 101, 125, 135}},
        // 15 % of a 600-pixel list is smaller than either fixed width.
        widths_case{600, 96, {114, 76, 90, 57, 57, 90, 76}},
        widths_case{100, 96, {9, 6, 15, 4, 4, 15, 6}},
        // Narrower than the margin: nothing goes negative.
        widths_case{0, 96, {0, 0, 0, 0, 0, 0, 0}},
        widths_case{30, 96, {0, 0, 4, 0, 0, 4, 0}},
        widths_case{-20, 96, {0, 0, 0, 0, 0, 0, 0}}));

TEST(ColumnWidths, NeverNegativeAndNeverWiderThanTheList)
{
    for (int32_t dpi : {96, 120, 144, 192})
        for (int32_t w = -50; w <= 3000; ++w) {
            const auto widths = ColumnWidths(w, dpi);
            for (int32_t x : widths)
                ASSERT_GE(x, 0) << w << " at " << dpi;
            ASSERT_LE(std::accumulate(widths.begin(), widths.end(), 0), std::max(w, 0)) << w << " at " << dpi;
        }
}

TEST(MainWindowSize, SeventyPercentOfTheScreenAtLeastTheMinimum)
{
    struct {
        int32_t w, h;
        window_size expected;
    } cases[] = {
        {1366, 768, {956, 537}},
        {1920, 1080, {1344, 756}},
        {800, 800, {750, 560}}, // the offscreen default screen
        {640, 480, {750, 450}},
        {0, 0, {750, 450}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainWindowSize(c.w, c.h), c.expected) << c.w << " x " << c.h;
}

TEST(SizeKeyWindowSize, EveryKeyFitsTheScreenWithItsTitleAndTaskBars)
{
    const window_size keys[] = {kSizeKeyClassic1, kSizeKeyClassic2, kSizeKeyWideHD};
    struct {
        int32_t area_w, area_h, screen_h;
        window_size expected[3]; // for the keys in order
    } cases[] = {
        // A laptop screen whose work area is the whole screen, and one with
        // a task bar: the tallest windows stay 700 high.
        {1366, 768, 768, {{800, 600}, {1024, 700}, {1280, 700}}},
        {1366, 740, 768, {{800, 600}, {1024, 700}, {1280, 700}}},
        {1366, 690, 768, {{800, 600}, {1024, 690}, {1280, 690}}},
        // Large enough for every size.
        {1920, 1080, 1080, {{800, 600}, {1024, 768}, {1280, 720}}},
        {1920, 1040, 1080, {{800, 600}, {1024, 768}, {1280, 720}}},
        // Small screens shrink every size in each direction.
        {1024, 768, 768, {{800, 600}, {1024, 700}, {1024, 700}}},
        {800, 800, 800, {{800, 600}, {800, 732}, {800, 720}}},
        {640, 480, 480, {{640, 412}, {640, 412}, {640, 412}}},
        {0, 0, 0, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const auto& c : cases)
        for (int k = 0; k < 3; ++k) {
            const window_size size = SizeKeyWindowSize(keys[k], c.area_w, c.area_h, c.screen_h);
            EXPECT_EQ(size, c.expected[k]) << c.area_w << " x " << c.area_h << " key " << k;
            EXPECT_LE(size.height, std::max(0, c.screen_h - 68));
        }
    // The largest sizes on a 1366 x 768 screen: at most 700 high.
    EXPECT_LE(SizeKeyWindowSize(kSizeKeyClassic2, 1366, 768, 768).height, 700);
    EXPECT_LE(SizeKeyWindowSize(kSizeKeyWideHD, 1366, 768, 768).height, 700);
}

} // namespace
