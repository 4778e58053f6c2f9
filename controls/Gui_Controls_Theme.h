// Colours, colour schemes, drawing styles and the rounded-gradient painter
// that every themed control draws its background with.
//
// Colours are kv_color words: 0xAABBGGRR (red in the low byte, alpha in the
// top byte), the layout of the toolkit colour values with an alpha on top.
// Convert them to Qt only through toQRgb / toQColor; QColor(uint) reads
// 0xAARRGGBB and would swap red and blue.
#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <functional>

class QImage;
class QPainter;

// ---------------------------------------------------------------------------
// Colours

using kv_color = uint32_t;

// How a colour set fills its shape.
using kv_fill_kind = int32_t;
constexpr kv_fill_kind kv_fill_none = 0;      // nothing drawn, no borders either
constexpr kv_fill_kind kv_fill_gradient = 1;  // band 1 top to band 2 bottom
constexpr kv_fill_kind kv_fill_two_bands = 2; // band 1 over band 2, split by the style

// Eight 32-bit words: how a themed control is drawn.
struct kv_color_set {
    kv_fill_kind fill_kind = 0;
    kv_color band1_top = 0;
    kv_color band1_bottom = 0;  // not read for fill kind 1
    kv_color band2_top = 0;     // not read for fill kind 1
    kv_color band2_bottom = 0;
    kv_color border = 0;        // one-pixel outline, drawn when its alpha is not 0
    kv_color inner_border = 0;  // one pixel inside the border, when its alpha is not 0
    kv_color text = 0;          // captions and other text of the control
};
static_assert(sizeof(kv_color_set) == 32);

bool operator==(const kv_color_set& a, const kv_color_set& b);

// Sets of a scheme.
constexpr int kv_set_bar = 0;
constexpr int kv_set_normal = 1;
constexpr int kv_set_hot = 2;
constexpr int kv_set_pressed = 3;
constexpr int kv_set_disabled = 4;
constexpr int kv_set_plain = 5;

struct kv_color_scheme {
    kv_color_set sets[6];
};

// Addresses a set inside a scheme: plain (set 5), bar (set 0), or a button
// state (set 1 + state; states 0 normal, 1 hot, 2 pressed, 3 disabled).
using kv_color_kind = int32_t;
constexpr kv_color_kind kv_kind_plain = 0;
constexpr kv_color_kind kv_kind_bar = 1;
constexpr kv_color_kind kv_kind_button = 2;

constexpr int kv_scheme_count = 6;

// The process-wide schemes 0 (grey), 1 (blue), 2 (green), 3 (flat), 4 and 5
// (defaults). Filled by Theme_Init when the program starts.
extern kv_color_scheme Color_Schemes[kv_scheme_count];

// Module settings, read when a themed control or style is created.
extern int32_t Theme_Default_Scheme; // 0 at start: new themed panels and buttons
extern int32_t Theme_Font_Size;      // 14: font size of new styles, in points
extern int32_t Theme_Glyph_Spacing;  // 10: gap between glyph and caption of new buttons
extern int32_t Theme_Font_Quality;   // 2: text quality of new styles (2 fine antialiasing)

// Fills all six schemes. Runs once when the program starts; running it again
// restores the factory schemes.
void Theme_Init();
// The base set into sets 0 to 4, the base set with fill kind 1 into set 5.
void Scheme_Set_Defaults(kv_color_scheme& scheme);
// Copy a set out of / into Color_Schemes. The scheme index is clamped to
// 0..5 and the state to 0..3; a kind other than 0, 1, 2 copies nothing.
void Scheme_Get_Colors(kv_color_set& set, int32_t scheme, kv_color_kind kind, int32_t state);
void Scheme_Set_Colors(const kv_color_set& set, int32_t scheme, kv_color_kind kind, int32_t state);

// Toolkit colour values: 0x00BBGGRR, or a system colour 0x80000000 + index.
constexpr uint32_t clWindow = 0x80000005;
constexpr uint32_t clBtnFace = 0x8000000F;
constexpr uint32_t clWindowText = 0x80000008;

// A toolkit colour resolved to its RGB value (system colours through the
// application palette); the top byte of the result is 0.
kv_color Color_To_RGB(uint32_t toolkit_color);

// The one conversion to Qt: kv 0xAABBGGRR to QRgb 0xAARRGGBB (not premultiplied).
constexpr QRgb toQRgb(kv_color c)
{
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}
inline QColor toQColor(kv_color c) { return QColor::fromRgba(toQRgb(c)); }
// Back from Qt: the colour as a kv_color, alpha included.
kv_color fromQColor(const QColor& color);

// Bytes 0 and 2 exchanged (red and blue), bytes 1 and 3 kept.
constexpr uint32_t Color_Swap_RB(uint32_t value) { return toQRgb(value); }
// The colour as a 32-bit bitmap pixel (bytes in memory: blue, green, red, alpha).
constexpr QRgb Color_To_Pixel(kv_color c) { return toQRgb(c); }

// Red, green and blue each times percent / 100 (truncated), clamped to
// 0..255; alpha kept.
kv_color Color_Scale(kv_color c, int32_t percent);
// Each byte, alpha included, from a toward b by n / d (truncated); d > 0.
kv_color Color_Blend(kv_color a, kv_color b, int32_t n, int32_t d);
// Each byte from a toward b by t, rounded half to even; t is clamped to 0..1.
kv_color Color_Blend_Real(kv_color a, kv_color b, double t);

// ---------------------------------------------------------------------------
// Drawing styles

using kv_corner_shape = int32_t;
constexpr kv_corner_shape kv_corner_round = 0;  // quarter curve of the radius
constexpr kv_corner_shape kv_corner_bevel = 1;  // straight cut
constexpr kv_corner_shape kv_corner_square = 2;

// A two-colour linear gradient between two points given as percentages of a
// rectangle's width and height.
class kv_gradient {
public:
    int32_t gradient_type = 0; // 0 linear, the only type
    kv_color color1 = 0xFFFFFFFF;
    kv_color color2 = 0x00808080;
    float start_x = 0, start_y = 0, end_x = 0, end_y = 100;
    std::function<void(kv_gradient*)> OnChange;

    void SetColor1(kv_color c);
    void SetColor2(kv_color c);
    // The gradient over the pixels `rect` covers, from colour 1 at the start
    // point to colour 2 at the end point, the end colours continuing beyond.
    // Points are pixel centres: (left, top) is the centre of the first pixel.
    // `rect` holds left, top, right, bottom in the way of the painter: the
    // points are left + round(w * x / 100), w = right - left, and so on.
    QLinearGradient CreateScanner(int left, int top, int right, int bottom) const;
};

// The look of one rounded shape: corners, radius, colour set, band split and
// the font of its text.
class kv_style_def {
public:
    kv_style_def();
    kv_style_def(const kv_style_def&) = delete;
    kv_style_def& operator=(const kv_style_def&) = delete;

    // Corner shapes top-left, top-right, bottom-left, bottom-right.
    kv_corner_shape corners[4] = {kv_corner_round, kv_corner_round, kv_corner_round, kv_corner_round};
    int32_t radius = 5;
    kv_color_set colors;
    int64_t split = 470; // thousandths of the height given to band 1
    int32_t font_quality = 2;
    std::function<void(kv_style_def*)> OnChange;

    void BeginUpdate();
    // Fires the change when the counter is back at 0, also without a
    // matching BeginUpdate.
    void EndUpdate();
    void Changed();
    int32_t UpdateCount() const { return update_count_; }

    void SetCorners(kv_corner_shape top_left, kv_corner_shape top_right,
                    kv_corner_shape bottom_left, kv_corner_shape bottom_right);
    void SetRadius(int32_t value);
    void SetFillKind(kv_fill_kind value);
    void SetBand1Top(kv_color value);
    void SetBand1Bottom(kv_color value);
    void SetBand2Top(kv_color value);
    void SetBand2Bottom(kv_color value);
    void SetBorderColor(kv_color value);
    void SetTextColor(kv_color value);
    void SetSplit(int64_t value);
    void SetFontQuality(int32_t value);
    void LoadColors(int32_t scheme, kv_color_kind kind, int32_t state);

    // Font: family "Arial" at Theme_Font_Size points when created.
    const QFont& Font() const { return font_; }
    int32_t FontSize() const { return font_size_; } // points
    void SetFont(const QFont& font);                // family and style; size kept
    void SetFontName(const QString& family);
    void SetFontSize(int32_t points);
    void SetFontBold(bool bold);

    // Round-rectangle options: bevel top-left 16, top-right 32, bottom-right
    // 64, bottom-left 128; square 1, 2, 4, 8; round adds nothing.
    int32_t CornerOptions() const;

    // The font as text is drawn with: the size in points turned into a full
    // character height in pixels (96 per inch), antialiased as the quality
    // says. Measure with QFontMetrics(PaintFont(), &image) on the image drawn on.
    QFont PaintFont() const;
    // Sets the painter's font to PaintFont() with text antialiasing.
    void ApplyFont(QPainter& painter) const;

private:
    void FontChanged();

    QFont font_;
    int32_t font_size_ = 14;
    int32_t update_count_ = 0;
    mutable int paint_pixel_size_ = 0; // 0: not yet worked out for font_
};

// Full character height in pixels of a font of `points` at 96 pixels per inch
// (the toolkit's negative font height).
int32_t Font_Full_Height(int32_t points);
// The pixel size (em) at which `font` is `full_height` pixels high, ascent
// plus descent.
int Font_Pixel_Size_For_Height(const QFont& font, int32_t full_height);

// Draws the style's shape into `image` (ARGB32 premultiplied) over the pixels
// of `rect` (its left, top, right and bottom pixels are the shape's outermost),
// blended over what is there, only inside `clip` when given. A fill kind
// other than 1 or 2 draws nothing at all. GUI thread only: the painter keeps
// its work images and the finished pictures of small shapes between calls.
void Style_Paint(const kv_style_def& style, QImage& image, const QRect& rect, const QRect& clip = QRect());
