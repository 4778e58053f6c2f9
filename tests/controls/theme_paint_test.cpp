// Drawing styles and the rounded-gradient painter, checked on the pixels of
// off-screen images: borders, the gradient rows around the band split, the
// inner border, corners and the half-transparent disabled border. Anti-aliased
// edges are only checked for being partly covered.
#include "Gui_Controls_Theme.h"
#include "kit_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>

#include <string>

namespace {

// Restores the schemes and the three theme globals that tests change, so the defaults checked in
// later tests hold.
class StylePaint : public ::testing::Test {
protected:
    void SetUp() override { Theme_Init(); }
    void TearDown() override
    {
        Theme_Init();
        // Back to the values a new style is expected to start from: default scheme 0, font size
        // 14, quality 2.
        Theme_Default_Scheme = 0;
        Theme_Font_Size = 14;
        Theme_Font_Quality = 2;
    }
};

// A style with the given set, everything else as a new style has it.
void Load(kv_style_def& style, const kv_color_set& set)
{
    // Only the colours are replaced; radius, split and corners keep a new style's values.
    style.colors = set;
}

// Paints the style over a whole fresh transparent image, so any pixel the shape leaves alone keeps
// alpha 0.
QImage Paint(const kv_style_def& style, int w, int h)
{
    QImage image = transparentImage(w, h);
    Style_Paint(style, image, QRect(0, 0, w, h));
    return image;
}

// Checks the alpha of every pixel, so one stray pixel anywhere fails it.
bool AllTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

std::string Where(int scheme, kv_color_kind kind, int state)
{
    return "scheme " + std::to_string(scheme) + " kind " + std::to_string(kind) + " state " + std::to_string(state);
}

// Garish bands that show which gradient a pixel came from.
kv_color_set Garish(kv_fill_kind kind)
{
    // Each band end has its own colour, so a pixel's colour shows which gradient and which end it
    // came from; the inner border is fully transparent.
    return {kind, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FFFF, 0xFF000000, 0x00000000, 0xFF202020};
}

} // namespace

// Every scheme and every set as the themed controls paint them: four round
// corners of radius 5, band split 470. A button's size (110 x 105: boundary
// row 104 * 470 / 1000 = 48) and a large shape, which the painter draws
// straight onto the image rather than from a kept picture.
TEST_F(StylePaint, EverySchemeAndStateDrawsItsBordersBandsAndCorners)
{
    struct Address {
        kv_color_kind kind;
        int state;
    };
    const Address addresses[] = {{kv_kind_bar, 0}, {kv_kind_plain, 0}, {kv_kind_button, 0},
                                 {kv_kind_button, 1}, {kv_kind_button, 2}, {kv_kind_button, 3}};
    // The small size matches a button; the large one takes the painter's path for large shapes.
    for (const QSize& size : {QSize(110, 105), QSize(400, 301)}) {
        const int W = size.width(), H = size.height();
        // R and B are the last column and row; mx and my are the middle column and row, where edge
        // pixels lie away from the corners.
        const int R = W - 1, B = H - 1, mx = W / 2, my = H / 2;
        // 104 * 470 / 1000 = 48 for the button and 300 * 470 / 1000 = 141 for the large shape,
        // with integer truncation.
        const int boundary = B * 470 / 1000;
        for (int scheme = 0; scheme < kv_scheme_count; ++scheme) {
            for (const Address& a : addresses) {
                SCOPED_TRACE(Where(scheme, a.kind, a.state) + " size " + std::to_string(W) + "x" + std::to_string(H));
                kv_style_def style;
                style.LoadColors(scheme, a.kind, a.state);
                const kv_color_set& c = style.colors;
                const QImage img = Paint(style, W, H);

                // Only fill kinds 1 and 2 paint; any other kind, such as 0 in scheme 3 sets 1 and
                // 4, must leave the image untouched.
                if (c.fill_kind != 1 && c.fill_kind != 2) {
                    EXPECT_TRUE(AllTransparent(img));
                    continue;
                }
                // Outside the round corners.
                for (const QPoint& corner : {QPoint(0, 0), QPoint(R, 0), QPoint(0, B), QPoint(R, B)})
                    EXPECT_EQ(kvAlphaAt(img, corner.x(), corner.y()), 0) << corner.x() << "," << corner.y();

                // The one-pixel border on the middle of every edge: the border
                // alone, half-transparent ones too (the fill is knocked out).
                const int border_alpha = kvAlpha(c.border);
                // With a transparent border, the fill's anti-aliased edge is expected to leave the
                // edge pixel only partly covered.
                for (const QPoint& edge : {QPoint(mx, 0), QPoint(0, my), QPoint(R, my), QPoint(mx, B)}) {
                    if (border_alpha == 0) {
                        const int alpha = kvAlphaAt(img, edge.x(), edge.y());
                        EXPECT_GT(alpha, 0) << edge.x() << "," << edge.y();
                        EXPECT_LT(alpha, 255) << edge.x() << "," << edge.y();
                    } else {
                        // The border pixel must hold the border colour alone, with one step of
                        // room when its alpha is partial.
                        expectPixel(img, edge.x(), edge.y(), c.border, border_alpha == 255 ? 0 : 1);
                    }
                }

                // The inner border one pixel inside.
                const bool inner = kvAlpha(c.inner_border) != 0;
                // Only sets with a visible inner border are checked, such as scheme 0 sets 1 and
                // 2, whose inner border is white.
                if (inner)
                    for (const QPoint& edge : {QPoint(mx, 1), QPoint(1, my), QPoint(R - 1, my), QPoint(mx, B - 1)})
                        expectPixel(img, edge.x(), edge.y(), c.inner_border);

                // The gradient rows.
                if (c.fill_kind == 2) {
                    const double band2 = B - boundary;
                    expectPixel(img, mx, boundary, c.band2_top);
                    // Column 20 as well as the middle, so the split row is flat across the shape.
                    expectPixel(img, 20, boundary, c.band2_top);
                    expectPixel(img, mx, boundary - 1, lerpKv(c.band1_top, c.band1_bottom, (boundary - 1.0) / boundary), 1);
                    expectPixel(img, mx, 2, lerpKv(c.band1_top, c.band1_bottom, 2.0 / boundary), 1);
                    expectPixel(img, mx, boundary + 1, lerpKv(c.band2_top, c.band2_bottom, 1.0 / band2), 1);
                    expectPixel(img, mx, B - 2, lerpKv(c.band2_top, c.band2_bottom, (band2 - 2) / band2), 1);
                    // Rows 1 and B - 1 are covered by the inner border when there is one.
                    if (!inner) {
                        expectPixel(img, mx, 1, lerpKv(c.band1_top, c.band1_bottom, 1.0 / boundary), 1);
                        expectPixel(img, mx, B - 1, lerpKv(c.band2_top, c.band2_bottom, (band2 - 1) / band2), 1);
                    }
                } else {
                    // One gradient from band1_top at row 0 to band2_bottom at row B, so row y
                    // shows y / B, straight across the split.
                    for (int y : {2, boundary - 1, boundary, my, B - 2})
                        expectPixel(img, mx, y, lerpKv(c.band1_top, c.band2_bottom, double(y) / B), 1);
                }
            }
        }
    }
}

// Row 13 is 13/14 along band 1, and band 2 spans 30 - 14 = 16 rows, so row 15 is 1/16 and row 29
// is 15/16 along it.
TEST_F(StylePaint, BandSplitRowCountsFromTheTopOfTheBitmap)
{
    // (0, 0, 100, 31): R = (0, 0, 99, 30), h = 30, boundary 30 * 470 / 1000 = 14.
    kv_style_def style;
    Load(style, Garish(2));
    const kv_color_set& c = style.colors;
    const QImage img = Paint(style, 100, 31);
    expectPixel(img, 50, 14, c.band2_top);
    expectPixel(img, 50, 13, lerpKv(c.band1_top, c.band1_bottom, 13.0 / 14), 1);
    expectPixel(img, 50, 1, lerpKv(c.band1_top, c.band1_bottom, 1.0 / 14), 1);
    expectPixel(img, 50, 15, lerpKv(c.band2_top, c.band2_bottom, 1.0 / 16), 1);
    expectPixel(img, 50, 29, lerpKv(c.band2_top, c.band2_bottom, 15.0 / 16), 1);
    expectPixel(img, 50, 30, c.border);
    // The last column and row are the border, never a band colour tiled over.
    expectPixel(img, 99, 15, c.border);

    // The same shape lower in a taller bitmap keeps its split at row 14.
    QImage tall = transparentImage(100, 60);
    // The boundary 14 comes from the height 30 and is taken as an image row, not offset by the top
    // at 5; band 1 therefore spans rows 5 to 14, and row 13 is (13 - 5) / (14 - 5) = 8/9 along it.
    Style_Paint(style, tall, QRect(0, 5, 100, 31));
    expectPixel(tall, 50, 14, c.band2_top);
    expectPixel(tall, 50, 13, lerpKv(c.band1_top, c.band1_bottom, 8.0 / 9), 1);
}

// Split 1000 puts the boundary at row 30, the bottom; 1500 puts it at row 45, past the shape, so
// band 1 only gets partway and band2_top never shows.
TEST_F(StylePaint, SplitOfAThousandGivesBandOneOverTheWholeHeight)
{
    kv_style_def style;
    Load(style, Garish(2));
    style.SetBorderColor(0);
    for (int64_t split : {1000, 1500}) {
        style.SetSplit(split);
        const QImage img = Paint(style, 100, 31);
        // 30 * 1500 / 1000 = 45; for 1000 it is 30.
        const int boundary = static_cast<int>(30 * split / 1000);
        for (int y = 1; y < 30; ++y) {
            expectPixel(img, 50, y, lerpKv(style.colors.band1_top, style.colors.band1_bottom, double(y) / boundary), 1);
            EXPECT_NE(kvAt(img, 50, y), style.colors.band2_top) << "row " << y;
        }
    }
}

// A one-gradient fill runs from band1_top to band2_bottom; the garish band1_bottom and band2_top
// would stand out if they were read.
TEST_F(StylePaint, OneGradientReadsOnlyTheOuterBandColours)
{
    kv_style_def style;
    Load(style, Garish(1)); // band 1 bottom and band 2 top must not show
    const QImage img = Paint(style, 60, 31);
    for (int y = 1; y < 30; ++y)
        expectPixel(img, 30, y, lerpKv(style.colors.band1_top, style.colors.band2_bottom, y / 30.0), 1);
}

// Kinds 0, 3 and -1 paint nothing at all; an opaque border and inner border do not make them
// paint.
TEST_F(StylePaint, FillKindNoneDrawsNothingEvenWithABorder)
{
    kv_style_def style;
    for (kv_fill_kind kind : {0, 3, -1}) {
        kv_color_set set = Garish(kind);
        set.border = 0xFF000000;
        set.inner_border = 0xFFFFFFFF;
        Load(style, set);
        EXPECT_TRUE(AllTransparent(Paint(style, 50, 30))) << "fill kind " << kind;
    }
}

// Under a half-transparent border the fill is cut away, so the border blends onto whatever lies
// below instead of onto the fill.
TEST_F(StylePaint, HalfTransparentBorderKnocksTheFillOutAndBlendsOverTheImage)
{
    kv_style_def style;
    style.LoadColors(1, kv_kind_button, 3); // disabled: border 80D4C5AE
    ASSERT_EQ(style.colors.border, 0x80D4C5AEu);

    // Over nothing: the border alone, at half alpha.
    const QImage img = Paint(style, 100, 40);
    for (const QPoint& edge : {QPoint(50, 0), QPoint(0, 20), QPoint(99, 20), QPoint(50, 39)})
        expectPixel(img, edge.x(), edge.y(), 0x80D4C5AE, 1);

    // Over an opaque picture: the shape blends over it.
    QImage red(100, 40, QImage::Format_ARGB32_Premultiplied);
    red.fill(toQColor(0xFF0000FF));
    Style_Paint(style, red, QRect(0, 0, 100, 40));
    // Corner pixel (0, 0) is outside the rounded shape and keeps the red.
    expectPixel(red, 0, 0, 0xFF0000FF);
    // The border at half alpha over opaque red: the 128/256 blend, allowing for rounding.
    expectPixel(red, 50, 0, Color_Blend(0xFF0000FF, 0xFFD4C5AE, 128, 256), 2);
    expectPixel(red, 50, 18, style.colors.band2_top); // 39 * 470 / 1000 = 18
}

// Each corner in turn gets each shape while the other three stay square; two pixels tell the
// shapes apart.
TEST_F(StylePaint, CornerShapesCutRoundOrStraightOrStaySquare)
{
    // Per corner: the outermost pixel and its diagonal neighbour inside.
    struct Corner {
        QPoint outer, diagonal;
    };
    const int w = 40, h = 30;
    const Corner corners[4] = {{{0, 0}, {1, 1}}, {{w - 1, 0}, {w - 2, 1}}, {{0, h - 1}, {1, h - 2}},
                               {{w - 1, h - 1}, {w - 2, h - 2}}};
    const kv_color border = 0xFF404040;
    for (int i = 0; i < 4; ++i) {
        // 7 is not a known shape and must be drawn as round.
        for (kv_corner_shape shape : {kv_corner_round, kv_corner_bevel, kv_corner_square, 7}) {
            SCOPED_TRACE("corner " + std::to_string(i) + " shape " + std::to_string(shape));
            kv_style_def style;
            kv_color_set set = Garish(1);
            set.border = border;
            Load(style, set);
            kv_corner_shape shapes[4] = {kv_corner_square, kv_corner_square, kv_corner_square, kv_corner_square};
            shapes[i] = shape;
            style.SetCorners(shapes[0], shapes[1], shapes[2], shapes[3]);
            const QImage img = Paint(style, w, h);
            const Corner& c = corners[i];
            const int diagonal_alpha = kvAlphaAt(img, c.diagonal.x(), c.diagonal.y());
            // Square: the outer pixel is border and its diagonal neighbour is fully covered.
            if (shape == kv_corner_square) {
                expectPixel(img, c.outer.x(), c.outer.y(), border);
                EXPECT_EQ(diagonal_alpha, 255);
            } else if (shape == kv_corner_bevel) {
                EXPECT_EQ(kvAlphaAt(img, c.outer.x(), c.outer.y()), 0);
                EXPECT_EQ(diagonal_alpha, 0);
            } else { // round, and any unknown shape
                EXPECT_EQ(kvAlphaAt(img, c.outer.x(), c.outer.y()), 0);
                EXPECT_GT(diagonal_alpha, 0);
                EXPECT_LT(diagonal_alpha, 255);
            }
            // The other corners stay square.
            for (int j = 0; j < 4; ++j)
                if (j != i)
                    expectPixel(img, corners[j].outer.x(), corners[j].outer.y(), border);
        }
    }
}

// A radius of 30 on a 20-pixel-high shape is limited to 10 vertically, and the clip of 50 columns
// must hold across every row.
TEST_F(StylePaint, RadiusIsClampedToHalfTheSideAndTheClipHolds)
{
    kv_style_def style;
    Load(style, Garish(1));
    style.SetRadius(30);
    QImage img = transparentImage(100, 20);
    // The last argument limits painting to the left half, columns 0 to 49.
    Style_Paint(style, img, QRect(0, 0, 100, 20), QRect(0, 0, 50, 20));
    // Twenty pixels high: the vertical radius is 10, so the left edge still
    // reaches the middle row.
    EXPECT_GT(kvAlphaAt(img, 0, 10), 0);
    EXPECT_EQ(kvAlphaAt(img, 0, 2), 0);
    // With B = 19 and one gradient, row 10 shows 10/19 of the way from band1_top to band2_bottom.
    expectPixel(img, 30, 10, lerpKv(style.colors.band1_top, style.colors.band2_bottom, 10 / 19.0), 1);
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(kvAlphaAt(img, 50, y), 0) << "row " << y;
        EXPECT_EQ(kvAlphaAt(img, 60, y), 0) << "row " << y;
    }
}

// Scheme 0, button state 0: border 0xFFA0A0A0 and a white inner border, at the button size, whose
// boundary row is 48.
TEST_F(StylePaint, InnerBorderLiesOnePixelInsideTheBorder)
{
    kv_style_def style;
    style.LoadColors(0, kv_kind_button, 0); // grey normal: white inner border
    const QImage img = Paint(style, 110, 105);
    expectPixel(img, 55, 0, 0xFFA0A0A0);
    expectPixel(img, 55, 1, 0xFFFFFFFF);
    expectPixel(img, 1, 52, 0xFFFFFFFF);
    expectPixel(img, 108, 52, 0xFFFFFFFF);
    expectPixel(img, 55, 103, 0xFFFFFFFF);
    expectPixel(img, 55, 2, lerpKv(0xFFF5F5F5, 0xFFC8C8C8, 2.0 / 48), 1);
    // Band 2 spans 104 - 48 = 56 rows, and row 52 lies 4 rows into it, hence 4/56 of the way along
    // band 2.
    expectPixel(img, 2, 52, lerpKv(0xFFBEBEBE, 0xFF787878, 4.0 / 56), 1);

    // Too small for an inner edge: nothing breaks, the border still shows.
    style.SetCorners(kv_corner_square, kv_corner_square, kv_corner_square, kv_corner_square);
    for (int size : {1, 2, 3}) {
        const QImage tiny = Paint(style, size, size);
        expectPixel(tiny, 0, 0, 0xFFA0A0A0);
    }
}

// The shape extends one pixel past every side, so the border falls outside and every pixel of the
// image is fill.
TEST_F(StylePaint, ShapeGrownPastTheImageFillsItToTheEdges)
{
    // As the themed panel paints: one pixel outside on every side, so the
    // border falls outside the image. A small panel and a wide one.
    kv_style_def style;
    style.SetCorners(kv_corner_square, kv_corner_square, kv_corner_square, kv_corner_square);
    style.LoadColors(1, kv_kind_bar, 0);
    for (const QSize& size : {QSize(200, 40), QSize(1920, 80)}) {
        const int W = size.width(), H = size.height();
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        QImage img = transparentImage(W, H);
        // The rectangle runs from -1 to W and H, so its height is H + 1 and band 1 starts one row
        // above the image.
        Style_Paint(style, img, QRect(-1, -1, W + 2, H + 2));
        for (int y = 0; y < H; ++y)
            for (int x : {0, W / 2, W - 1}) {
                ASSERT_EQ(kvAlphaAt(img, x, y), 255) << x << "," << y;
                ASSERT_NE(kvAt(img, x, y), style.colors.border) << x << "," << y;
            }
        // 41 * 470 / 1000 = 19 and 81 * 470 / 1000 = 38; as before, these are image rows.
        const int boundary = (H + 1) * 470 / 1000; // 19 and 38
        expectPixel(img, W / 2, boundary, 0xFFECDBC2);
        expectPixel(img, 0, boundary, 0xFFECDBC2);
        // Row 0 is one row into band 1, which starts at row -1 and reaches the boundary after
        // boundary + 1 rows.
        expectPixel(img, W / 2, 0, lerpKv(0xFFFFF2D2, 0xFFF2E1C7, 1.0 / (boundary + 1)), 1);
        // The bottom row H - 1 lies H - 1 - boundary rows into band 2, which ends at row H.
        expectPixel(img, W - 1, H - 1, lerpKv(0xFFECDBC2, 0xFFFBECCF, double(H - 1 - boundary) / (H - boundary)), 1);
    }
}

TEST_F(StylePaint, EmptyRectanglesDrawNothing)
{
    kv_style_def style;
    style.LoadColors(1, kv_kind_bar, 0);
    // Zero width, zero height, negative width, and a rectangle lying wholly outside the 20 x 20
    // image.
    for (const QRect& r : {QRect(0, 0, 0, 10), QRect(0, 0, 10, 0), QRect(5, 5, -3, 4), QRect(200, 0, 10, 10)}) {
        QImage img = transparentImage(20, 20);
        Style_Paint(style, img, r);
        EXPECT_TRUE(AllTransparent(img));
    }
    // A null image must be accepted without drawing or failing.
    QImage null_image;
    Style_Paint(style, null_image, QRect(0, 0, 10, 10));
}

// A large paint with other colours and a larger radius between two identical small paints must not
// change the second one.
TEST_F(StylePaint, RepeatedPaintsDoNotLeakIntoEachOther)
{
    // The painter reuses its work images; a large, differently coloured paint
    // before must not change the next one.
    kv_style_def big;
    big.LoadColors(2, kv_kind_button, 3);
    big.SetRadius(40);
    kv_style_def small;
    small.LoadColors(1, kv_kind_button, 3);
    small.SetCorners(kv_corner_bevel, kv_corner_round, kv_corner_round, kv_corner_bevel);

    QImage first = transparentImage(50, 40);
    Style_Paint(small, first, QRect(0, 0, 50, 40));
    QImage scratch = transparentImage(400, 300);
    Style_Paint(big, scratch, QRect(0, 0, 400, 300));
    QImage second = transparentImage(50, 40);
    Style_Paint(small, second, QRect(0, 0, 50, 40));
    EXPECT_EQ(first, second);
}

// A new style ignores Theme_Default_Scheme and takes scheme 1's plain set; it reads font size and
// quality from the globals when it is created.
TEST_F(StylePaint, NewStyleStartsRoundWithThePlainSetOfSchemeOne)
{
    for (int32_t default_scheme : {0, 2}) {
        Theme_Default_Scheme = default_scheme;
        kv_style_def style;
        EXPECT_EQ(style.colors, Color_Schemes[1].sets[kv_set_plain]);
        EXPECT_EQ(style.radius, 5);
        EXPECT_EQ(style.split, 470);
        for (kv_corner_shape c : style.corners)
            EXPECT_EQ(c, kv_corner_round);
        EXPECT_EQ(style.CornerOptions(), 0);
        EXPECT_EQ(style.Font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(style.FontSize(), 14);
        EXPECT_EQ(style.font_quality, 2);
        EXPECT_EQ(style.UpdateCount(), 0);
    }
    // Changing the globals affects only styles created afterwards, such as later.
    Theme_Font_Size = 20;
    Theme_Font_Quality = 0;
    kv_style_def later;
    EXPECT_EQ(later.FontSize(), 20);
    EXPECT_EQ(later.font_quality, 0);
}

// Setters fire OnChange only for a value that differs, SetCorners here fires even with unchanged
// values, and holds merge everything into one event at the last release.
TEST_F(StylePaint, ChangeEventsFireOnRealChangesAndAfterTheLastEndUpdate)
{
    kv_style_def style;
    int events = 0;
    style.OnChange = [&](kv_style_def* sender) {
        EXPECT_EQ(sender, &style);
        ++events;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int events;
    };
    const Step steps[] = {
        {"same radius", [&] { style.SetRadius(5); }, 0},
        {"new radius", [&] { style.SetRadius(6); }, 1},
        {"same corners", [&] { style.SetCorners(0, 0, 0, 0); }, 1},
        {"same split", [&] { style.SetSplit(470); }, 0},
        {"same border", [&] { style.SetBorderColor(style.colors.border); }, 0},
        {"new border", [&] { style.SetBorderColor(0x12345678); }, 1},
        {"same fill kind", [&] { style.SetFillKind(style.colors.fill_kind); }, 0},
        {"new band", [&] { style.SetBand2Bottom(0xFF000001); }, 1},
        {"new text", [&] { style.SetTextColor(0xFF000001); }, 1},
        {"load colours", [&] { style.LoadColors(1, kv_kind_plain, 0); }, 1},
        {"font bold", [&] { style.SetFontBold(true); }, 1},
        {"font size", [&] { style.SetFontSize(9); }, 1},
        {"two holds, one release", [&] {
             // Two holds; the radius and split changes below raise nothing, and one release leaves
             // the style held.
             style.BeginUpdate();
             style.BeginUpdate();
             style.SetRadius(9);
             style.SetSplit(100);
             style.EndUpdate();
         }, 0},
        {"second release", [&] { style.EndUpdate(); }, 1},
        {"release without hold", [&] { style.EndUpdate(); }, 1},
    };
    for (const Step& step : steps) {
        events = 0;
        step.act();
        EXPECT_EQ(events, step.events) << step.what;
    }
    EXPECT_EQ(style.UpdateCount(), 0);
}

// Shape 1 sets bit 16, 32, 128 or 64 for top-left, top-right, bottom-left, bottom-right, and shape
// 2 sets 1, 2, 8 or 4; other values add nothing, e.g. 1, 2, 0, 2 gives 16 + 2 + 4 = 22.
TEST_F(StylePaint, CornerOptionsHaveOneBitPerBevelOrSquareCorner)
{
    struct Case {
        kv_corner_shape tl, tr, bl, br;
        int32_t options;
    };
    for (const Case& c : {Case{1, 2, 0, 2, 22}, Case{2, 2, 2, 2, 15}, Case{1, 1, 1, 1, 240},
                          Case{0, 0, 0, 0, 0}, Case{0, 0, 1, 0, 128}, Case{0, 0, 0, 1, 64},
                          Case{0, 0, 2, 0, 8}, Case{5, -1, 0, 0, 0}}) {
        kv_style_def style;
        style.SetCorners(c.tl, c.tr, c.bl, c.br);
        EXPECT_EQ(style.CornerOptions(), c.options) << c.tl << c.tr << c.bl << c.br;
    }
}

TEST_F(StylePaint, FontIsSizedByItsFullHeight)
{
    struct Case {
        int32_t points, full_height;
    };
    // Full pixel heights for point sizes: 14 gives 19, 10 gives 13, 8 gives 11, 9 gives 12, 12
    // gives 16.
    for (const Case& c : {Case{14, 19}, Case{10, 13}, Case{8, 11}, Case{9, 12}, Case{12, 16}})
        EXPECT_EQ(Font_Full_Height(c.points), c.full_height) << c.points << " pt";

    kv_style_def style;
    for (bool bold : {false, true}) {
        style.SetFontBold(bold);
        const QFontMetricsF fm(style.PaintFont());
        // Regular or bold, the painting font's ascent plus descent lands within a pixel of 19, the
        // full height for the default 14 points.
        EXPECT_NEAR(fm.ascent() + fm.descent(), 19.0, 1.0) << "bold " << bold;
        EXPECT_EQ(style.PaintFont().bold(), bold);
    }
    style.SetFontSize(28);
    const QFontMetricsF big(style.PaintFont());
    EXPECT_NEAR(big.ascent() + big.descent(), Font_Full_Height(28), 1.0);
}

// A new gradient runs from the top (0, 0) to the bottom (0, 100) in percent; setting a colour it
// already has raises no event.
TEST(Gradient, DefaultsAndColourEvents)
{
    kv_gradient g;
    EXPECT_EQ(g.gradient_type, 0);
    EXPECT_EQ(g.color1, 0xFFFFFFFFu);
    EXPECT_EQ(g.color2, 0x00808080u);
    EXPECT_EQ(g.start_x, 0.0f);
    EXPECT_EQ(g.start_y, 0.0f);
    EXPECT_EQ(g.end_x, 0.0f);
    EXPECT_EQ(g.end_y, 100.0f);
    int events = 0;
    g.OnChange = [&](kv_gradient* sender) {
        EXPECT_EQ(sender, &g);
        ++events;
    };
    g.SetColor1(0xFFFFFFFF);
    g.SetColor2(0x00808080);
    EXPECT_EQ(events, 0);
    g.SetColor1(0xFF000000);
    g.SetColor2(0xFF000001);
    EXPECT_EQ(events, 2);
}

// Each percentage of the span is rounded half to even, then moved to the pixel centre by adding
// 0.5.
TEST(Gradient, PointsAreRoundedPercentagesOnPixelCentres)
{
    struct Case {
        float sx, sy, ex, ey;
        QRect r; // left, top, right, bottom as the painter gives them
        QPointF start, end;
    };
    // 50% of 0..5 is 2.5, rounded to 2; 50% of 0..7 is 3.5, rounded to 4; 100% of -1..40 is 40 and
    // 0% is -1, giving 40.5 and -0.5.
    const Case cases[] = {
        {0, 0, 0, 100, QRect(QPoint(10, 20), QPoint(110, 70)), {10.5, 20.5}, {10.5, 70.5}},
        {50, 0, 50, 50, QRect(QPoint(0, 0), QPoint(5, 5)), {2.5, 0.5}, {2.5, 2.5}},   // 2.5 -> 2
        {50, 0, 50, 50, QRect(QPoint(0, 0), QPoint(7, 7)), {4.5, 0.5}, {4.5, 4.5}},   // 3.5 -> 4
        {100, 100, 0, 0, QRect(QPoint(-1, -1), QPoint(40, 30)), {40.5, 30.5}, {-0.5, -0.5}},
    };
    for (const Case& c : cases) {
        kv_gradient g;
        g.start_x = c.sx;
        g.start_y = c.sy;
        g.end_x = c.ex;
        g.end_y = c.ey;
        // Takes left, top, right, bottom; a QRect built from two points returns those points as
        // its corners.
        const QLinearGradient q = g.CreateScanner(c.r.left(), c.r.top(), c.r.right(), c.r.bottom());
        EXPECT_EQ(q.start(), c.start);
        EXPECT_EQ(q.finalStop(), c.end);
        // Pad spread with exactly two stops, color1 and color2.
        EXPECT_EQ(q.spread(), QGradient::PadSpread);
        ASSERT_EQ(q.stops().size(), 2);
        EXPECT_EQ(fromQColor(q.stops()[0].second), g.color1);
        EXPECT_EQ(fromQColor(q.stops()[1].second), g.color2);
    }
}

// A picture of every scheme and set, to look at.
TEST_F(StylePaint, ScreenshotOfAllSchemes)
{
    const int cw = 120, ch = 60, gap = 8;
    // One column per set and one row per scheme, each cell 120 x 60 with an 8-pixel gap, on white.
    QImage sheet(6 * (cw + gap) + gap, kv_scheme_count * (ch + gap) + gap, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    for (int scheme = 0; scheme < kv_scheme_count; ++scheme) {
        for (int set = 0; set < 6; ++set) {
            // Each on its own image, as a control's back buffer holds it.
            kv_style_def style;
            style.colors = Color_Schemes[scheme].sets[set];
            // Each set is painted onto its own transparent image first, then composited onto the
            // sheet.
            const QImage look = Paint(style, cw, ch);
            QPainter p(&sheet);
            p.drawImage(gap + set * (cw + gap), gap + scheme * (ch + gap), look);
        }
    }
    EXPECT_TRUE(SaveScreenshot(sheet, "theme_schemes.png"));
}

// Both paths must match within 3 per channel at every pixel, for each radius and corner shape.
TEST_F(StylePaint, KnockoutHoldsOnAntialiasedCornerPixels)
{
    // An opaque fill takes a shortcut; a fill a shade from opaque goes through
    // two layers whose coverages are summed. Both must agree, corners too.
    for (int radius : {0, 3, 5, 12}) {
        for (kv_corner_shape shape : {kv_corner_round, kv_corner_bevel, kv_corner_square}) {
            SCOPED_TRACE("radius " + std::to_string(radius) + " shape " + std::to_string(shape));
            kv_style_def style;
            style.LoadColors(1, kv_kind_button, 3); // half-transparent border
            style.SetRadius(radius);
            style.SetCorners(shape, shape, shape, shape);
            const QImage shortcut = Paint(style, 60, 40);
            // Alpha 0xFE keeps each colour but makes the fill a shade short of opaque, which sends
            // it down the layered path.
            style.SetBand1Top((style.colors.band1_top & 0x00FFFFFF) | 0xFE000000);
            style.SetBand2Bottom((style.colors.band2_bottom & 0x00FFFFFF) | 0xFE000000);
            const QImage layered = Paint(style, 60, 40);
            int worst = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 60; ++x) {
                    const QRgb a = shortcut.pixel(x, y), b = layered.pixel(x, y);
                    worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                      std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            EXPECT_LE(worst, 3);
            // No seam between border and fill: the border's inner neighbour is opaque.
            EXPECT_EQ(kvAlphaAt(shortcut, 30, 1), 255);
            // In the layered image the fill's own alpha is 0xFE, so 254 means full coverage with
            // no gap.
            EXPECT_EQ(kvAlphaAt(layered, 30, 1), 254);
        }
    }
}
