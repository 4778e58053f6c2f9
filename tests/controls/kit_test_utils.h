// Helpers for the control kit's tests: pixels, pictures, the mouse on a
// control, and the colour scheme the themed controls start in. Expectations
// are written as kv_color words (0xAABBGGRR), the way the kit names its
// colours.
#pragma once

#include "Gui_Controls_Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string>

// "AABBGGRR" for messages.
inline std::string kvHex(kv_color c)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(c));
    return text;
}

// The pixel at (x, y) as a kv_color, not premultiplied (a half-transparent
// pixel may be off by one per channel after the round trip).
inline kv_color kvAt(const QImage& image, int x, int y)
{
    return fromQColor(image.pixelColor(x, y));
}

inline int kvAlpha(kv_color c) { return static_cast<int>(c >> 24); }
inline int kvAlphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// The colour a gradient from a to b reaches at t: each channel, alpha
// included, rounded to the nearest.
inline kv_color lerpKv(kv_color a, kv_color b, double t)
{
    kv_color result = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        result |= static_cast<kv_color>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return result;
}

// True when every channel, alpha included, lies within `tolerance`. A fully
// transparent expectation only asks for alpha 0.
inline ::testing::AssertionResult pixelIs(const QImage& image, int x, int y, kv_color expected,
                                          int tolerance = 0)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the "
                                             << image.width() << "x" << image.height() << " image";
    const kv_color actual = kvAt(image, x, y);
    bool same = true;
    if (kvAlpha(expected) == 0)
        same = kvAlpha(actual) == 0;
    else
        for (int shift = 0; shift <= 24; shift += 8)
            same = same && std::abs(static_cast<int>((actual >> shift) & 0xFF)
                                    - static_cast<int>((expected >> shift) & 0xFF)) <= tolerance;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << kvHex(actual)
                                         << ", expected " << kvHex(expected) << " (tolerance " << tolerance
                                         << ")";
}

// EXPECT on one pixel, reported at the caller's line.
inline void expectPixel(const QImage& image, int x, int y, kv_color expected, int tolerance = 0,
                        std::source_location where = std::source_location::current())
{
    const ::testing::AssertionResult result = pixelIs(image, x, y, expected, tolerance);
    if (!result)
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message();
}

// A transparent premultiplied image to paint on.
inline QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A widget and its children rendered into a transparent image (grab() would
// paint the window colour behind them).
inline QImage renderTransparent(QWidget& widget)
{
    QImage image = transparentImage(widget.width(), widget.height());
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// An opaque square picture of one colour, for a glyph or an icon.
inline QImage SquareGlyph(int size, QColor color)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The mouse comes in at `pos` (local), moves there, leaves.
inline void SendEnter(QWidget* w, QPoint pos)
{
    QEnterEvent event(pos, w->mapTo(w->window(), pos), w->mapToGlobal(pos));
    QApplication::sendEvent(w, &event);
}
inline void SendMove(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
inline void SendLeave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

// New themed controls start in scheme 1 (not the factory default 0), so that
// what a control takes from the default scheme shows; the schemes are the
// factory ones before and after.
class DefaultSchemeOneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Theme_Init();
        Theme_Default_Scheme = 1;
    }
    void TearDown() override
    {
        Theme_Default_Scheme = 0;
        Theme_Init();
    }
};
