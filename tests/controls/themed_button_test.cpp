// The themed button: where its parts go, how each state looks, and which
// handlers fire for the mouse on its body and zone, for the keyboard, and
// while disabled.
#include "Gui_Themed_Button.h"

#include "Gui_Controls_Helpers.h"
#include "kit_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Layout of glyph and caption

TEST(ButtonLayout, PlacesGlyphAndCaption)
{
    // The bottom margin of 2 leaves 103 rows for content in a 105-high button. In the "glyph
    // above" row the glyph, the gap of 8 and the caption stack to 64 + 8 + 16 = 88 rows, so the
    // glyph starts at row (103 - 88) / 2 = 7 and the caption at 7 + 64 + 8 = 79. Across, they are
    // centred at (110 - 64) / 2 = 23 and (110 - 40) / 2 = 35.
    const QMargins m(0, 0, 0, 2);
    const QSize g(64, 64), t(40, 16), none(0, 0);
    // Each row gives the button size, the glyph and caption sizes, the layout, whether it is
    // pressed and the zone width, followed by the expected body width and top-left corners.
    // Pressing shifts both parts by one pixel right and down. With a 20-pixel zone the body is 90
    // wide, so the glyph centres at (90 - 64) / 2 = 13. With glyph right, the glyph sits at 110 -
    // 64 = 46 and the caption at 46 - 8 - 40 = -2, so nothing is clamped into the button.
    const struct {
        const char* what;
        int w, h;
        QSize glyph, caption;
        kv_button_layout layout;
        bool pressed;
        int zone;
        int body;
        QPoint glyph_at, caption_at;
    } cases[] = {
        {"glyph above", 110, 105, g, t, kv_glyph_above, false, 0, 110, {23, 7}, {35, 79}},
        {"pressed", 110, 105, g, t, kv_glyph_above, true, 0, 110, {24, 8}, {36, 80}},
        {"no caption: no gap", 110, 105, g, none, kv_glyph_above, false, 0, 110, {23, 19}, {55, 83}},
        {"no caption counts as layout 0", 110, 105, g, none, kv_glyph_left, false, 0, 110, {23, 19}, {55, 83}},
        {"glyph left", 110, 105, g, t, kv_glyph_left, false, 0, 110, {0, 19}, {72, 43}},
        {"centred together", 110, 105, g, t, kv_glyph_centre, false, 0, 110, {-1, 19}, {71, 43}},
        {"glyph right", 110, 105, g, t, kv_glyph_right, false, 0, 110, {46, 19}, {-2, 43}},
        {"unknown layout as glyph right", 110, 105, g, t, 7, false, 0, 110, {46, 19}, {-2, 43}},
        {"no glyph: no gap", 110, 105, none, t, kv_glyph_above, false, 0, 110, {55, 43}, {35, 43}},
        {"split: body left of the zone", 110, 105, g, t, kv_glyph_above, false, 20, 90, {13, 7}, {25, 79}},
    };
    for (const auto& c : cases) {
        // The arguments are width, height, margins, glyph size, caption size, layout, spacing 8,
        // pressed and zone width. The test expects the zone to come back unchanged and the body to
        // be the width less the zone.
        const kv_button_places p = ButtonLayout(c.w, c.h, m, c.glyph, c.caption, c.layout, 8, c.pressed, c.zone);
        EXPECT_EQ(p.body_width, c.body) << c.what;
        EXPECT_EQ(p.zone, c.zone) << c.what;
        EXPECT_EQ(p.glyph, c.glyph_at) << c.what;
        EXPECT_EQ(p.caption, c.caption_at) << c.what;
    }
}

// ---------------------------------------------------------------------------
// A shown window with buttons in it.

class Buttons : public ::testing::Test {
protected:
    // Theme_Init runs before any button is made so that every new button picks up the themes. The
    // window is sized so that all the buttons the tests add fit inside it.
    void SetUp() override
    {
        Theme_Init();
        window_.resize(480, 240);
    }

    // The button is a child of the window, so the window deletes it unless a test deletes it
    // first. Geometry is in window coordinates, while Press, Release and the Send helpers take
    // coordinates inside the button.
    kv_themed_button* Add(int x, int y, int w, int h, kv_button_kind kind = kv_button_push)
    {
        auto* b = new kv_themed_button(&window_);
        b->setGeometry(x, y, w, h);
        b->SetKind(kind);
        return b;
    }
    // Shown, with the mouse outside every button whatever the window
    // system's pointer did when the window appeared.
    void Show()
    {
        // Exposure is awaited and pending events processed before the leave events, so that a late
        // enter from the window system cannot undo them. Show may be called again after more
        // buttons are added; it then only resets hover and focus.
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        QCoreApplication::processEvents();
        for (kv_themed_button* b : window_.findChildren<kv_themed_button*>())
            SendLeave(b);
        // Nor the focus that the first button takes when the window shows.
        if (QWidget* focused = window_.focusWidget())
            focused->clearFocus();
    }

    // Pressing with a button other than the left one lets tests check that only the left button
    // presses.
    static void Press(kv_themed_button* b, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(b, button, Qt::NoModifier, pos);
    }
    static void Release(kv_themed_button* b, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(b, button, Qt::NoModifier, pos);
    }
    // Redraw renders into the button's own back buffer, and the test reads that image. The pixels
    // therefore do not depend on what the screen shows.
    static QImage Look(kv_themed_button* b)
    {
        b->Redraw();
        return b->BackBuffer();
    }

    // Declared in the fixture, so it outlives every button and every Fired made in a test body.
    QWidget window_;
};

// Counts what a button fires.
struct Fired {
    // The lambdas capture this, so a Fired must stay at one address for as long as the button can
    // fire. The tests keep several of them behind unique_ptr for that reason. Assigning OnDropDown
    // replaces any drop-down handler the button had.
    explicit Fired(kv_themed_button* b)
    {
        QObject::connect(b, &kv_themed_button::clicked, [this] { ++clicks; });
        QObject::connect(b, &kv_themed_button::toggled, [this](bool down) { toggles.push_back(down); });
        b->OnDropDown = [this](QWidget*) { ++drop_downs; };
    }
    int clicks = 0;
    int drop_downs = 0;
    // One entry per toggled signal, in order, holding the down state it reported.
    std::vector<bool> toggles;
};

// ---------------------------------------------------------------------------
// Looks

struct StateLook {
    // Colours are AABBGGRR: the border, then the top and bottom colours of band 1 (upper) and band
    // 2 (lower).
    const char* name;
    kv_color border;
    kv_color b1t, b1b, b2t, b2b;
};

// 110 x 105 in scheme 1: the border on all four sides, band 2 from row 48,
// the gradients between.
TEST_F(Buttons, EachStateHasItsLook)
{
    // Scheme 1 is used because the expected colours below belong to it.
    kv_themed_button* b = Add(10, 10, 110, 105);
    b->ApplyStyle(1);
    Show();
    // Row s belongs to state value s. The loop compares State() with s, so normal, hot, pressed
    // and disabled must be 0 to 3 in this order.
    const StateLook looks[] = {
        {"normal", 0xFFC9BBA5, 0xFFF2E5C7, 0xFFE5D5BD, 0xFFE0D0B8, 0xFFEEE0C4},
        {"hot", 0xFFA99D8B, 0xFFFFF3DC, 0xFFEEE3D9, 0xFFEEDACA, 0xFFFFF6E1},
        {"pressed", 0xFF938879, 0xFFDDD2B6, 0xFFD2C3AD, 0xFFCDBEA8, 0xFFDACDB4},
        {"disabled", 0x80D4C5AE, 0xFFFFF2D2, 0xFFF2E1C7, 0xFFECDBC2, 0xFFFBECCF},
    };
    // The steps are cumulative; each runs on the state the one before left. Hot enters, pressed
    // presses while hot, and disabled first releases inside (a click) and then disables.
    const std::function<void()> to_state[] = {
        [] {},
        [&] { SendEnter(b, {50, 50}); },
        [&] { Press(b, {50, 50}); },
        [&] {
            Release(b, {50, 50});
            b->setEnabled(false);
        },
    };
    for (int s = 0; s < 4; ++s) {
        to_state[s]();
        SCOPED_TRACE(looks[s].name);
        EXPECT_EQ(b->State(), s);
        const QImage img = Look(b);
        const StateLook& l = looks[s];
        // Mid-points of the four edges, with a tolerance of 1 for rounding in the gradients and
        // anti-aliasing.
        for (QPoint p : {QPoint(55, 0), QPoint(0, 52), QPoint(109, 52), QPoint(55, 104)})
            expectPixel(img, p.x(), p.y(), l.border, 1);
        expectPixel(img, 55, 48, l.b2t);
        // Band 1 covers rows 0 to 47 and is interpolated as y / 48, so row 1 is 1/48 of the way
        // and row 47 is 47/48.
        expectPixel(img, 55, 1, lerpKv(l.b1t, l.b1b, 1.0 / 48), 1);
        expectPixel(img, 55, 47, lerpKv(l.b1t, l.b1b, 47.0 / 48), 1);
        // Band 2 starts at row 48 and is interpolated as (y - 48) / 56, so row 103 is 55/56 of the
        // way to the bottom colour.
        expectPixel(img, 55, 103, lerpKv(l.b2t, l.b2b, 55.0 / 56), 1);
        // The corner pixel is fully transparent, because the rounded shape leaves it out.
        expectPixel(img, 0, 0, 0x00000000);
    }
}

TEST_F(Buttons, FlatAndGreySchemes)
{
    kv_themed_button* flat = Add(0, 0, 110, 105);
    flat->ApplyStyle(3);
    kv_themed_button* grey = Add(120, 0, 110, 105);
    grey->ApplyStyle(0);
    Show();
    const QImage img = Look(flat);
    // Every third column and fourth row is sampled; the normal flat scheme must draw nothing
    // there. ASSERT stops at the first painted pixel rather than reporting hundreds.
    for (int y = 0; y < 105; y += 4)
        for (int x = 0; x < 110; x += 3)
            ASSERT_EQ(kvAlphaAt(img, x, y), 0) << x << ", " << y;
    const QImage g = Look(grey);
    // The grey scheme has a white inner border one pixel inside the outer one, so its gradient
    // starts a row lower; row 2 is at 2/48.
    expectPixel(g, 55, 1, 0xFFFFFFFF, 1);   // inner border
    expectPixel(g, 1, 52, 0xFFFFFFFF, 1);
    expectPixel(g, 55, 2, lerpKv(0xFFF5F5F5, 0xFFC8C8C8, 2.0 / 48), 1);
    // The flat scheme's hot state has a fill.
    SendEnter(flat, {50, 50});
    // Row 0 is the edge of the hot fill, which the flat scheme only draws when hot.
    expectPixel(Look(flat), 55, 0, 0xFF0080B0, 1);
}

// Scheme indexes out of range are clamped; so are states.
TEST_F(Buttons, SchemesAndStatesOutOfRangeAreClamped)
{
    kv_themed_button* b = Add(0, 0, 60, 60);
    // Six schemes, 0 to 5: above the range gives the last one and below it gives the first.
    b->ApplyStyle(9);
    EXPECT_EQ(b->Scheme(), 5);
    b->ApplyStyle(-2);
    EXPECT_EQ(b->Scheme(), 0);
    // StateStyle returns a reference, so comparing addresses shows that out-of-range states share
    // the object of the nearest valid state.
    EXPECT_EQ(&b->StateStyle(7), &b->StateStyle(kv_state_disabled));
    EXPECT_EQ(&b->StateStyle(-1), &b->StateStyle(kv_state_normal));
}

TEST_F(Buttons, SplitButtonHasItsZone)
{
    // The zone defaults to 20 pixels, so the separator is column 110 - 20 = 90. The 40-high button
    // splits its bands at row 18.
    kv_themed_button* b = Add(10, 10, 110, 40, kv_button_split);
    b->ApplyStyle(1);
    Show();
    const kv_color border = 0xFFC9BBA5;
    // Band 2 runs from row 18 to 39 and is interpolated as (y - 18) / 21, so row 20 is 2/21.
    const double t20 = 2.0 / 21; // row 20 of band 2, which begins at row 18
    QImage img = Look(b);
    expectPixel(img, 90, 20, border, 1); // separator
    expectPixel(img, 89, 20, lerpKv(0xFFE0D0B8, 0xFFEEE0C4, t20), 1);
    expectPixel(img, 91, 20, lerpKv(0xFFE0D0B8, 0xFFEEE0C4, t20), 1);
    expectPixel(img, 109, 20, border, 1);
    expectPixel(img, 0, 20, border, 1);
    // The arrow is centred in the zone: 90 + (20 - 10) / 2 = 95 across, and (40 - 7) / 2 = 16
    // down.
    expectPixel(img, 100, 17, 0xFF800000); // arrow: 10 x 7 at (95, 16)
    expectPixel(img, 95, 15, lerpKv(0xFFF2E5C7, 0xFFE5D5BD, 15.0 / 18), 1); // above the arrow

    // Pressed in the zone: only the zone looks pressed; the arrow stays put.
    SendEnter(b, {100, 5});
    // The move lets the button find the pointer in the zone before the press.
    SendMove(b, {100, 5});
    Press(b, {100, 5});
    img = Look(b);
    // The body at (45, 5) keeps the normal band 1 colours, while the zone at (100, 5) takes the
    // pressed ones.
    expectPixel(img, 45, 5, lerpKv(0xFFF2E5C7, 0xFFE5D5BD, 5.0 / 18), 1);
    expectPixel(img, 100, 5, lerpKv(0xFFDDD2B6, 0xFFD2C3AD, 5.0 / 18), 1);
    expectPixel(img, 100, 17, 0xFF800000);
    expectPixel(img, 90, 20, 0xFF938879, 1); // the separator in the zone's border colour
    SaveScreenshot(img, QStringLiteral("themed_button_split_pressed.png"));

    // A wider zone gets a bigger arrow: 15 x 10 in a 30-pixel zone.
    b->SetZoneWidth(30);
    // The separator moves to 110 - 30 = 80, and the arrow centres at 80 + (30 - 15) / 2 = 88 and
    // (40 - 10) / 2 = 15.
    img = Look(b);
    expectPixel(img, 80, 20, 0xFF938879, 1);
    expectPixel(img, 95, 16, 0xFF800000);  // arrow at (88, 15)
    expectPixel(img, 95, 14, lerpKv(0xFFDDD2B6, 0xFFD2C3AD, 14.0 / 18), 1);
}

// The zone is the right end of the whole shape in the zone's style, cut at
// the separator, whatever the scheme, state and radius.
TEST_F(Buttons, TheZoneIsTheRightEndOfTheWholeShape)
{
    kv_themed_button* b = Add(10, 10, 110, 40, kv_button_split);
    Show();
    // The radius is set on all four state styles, because the zone is painted with the style of
    // whichever state the loop reaches.
    for (int scheme = 0; scheme < 4; ++scheme)
        for (int radius : {5, 12, 30})
            for (kv_button_state state : {kv_state_normal, kv_state_hot, kv_state_pressed, kv_state_disabled}) {
                SCOPED_TRACE(testing::Message() << "scheme " << scheme << " radius " << radius << " state " << state);
                b->ApplyStyle(scheme);
                for (kv_button_state s = 0; s < 4; ++s)
                    b->StateStyle(s).SetRadius(radius);
                // The leave clears the hot or pressed state left by the previous iteration.
                // Enabling or disabling comes before entering, since a disabled button does not go
                // hot.
                SendLeave(b);
                b->setEnabled(state != kv_state_disabled);
                if (state == kv_state_hot || state == kv_state_pressed) {
                    SendEnter(b, {100, 20});
                    SendMove(b, {100, 20});
                }
                if (state == kv_state_pressed)
                    Press(b, {100, 20});
                const QImage img = Look(b);
                if (state == kv_state_pressed)
                    Release(b, {200, 20});
                QImage reference = transparentImage(110, 40);
                // The reference paints the whole 110 x 40 shape but keeps only columns 91 to 109,
                // right of the separator at 90. The zone must match it pixel for pixel except
                // inside the arrow.
                Style_Paint(b->StateStyle(state), reference, QRect(0, 0, 110, 40), QRect(91, 0, 19, 40));
                const QRect arrow(95, 16, 10, 7);
                for (int y = 0; y < 40; ++y) {
                    for (int x = 91; x < 110; ++x) {
                        if (!arrow.contains(x, y)) {
                            ASSERT_EQ(img.pixel(x, y), reference.pixel(x, y)) << x << ", " << y;
                        }
                    }
                }
            }
}

TEST_F(Buttons, GlyphIsDrawnWholeAndFadedWhenDisabled)
{
    // A second button without a glyph shows what lies under the glyph.
    kv_themed_button* b = Add(0, 0, 110, 105);
    kv_themed_button* plain = Add(120, 0, 110, 105);
    b->ApplyStyle(1);
    plain->ApplyStyle(1);
    b->SetGlyph(SquareGlyph(8, Qt::red));
    Show();
    // (51, 47) to (58, 54): centred in 110 x 103.
    expectPixel(Look(b), 55, 51, 0xFF0000FF);
    expectPixel(Look(b), 51, 47, 0xFF0000FF);
    expectPixel(Look(b), 50, 51, kvAt(Look(plain), 50, 51));

    b->setEnabled(false);
    plain->setEnabled(false);
    const kv_color under = kvAt(Look(plain), 55, 51);
    // Disabled, the glyph is drawn at alpha 64 over the disabled fill. Each channel is glyph *
    // 64/255 plus the fill channel * 191/255. The glyph is red, so only the low byte gets 255.
    const double a = 64 / 255.0;
    auto channel = [&](int shift, int glyph) {
        return static_cast<kv_color>(std::lround(glyph * a + ((under >> shift) & 0xFF) * (1 - a))) << shift;
    };
    const kv_color expected = 0xFF000000 | channel(0, 255) | channel(8, 0) | channel(16, 0);
    expectPixel(Look(b), 55, 51, expected, 2);

    // Clearing the glyph and enabling again must leave the button identical to the plain one, with
    // nothing left from the faded glyph.
    b->SetGlyph(QImage());
    b->setEnabled(true);
    plain->setEnabled(true);
    EXPECT_EQ(Look(b), Look(plain));
}

// The caption lies in its measured box, one pixel further when pressed.
TEST_F(Buttons, CaptionLiesInItsBox)
{
    // The plain button has the same glyph and spacing but no caption. Where the two images differ,
    // apart from the glyph, the caption must be.
    kv_themed_button* b = Add(0, 0, 110, 105);
    kv_themed_button* plain = Add(120, 0, 110, 105);
    b->SetCaption(QStringLiteral("Convert"));
    b->SetGlyph(SquareGlyph(32, Qt::blue));
    plain->SetGlyph(SquareGlyph(32, Qt::blue));
    b->SetSpacing(8);
    plain->SetSpacing(8);
    Show();
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed" : "normal");
        // Neither button is released, so the second pass compares two pressed looks.
        if (pressed) {
            Press(b, {50, 50});
            Press(plain, {50, 50});
        }
        const QImage with = Look(b);
        const QImage without = Look(plain);
        // The metrics use the font the current state paints with and the image as the device, so
        // the size matches what the button measured.
        const QFontMetrics fm(b->StateStyle(b->State()).PaintFont(), &with);
        const QSize text(fm.horizontalAdvance(b->Caption()), fm.height());
        // The zone argument is left out, giving a button with no zone.
        const kv_button_places places =
            ButtonLayout(110, 105, b->Margins(), QSize(32, 32), text, kv_glyph_above, 8, pressed);
        // The caption's box is where the two pictures differ, and where the
        // glyph moves to make room for it.
        const QRect box(places.caption, text);
        const QRect glyph_box(places.glyph, QSize(32, 32));
        // The |= operator grows a bounding rectangle, so diff is the box around every differing
        // pixel, not a set of pixels.
        QRect diff;
        for (int y = 0; y < 105; ++y)
            for (int x = 0; x < 110; ++x)
                if (with.pixel(x, y) != without.pixel(x, y) && !glyph_box.contains(x, y))
                    diff |= QRect(x, y, 1, 1);
        ASSERT_FALSE(diff.isEmpty());
        const QRect text_diff = diff.intersected(box);
        EXPECT_FALSE(text_diff.isEmpty());
        // The blue glyph reads 0xFFFF0000 in AABBGGRR; its centre shows the glyph sits where the
        // layout put it.
        expectPixel(with, places.glyph.x() + 16, places.glyph.y() + 16, 0xFFFF0000);
        // Outside both boxes, only where the plain button's glyph was.
        const QRect plain_glyph(ButtonLayout(110, 105, b->Margins(), QSize(32, 32), QSize(), 0, 8, pressed).glyph,
                                QSize(32, 32));
        EXPECT_TRUE((box | glyph_box | plain_glyph).contains(diff))
            << diff.x() << "," << diff.y() << " " << diff.width() << "x" << diff.height();
    }
}

// ---------------------------------------------------------------------------
// What fires

TEST_F(Buttons, PushButtonStatesAndClicks)
{
    kv_themed_button* b = Add(10, 10, 80, 60);
    QAction action;
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    // The action is set before Fired connects, so a click is counted once on each side.
    b->setAction(&action);
    Fired fired(b);
    Show();

    SendEnter(b, {20, 20});
    EXPECT_EQ(b->State(), kv_state_hot);
    // A right press neither presses the button nor clicks it on release.
    Press(b, {20, 20}, Qt::RightButton);
    EXPECT_EQ(b->State(), kv_state_hot);
    Release(b, {20, 20}, Qt::RightButton);
    EXPECT_EQ(fired.clicks, 0);

    Press(b, {20, 20});
    EXPECT_EQ(b->State(), kv_state_pressed);
    Release(b, {20, 20});
    EXPECT_EQ(b->State(), kv_state_hot);
    EXPECT_EQ(fired.clicks, 1);
    EXPECT_EQ(triggered, 1);

    // Released outside: nothing, and it stays pressed until the mouse leaves.
    Press(b, {20, 20});
    // Released outside, the button neither clicks nor goes back to hot; the pressed look holds
    // until the leave event.
    Release(b, {200, 20});
    EXPECT_EQ(b->State(), kv_state_pressed);
    EXPECT_EQ(fired.clicks, 1);
    SendLeave(b);
    EXPECT_EQ(b->State(), kv_state_normal);
    EXPECT_TRUE(fired.toggles.empty());
    EXPECT_EQ(fired.drop_downs, 0);
}

TEST_F(Buttons, DisabledButtonsFireNothing)
{
    // A fresh button for each kind, deleted at the end of the iteration, so buttons of different
    // kinds never overlap at the same place.
    for (kv_button_kind kind : {kv_button_push, kv_button_toggle, kv_button_split}) {
        SCOPED_TRACE(kind);
        kv_themed_button* b = Add(10, 10, 110, 60, kind);
        Fired fired(b);
        // Called again for each new button: the window is already shown, so this only resets hover
        // and focus.
        Show();
        b->setEnabled(false);
        EXPECT_EQ(b->State(), kv_state_disabled);
        SendEnter(b, {100, 20});
        SendMove(b, {100, 20});
        EXPECT_EQ(b->State(), kv_state_disabled);
        // The presses cover the body at (20, 20) and, for the split button, the zone at (100, 20).
        for (QPoint p : {QPoint(20, 20), QPoint(100, 20)}) {
            Press(b, p);
            Release(b, p);
            b->Click(); // the program may still click it itself
        }
        // Only the two calls to Click count: one per point, none from the mouse. On a toggle
        // button the test expects Click to leave Down false and to emit no toggled.
        EXPECT_EQ(fired.clicks, 2);
        fired.clicks = 0;
        EXPECT_EQ(b->State(), kv_state_disabled);
        EXPECT_FALSE(b->Down());
        b->setEnabled(true);
        EXPECT_EQ(b->State(), kv_state_normal);
        EXPECT_EQ(fired.clicks, 0);
        EXPECT_EQ(fired.drop_downs, 0);
        EXPECT_TRUE(fired.toggles.empty());
        delete b;
    }
}

TEST_F(Buttons, SplitButtonZoneAndBody)
{
    kv_themed_button* b = Add(10, 10, 110, 60, kv_button_split);
    Fired fired(b);
    Show();
    SendEnter(b, {10, 20});
    // Inside the button but left of column 90, so not in the zone.
    EXPECT_FALSE(b->InZone());
    SendMove(b, {95, 20});
    EXPECT_TRUE(b->InZone());
    Press(b, {95, 20});
    Release(b, {95, 20});
    EXPECT_EQ(fired.drop_downs, 1);
    EXPECT_EQ(fired.clicks, 0);

    // Column 89 is the last column of the body; the zone starts at the separator, column 90.
    SendMove(b, {89, 20});
    EXPECT_FALSE(b->InZone());
    Press(b, {89, 20});
    Release(b, {89, 20});
    EXPECT_EQ(fired.drop_downs, 1);
    EXPECT_EQ(fired.clicks, 1);

    // A click on the arrow without a move before it still finds the zone.
    Press(b, {100, 30});
    Release(b, {100, 30});
    EXPECT_EQ(fired.drop_downs, 2);
    EXPECT_EQ(fired.clicks, 1);

    // Pressed on the body and released over the zone: the zone's event.
    Press(b, {30, 30});
    // Moving with the left button held carries the press into the zone. The release there then
    // counts as a zone release, not a click.
    SendMove(b, {100, 30}, Qt::LeftButton);
    Release(b, {100, 30});
    EXPECT_EQ(fired.drop_downs, 3);
    EXPECT_EQ(fired.clicks, 1);

    // Another kind forgets the zone.
    b->SetKind(kv_button_push);
    EXPECT_FALSE(b->InZone());
    Press(b, {100, 30});
    Release(b, {100, 30});
    EXPECT_EQ(fired.drop_downs, 3);
    EXPECT_EQ(fired.clicks, 2);
}

TEST_F(Buttons, ToggleOnItsOwnGoesDownAndUp)
{
    kv_themed_button* b = Add(10, 10, 60, 60, kv_button_toggle);
    Fired fired(b);
    Show();
    // The button has no group index set, so each click flips Down, and each flip fires clicked and
    // toggled.
    for (bool expected : {true, false, true}) {
        Press(b, {20, 20});
        Release(b, {20, 20});
        EXPECT_EQ(b->Down(), expected);
    }
    EXPECT_EQ(fired.clicks, 3);
    EXPECT_EQ(fired.toggles, (std::vector<bool>{true, false, true}));
    // A down toggle button looks pressed.
    SendLeave(b);
    // After the leave, the top border shows the pressed look's colour, because the button is down.
    expectPixel(Look(b), 30, 0, 0xFF8C8C8C, 1);
}

// Three toggle buttons of group 1: pressing one releases the others;
// without all-up the down one stays down, with one click.
TEST_F(Buttons, ToggleGroup)
{
    std::vector<kv_themed_button*> group;
    std::vector<std::unique_ptr<Fired>> fired;
    for (int i = 0; i < 3; ++i) {
        // Buttons are 60 wide, 70 apart, so none overlap.
        group.push_back(Add(10 + 70 * i, 10, 60, 60, kv_button_toggle));
        group.back()->SetGroupIndex(1);
        // Kept behind unique_ptr because Fired's lambdas capture its address; vector growth moves
        // elements and would leave them pointing at freed storage.
        fired.push_back(std::make_unique<Fired>(group.back()));
    }
    kv_themed_button* other_group = Add(250, 10, 60, 60, kv_button_toggle);
    other_group->SetGroupIndex(2);
    // Group 2 is set down first, to show that group 1 presses never raise it.
    other_group->SetDown(true);
    Show();
    auto click = [&](int i) {
        Press(group[i], {20, 20});
        Release(group[i], {20, 20});
    };
    auto downs = [&] { return std::vector<bool>{group[0]->Down(), group[1]->Down(), group[2]->Down()}; };

    click(0);
    EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(fired[0]->clicks, 1);

    // Releasing the down one: it stays down, one click.
    click(0);
    EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(fired[0]->clicks, 2);
    // Clicking the down button again fires clicked and toggled(true) a second time, without going
    // up.
    EXPECT_EQ(fired[0]->toggles, (std::vector<bool>{true, true}));

    // Another one: the first goes up, each fires once.
    click(2);
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
    // The button that goes up also fires clicked, and its last toggled reports false.
    EXPECT_EQ(fired[0]->clicks, 3);
    EXPECT_EQ(fired[0]->toggles.back(), false);
    EXPECT_EQ(fired[2]->clicks, 1);
    EXPECT_EQ(fired[2]->toggles, (std::vector<bool>{true}));
    EXPECT_EQ(fired[1]->clicks, 0);
    EXPECT_TRUE(other_group->Down());

    // With all-up the down one may go up.
    for (kv_themed_button* b : group)
        b->SetAllowAllUp(true);
    // With all-up allowed, the click raises the only down button, leaving none down.
    click(2);
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(fired[2]->clicks, 2);
}

// Tab gives a button the focus, a click does not; the action's shortcut
// still triggers the action once and clicks no button.
TEST_F(Buttons, TabFocusesAndShortcutsGoThroughTheAction)
{
    auto* list = new QPushButton(QStringLiteral("list"), &window_);
    list->setGeometry(200, 10, 80, 30);
    kv_themed_button* b = Add(10, 10, 60, 60);
    // From the push button, Tab moves the focus to the themed one.
    QWidget::setTabOrder(list, b);
    auto* action = new QAction(QStringLiteral("Convert"), &window_);
    action->setShortcut(QKeySequence(Qt::Key_F9));
    // The shortcut is on the window, so the action fires whichever child has the focus.
    window_.addAction(action);
    b->setAction(action);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    Fired fired(b);
    Show();
    window_.activateWindow();
    // Keyboard focus and shortcuts only reach an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));

    list->setFocus();
    Press(b, {20, 20});
    Release(b, {20, 20});
    // The button clicks, yet the focus stays on the push button.
    EXPECT_EQ(fired.clicks, 1);
    EXPECT_TRUE(list->hasFocus()) << "a click leaves the focus where it was";
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(b->hasFocus());

    QTest::keyClick(&window_, Qt::Key_F9);
    // The first trigger came from the mouse click and the second from F9. The clicked count stays
    // at 1, so the shortcut does not go through the button.
    EXPECT_EQ(triggered, 2);
    EXPECT_EQ(fired.clicks, 1);
}

// Keys on a focused button of each kind: what each fires.
TEST_F(Buttons, KeysPressTheFocusedButton)
{
    const struct {
        kv_button_kind kind;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks, drop_downs;
        std::vector<bool> toggles;
    } cases[] = {
        {kv_button_push, Qt::Key_Space, Qt::NoModifier, 1, 0, {}},
        {kv_button_push, Qt::Key_Return, Qt::NoModifier, 1, 0, {}},
        {kv_button_push, Qt::Key_Enter, Qt::KeypadModifier, 1, 0, {}},
        {kv_button_push, Qt::Key_Down, Qt::NoModifier, 0, 0, {}},
        {kv_button_push, Qt::Key_F4, Qt::NoModifier, 0, 0, {}},
        {kv_button_push, Qt::Key_A, Qt::NoModifier, 0, 0, {}},
        {kv_button_push, Qt::Key_Space, Qt::ControlModifier, 0, 0, {}},
        {kv_button_toggle, Qt::Key_Space, Qt::NoModifier, 1, 0, {true}},
        {kv_button_toggle, Qt::Key_Return, Qt::NoModifier, 1, 0, {true}},
        {kv_button_split, Qt::Key_Space, Qt::NoModifier, 1, 0, {}},
        {kv_button_split, Qt::Key_Return, Qt::NoModifier, 1, 0, {}},
        {kv_button_split, Qt::Key_Down, Qt::NoModifier, 0, 1, {}},
        {kv_button_split, Qt::Key_F4, Qt::NoModifier, 0, 1, {}},
    };
    // Show has no buttons to reset here; each case adds its own button afterwards.
    Show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    for (const auto& c : cases) {
        // QTest::toString hands over a new[] string.
        const std::unique_ptr<char[]> key_name(QTest::toString(c.key));
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", key " << key_name.get()
                                        << ", modifiers " << c.modifiers.toInt());
        // The window is already visible, so a child added now stays hidden until it is shown
        // explicitly.
        kv_themed_button* b = Add(10, 10, 110, 60, c.kind);
        b->show();
        Fired fired(b);
        b->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(b->hasFocus());
        // Expected: Space, Return and keypad Enter click; Down and F4 open the split button's
        // drop-down; letters and Ctrl+Space do nothing.
        QTest::keyClick(b, c.key, c.modifiers);
        EXPECT_EQ(fired.clicks, c.clicks);
        EXPECT_EQ(fired.drop_downs, c.drop_downs);
        EXPECT_EQ(fired.toggles, c.toggles);
        // Whatever key it was, a completed key click leaves the button out of the pressed state.
        EXPECT_NE(b->State(), kv_state_pressed);

        // Disabled, it takes no key.
        b->setEnabled(false);
        QTest::keyClick(b, c.key, c.modifiers);
        EXPECT_EQ(fired.clicks, c.clicks);
        EXPECT_EQ(fired.drop_downs, c.drop_downs);
        // Deleting the button removes it from the window before the next case adds another at the
        // same place.
        delete b;
    }
}

// In a dialog with a default push button, Return on a focused themed
// button presses the themed one, and from an edit the default one.
TEST(ThemedButtonInADialog, ReturnPressesTheFocusedOneElseTheDefault)
{
    // There is no fixture here, so the themes are set up directly.
    Theme_Init();
    QDialog dialog;
    Window_Show_Focus(&dialog);
    auto* edit = new QLineEdit(&dialog);
    auto* themed = new kv_themed_button(&dialog);
    themed->SetCaption(QStringLiteral("Play"));
    themed->setFixedSize(90, 40);
    themed->ApplyStyle(1); // the main window's blue
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setFixedSize(90, 28);
    // A default push button takes Return in a dialog when the focused widget does not handle it.
    ok->setDefault(true);
    auto* row = new QHBoxLayout(&dialog);
    row->addWidget(edit);
    row->addWidget(themed);
    row->addWidget(ok);
    int oks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
    Fired fired(themed);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    themed->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(SaveScreenshot(dialog, QStringLiteral("themed_button_in_dialog_focused.png")));
    const struct {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        int clicks, oks;
    } cases[] = {
        {"themed, Return", themed, Qt::Key_Return, 1, 0},
        {"themed, keypad Enter", themed, Qt::Key_Enter, 1, 0},
        {"edit, Return", edit, Qt::Key_Return, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clicks = 0;
        oks = 0;
        c.focus->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.focus->hasFocus());
        // Keypad Enter arrives with the keypad modifier, as the keyboard sends it.
        QTest::keyClick(c.focus, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(fired.clicks, c.clicks);
        EXPECT_EQ(oks, c.oks);
    }
}

// Space presses the button while held and clicks on its release, once;
// the focus leaving in between clicks nothing.
TEST_F(Buttons, SpaceClicksOnItsRelease)
{
    kv_themed_button* b = Add(10, 10, 110, 60);
    Fired fired(b);
    Show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    b->setFocus(Qt::TabFocusReason);

    // Holding Space shows the pressed look but clicks nothing until the key comes up.
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_EQ(b->State(), kv_state_pressed);
    EXPECT_EQ(fired.clicks, 0);
    // A held key repeats its press; a mouse click meanwhile adds nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(b, &repeat);
    // While Space is held, a mouse click does not complete a click.
    Press(b, {20, 20});
    Release(b, {20, 20});
    EXPECT_EQ(fired.clicks, 0);
    QTest::keyRelease(b, Qt::Key_Space);
    // The release gives exactly one click and returns the button to normal.
    EXPECT_EQ(fired.clicks, 1);
    EXPECT_EQ(b->State(), kv_state_normal);

    QTest::keyPress(b, Qt::Key_Space);
    // Losing the focus while Space is held cancels the press, so the later release clicks nothing.
    b->clearFocus();
    EXPECT_EQ(b->State(), kv_state_normal);
    QTest::keyRelease(b, Qt::Key_Space);
    EXPECT_EQ(fired.clicks, 1);
}

// The contrast of two colours as the web's accessibility guidelines count
// it: 1 for equal colours, 21 for black on white.
double Contrast(kv_color a, kv_color b)
{
    // Each channel is scaled to 0..1 and linearised, then weighted 0.2126, 0.7152 and 0.0722 for
    // red, green and blue. Alpha is ignored.
    const auto luminance = [](kv_color c) {
        const auto channel = [](uint32_t v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        // kv colours are AABBGGRR.
        return 0.2126 * channel(c & 0xFF) + 0.7152 * channel(c >> 8 & 0xFF) + 0.0722 * channel(c >> 16 & 0xFF);
    };
    const double la = luminance(a), lb = luminance(b);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1. The order of
    // the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The focused button shows a solid ring two pixels wide inside its body in
// the caption's colour; the unfocused one shows none. A split button keeps
// it left of the zone.
TEST_F(Buttons, TheFocusedButtonShowsAFrame)
{
    kv_themed_button* push = Add(10, 10, 110, 105);
    kv_themed_button* split = Add(130, 10, 110, 105, kv_button_split);
    for (kv_themed_button* b : {push, split}) {
        b->ApplyStyle(1);
        b->SetCaption(QStringLiteral("Convert"));
    }
    Show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // The text colour is forced opaque, since the ring is compared as a solid colour.
    const kv_color text = push->StateStyle(kv_state_normal).colors.text | 0xFF000000u;
    const int in = kv_themed_button::focus_inset, wide = kv_themed_button::focus_width;
    // The loops below are written for an inset of 3 and a width of 2, so other values stop the
    // test here.
    ASSERT_EQ(in, 3);
    ASSERT_EQ(wide, 2);

    const QImage before = Look(push);
    push->setFocus(Qt::TabFocusReason);
    // Taking the focus marks the button for repaint; Look then redraws it.
    EXPECT_TRUE(push->IsInvalid()) << "the focus repaints the button";
    const QImage focused = Look(push);
    EXPECT_NE(before, focused);
    // Every pixel of the ring, rows 3 and 4 from each edge.
    for (int d = in; d < in + wide; ++d) {
        for (int x = in; x < 110 - in; ++x) {
            expectPixel(focused, x, d, text);
            expectPixel(focused, x, 104 - d, text);
        }
        for (int y = in; y < 105 - in; ++y) {
            expectPixel(focused, d, y, text);
            expectPixel(focused, 109 - d, y, text);
        }
    }
    // Outside and inside the ring the button is as it was.
    EXPECT_EQ(before.copy(0, 0, 110, in), focused.copy(0, 0, 110, in));
    EXPECT_EQ(before.copy(0, 0, in, 105), focused.copy(0, 0, in, 105));
    // The first pixels inside the ring, five from each edge, are unchanged by the focus.
    for (QPoint p : {QPoint(in + wide, 50), QPoint(55, in + wide), QPoint(106 - wide, 50), QPoint(55, 101 - wide)})
        EXPECT_EQ(kvAt(focused, p.x(), p.y()), kvAt(before, p.x(), p.y())) << p.x() << ", " << p.y();

    split->setFocus(Qt::TabFocusReason);
    const QImage split_focused = Look(split);
    EXPECT_FALSE(push->hasFocus());
    EXPECT_EQ(Look(push), before) << "the frame goes with the focus";
    expectPixel(split_focused, in, in, text);
    // The body ends at the separator, column 90, so the ring's right side sits at columns 85 and
    // 86, and nothing from column 87 onwards on row 3 has the ring colour.
    expectPixel(split_focused, 85, 51, text); // the body's right side: 90 - 1 - 3 - 1
    expectPixel(split_focused, 86, 51, text);
    for (int x = 87; x < 110; ++x)
        EXPECT_NE(kvAt(split_focused, x, in), text) << "x " << x;

    // The unfocused push button and the focused split button are drawn side by side on white for
    // the screenshot.
    QImage picture(250, 125, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(10, 10, before);
    p.drawImage(130, 10, split_focused);
    p.end();
    SaveScreenshot(picture, QStringLiteral("button_focus_frame.png"));
}

// The ring stands out clearly from the button under it in every scheme and
// look a focused button can have: at least 3 : 1 against the neighbouring
// fill, all round.
TEST_F(Buttons, TheFocusRingIsClearOnEveryScheme)
{
    kv_themed_button* b = Add(10, 10, 110, 105);
    b->SetCaption(QStringLiteral("Convert"));
    Show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    b->setFocus(Qt::TabFocusReason);
    const int in = kv_themed_button::focus_inset, wide = kv_themed_button::focus_width;
    QImage picture(6 * 120, 2 * 115, QImage::Format_ARGB32_Premultiplied);
    picture.fill(window_.palette().color(QPalette::Window));
    QPainter painter(&picture);
    // Schemes 0 to 5, every scheme there is, each normal and hot, since a focused button can have
    // either look.
    for (int32_t scheme = 0; scheme <= 5; ++scheme) {
        for (const bool hot : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scheme " << scheme << (hot ? ", hot" : ""));
            b->ApplyStyle(scheme);
            if (hot)
                SendEnter(b, {50, 50});
            else
                SendLeave(b);
            // As it stands over the window: a flat look is clear where it
            // draws nothing.
            QImage look(b->size(), QImage::Format_ARGB32_Premultiplied);
            look.fill(window_.palette().color(QPalette::Window));
            QPainter over(&look);
            over.drawImage(0, 0, Look(b));
            over.end();
            painter.drawImage(scheme * 120 + 5, hot ? 115 : 5, look);
            // 100 is above the highest possible ratio of 21, so the first sample always replaces
            // it.
            double worst = 100;
            for (int x = in + wide; x < 110 - in - wide; x += 3) {
                // Each sample compares a pixel of the ring's outer row or column with the first
                // pixel inside the ring, every third step along each side.
                worst = std::min(worst, Contrast(kvAt(look, x, in), kvAt(look, x, in + wide)));
                worst = std::min(worst, Contrast(kvAt(look, x, 104 - in), kvAt(look, x, 104 - in - wide)));
            }
            for (int y = in + wide; y < 105 - in - wide; y += 3) {
                worst = std::min(worst, Contrast(kvAt(look, in, y), kvAt(look, in + wide, y)));
                worst = std::min(worst, Contrast(kvAt(look, 109 - in, y), kvAt(look, 109 - in - wide, y)));
            }
            EXPECT_GE(worst, 3.0);
        }
    }
    painter.end();
    SaveScreenshot(picture, QStringLiteral("button_focus_schemes.png"));
}

// The released look is on the screen before the handler runs.
TEST_F(Buttons, TheHandlerSeesTheReleasedLook)
{
    kv_themed_button* b = Add(10, 10, 110, 60, kv_button_split);
    b->ApplyStyle(1);
    Show();
    SendEnter(b, {20, 20});
    std::vector<kv_color> seen;
    // Inside the handler the back buffer must already show the released, hot look, and no repaint
    // must be pending.
    QObject::connect(b, &kv_themed_button::clicked, [&] {
        seen.push_back(kvAt(b->BackBuffer(), 45, 0));
        EXPECT_FALSE(b->IsInvalid());
    });
    b->OnDropDown = [&](QWidget*) {
        seen.push_back(kvAt(b->BackBuffer(), 100, 0));
        EXPECT_FALSE(b->IsInvalid());
    };
    Press(b, {20, 20});
    Release(b, {20, 20});
    // The move puts the pointer in the zone, so the next press and release fire the drop-down, not
    // a click.
    SendMove(b, {100, 20});
    Press(b, {100, 20});
    Release(b, {100, 20});
    ASSERT_EQ(seen.size(), 2u);
    // 0xFFA99D8B is scheme 1's hot border; the pressed border would differ.
    EXPECT_EQ(seen[0], 0xFFA99D8Bu); // hot border, not the pressed one
    EXPECT_EQ(seen[1], 0xFFA99D8Bu);
}

TEST_F(Buttons, RedrawsOncePerChange)
{
    kv_themed_button* b = Add(10, 10, 80, 60);
    QAction action(QStringLiteral("Add"));
    b->setAction(&action);
    Show();
    int draws = 0;
    // Counts every finished draw of the button.
    b->OnDrawn = [&](QWidget*) { ++draws; };
    // Several passes flush repaints that other queued events post.
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    draws = 0;
    // One style change gives exactly one draw, not a draw per changed part.
    b->ApplyStyle(2);
    settle();
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(b->Scheme(), 2);

    draws = 0;
    action.setText(QStringLiteral("X"));
    settle();
    EXPECT_EQ(b->Caption(), QStringLiteral("X"));
    EXPECT_EQ(draws, 1);

    // The button follows the action's enabled state at once, without waiting for events.
    action.setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->State(), kv_state_disabled);
    action.setEnabled(true);
    EXPECT_EQ(b->State(), kv_state_normal);

    action.setToolTip(QStringLiteral("Add files"));
    EXPECT_EQ(b->toolTip(), QStringLiteral("Add files"));
    action.setVisible(false);
    EXPECT_TRUE(b->isHidden());
    action.setVisible(true);
    EXPECT_FALSE(b->isHidden());
    // A button that the window hid stays hidden through other changes.
    b->hide();
    action.setText(QStringLiteral("Y"));
    EXPECT_TRUE(b->isHidden());
    // So does a tool tip the window gave it (none, as on the donation button).
    b->setToolTip(QString());
    action.setEnabled(false);
    EXPECT_EQ(b->toolTip(), QString());
    EXPECT_EQ(b->Caption(), QStringLiteral("Y"));
}

// ---------------------------------------------------------------------------
// Replacing designed buttons

TEST_F(Buttons, ReplaceTakesOverADesignedToolButton)
{
    // The layout lets the test check that each replacement takes its tool button's slot.
    auto* layout = new QHBoxLayout(&window_);
    QButtonGroup exclusive;
    std::vector<QToolButton*> designed;
    auto* action = new QAction(QStringLiteral("Add"), &window_);
    action->setToolTip(QStringLiteral("Add files"));
    // Button 0 shows an action with text under the glyph. Buttons 1 and 2 are checkable, with text
    // beside the glyph, in one exclusive group.
    for (int i = 0; i < 3; ++i) {
        auto* tool = new QToolButton(&window_);
        tool->setIcon(QIcon(QPixmap::fromImage(SquareGlyph(16, Qt::green))));
        tool->setIconSize(QSize(16, 16));
        tool->setToolButtonStyle(i == 0 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        tool->setText(QStringLiteral("T%1").arg(i));
        if (i == 0) {
            tool->setDefaultAction(action);
        } else {
            tool->setCheckable(true);
            exclusive.addButton(tool);
        }
        layout->addWidget(tool);
        designed.push_back(tool);
    }
    auto* keep = new QAction(QStringLiteral("Keep"), &window_);
    keep->setCheckable(true);
    keep->setChecked(true);
    // Button 2 gets a checked checkable action, so it starts down and replacing it must keep it
    // down.
    designed[2]->setDefaultAction(keep);
    exclusive.addButton(designed[2]);
    int keep_triggered = 0;
    QObject::connect(keep, &QAction::triggered, [&] { ++keep_triggered; });
    Show();
    // Geometry is read after showing, once the layout has placed the buttons.
    const QRect bounds = designed[1]->geometry();

    std::vector<kv_themed_button*> themed;
    std::vector<std::unique_ptr<Fired>> fired;
    for (QToolButton* tool : designed) {
        // Each Fired is attached right after its replacement is made, so anything that fired while
        // replacing would not be counted.
        themed.push_back(kv_themed_button::Replace(tool));
        fired.push_back(std::make_unique<Fired>(themed.back()));
    }
    EXPECT_EQ(layout->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(layout->itemAt(i)->widget(), themed[i]);
    EXPECT_EQ(themed[1]->geometry(), bounds);
    EXPECT_EQ(themed[0]->action(), action);
    EXPECT_EQ(themed[0]->Caption(), QStringLiteral("Add"));
    EXPECT_EQ(themed[0]->toolTip(), QStringLiteral("Add files"));
    EXPECT_EQ(themed[0]->Layout(), kv_glyph_above);
    EXPECT_EQ(themed[0]->Kind(), kv_button_push);
    EXPECT_EQ(themed[1]->Layout(), kv_glyph_left);
    EXPECT_EQ(themed[1]->Glyph().size(), QSize(16, 16));
    EXPECT_EQ(themed[1]->Kind(), kv_button_toggle);
    // The exclusive group becomes one group index above 0, shared by both checkable buttons.
    EXPECT_GT(themed[1]->GroupIndex(), 0);
    EXPECT_EQ(themed[1]->GroupIndex(), themed[2]->GroupIndex());
    EXPECT_FALSE(themed[1]->Down());
    EXPECT_TRUE(themed[2]->Down());
    EXPECT_TRUE(themed[1]->isVisible());
    EXPECT_EQ(themed[2]->Caption(), QStringLiteral("Keep"));
    // Replacing did not trigger the checked action.
    EXPECT_EQ(keep_triggered, 0);

    // The group works as a group, and nothing fired while replacing.
    Press(themed[1], {5, 5});
    Release(themed[1], {5, 5});
    EXPECT_TRUE(themed[1]->Down());
    EXPECT_FALSE(themed[2]->Down());
    EXPECT_EQ(fired[2]->toggles, (std::vector<bool>{false}));
    EXPECT_EQ(keep_triggered, 1);
    SaveScreenshot(window_, QStringLiteral("themed_button_replaced.png"));
}

// What the designed button showed holds on: a glyph-only button keeps no
// caption through its action's later changes, and one whose action is
// hidden stays hidden until the action shows.
TEST_F(Buttons, ReplacedButtonKeepsWhatTheDesignedOneShowed)
{
    auto* add = new QAction(QStringLiteral("Add"), &window_);
    add->setIcon(QIcon(QPixmap::fromImage(SquareGlyph(16, Qt::green))));
    auto* glyph_only = new QToolButton(&window_);
    // Glyph only: the replacement must show no caption, even though the action has text.
    glyph_only->setToolButtonStyle(Qt::ToolButtonIconOnly);
    glyph_only->setDefaultAction(add);
    auto* hidden = new QAction(QStringLiteral("Hide This Panel"), &window_);
    // The action starts hidden, so its replacement must start hidden as well.
    hidden->setVisible(false);
    auto* with_text = new QToolButton(&window_);
    with_text->setToolButtonStyle(Qt::ToolButtonTextOnly);
    with_text->setDefaultAction(hidden);
    with_text->move(100, 0);
    Show();

    kv_themed_button* b = kv_themed_button::Replace(glyph_only);
    kv_themed_button* h = kv_themed_button::Replace(with_text);
    EXPECT_EQ(b->Caption(), QString());
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(h->Caption(), QStringLiteral("Hide This Panel"));

    // Disabling sends the action's change; the replacement follows the enabled state but does not
    // take the action's text back.
    add->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->Caption(), QString()) << "the action's text came back";
    hidden->setVisible(true);
    EXPECT_TRUE(h->isVisible());
    // A caption that still shows the action's text follows it.
    hidden->setText(QStringLiteral("Hide"));
    EXPECT_EQ(h->Caption(), QStringLiteral("Hide"));
}

TEST_F(Buttons, ReplaceTakesAPushButtonsIcon)
{
    // A push button with both an icon and text becomes a themed button with the glyph left of the
    // caption.
    auto* push = new QPushButton(QIcon(QPixmap::fromImage(SquareGlyph(24, Qt::red))), QStringLiteral("Play"),
                                 &window_);
    push->setIconSize(QSize(24, 24));
    push->setGeometry(5, 5, 100, 40);
    kv_themed_button* b = kv_themed_button::Replace(push);
    EXPECT_EQ(b->parentWidget(), &window_);
    EXPECT_EQ(b->geometry(), QRect(5, 5, 100, 40));
    EXPECT_EQ(b->Caption(), QStringLiteral("Play"));
    EXPECT_EQ(b->Layout(), kv_glyph_left);
    EXPECT_EQ(b->Glyph().size(), QSize(24, 24));
    // Control_Text must read the same text as the caption.
    EXPECT_EQ(Control_Text(b), QStringLiteral("Play"));
}

} // namespace
