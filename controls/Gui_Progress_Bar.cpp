/*
 * Draws a progress bar into the control's off-screen buffer: a background shape, a bar whose width
 * follows the position, and the percentage centred on top. Three free functions work out the bar
 * width, the percent text and the text position from plain numbers. The widget's methods feed them
 * its stored position, minimum and maximum. SetParams only invalidates, while SetPosition repaints
 * at once, and both clamp the position into the range before DrawContent reads it.
 */
#include "Gui_Progress_Bar.h"

#include "Basic.h"
#include "Gui_Controls_Helpers.h"
#include "string_utils.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

int32_t Progress_Bar_Width(double position, double minimum, double maximum, int32_t client_width,
                           int32_t radius)
{
    // A reversed or empty range or a non-finite position gives no bar; the negated comparison also
    // catches NaN bounds.
    if (!(maximum > minimum) || !std::isfinite(position))
        return 0;
    // Example: position 42 in 0..100 on a 200-pixel client maps to 84.
    const double mapped = MapLinear(position, minimum, maximum, 0, std::max(client_width, 0));
    const auto width = static_cast<int32_t>(RoundHalfEven(mapped));
    if (width <= 0)
        return 0;
    // A visible bar is widened so its rounded corners fit: width 3 with radius 5 becomes 10.
    return std::max(width, 2 * radius);
}

QString Progress_Percent_Text(double position, double minimum, double maximum)
{
    // An empty range would divide 0 by 0.
    double percent = 0;
    if (maximum > minimum && std::isfinite(position))
        percent = (position - minimum) / (maximum - minimum) * 100;
    return QString::fromStdString(RealToStrW(0, 1, percent)) + QLatin1Char('%');
}

QPoint Progress_Text_Pos(int32_t cw, int32_t ch, int32_t tw, int32_t th)
{
    // Example: cw 100, tw 40 gives x 30; ch 20, th 14 gives y 3, plus 1 makes 4.
    return QPoint((cw - tw) / 2, (ch - th) / 2 + 1);
}

kv_progress_bar::kv_progress_bar(QWidget* parent)
    : kv_graphic_control(parent)
{
    bar_style_.SetFillKind(kv_fill_two_bands);
    bar_style_.SetSplit(500);
    bar_style_.SetBand1Top(0xFFDEFFE3);
    bar_style_.SetBand1Bottom(0xFF2DC132);
    bar_style_.SetBand2Top(0xFF38AC3C);
    bar_style_.SetBand2Bottom(0xFF8ADF97);
    bar_style_.SetBorderColor(Color_Scale(0xFF2DC132, 90));
    bar_style_.SetTextColor(0xFF202D20);
    bar_style_.SetCorners(kv_corner_round, kv_corner_round, kv_corner_round, kv_corner_round);
    bar_style_.SetRadius(5);
    bar_style_.SetFontBold(true);

    background_style_.SetFillKind(kv_fill_gradient);
    background_style_.SetSplit(470);
    background_style_.SetBand1Top(0xFFF2FFE7);
    background_style_.SetBand2Bottom(0xFFF2FFE7);
    background_style_.SetBorderColor(0xFF647E62);
    background_style_.SetCorners(kv_corner_round, kv_corner_round, kv_corner_round, kv_corner_round);
    background_style_.SetRadius(5);

    // The fields start at 0, so this call is stored only because the maximum 100 differs.
    SetParams(0, 0, 100);
}

kv_progress_bar* kv_progress_bar::Replace(QWidget* designed)
{
    auto* bar = new kv_progress_bar(designed ? designed->parentWidget() : nullptr);
    if (!designed)
        return bar;
    // Properties are copied while the designed widget still exists to read.
    Control_Copy_Props(designed, bar);
    delete designed;
    return bar;
}

void kv_progress_bar::SetParams(int64_t position, int64_t minimum, int64_t maximum)
{
    const double pos = static_cast<double>(position);
    const double min = static_cast<double>(minimum);
    const double max = static_cast<double>(maximum);
    if (pos == position_ && min == minimum_ && max == maximum_)
        return;
    minimum_ = min;
    // A maximum below the minimum collapses the range: SetParams(5, 10, 3) stores 10..10 at
    // position 10.
    maximum_ = std::max(max, min);
    position_ = std::clamp(pos, minimum_, maximum_);
    Invalidate();
}

void kv_progress_bar::SetPosition(double value)
{
    // A NaN would pass every comparison and reach the rounding.
    const double pos = std::isfinite(value) ? std::clamp(value, minimum_, maximum_) : minimum_;
    if (pos == position_)
        return;
    position_ = pos;
    // Repaints now, unlike SetParams, which waits for the next paint.
    RepaintNow();
}

int32_t kv_progress_bar::BarWidth() const
{
    return Progress_Bar_Width(position_, minimum_, maximum_, width(), bar_style_.radius);
}

QString kv_progress_bar::PercentText() const
{
    return Progress_Percent_Text(position_, minimum_, maximum_);
}

void kv_progress_bar::DrawContent()
{
    kv_graphic_control::DrawContent();
    QImage& image = Buffer();
    const int cw = std::max(width(), 0);
    const int ch = std::max(height(), 0);
    const QRect r(0, 0, cw, ch);
    Style_Paint(background_style_, image, r);
    const int bar = BarWidth();
    if (bar > 0)
        Style_Paint(bar_style_, image, QRect(r.left(), r.top(), bar, ch));

    const QString text = PercentText();
    const QFont font = bar_style_.PaintFont();
    const QFontMetrics fm(font, &image);
    const QPoint at = Progress_Text_Pos(cw, ch, fm.horizontalAdvance(text), fm.height());
    QPainter p(&image);
    bar_style_.ApplyFont(p);
    // OR-ing in the alpha byte keeps the text fully opaque, whatever alpha the style colour has.
    p.setPen(toQColor(bar_style_.colors.text | 0xFF000000u));
    // drawText takes the baseline, so adding the ascent turns the computed top edge into it.
    p.drawText(QPoint(r.left() + at.x(), at.y() + fm.ascent()), text);
}
