// How well the text in part of a picture can be read.
#pragma once

#include "Gui_Controls_Helpers.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <map>

// The colour most of `area` shows (its background).
inline QColor Background(const QImage& picture, const QRect& area)
{
    std::map<QRgb, int> counts;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb most = 0;
    int seen = 0;
    for (const auto& [rgb, n] : counts)
        if (n > seen) {
            most = rgb;
            seen = n;
        }
    return QColor::fromRgb(most);
}

// The contrast of the text in `area` against its background: the pixel that
// stands out most is a glyph's stem, which shows the text's own colour.
// 1 when the area shows no text.
inline double TextContrast(const QImage& picture, const QRect& area)
{
    const QColor back = Background(picture, area);
    double most = 1;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            most = std::max(most, Contrast_Ratio(QColor::fromRgb(picture.pixel(x, y)), back));
    return most;
}
