// Colour arithmetic and the colour schemes.
#include "Gui_Controls_Theme.h"
#include "kit_test_utils.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <limits>

namespace {

// Expected colours for one set of one scheme: scheme index, set index within it, and the full
// colour set.
struct SchemeRow {
    int scheme;
    int set;
    kv_color_set colors;
};

// The factory schemes 0 to 3, set by set.
const SchemeRow kSchemeRows[] = {
    {0, 0, {2, 0xFFF5F5F5, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF787878, 0xFFA0A0A0, 0x00000000, 0xFF202020}},
    {0, 1, {2, 0xFFF5F5F5, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF787878, 0xFFA0A0A0, 0xFFFFFFFF, 0xFF202020}},
    {0, 2, {2, 0xFFFFFFFF, 0xFFDCDCDC, 0xFFD2D2D2, 0xFFAAAAAA, 0xFFA0A0A0, 0xFFFFFFFF, 0xFF202020}},
    {0, 3, {2, 0xFFBEBEBE, 0xFFB4B4B4, 0xFFAFAFAF, 0xFFA0A0A0, 0xFF8C8C8C, 0x00000000, 0xFF202020}},
    {0, 4, {2, 0xFFF5F5F5, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF787878, 0x40A0A0A0, 0x00000000, 0xFF626262}},
    {0, 5, {1, 0xFFF5F5F5, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF787878, 0xFFA0A0A0, 0x00000000, 0xFF202020}},
    {1, 0, {2, 0xFFFFF2D2, 0xFFF2E1C7, 0xFFECDBC2, 0xFFFBECCF, 0xFFD4C5AE, 0x00000000, 0xFF800000}},
    {1, 1, {2, 0xFFF2E5C7, 0xFFE5D5BD, 0xFFE0D0B8, 0xFFEEE0C4, 0xFFC9BBA5, 0x00000000, 0xFF800000}},
    {1, 2, {2, 0xFFFFF3DC, 0xFFEEE3D9, 0xFFEEDACA, 0xFFFFF6E1, 0xFFA99D8B, 0x00000000, 0xFF800000}},
    {1, 3, {2, 0xFFDDD2B6, 0xFFD2C3AD, 0xFFCDBEA8, 0xFFDACDB4, 0xFF938879, 0x00000000, 0xFF800000}},
    {1, 4, {2, 0xFFFFF2D2, 0xFFF2E1C7, 0xFFECDBC2, 0xFFFBECCF, 0x80D4C5AE, 0x00000000, 0xFFDCB19B}},
    {1, 5, {2, 0xFFFFF2D2, 0xFFDFC8A4, 0xFFECDBC2, 0xFFFBECCF, 0xFFD4C5AE, 0x00000000, 0xFF800000}},
    {2, 0, {2, 0xFFDEFFE3, 0xFF7EC180, 0xFF5EC461, 0xFFA7DFAF, 0xFF71AD73, 0x00000000, 0xFF202D20}},
    {2, 1, {2, 0xFFD2F2D7, 0xFF77B779, 0xFF59BA5C, 0xFF9ED3A6, 0xFF6BA46D, 0x00000000, 0xFF202D20}},
    {2, 2, {2, 0xFFE7FFEC, 0xFF8CD78E, 0xFF65D469, 0xFFAFEAB8, 0xFF70AC71, 0x00000000, 0xFF202D20}},
    {2, 3, {2, 0xFFB1CCB5, 0xFF649A66, 0xFF4B9C4D, 0xFF85B28C, 0xFF466B47, 0x00000000, 0xFF202D20}},
    {2, 4, {2, 0xFFDEFFE3, 0xFF7EC180, 0xFF5EC461, 0xFFA7DFAF, 0x8071AD73, 0x00000000, 0xFF85B28B}},
    {2, 5, {2, 0xFFDEFFE3, 0xFFA7DFAF, 0xFF5EC461, 0xFFA7DFAF, 0xFF71AD73, 0x00000000, 0xFF202D20}},
    {3, 0, {1, 0xFF7DE3FF, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF00B8FC, 0xFF0080B0, 0x00000000, 0xFF202020}},
    {3, 1, {0, 0xFFF5F5F5, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF787878, 0x00000000, 0x00000000, 0xFF000000}},
    {3, 2, {1, 0xFF7DE3FF, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF00B8FC, 0xFF0080B0, 0x00000000, 0xFF000000}},
    {3, 3, {1, 0xFF547091, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF7297C4, 0xFF394B62, 0x00000000, 0xFF000000}},
    {3, 4, {0, 0xFFF5F5F5, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF787878, 0x00000000, 0x00000000, 0xFF808080}},
    {3, 5, {1, 0xFF7DE3FF, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF00B8FC, 0xFF0080B0, 0x00000000, 0xFF202020}},
};

// Schemes 4 and 5 hold this set in sets 0 to 4 and the same with fill_kind 1 in set 5; it equals
// scheme 0's set 0.
const kv_color_set kBaseSet = {2, 0xFFF5F5F5, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF787878, 0xFFA0A0A0, 0x00000000, 0xFF202020};

// Spells out every field in hex, so a failed comparison shows which colour differs.
std::string Describe(const kv_color_set& s)
{
    return "kind " + std::to_string(s.fill_kind) + " " + kvHex(s.band1_top) + " " + kvHex(s.band1_bottom) + " "
        + kvHex(s.band2_top) + " " + kvHex(s.band2_bottom) + " border " + kvHex(s.border) + " inner "
        + kvHex(s.inner_border) + " text " + kvHex(s.text);
}

// Every test starts from the factory schemes and leaves them so.
class ColourSchemes : public ::testing::Test {
protected:
    // Restores the factory schemes before and after each test, because the tests write into the
    // global Color_Schemes.
    void SetUp() override { Theme_Init(); }
    void TearDown() override { Theme_Init(); }
};

} // namespace

// Schemes 0 to 3 are checked against the table; schemes 4 and 5 are not in it and are checked
// against kBaseSet.
TEST_F(ColourSchemes, FactorySchemesHoldTheirTableOfSets)
{
    for (const SchemeRow& row : kSchemeRows) {
        const kv_color_set& actual = Color_Schemes[row.scheme].sets[row.set];
        EXPECT_EQ(actual, row.colors) << "scheme " << row.scheme << " set " << row.set << ": "
                                      << Describe(actual) << "\n expected " << Describe(row.colors);
    }
    for (int scheme : {4, 5}) {
        for (int set = 0; set <= 4; ++set)
            EXPECT_EQ(Color_Schemes[scheme].sets[set], kBaseSet) << "scheme " << scheme << " set " << set;
        kv_color_set plain = kBaseSet;
        plain.fill_kind = 1;
        EXPECT_EQ(Color_Schemes[scheme].sets[5], plain) << "scheme " << scheme;
    }
}

TEST_F(ColourSchemes, SchemesAreFilledBeforeAnyExplicitInit)
{
    // Theme_Init ran when the program started; running it again changes nothing.
    kv_color_scheme before[kv_scheme_count];
    // Snapshot of every scheme, to show a second Theme_Init leaves all sets as they were.
    std::copy(std::begin(Color_Schemes), std::end(Color_Schemes), before);
    Theme_Init();
    for (int i = 0; i < kv_scheme_count; ++i)
        for (int set = 0; set < 6; ++set)
            EXPECT_EQ(Color_Schemes[i].sets[set], before[i].sets[set]);
    // Equal to the band1_top of table row scheme 1 set 0, so kv_set_bar addresses set 0.
    EXPECT_EQ(Color_Schemes[1].sets[kv_set_bar].band1_top, 0xFFFFF2D2u);
}

// For buttons the state picks the set kv_set_normal + state; bar and plain kinds take their own
// set.
TEST_F(ColourSchemes, GetColorsAddressesSetsByKindAndState)
{
    kv_color_set set;
    // Scheme 1, button state 3: table row scheme 1 set 4, whose text is 0xFFDCB19B and border
    // 0x80D4C5AE.
    Scheme_Get_Colors(set, 1, kv_kind_button, 3);
    EXPECT_EQ(set.text, 0xFFDCB19Bu);
    EXPECT_EQ(set.border, 0x80D4C5AEu);
    // The plain kind lands on set 5: band1_bottom 0xFFDFC8A4 appears only in row scheme 1 set 5.
    Scheme_Get_Colors(set, 1, kv_kind_plain, 0);
    EXPECT_EQ(set.band1_bottom, 0xFFDFC8A4u);
    // State 3 is passed but ignored; the bar set comes back.
    Scheme_Get_Colors(set, 2, kv_kind_bar, 3); // the state counts only for buttons
    EXPECT_EQ(set, Color_Schemes[2].sets[kv_set_bar]);
    for (int state = 0; state < 4; ++state) {
        Scheme_Get_Colors(set, 3, kv_kind_button, state);
        EXPECT_EQ(set, Color_Schemes[3].sets[kv_set_normal + state]) << "state " << state;
    }
}

// Kinds 3, -1 and 100 are unknown: Get leaves its output as it was, and Set writes nowhere.
TEST_F(ColourSchemes, UnknownKindCopiesNothingAndIndexesAreClamped)
{
    // fill_kind 7 and tiny colour values, so no factory set can equal it by chance.
    const kv_color_set sentinel = {7, 1, 2, 3, 4, 5, 6, 7};
    for (kv_color_kind kind : {3, -1, 100}) {
        kv_color_set set = sentinel;
        Scheme_Get_Colors(set, 1, kind, 0);
        EXPECT_EQ(set, sentinel) << "kind " << kind;
        Scheme_Set_Colors(sentinel, 1, kind, 0);
    }
    // After the Set calls with unknown kinds, no set in any scheme may hold the sentinel.
    for (int scheme = 0; scheme < kv_scheme_count; ++scheme)
        for (int s = 0; s < 6; ++s)
            EXPECT_NE(Color_Schemes[scheme].sets[s], sentinel);

    struct Case {
        int scheme, state, expected_scheme, expected_set;
    };
    // Out-of-range indexes are clamped: scheme 7 or 6 goes to 5 and -3 to 0; state 9 or 4 goes to
    // 3 (disabled) and -2 to 0 (normal).
    for (const Case& c : {Case{7, 9, 5, kv_set_disabled}, Case{-3, -2, 0, kv_set_normal},
                          Case{6, 4, 5, kv_set_disabled}, Case{2, 1, 2, kv_set_hot}}) {
        kv_color_set set = sentinel;
        Scheme_Get_Colors(set, c.scheme, kv_kind_button, c.state);
        EXPECT_EQ(set, Color_Schemes[c.expected_scheme].sets[c.expected_set])
            << "scheme " << c.scheme << " state " << c.state;
    }
}

// Only the addressed set changes: pressed (state 2) is written while hot beside it keeps kBaseSet.
TEST_F(ColourSchemes, SetColorsWritesTheAddressedSetOnly)
{
    const kv_color_set mine = {1, 0xFF0000FF, 0, 0, 0xFF00FF00, 0xFFFF0000, 0, 0xFF123456};
    Scheme_Set_Colors(mine, 4, kv_kind_button, 2);
    EXPECT_EQ(Color_Schemes[4].sets[kv_set_pressed], mine);
    EXPECT_EQ(Color_Schemes[4].sets[kv_set_hot], kBaseSet);
    Scheme_Set_Colors(mine, 9, kv_kind_plain, 0); // clamped to scheme 5
    EXPECT_EQ(Color_Schemes[5].sets[kv_set_plain], mine);
    // Theme_Init puts the factory set back over the written one.
    Theme_Init();
    EXPECT_EQ(Color_Schemes[4].sets[kv_set_pressed], kBaseSet);
}

// Each of the three colour bytes becomes byte * percent / 100, truncated and clamped to 0..255,
// while alpha stays as it was.
TEST(ColourArithmetic, ScaleEachChannelTruncatedAndClamped)
{
    struct Case {
        kv_color c;
        int32_t percent;
        kv_color expected;
    };
    // 0x80 * 150 / 100 = 192 = 0xC0; 0xC8 * 1.5 = 300 clamps to 0xFF; 0x2D * 0.9 = 40.5 truncates
    // to 0x28; INT32_MAX must clamp, not overflow.
    for (const Case& c : {Case{0xFFFFF2D2, 95, 0xFFF2E5C7}, Case{0xFF808080, 150, 0xFFC0C0C0},
                          Case{0xFFC8C8C8, 150, 0xFFFFFFFF}, Case{0x80C8C8C8, 0, 0x80000000},
                          Case{0xFF123456, -20, 0xFF000000}, Case{0xFF00B8FC, 70, 0xFF0080B0},
                          Case{0x7F010203, 100, 0x7F010203}, Case{0xFF646464, INT32_MAX, 0xFFFFFFFF},
                          Case{0xFF2DC132, 90, 0xFF28AD2D}})
        EXPECT_EQ(Color_Scale(c.c, c.percent), c.expected)
            << kvHex(c.c) << " by " << c.percent << " gave " << kvHex(Color_Scale(c.c, c.percent));
}

// Every byte, alpha included, moves from a toward b by n/d and is truncated; n = 0 gives a and n =
// d gives b.
TEST(ColourArithmetic, BlendByWeightTruncatesEveryByteAlphaIncluded)
{
    struct Case {
        kv_color a, b;
        int32_t n, d;
        kv_color expected;
    };
    // Alpha 0x40 to 0xFF at 128/256: 64 + 191/2 = 159.5 truncates to 0x9F; colour 0xA0 to 0 gives
    // 0x50; 0 to 3 at 1/2 is 1.5, which gives 1.
    for (const Case& c : {Case{0xFF202020, 0xFF787878, 192, 256, 0xFF626262},
                          Case{0x12345678, 0x9ABCDEF0, 0, 7, 0x12345678},
                          Case{0x12345678, 0x9ABCDEF0, 7, 7, 0x9ABCDEF0},
                          Case{0x40A0A0A0, 0xFF000000, 128, 256, 0x9F505050},
                          Case{0x00000000, 0x03030303, 1, 2, 0x01010101}})
        EXPECT_EQ(Color_Blend(c.a, c.b, c.n, c.d), c.expected)
            << kvHex(c.a) << " to " << kvHex(c.b) << " by " << c.n << "/" << c.d;
}

// Same per-byte blend with a real fraction, rounded half to even, with t clamped to 0..1 and NaN
// treated as 0.
TEST(ColourArithmetic, BlendByFractionRoundsHalfToEvenAndClampsTheFraction)
{
    struct Case {
        kv_color a, b;
        double t;
        kv_color expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Last case, byte by byte: 0xFF to 0xF2 at a quarter is 251.75, giving 0xFC; 0xF2 to 0xE1 is
    // 237.75, giving 0xEE; 0xD2 to 0xC7 is 207.25, giving 0xCF.
    for (const Case& c : {Case{0xFF000000, 0xFFFFFFFF, 0.5, 0xFF808080},   // 127.5 -> 128
                          Case{0x00000000, 0x01010101, 0.5, 0x00000000},   // 0.5 -> 0
                          Case{0x00000000, 0x03030303, 0.5, 0x02020202},   // 1.5 -> 2
                          Case{0x00000000, 0x01010101, 1.2, 0x01010101},   // past the end: b
                          Case{0x00000000, 0x01010101, -0.3, 0x00000000},  // before the start: a
                          Case{0xFFFFFFFF, 0x00000000, 7.0, 0x00000000},
                          Case{0xFF102030, 0xFF405060, nan, 0xFF102030},
                          Case{0xFFFFF2D2, 0xFFF2E1C7, 0.25, 0xFFFCEECF}})
        EXPECT_EQ(Color_Blend_Real(c.a, c.b, c.t), c.expected)
            << kvHex(c.a) << " to " << kvHex(c.b) << " at " << c.t << " gave "
            << kvHex(Color_Blend_Real(c.a, c.b, c.t));
}

// A kv_color holds alpha, blue, green, red from the high byte down, whereas Qt's QRgb holds alpha,
// red, green, blue, so conversion swaps the lowest and third bytes.
TEST(ColourArithmetic, ConversionToQtSwapsRedAndBlueOnly)
{
    EXPECT_EQ(toQRgb(0xFF800000), qRgba(0, 0, 128, 255)); // navy
    EXPECT_EQ(toQRgb(0x40A0B0C0), qRgba(0xC0, 0xB0, 0xA0, 0x40));
    EXPECT_EQ(Color_Swap_RB(0x11223344), 0x11443322u);
    // Swapping twice returns the original, which is why fromQColor(toQColor(x)) gives x back.
    EXPECT_EQ(Color_Swap_RB(Color_Swap_RB(0x89ABCDEF)), 0x89ABCDEFu);
    EXPECT_EQ(Color_To_Pixel(0xFF0080B0), 0xFFB08000u);
    const QColor navy = toQColor(0xFF800000);
    EXPECT_EQ(navy.red(), 0);
    EXPECT_EQ(navy.green(), 0);
    EXPECT_EQ(navy.blue(), 128);
    EXPECT_EQ(navy.alpha(), 255);
    EXPECT_EQ(fromQColor(toQColor(0x80D4C5AE)), 0x80D4C5AEu);
}

// Toolkit colours such as clWindow and clBtnFace resolve to the active palette's Base and Button
// colours with alpha cleared; ordinary colours only lose their alpha byte.
TEST(ColourArithmetic, ToolkitColoursResolveToRgbWithoutAlpha)
{
    const QColor base = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    const kv_color window = Color_To_RGB(clWindow);
    EXPECT_EQ(window >> 24, 0u);
    EXPECT_EQ(window, fromQColor(base) & 0x00FFFFFFu);
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(Color_To_RGB(clBtnFace), fromQColor(face) & 0x00FFFFFFu);
    // An alpha of zero already makes this a plain colour, which comes back unchanged.
    EXPECT_EQ(Color_To_RGB(0x00808080), 0x00808080u);
    EXPECT_EQ(Color_To_RGB(0xFF123456), 0x00123456u);
}
