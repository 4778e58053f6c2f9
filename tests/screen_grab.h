// A widget as it stands on screen next to a fresh painting of it: where the
// two differ, a repaint that was needed has been left out.
#pragma once

#include <QImage>
#include <QPoint>
#include <QScreen>
#include <QWidget>

// The widget as the window's backing store (offscreen) holds it now; nothing
// pending is painted first.
inline QImage OnScreen(QWidget& w)
{
    const QPoint at = w.mapTo(w.window(), QPoint(0, 0));
    return w.screen()
        ->grabWindow(w.window()->winId(), at.x(), at.y(), w.width(), w.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The widget painted anew from its current data.
inline QImage Fresh(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
