// Painting the themed controls into their back buffers: a 1920 x 80 tool-bar
// panel and a 110 x 105 button with glyph and caption, next to QPainter
// filling the same rounded rectangle with one QLinearGradient, in the same
// run. Target: at most 4 times that floor.
#include "Gui_Controls_Theme.h"
#include "bench_clock.h"
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace bench;

namespace {

// Seconds per call of `work` over `calls` calls.
double Time(int calls, const std::function<void()>& work)
{
    const auto start = Clock::now();
    for (int c = 0; c < calls; ++c)
        work();
    return Seconds(start) / calls;
}

// The floor: one antialiased rounded rectangle of radius 5 filled with one
// vertical gradient, into a cleared image of the control's size.
class Floor {
public:
    Floor(int w, int h) : image_(w, h, QImage::Format_ARGB32_Premultiplied), gradient_(0, 0.5, 0, h - 0.5)
    {
        gradient_.setColorAt(0, QColor(0xD2, 0xF2, 0xFF));
        gradient_.setColorAt(1, QColor(0xCF, 0xEC, 0xFB));
        path_.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    }
    void operator()()
    {
        image_.fill(Qt::transparent);
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path_, gradient_);
    }

private:
    QImage image_;
    QLinearGradient gradient_;
    QPainterPath path_;
};

// Work and floor measured in turns, so that a busy machine slows both
// alike; the ratio is the median of the rounds' ratios.
void Compare(const char* what, int calls, const std::function<void()>& work, const std::function<void()>& floor)
{
    constexpr int kRounds = 31;
    std::vector<double> works, floors, ratios;
    for (int i = 0; i < kRounds; ++i) {
        const double f = Time(calls, floor);
        const double w = Time(calls, work);
        floors.push_back(f);
        works.push_back(w);
        ratios.push_back(w / f);
    }
    std::printf("%s: %.1f us per paint; floor %.1f us; ratio %.2f (target <= 4.00)\n", what, Median(works) * 1e6,
                Median(floors) * 1e6, Median(ratios));
}

QImage Glyph(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Theme_Init();

    kv_themed_panel panel;
    panel.resize(1920, 80);
    panel.SetToolbarLook(true);
    panel.ApplyStyle(1, true, false);

    kv_themed_button button;
    button.resize(110, 105);
    button.ApplyStyle(1);
    button.SetGlyph(Glyph(64));
    button.SetCaption(QStringLiteral("Convert"));
    button.SetSpacing(8);

    kv_themed_button bare;
    bare.resize(110, 105);
    bare.ApplyStyle(1);

    kv_themed_button split;
    split.resize(110, 105);
    split.ApplyStyle(1);
    split.SetKind(kv_button_split);
    split.SetGlyph(Glyph(64));
    split.SetCaption(QStringLiteral("Remove"));
    split.SetSpacing(8);

    // Warm up the font and gradient caches as a running program has them.
    for (int i = 0; i < 20; ++i) {
        panel.Redraw();
        button.Redraw();
        bare.Redraw();
        split.Redraw();
    }

    Floor panel_floor(1920, 80);
    Floor button_floor(110, 105);
    Compare("themed panel 1920x80, tool-bar look", 10, [&] { panel.Redraw(); }, panel_floor);
    Compare("themed button 110x105, glyph and caption", 50, [&] { button.Redraw(); }, button_floor);
    Compare("themed button 110x105, bare", 50, [&] { bare.Redraw(); }, button_floor);
    Compare("split button 110x105, glyph and caption", 50, [&] { split.Redraw(); }, button_floor);
    return 0;
}
