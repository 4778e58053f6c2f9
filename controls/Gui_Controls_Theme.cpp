#include "Gui_Controls_Theme.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// Colours

kv_color_scheme Color_Schemes[kv_scheme_count] = {};

int32_t Theme_Default_Scheme = 0;
int32_t Theme_Font_Size = 14;
int32_t Theme_Glyph_Spacing = 10;
int32_t Theme_Font_Quality = 2;

bool operator==(const kv_color_set& a, const kv_color_set& b)
{
    return std::memcmp(&a, &b, sizeof(kv_color_set)) == 0;
}

namespace {

uint32_t Channel(kv_color c, int shift) { return (c >> shift) & 0xFFu; }

kv_color With_Alpha(kv_color c, uint32_t alpha) { return (c & 0x00FFFFFFu) | (alpha << 24); }

void Scale_Set(kv_color_set& set, const kv_color_set& from, int32_t percent, bool border)
{
    set.band1_top = Color_Scale(from.band1_top, percent);
    set.band1_bottom = Color_Scale(from.band1_bottom, percent);
    set.band2_top = Color_Scale(from.band2_top, percent);
    set.band2_bottom = Color_Scale(from.band2_bottom, percent);
    if (border)
        set.border = Color_Scale(from.border, percent);
}

void Set_Bands(kv_color_set& set, kv_color b1t, kv_color b1b, kv_color b2t, kv_color b2b)
{
    set.band1_top = b1t;
    set.band1_bottom = b1b;
    set.band2_top = b2t;
    set.band2_bottom = b2b;
}

// The disabled look: the scheme's bar set with a see-through border and a
// faded text.
void Disabled_Treatment(kv_color_scheme& scheme, uint32_t border_alpha)
{
    kv_color_set& set = scheme.sets[kv_set_disabled];
    set = scheme.sets[kv_set_bar];
    set.border = With_Alpha(set.border, border_alpha);
    set.text = Color_Blend(set.text, set.band2_bottom, 192, 256);
}

// Runs when the program starts, before any window exists.
const bool theme_initialised = (Theme_Init(), true);

} // namespace

void Scheme_Set_Defaults(kv_color_scheme& scheme)
{
    kv_color_set base;
    base.fill_kind = kv_fill_two_bands;
    Set_Bands(base, 0xFFF5F5F5, 0xFFC8C8C8, 0xFFBEBEBE, 0xFF787878);
    base.border = 0xFFA0A0A0;
    base.inner_border = 0x00000000;
    base.text = 0xFF202020;
    for (int i = kv_set_bar; i <= kv_set_disabled; ++i)
        scheme.sets[i] = base;
    scheme.sets[kv_set_plain] = base;
    scheme.sets[kv_set_plain].fill_kind = kv_fill_gradient;
}

void Theme_Init()
{
    (void)theme_initialised;
    for (kv_color_scheme& scheme : Color_Schemes)
        Scheme_Set_Defaults(scheme);

    // 0: grey
    {
        kv_color_scheme& s = Color_Schemes[0];
        s.sets[kv_set_normal].inner_border = 0xFFFFFFFF;
        kv_color_set& hot = s.sets[kv_set_hot];
        Set_Bands(hot, 0xFFFFFFFF, 0xFFDCDCDC, 0xFFD2D2D2, 0xFFAAAAAA);
        hot.border = 0xFFA0A0A0;
        hot.inner_border = 0xFFFFFFFF;
        hot.text = 0xFF202020;
        kv_color_set& pressed = s.sets[kv_set_pressed];
        Set_Bands(pressed, 0xFFBEBEBE, 0xFFB4B4B4, 0xFFAFAFAF, 0xFFA0A0A0);
        pressed.border = 0xFF8C8C8C;
        pressed.text = 0xFF202020;
        kv_color_set& disabled = s.sets[kv_set_disabled];
        disabled.border = With_Alpha(disabled.border, 0x40);
        disabled.text = Color_Blend(disabled.text, disabled.band2_bottom, 192, 256);
    }
    // 1: blue
    {
        kv_color_scheme& s = Color_Schemes[1];
        kv_color_set& bar = s.sets[kv_set_bar];
        Set_Bands(bar, 0xFFFFF2D2, 0xFFF2E1C7, 0xFFECDBC2, 0xFFFBECCF);
        bar.border = Color_Scale(bar.band2_top, 90);
        bar.text = 0xFF800000;
        s.sets[kv_set_plain] = bar;
        s.sets[kv_set_plain].band1_bottom = 0xFFDFC8A4;
        kv_color_set& normal = s.sets[kv_set_normal];
        Scale_Set(normal, bar, 95, true);
        normal.text = bar.text;
        kv_color_set& hot = s.sets[kv_set_hot];
        Set_Bands(hot, 0xFFFFF3DC, 0xFFEEE3D9, 0xFFEEDACA, 0xFFFFF6E1);
        hot.border = Color_Scale(bar.border, 80);
        hot.text = bar.text;
        kv_color_set& pressed = s.sets[kv_set_pressed];
        Scale_Set(pressed, bar, 87, false);
        pressed.border = Color_Scale(pressed.band1_bottom, 70);
        pressed.text = bar.text;
        Disabled_Treatment(s, 0x80);
    }
    // 2: green
    {
        kv_color_scheme& s = Color_Schemes[2];
        kv_color_set& bar = s.sets[kv_set_bar];
        Set_Bands(bar, 0xFFDEFFE3, 0xFF7EC180, 0xFF5EC461, 0xFFA7DFAF);
        bar.border = Color_Scale(bar.band1_bottom, 90);
        bar.text = 0xFF202D20;
        s.sets[kv_set_plain] = bar;
        s.sets[kv_set_plain].band1_bottom = bar.band2_bottom;
        kv_color_set& normal = s.sets[kv_set_normal];
        Scale_Set(normal, bar, 95, true);
        normal.text = bar.text;
        kv_color_set& hot = s.sets[kv_set_hot];
        Set_Bands(hot, 0xFFE7FFEC, 0xFF8CD78E, 0xFF65D469, 0xFFAFEAB8);
        hot.border = Color_Scale(hot.band1_bottom, 80);
        hot.text = bar.text;
        kv_color_set& pressed = s.sets[kv_set_pressed];
        Scale_Set(pressed, bar, 80, false);
        pressed.border = Color_Scale(pressed.band1_bottom, 70);
        pressed.text = bar.text;
        Disabled_Treatment(s, 0x80);
    }
    // 3: flat
    {
        kv_color_scheme& s = Color_Schemes[3];
        kv_color_set& bar = s.sets[kv_set_bar];
        bar.fill_kind = kv_fill_gradient;
        bar.band1_top = 0xFF7DE3FF;
        bar.band2_bottom = 0xFF00B8FC;
        bar.border = Color_Scale(0xFF00B8FC, 70);
        s.sets[kv_set_plain] = bar;
        kv_color_set& normal = s.sets[kv_set_normal];
        normal.fill_kind = kv_fill_none;
        normal.border = 0x00000000;
        normal.text = 0xFF000000;
        kv_color_set& hot = s.sets[kv_set_hot];
        hot.fill_kind = kv_fill_gradient;
        hot.band1_top = 0xFF7DE3FF;
        hot.band2_bottom = 0xFF00B8FC;
        hot.border = Color_Scale(0xFF00B8FC, 70);
        hot.text = 0xFF000000;
        kv_color_set& pressed = s.sets[kv_set_pressed];
        pressed.fill_kind = kv_fill_gradient;
        pressed.band1_top = 0xFF547091;
        pressed.band2_bottom = 0xFF7297C4;
        pressed.border = Color_Scale(0xFF7297C4, 50);
        pressed.text = 0xFF000000;
        kv_color_set& disabled = s.sets[kv_set_disabled];
        disabled.fill_kind = kv_fill_none;
        disabled.border = 0x00000000;
        disabled.text = 0xFF808080;
    }
    // 4 and 5 keep the defaults.
}

namespace {

// The addressed set, or nullptr for an unknown kind. Out-of-range indexes
// are clamped rather than read past the table.
kv_color_set* Scheme_Slot(int32_t scheme, kv_color_kind kind, int32_t state)
{
    kv_color_scheme& s = Color_Schemes[std::clamp(scheme, 0, kv_scheme_count - 1)];
    switch (kind) {
    case kv_kind_plain:
        return &s.sets[kv_set_plain];
    case kv_kind_bar:
        return &s.sets[kv_set_bar];
    case kv_kind_button:
        return &s.sets[kv_set_normal + std::clamp(state, 0, 3)];
    default:
        return nullptr;
    }
}

} // namespace

void Scheme_Get_Colors(kv_color_set& set, int32_t scheme, kv_color_kind kind, int32_t state)
{
    if (const kv_color_set* slot = Scheme_Slot(scheme, kind, state))
        set = *slot;
}

void Scheme_Set_Colors(const kv_color_set& set, int32_t scheme, kv_color_kind kind, int32_t state)
{
    if (kv_color_set* slot = Scheme_Slot(scheme, kind, state))
        *slot = set;
}

kv_color fromQColor(const QColor& color)
{
    const QRgb rgb = color.rgba();
    return static_cast<kv_color>(qRed(rgb)) | static_cast<kv_color>(qGreen(rgb)) << 8
        | static_cast<kv_color>(qBlue(rgb)) << 16 | static_cast<kv_color>(qAlpha(rgb)) << 24;
}

kv_color Color_To_RGB(uint32_t toolkit_color)
{
    if ((toolkit_color & 0xFF000000u) != 0x80000000u)
        return toolkit_color & 0x00FFFFFFu;
    // System colours: the toolkit's index of the colour, read from the palette.
    QPalette::ColorRole role = QPalette::Window;
    switch (toolkit_color & 0xFFu) {
    case 4: role = QPalette::Window; break;           // menu
    case 5: role = QPalette::Base; break;             // window
    case 7: role = QPalette::WindowText; break;       // menu text
    case 8: role = QPalette::WindowText; break;       // window text
    case 13: role = QPalette::Highlight; break;       // highlight
    case 14: role = QPalette::HighlightedText; break; // highlight text
    case 15: role = QPalette::Button; break;          // button face
    case 16: role = QPalette::Dark; break;            // button shadow
    case 17: role = QPalette::PlaceholderText; break; // grey text
    case 18: role = QPalette::ButtonText; break;      // button text
    case 20: role = QPalette::Light; break;           // button highlight
    case 21: role = QPalette::Shadow; break;          // 3D dark shadow
    case 22: role = QPalette::Midlight; break;        // 3D light
    case 23: role = QPalette::ToolTipText; break;     // info text
    case 24: role = QPalette::ToolTipBase; break;     // info background
    default: break;
    }
    return fromQColor(QGuiApplication::palette().color(QPalette::Active, role)) & 0x00FFFFFFu;
}

kv_color Color_Scale(kv_color c, int32_t percent)
{
    kv_color result = c & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int64_t v = static_cast<int64_t>(Channel(c, shift)) * percent / 100;
        result |= static_cast<kv_color>(std::clamp<int64_t>(v, 0, 255)) << shift;
    }
    return result;
}

kv_color Color_Blend(kv_color a, kv_color b, int32_t n, int32_t d)
{
    assert(d > 0);
    if (d <= 0)
        return a;
    kv_color result = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const int64_t v = (static_cast<int64_t>(Channel(a, shift)) * (d - n)
                           + static_cast<int64_t>(Channel(b, shift)) * n) / d;
        result |= (static_cast<kv_color>(v) & 0xFFu) << shift;
    }
    return result;
}

kv_color Color_Blend_Real(kv_color a, kv_color b, double t)
{
    // A fraction a shade outside 0..1 (a stale height) must not wrap into a
    // wild colour.
    const long double f = std::isnan(t) ? 0.0L : std::clamp<long double>(t, 0.0L, 1.0L);
    kv_color result = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const long double v = Channel(a, shift) * (1.0L - f) + Channel(b, shift) * f;
        const long double r = std::clamp<long double>(std::nearbyint(v), 0.0L, 255.0L);
        result |= static_cast<kv_color>(r) << shift;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Gradient

void kv_gradient::SetColor1(kv_color c)
{
    if (c == color1)
        return;
    color1 = c;
    if (OnChange)
        OnChange(this);
}

void kv_gradient::SetColor2(kv_color c)
{
    if (c == color2)
        return;
    color2 = c;
    if (OnChange)
        OnChange(this);
}

QLinearGradient kv_gradient::CreateScanner(int left, int top, int right, int bottom) const
{
    const double w = static_cast<double>(right) - left;
    const double h = static_cast<double>(bottom) - top;
    const auto at = [](int origin, double size, float percent) {
        return static_cast<float>(origin + std::nearbyint(size * percent / 100.0));
    };
    // Pixel centres lie on whole coordinates here and on .5 in Qt.
    const QPointF start(at(left, w, start_x) + 0.5, at(top, h, start_y) + 0.5);
    const QPointF end(at(left, w, end_x) + 0.5, at(top, h, end_y) + 0.5);
    QLinearGradient gradient(start, end);
    gradient.setSpread(QGradient::PadSpread);
    gradient.setColorAt(0, toQColor(color1));
    gradient.setColorAt(1, toQColor(color2));
    return gradient;
}

// ---------------------------------------------------------------------------
// Style

int32_t Font_Full_Height(int32_t points)
{
    // MulDiv(points, 96, 72), rounded to the nearest.
    const int64_t scaled = static_cast<int64_t>(points) * 96;
    const int64_t half = scaled >= 0 ? 36 : -36;
    return static_cast<int32_t>((scaled + half) / 72);
}

int Font_Pixel_Size_For_Height(const QFont& font, int32_t full_height)
{
    constexpr int probe = 200;
    QFont big(font);
    big.setPixelSize(probe);
    const QFontMetricsF fm(big);
    const qreal height = fm.ascent() + fm.descent();
    if (full_height <= 0 || height <= 0)
        return 1;
    return std::max(1, static_cast<int>(std::nearbyint(full_height * probe / height)));
}

kv_style_def::kv_style_def()
{
    BeginUpdate();
    split = 470;
    SetCorners(kv_corner_round, kv_corner_round, kv_corner_round, kv_corner_round);
    radius = 5;
    font_.setFamily(QStringLiteral("Arial"));
    font_size_ = Theme_Font_Size;
    font_quality = Theme_Font_Quality;
    LoadColors(1, kv_kind_plain, 0);
    EndUpdate();
}

void kv_style_def::BeginUpdate() { ++update_count_; }

void kv_style_def::EndUpdate()
{
    if (update_count_ > 0)
        --update_count_;
    if (update_count_ == 0)
        Changed();
}

void kv_style_def::Changed()
{
    if (update_count_ == 0 && OnChange)
        OnChange(this);
}

void kv_style_def::SetCorners(kv_corner_shape top_left, kv_corner_shape top_right,
                              kv_corner_shape bottom_left, kv_corner_shape bottom_right)
{
    corners[0] = top_left;
    corners[1] = top_right;
    corners[2] = bottom_left;
    corners[3] = bottom_right;
    Changed();
}

namespace {

template <typename T>
void Set_Field(kv_style_def& style, T& field, T value)
{
    if (field == value)
        return;
    field = value;
    style.Changed();
}

} // namespace

void kv_style_def::SetRadius(int32_t value) { Set_Field(*this, radius, value); }
void kv_style_def::SetFillKind(kv_fill_kind value) { Set_Field(*this, colors.fill_kind, value); }
void kv_style_def::SetBand1Top(kv_color value) { Set_Field(*this, colors.band1_top, value); }
void kv_style_def::SetBand1Bottom(kv_color value) { Set_Field(*this, colors.band1_bottom, value); }
void kv_style_def::SetBand2Top(kv_color value) { Set_Field(*this, colors.band2_top, value); }
void kv_style_def::SetBand2Bottom(kv_color value) { Set_Field(*this, colors.band2_bottom, value); }
void kv_style_def::SetBorderColor(kv_color value) { Set_Field(*this, colors.border, value); }
void kv_style_def::SetTextColor(kv_color value) { Set_Field(*this, colors.text, value); }
void kv_style_def::SetSplit(int64_t value) { Set_Field(*this, split, value); }
void kv_style_def::SetFontQuality(int32_t value) { Set_Field(*this, font_quality, value); }

void kv_style_def::LoadColors(int32_t scheme, kv_color_kind kind, int32_t state)
{
    Scheme_Get_Colors(colors, scheme, kind, state);
    Changed();
}

void kv_style_def::FontChanged()
{
    paint_pixel_size_ = 0;
    Changed();
}

void kv_style_def::SetFont(const QFont& font)
{
    font_ = font;
    FontChanged();
}

void kv_style_def::SetFontName(const QString& family)
{
    font_.setFamily(family);
    FontChanged();
}

void kv_style_def::SetFontSize(int32_t points)
{
    font_size_ = points;
    FontChanged();
}

void kv_style_def::SetFontBold(bool bold)
{
    font_.setBold(bold);
    FontChanged();
}

int32_t kv_style_def::CornerOptions() const
{
    // Bits per corner (top-left, top-right, bottom-left, bottom-right).
    static constexpr int32_t bevel[4] = {16, 32, 128, 64};
    static constexpr int32_t square[4] = {1, 2, 8, 4};
    int32_t options = 0;
    for (int i = 0; i < 4; ++i) {
        if (corners[i] == kv_corner_bevel)
            options |= bevel[i];
        else if (corners[i] == kv_corner_square)
            options |= square[i];
    }
    return options;
}

QFont kv_style_def::PaintFont() const
{
    QFont font(font_);
    if (paint_pixel_size_ == 0)
        paint_pixel_size_ = Font_Pixel_Size_For_Height(font_, std::abs(Font_Full_Height(font_size_)));
    font.setPixelSize(paint_pixel_size_);
    font.setStyleStrategy(font_quality == 0 ? QFont::PreferDefault
                                            : QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

void kv_style_def::ApplyFont(QPainter& painter) const
{
    painter.setFont(PaintFont());
    painter.setRenderHint(QPainter::TextAntialiasing, font_quality != 0);
}

// ---------------------------------------------------------------------------
// The painter

namespace {

constexpr qreal kSqrt2Less1 = 0.41421356237309515; // sqrt(2) - 1

// A rounded rectangle through the pixel centres `q` (Qt coordinates), corners
// top-left, top-right, bottom-left, bottom-right, radius clamped per axis.
void Add_Shape(QPainterPath& path, const QRectF& q, qreal radius, const kv_corner_shape corners[4])
{
    const qreal rx = std::max<qreal>(0, std::min(radius, q.width() / 2));
    const qreal ry = std::max<qreal>(0, std::min(radius, q.height() / 2));
    const qreal x1 = q.left(), y1 = q.top(), x2 = q.right(), y2 = q.bottom();
    const auto shape = [&](int i) {
        const kv_corner_shape s = corners[i];
        if (rx <= 0 || ry <= 0)
            return kv_corner_square;
        return s == kv_corner_bevel || s == kv_corner_square ? s : kv_corner_round;
    };
    const kv_corner_shape tl = shape(0), tr = shape(1), bl = shape(2), br = shape(3);

    path.moveTo(tl == kv_corner_square ? x1 : x1 + rx, y1);
    // top-right
    if (tr == kv_corner_square)
        path.lineTo(x2, y1);
    else if (tr == kv_corner_bevel) {
        path.lineTo(x2 - rx, y1);
        path.lineTo(x2, y1 + ry);
    } else
        path.arcTo(x2 - 2 * rx, y1, 2 * rx, 2 * ry, 90, -90);
    // bottom-right
    if (br == kv_corner_square)
        path.lineTo(x2, y2);
    else if (br == kv_corner_bevel) {
        path.lineTo(x2, y2 - ry);
        path.lineTo(x2 - rx, y2);
    } else
        path.arcTo(x2 - 2 * rx, y2 - 2 * ry, 2 * rx, 2 * ry, 0, -90);
    // bottom-left
    if (bl == kv_corner_square)
        path.lineTo(x1, y2);
    else if (bl == kv_corner_bevel) {
        path.lineTo(x1 + rx, y2);
        path.lineTo(x1, y2 - ry);
    } else
        path.arcTo(x1, y2 - 2 * ry, 2 * rx, 2 * ry, 270, -90);
    // top-left
    if (tl == kv_corner_square)
        path.lineTo(x1, y1);
    else if (tl == kv_corner_bevel) {
        path.lineTo(x1, y1 + ry);
        path.lineTo(x1 + rx, y1);
    } else
        path.arcTo(x1, y1, 2 * rx, 2 * ry, 180, -90);
    path.closeSubpath();
}

// The one-pixel border of the outline `q`: the outline grown and shrunk by
// half a pixel, the radius widened and narrowed as the graphics library does.
// The inner edge bounds the fill; it is empty when the outline is too thin
// to have one.
struct Ring {
    QPainterPath outer; // the outer edge alone: border and fill together
    QPainterPath inner; // the inner edge alone
    QPainterPath ring;  // outer minus inner (odd-even)
};

Ring Make_Ring(const QRectF& q, qreal radius, const kv_corner_shape corners[4])
{
    Ring r;
    Add_Shape(r.outer, q.adjusted(-0.5, -0.5, 0.5, 0.5), radius + kSqrt2Less1, corners);
    if (q.width() > 1 && q.height() > 1)
        Add_Shape(r.inner, q.adjusted(0.5, 0.5, -0.5, -0.5), std::max<qreal>(0, radius - kSqrt2Less1), corners);
    r.ring = r.outer;
    r.ring.addPath(r.inner);
    r.ring.setFillRule(Qt::OddEvenFill);
    return r;
}

// A brush of one colour. Qt fills a half-transparent solid colour several
// times slower than a gradient, so such a colour goes as a flat gradient.
QBrush Flat_Brush(kv_color color)
{
    if ((color >> 24) == 0xFF)
        return QBrush(toQColor(color));
    QLinearGradient flat(0, 0, 0, 1);
    flat.setColorAt(0, toQColor(color));
    flat.setColorAt(1, toQColor(color));
    return QBrush(flat);
}

// Two layers reused from paint to paint (GUI thread only).
struct Layers {
    QImage fill, border;

    void Ensure(QSize size, qreal dpr)
    {
        const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)),
                           static_cast<int>(std::ceil(size.height() * dpr)));
        for (QImage* image : {&fill, &border}) {
            if (image->width() < pixels.width() || image->height() < pixels.height())
                *image = QImage(pixels.expandedTo(image->size()), QImage::Format_ARGB32_Premultiplied);
            image->setDevicePixelRatio(dpr);
        }
    }
};

Layers& Paint_Layers()
{
    static Layers layers;
    return layers;
}

// What one call paints, worked out once.
struct Shape_Plan {
    const kv_color_set* set;
    int left, top, right, bottom; // R: the outermost pixels
    int boundary;                 // where band 1 ends and band 2 begins (fill kind 2)
    bool two_bands;
    bool band2;                   // fill kind 2 with a split below 1000
    QPainterPath fill;            // the fill's outline (the ring's inner edge under a border)
    QPainterPath outer;           // the border's outer edge (empty without a border)
    QPainterPath ring;            // the border alone
};

// Fills `plan` into `p` (whose clip is already set) as the bands say.
void Paint_Fill(QPainter& p, const Shape_Plan& plan, const QRect& area)
{
    const kv_color_set& c = *plan.set;
    kv_gradient gradient;
    if (!plan.two_bands) {
        gradient.color1 = c.band1_top;
        gradient.color2 = c.band2_bottom;
        p.setClipRect(area);
        p.fillPath(plan.fill, gradient.CreateScanner(plan.left, plan.top, plan.right, plan.bottom));
        return;
    }
    // Band 1 above the boundary row, band 2 from it down; whole rows, so the
    // two fills never overlap. A band without height is left out.
    const int band2_top = plan.band2 ? plan.boundary : plan.bottom + 1;
    if (band2_top > area.top()) {
        const QRect band = area & QRect(QPoint(area.left(), area.top()), QPoint(area.right(), band2_top - 1));
        if (!band.isEmpty()) {
            gradient.color1 = c.band1_top;
            gradient.color2 = c.band1_bottom;
            p.setClipRect(band);
            const int end = plan.boundary > plan.top ? plan.boundary : plan.bottom;
            p.fillPath(plan.fill, gradient.CreateScanner(plan.left, plan.top, plan.right, end));
        }
    }
    if (plan.band2) {
        const QRect band = area & QRect(QPoint(area.left(), plan.boundary), QPoint(area.right(), area.bottom()));
        if (!band.isEmpty()) {
            gradient.color1 = c.band2_top;
            gradient.color2 = c.band2_bottom;
            p.setClipRect(band);
            p.fillPath(plan.fill, gradient.CreateScanner(plan.left, plan.boundary, plan.right, plan.bottom));
        }
    }
}

// Fill and border inside `box` through two layers whose coverages are added,
// then blended over the image: for fills that are not opaque, where putting
// the fill in place of the border would lose what lies beneath.
void Paint_Layered(QPainter& target, const Shape_Plan& plan, const QRect& box, qreal dpr)
{
    Layers& layers = Paint_Layers();
    layers.Ensure(box.size(), dpr);
    const QRect local(QPoint(0, 0), box.size());
    {
        QPainter pa(&layers.fill);
        pa.setCompositionMode(QPainter::CompositionMode_Source);
        pa.fillRect(local, Qt::transparent);
        pa.setCompositionMode(QPainter::CompositionMode_SourceOver);
        pa.setRenderHint(QPainter::Antialiasing);
        pa.translate(-box.x(), -box.y());
        Paint_Fill(pa, plan, box);

        QPainter pb(&layers.border);
        pb.setCompositionMode(QPainter::CompositionMode_Source);
        pb.fillRect(local, Qt::transparent);
        pb.setCompositionMode(QPainter::CompositionMode_SourceOver);
        pb.setRenderHint(QPainter::Antialiasing);
        pb.translate(-box.x(), -box.y());
        pb.setClipRect(box);
        pb.fillPath(plan.ring, Flat_Brush(plan.set->border));
        pb.end();

        pa.resetTransform();
        pa.setClipping(false);
        pa.setCompositionMode(QPainter::CompositionMode_Plus);
        const QRectF source(0, 0, box.width() * dpr, box.height() * dpr);
        pa.drawImage(QRectF(local), layers.border, source);
    }
    const QRectF source(0, 0, box.width() * dpr, box.height() * dpr);
    target.setClipping(false);
    target.drawImage(QRectF(box), layers.fill, source);
}

// The paths of one shape, kept for the next paint of the same shape: the
// controls repaint the same rectangles over and over.
struct Shape_Geometry {
    QRect rect;
    int32_t radius = 0;
    kv_corner_shape corners[4] = {};
    bool has_outline = false, has_ring = false, has_inner_ring = false;
    QPainterPath outline;    // through the pixel centres of the outermost pixels
    Ring ring;               // the one-pixel border
    QPainterPath inner_ring; // the inner border
    QRect border_area_for;   // the area `border_area` was worked out for
    QRegion border_area;

    bool Matches(const QRect& r, int32_t rad, const kv_corner_shape c[4]) const
    {
        return rect == r && radius == rad && std::equal(c, c + 4, corners);
    }
    QRectF Centres() const { return QRectF(rect.left() + 0.5, rect.top() + 0.5, rect.width() - 1, rect.height() - 1); }
    const QPainterPath& Outline()
    {
        if (!has_outline) {
            Add_Shape(outline, Centres(), radius, corners);
            has_outline = true;
        }
        return outline;
    }
    const Ring& Border()
    {
        if (!has_ring) {
            ring = Make_Ring(Centres(), radius, corners);
            has_ring = true;
        }
        return ring;
    }
    // `area` without the inside that the fill covers whole.
    const QRegion& Border_Area(const QRect& area)
    {
        if (border_area_for != area) {
            border_area = QRegion(area);
            const qreal inner_r = std::max<qreal>(0, radius - kSqrt2Less1);
            const int k = static_cast<int>(std::ceil(inner_r)) + 1;
            const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
            if (r - l > 2 * k + 2 && b - t > 2 * k + 2) {
                border_area -= QRect(QPoint(l + 1, t + 1 + k), QPoint(r - 1, b - 1 - k));
                border_area -= QRect(QPoint(l + 1 + k, t + 1), QPoint(r - 1 - k, b - 1));
            }
            border_area_for = area;
        }
        return border_area;
    }
    const QPainterPath& Inner_Ring()
    {
        if (!has_inner_ring) {
            const qreal edge_r = std::max<qreal>(0, radius - 2 * kSqrt2Less1);
            inner_ring = Make_Ring(Centres().adjusted(1, 1, -1, -1), edge_r, corners).ring;
            has_inner_ring = true;
        }
        return inner_ring;
    }
};

Shape_Geometry& Geometry_For(const QRect& rect, int32_t radius, const kv_corner_shape corners[4])
{
    static Shape_Geometry cache[16];
    static int next = 0;
    for (Shape_Geometry& g : cache)
        if (g.Matches(rect, radius, corners))
            return g;
    Shape_Geometry& g = cache[next];
    next = (next + 1) % std::size(cache);
    g = Shape_Geometry();
    g.rect = rect;
    g.radius = radius;
    std::copy(corners, corners + 4, g.corners);
    return g;
}

// Paints the style's shape over `rect` with `p`, whose coordinates are those
// of the image the shape is meant for, inside `area`.
void Paint_Shape(QPainter& p, const kv_style_def& style, const QRect& rect, const QRect& area, qreal dpr)
{
    const kv_color_set& c = style.colors;
    Shape_Plan plan;
    plan.set = &c;
    plan.left = rect.left();
    plan.top = rect.top();
    plan.right = rect.right();
    plan.bottom = rect.bottom();
    const int w = plan.right - plan.left;
    const int h = plan.bottom - plan.top;
    plan.two_bands = c.fill_kind == kv_fill_two_bands;
    // The split row counts from the bitmap's top, not from the shape's.
    const int64_t boundary = static_cast<int64_t>(h) * style.split / 1000;
    plan.boundary = static_cast<int>(std::clamp<int64_t>(boundary, INT32_MIN / 2, INT32_MAX / 2));
    plan.band2 = plan.two_bands && style.split < 1000;

    Shape_Geometry& geometry = Geometry_For(rect, style.radius, style.corners);
    const bool has_border = (c.border >> 24) != 0;
    if (has_border) {
        const Ring& ring = geometry.Border();
        plan.outer = ring.outer;
        plan.ring = ring.ring;
        plan.fill = ring.inner;
    } else {
        plan.fill = geometry.Outline();
    }

    p.setRenderHint(QPainter::Antialiasing);

    // The border knocks the fill out beneath it: where both share a pixel,
    // their coverages add up instead of the border blending over the fill
    // (which shows as a seam, and with half-transparent borders everywhere).
    const auto opaque = [](kv_color color) { return (color >> 24) == 0xFF; };
    const bool opaque_fill = plan.two_bands
        ? opaque(c.band1_top) && opaque(c.band1_bottom) && (!plan.band2 || (opaque(c.band2_top) && opaque(c.band2_bottom)))
        : opaque(c.band1_top) && opaque(c.band2_bottom);
    // Along a bevel both edges of the border cross the same pixels, where
    // only the layers add up exactly.
    bool bevel = false;
    for (kv_corner_shape corner : style.corners)
        bevel = bevel || (corner == kv_corner_bevel && style.radius > 0);
    if (!has_border) {
        Paint_Fill(p, plan, area);
    } else if (opaque_fill && !bevel) {
        // The whole shape in the border colour, then the opaque fill put in
        // place of it by its coverage: at the fill's edge that leaves fill
        // times its coverage plus border times the rest, the sum above.
        // Deep inside, the fill replaces the border colour whole anyway, so a
        // large shape leaves that part out (on a small one the clip costs
        // more than it saves).
        if (static_cast<int64_t>(area.width()) * area.height() > 32768)
            p.setClipRegion(geometry.Border_Area(area));
        else
            p.setClipRect(area);
        p.fillPath(plan.outer, Flat_Brush(c.border));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        Paint_Fill(p, plan, area);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        Paint_Layered(p, plan, area, dpr);
    }

    // The inner border: a one-pixel outline along the inner edge of a
    // two-pixel border, blended over fill and border.
    if ((c.inner_border >> 24) != 0 && w > 2 && h > 2) {
        p.setClipRect(area);
        p.fillPath(geometry.Inner_Ring(), Flat_Brush(c.inner_border));
    }
}

// Finished small shapes, kept for the next paint of the same look: controls
// go back and forth between a few looks (normal, hot, pressed), and
// composing a finished picture costs a fraction of painting it.
struct Look_Key {
    kv_color_set colors;
    int32_t radius = 0;
    kv_corner_shape corners[4] = {};
    int64_t split = 0;
    QSize size;
    int top = 0; // the band split counts from the image's top
    qreal dpr = 1;

    bool operator==(const Look_Key& o) const
    {
        return colors == o.colors && radius == o.radius && std::equal(corners, corners + 4, o.corners)
            && split == o.split && size == o.size && top == o.top && dpr == o.dpr;
    }
};

struct Cached_Look {
    Look_Key key;
    QImage image;
};

constexpr int64_t kCachedLookPixels = 256 * 256;

const QImage& Finished_Look(const kv_style_def& style, const QRect& rect, qreal dpr)
{
    static Cached_Look cache[16];
    static int next = 0;
    Look_Key key;
    key.colors = style.colors;
    key.radius = style.radius;
    std::copy(style.corners, style.corners + 4, key.corners);
    key.split = style.split;
    key.size = rect.size();
    key.top = rect.top();
    key.dpr = dpr;
    for (const Cached_Look& look : cache)
        if (!look.image.isNull() && look.key == key)
            return look.image;
    Cached_Look& look = cache[next];
    next = (next + 1) % std::size(cache);
    look.key = key;
    const QSize pixels(static_cast<int>(std::ceil(rect.width() * dpr)), static_cast<int>(std::ceil(rect.height() * dpr)));
    if (look.image.size() != pixels)
        look.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    look.image.setDevicePixelRatio(dpr);
    look.image.fill(Qt::transparent);
    QPainter p(&look.image);
    p.translate(-rect.left(), -rect.top());
    Paint_Shape(p, style, rect, rect, dpr);
    return look.image;
}

} // namespace

void Style_Paint(const kv_style_def& style, QImage& image, const QRect& rect, const QRect& clip)
{
    const kv_color_set& c = style.colors;
    if (c.fill_kind != kv_fill_gradient && c.fill_kind != kv_fill_two_bands)
        return;
    if (rect.width() <= 0 || rect.height() <= 0 || image.isNull())
        return;
    const qreal dpr = image.devicePixelRatio();
    QRect area = rect & QRect(QPoint(0, 0), image.deviceIndependentSize().toSize());
    if (!clip.isNull())
        area &= clip;
    if (area.isEmpty())
        return;

    QPainter p(&image);
    if (static_cast<int64_t>(rect.width()) * rect.height() <= kCachedLookPixels) {
        const QImage& look = Finished_Look(style, rect, dpr);
        p.setClipRect(area);
        p.drawImage(rect.topLeft(), look);
        return;
    }
    Paint_Shape(p, style, rect, area, dpr);
}
