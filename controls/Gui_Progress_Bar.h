// The batch progress bar: a rounded pale background, a rounded green
// two-band bar whose width follows the position, and the percentage as
// centred text. Fixed colours; it does not follow the colour schemes.
#pragma once

#include "Gui_Controls_Base.h"
#include "Gui_Controls_Theme.h"

#include <QPoint>
#include <QString>

#include <cstdint>

class kv_progress_bar : public kv_graphic_control {
    Q_OBJECT
public:
    // Range 0 to 100 at position 0.
    explicit kv_progress_bar(QWidget* parent = nullptr);

    // A progress bar in the designed widget's place (geometry, layout place,
    // tool tip); the designed widget is deleted.
    static kv_progress_bar* Replace(QWidget* designed);

    // When any value differs: stores the minimum, the maximum (at least the
    // minimum) and the position clamped into the range; redrawn at the next
    // paint.
    void SetParams(int64_t position, int64_t minimum, int64_t maximum);
    // Clamped into the range (a non-finite value counts as the minimum); a
    // new position is drawn and shown at once.
    void SetPosition(double value);

    double Position() const { return position_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

    // The width the bar is drawn with at the current size (0: no bar).
    int32_t BarWidth() const;
    // "42.5%"
    QString PercentText() const;

    kv_style_def& BarStyle() { return bar_style_; }
    kv_style_def& BackgroundStyle() { return background_style_; }

protected:
    void DrawContent() override;

private:
    double position_ = 0;
    double minimum_ = 0;
    double maximum_ = 0;
    kv_style_def bar_style_;
    kv_style_def background_style_;
};

// The bar's width: the position mapped from the range onto 0..client width,
// rounded half to even; a bar at all is at least two radii wide. An empty
// range draws no bar.
int32_t Progress_Bar_Width(double position, double minimum, double maximum, int32_t client_width,
                           int32_t radius);
// The percentage with one decimal and "%"; "0.0%" for an empty range.
QString Progress_Percent_Text(double position, double minimum, double maximum);
// Top-left corner of a text tw x th centred on a cw x ch bar, one pixel low.
QPoint Progress_Text_Pos(int32_t cw, int32_t ch, int32_t tw, int32_t th);
