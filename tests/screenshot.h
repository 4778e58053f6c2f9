// Pictures of windows and controls, written to screenshots/ under the build
// folder so that a person can look at them.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

inline QString ScreenshotPath(const QString& name)
{
    const QString dir = QStringLiteral(ZORAVI_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// `name` with its extension, e.g. "main_window.png".
inline bool SaveScreenshot(const QImage& image, const QString& name)
{
    return image.save(ScreenshotPath(name));
}

inline bool SaveScreenshot(QWidget& widget, const QString& name)
{
    return widget.grab().save(ScreenshotPath(name));
}
