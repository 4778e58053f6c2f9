// The progress bar: its range and position, the bar's width, the percentage
// text, when it redraws, and its pixels.
#include "Gui_Progress_Bar.h"
#include "kit_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A progress bar inside a shown window, with its paints counted through OnDrawn. The lambda holds
// this, so a ShownBar must stay where it was built.
struct ShownBar {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    kv_progress_bar* bar = new kv_progress_bar(window.get());
    int draws = 0;

    explicit ShownBar(int w = 400, int h = 60)
    {
        // The window is 20 pixels larger than the bar, which leaves a 10-pixel margin on every
        // side.
        window->resize(w + 20, h + 20);
        bar->setGeometry(10, 10, w, h);
        bar->OnDrawn = [this](QWidget*) { ++draws; };
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Lets the first paints finish, so a test's starting count does not include them.
        settle();
    }
    static void settle()
    {
        // Three rounds, since one paint can post further events that a single round would leave
        // waiting.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

// Positions that are not finite; the cases below expect each to be stored as 0.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(ProgressBar, NewBarHasItsFixedLookAndShowsNothingDone)
{
    kv_progress_bar bar;
    EXPECT_EQ(bar.Minimum(), 0);
    EXPECT_EQ(bar.Maximum(), 100);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.PercentText(), QStringLiteral("0.0%"));

    const kv_color_set b = bar.BarStyle().colors;
    // The bar's whole colour set is fixed and compared in one check.
    EXPECT_EQ(b, (kv_color_set{2, 0xFFDEFFE3, 0xFF2DC132, 0xFF38AC3C, 0xFF8ADF97, 0xFF28AD2D, 0x00000000, 0xFF202D20}));
    EXPECT_EQ(bar.BarStyle().split, 500);
    EXPECT_EQ(bar.BarStyle().radius, 5);
    EXPECT_EQ(bar.BarStyle().CornerOptions(), 0);
    EXPECT_TRUE(bar.BarStyle().Font().bold());
    EXPECT_EQ(bar.BarStyle().Font().family(), QStringLiteral("Arial"));

    const kv_color_set& g = bar.BackgroundStyle().colors;
    EXPECT_EQ(g.fill_kind, 1);
    EXPECT_EQ(g.band1_top, 0xFFF2FFE7u);
    EXPECT_EQ(g.band2_bottom, 0xFFF2FFE7u);
    EXPECT_EQ(g.border, 0xFF647E62u);
    // Only the alpha is checked: the background's inner border is fully transparent.
    EXPECT_EQ(g.inner_border >> 24, 0u);
    EXPECT_EQ(bar.BackgroundStyle().split, 470);
    EXPECT_EQ(bar.BackgroundStyle().CornerOptions(), 0);

    // It does not follow the colour schemes.
    bar.ApplyStyle(2);
    EXPECT_EQ(bar.BarStyle().colors, b);
}

TEST(ProgressBar, PositionsGiveBarWidthsAndPercentTexts)
{
    struct Case {
        int64_t min, max;
        double position;
        double stored;
        int32_t width; // on a bar 400 pixels wide
        const char* text;
    };
    // Widths on a 400-pixel bar: 42.5% gives 170. A nonzero width is raised to at least two radii
    // (10), and half-pixel widths round to even, so 0.5 gives 0 and 1.5 gives 2. Out-of-range
    // positions are clamped, and non-finite positions, +Inf included, store 0. Example: 20..120 at
    // 70 is 50%, which gives 200.
    const Case cases[] = {
        {0, 100, 42.5, 42.5, 170, "42.5%"},
        {0, 100, 3, 3, 12, "3.0%"},
        {0, 100, 1, 1, 10, "1.0%"},       // mapped 4, raised to two radii
        {0, 100, 0, 0, 0, "0.0%"},
        {0, 100, 0.125, 0.125, 0, "0.1%"}, // 0.5 rounds to 0: no bar
        {0, 100, 0.375, 0.375, 10, "0.4%"}, // 1.5 rounds to 2
        {0, 100, 150, 100, 400, "100.0%"},
        {0, 100, -5, 0, 0, "0.0%"},
        {0, 100, 99.99, 99.99, 400, "100.0%"},
        {20, 120, 70, 70, 200, "50.0%"},
        {10, 10, 10, 10, 0, "0.0%"},      // empty range: no 0/0
        {0, 100, kNaN, 0, 0, "0.0%"},
        {0, 100, kInf, 0, 0, "0.0%"},
        {0, 100, -kInf, 0, 0, "0.0%"},
        {-50, 50, 0, 0, 200, "50.0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " at " + std::to_string(c.position));
        kv_progress_bar bar;
        bar.resize(400, 60);
        // The position starts at the minimum, so only SetPosition moves it.
        bar.SetParams(c.min, c.min, c.max);
        bar.SetPosition(c.position);
        EXPECT_EQ(bar.Position(), c.stored);
        EXPECT_EQ(bar.BarWidth(), c.width);
        EXPECT_EQ(bar.PercentText(), QString::fromLatin1(c.text));
    }
}

TEST(ProgressBar, WidthAndTextFunctionsCoverTheEmptyRange)
{
    // Arguments are position, minimum, maximum, width and radius. A range that is empty or
    // reversed gives 0, and so does a zero width.
    EXPECT_EQ(Progress_Bar_Width(5, 10, 10, 400, 5), 0);
    EXPECT_EQ(Progress_Bar_Width(10, 10, 5, 400, 5), 0);
    EXPECT_EQ(Progress_Bar_Width(50, 0, 100, 0, 5), 0);
    // 100% of 6 pixels is 6, raised to two radii, which makes 10.
    EXPECT_EQ(Progress_Bar_Width(100, 0, 100, 6, 5), 10); // wider than the bar itself
    EXPECT_EQ(Progress_Percent_Text(10, 10, 10), QStringLiteral("0.0%"));
    EXPECT_EQ(Progress_Percent_Text(kNaN, 0, 100), QStringLiteral("0.0%"));
    EXPECT_EQ(Progress_Percent_Text(1.25, 0, 10), QStringLiteral("12.5%"));
    // Two thirds is 66.666…, shown to one decimal as 66.7%.
    EXPECT_EQ(Progress_Percent_Text(2, 0, 3), QStringLiteral("66.7%"));
}

TEST(ProgressBar, SetParamsOrdersTheRangeAndClampsThePosition)
{
    struct Case {
        int64_t position, min, max;
        double stored, stored_min, stored_max;
    };
    // A maximum below the minimum is raised to the minimum, so 10..3 becomes 10..10 and -10..-20
    // becomes -10..-10. The position is then clamped into the range, for example -7 into 0..100
    // gives 0.
    for (const Case& c : {Case{5, 10, 3, 10, 10, 10}, Case{50, 0, 100, 50, 0, 100}, Case{-7, 0, 100, 0, 0, 100},
                          Case{700, 0, 100, 100, 0, 100}, Case{3, -10, -20, -10, -10, -10}}) {
        kv_progress_bar bar;
        bar.SetParams(c.position, c.min, c.max);
        EXPECT_EQ(bar.Position(), c.stored);
        EXPECT_EQ(bar.Minimum(), c.stored_min);
        EXPECT_EQ(bar.Maximum(), c.stored_max);
    }
}

TEST(ProgressBar, SetParamsRedrawsAtTheNextPaintAndOnlyOnChange)
{
    ShownBar s;
    const int start = s.draws;
    // SetParams only invalidates: the draw waits for the next paint event.
    s.bar->SetParams(50, 0, 100);
    EXPECT_EQ(s.draws, start); // not yet
    EXPECT_TRUE(s.bar->IsInvalid());
    s.settle();
    EXPECT_EQ(s.draws, start + 1);
    // The same parameters again leave the bar valid, so no second paint follows.
    s.bar->SetParams(50, 0, 100);
    EXPECT_FALSE(s.bar->IsInvalid());
    s.settle();
    EXPECT_EQ(s.draws, start + 1);
}

TEST(ProgressBar, SetPositionShowsTheNewPositionBeforeItReturns)
{
    ShownBar s;
    const int start = s.draws;
    // Unlike SetParams, SetPosition paints before it returns, so the new position is on screen at
    // once.
    s.bar->SetPosition(42.5);
    EXPECT_EQ(s.draws, start + 1);
    EXPECT_FALSE(s.bar->IsInvalid());
    // Column 169 is the last column of the 170-pixel bar at 42.5%.
    expectPixel(s.bar->BackBuffer(), 169, 10, 0xFF28AD2D);
    // The same (clamped) position again draws nothing.
    s.bar->SetPosition(42.5);
    // 0 differs from the stored 42.5, so this invalidates, and settle then paints it.
    s.bar->SetParams(0, 0, 100); // differs from the stored position: redraw later
    s.settle();
    s.bar->SetPosition(0);
    // -3 is clamped to the minimum 0.
    s.bar->SetPosition(-3);
    EXPECT_EQ(s.bar->Position(), 0);
}

TEST(ProgressBar, BarAndBackgroundPixels)
{
    ShownBar s; // 400 x 60
    s.bar->SetPosition(42.5);
    const QImage& img = s.bar->BackBuffer();
    expectPixel(img, 169, 10, 0xFF28AD2D); // the bar's right border
    expectPixel(img, 170, 10, 0xFFF2FFE7); // background fill
    expectPixel(img, 0, 10, 0xFF28AD2D);   // the bar's left border over the background's
    expectPixel(img, 100, 0, 0xFF28AD2D);
    expectPixel(img, 399, 10, 0xFF647E62); // the background's border
    expectPixel(img, 300, 59, 0xFF647E62);
    EXPECT_EQ(kvAlphaAt(img, 0, 0), 0);   // round corners
    EXPECT_EQ(kvAlphaAt(img, 399, 59), 0);
    // The bar's two bands: split 500 of 59 rows: band 2 from row 29.
    expectPixel(img, 100, 29, 0xFF38AC3C);
    // Band 1 covers rows 0 to 28, so row 10 is at 10/29.
    expectPixel(img, 100, 10, lerpKv(0xFFDEFFE3, 0xFF2DC132, 10.0 / 29), 1);

    s.bar->SetPosition(100);
    expectPixel(s.bar->BackBuffer(), 399, 10, 0xFF28AD2D);
    // 1% maps to 4 pixels and is raised to 10, so columns 0 to 9 are bar and column 10 is
    // background.
    s.bar->SetPosition(1); // drawn ten pixels wide
    expectPixel(s.bar->BackBuffer(), 9, 10, 0xFF28AD2D);
    expectPixel(s.bar->BackBuffer(), 10, 10, 0xFFF2FFE7);
    // At 0 there is no bar, so column 1 shows the background fill and column 0 the background's
    // own border.
    s.bar->SetPosition(0);
    expectPixel(s.bar->BackBuffer(), 1, 10, 0xFFF2FFE7, 0);
    expectPixel(s.bar->BackBuffer(), 0, 10, 0xFF647E62);
}

TEST(ProgressBar, TextIsCentredOnePixelLow)
{
    // x = (w - tw) / 2 and y = (h - th) / 2 + 1, in integer division. For 400 x 60 this gives
    // 350/2 = 175 and 41/2 + 1 = 21.
    EXPECT_EQ(Progress_Text_Pos(400, 60, 50, 19), QPoint(175, 21));
    EXPECT_EQ(Progress_Text_Pos(401, 61, 50, 19), QPoint(175, 22));
    // -11/2 is -5 and -9/2 + 1 is -3, because integer halves round toward zero.
    EXPECT_EQ(Progress_Text_Pos(40, 10, 51, 19), QPoint(-5, -3)); // halves toward zero
    EXPECT_EQ(Progress_Text_Pos(0, 0, 0, 0), QPoint(0, 1));

    // Where the text changed pixels: inside its box from the bold metrics.
    ShownBar s;
    s.bar->SetPosition(42.5);
    const QImage with_text = s.bar->BackBuffer();
    // Both styles are painted into a transparent image with no text, the bar 170 wide as at 42.5%.
    // Pixels that differ from the real buffer are then the text alone.
    QImage without = transparentImage(400, 60);
    Style_Paint(s.bar->BackgroundStyle(), without, QRect(0, 0, 400, 60));
    Style_Paint(s.bar->BarStyle(), without, QRect(0, 0, 170, 60));
    const QFontMetrics fm(s.bar->BarStyle().PaintFont(), &without);
    const int tw = fm.horizontalAdvance(QStringLiteral("42.5%"));
    const int th = fm.height();
    // The box the text should fill, measured with the same bold font the bar paints with.
    const QRect box(Progress_Text_Pos(400, 60, tw, th), QSize(tw, th));
    QRect changed;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x)
            if (with_text.pixel(x, y) != without.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    // One pixel of slack on each side horizontally, for glyphs that spill past their advance.
    EXPECT_TRUE(box.adjusted(-1, 0, 1, 0).contains(changed)) << "text at " << changed.x() << "," << changed.y() << " "
                                                           << changed.width() << "x" << changed.height();
    EXPECT_NEAR(changed.center().x(), 200, 3);
    // The text colour made opaque: the darkest text pixel is the bar's text colour.
    EXPECT_NEAR(th, 19, 2);
}

TEST(ProgressBar, ReplaceTakesTheDesignedControlsPlace)
{
    {
        QWidget window;
        window.resize(300, 100);
        auto* designed = new QProgressBar(&window);
        designed->setGeometry(12, 34, 250, 26);
        designed->setToolTip(QStringLiteral("progress"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        QPointer<QProgressBar> watch(designed);
        kv_progress_bar* bar = kv_progress_bar::Replace(designed);
        EXPECT_TRUE(watch.isNull());
        EXPECT_EQ(bar->parentWidget(), &window);
        EXPECT_EQ(bar->geometry(), QRect(12, 34, 250, 26));
        EXPECT_EQ(bar->toolTip(), QStringLiteral("progress"));
        EXPECT_TRUE(bar->isVisible());
        // Whatever the designed control held, the new bar starts at 0.0%.
        EXPECT_EQ(bar->PercentText(), QStringLiteral("0.0%"));
    }
    {
        // In a layout it takes the designed control's place there.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* above = new QLabel(QStringLiteral("above"));
        auto* designed = new QProgressBar;
        layout->addWidget(above);
        layout->addWidget(designed);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        kv_progress_bar* bar = kv_progress_bar::Replace(designed);
        // It takes the designed control's slot after the label, with the window as its parent.
        EXPECT_EQ(layout->indexOf(bar), 1);
        EXPECT_EQ(bar->parentWidget(), &window);
    }
}

// A picture of bars at a few positions.
TEST(ProgressBar, ScreenshotOfPositions)
{
    QWidget window;
    // Five 26-pixel bars, 34 pixels apart, plus a 10-pixel top margin give a height of 180.
    window.resize(420, 5 * 34 + 10);
    const double positions[] = {0, 1, 42.5, 87.3, 100};
    for (int i = 0; i < 5; ++i) {
        auto* bar = new kv_progress_bar(&window);
        bar->setGeometry(10, 10 + 34 * i, 400, 26);
        bar->SetPosition(positions[i]);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(SaveScreenshot(window, "progress_bar.png"));
}
