// Helpers of the keyboard tests: the widgets Tab visits, and whether they
// stand in the order a reader meets them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <vector>

// The widgets that Tab (or Shift+Tab) visits from the focused one, until it
// comes back there. A lost focus ends the walk with nullptr, so that it
// cannot pass for a closed round.
inline std::vector<QWidget*> TabWalk(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    std::vector<QWidget*> seen;
    QWidget* const first = QApplication::focusWidget();
    for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QWidget* now = QApplication::focusWidget();
        if (now == first)
            break;
        seen.push_back(now);
    }
    return seen;
}

// Whether each widget stands after the one before it in `top`: to its right
// in the same row, or in a lower row.
inline ::testing::AssertionResult InReadingOrder(const QWidget* top, const std::vector<QWidget*>& widgets)
{
    for (size_t i = 1; i < widgets.size(); ++i) {
        const QPoint a = widgets[i - 1]->mapTo(top, QPoint(0, 0));
        const QPoint b = widgets[i]->mapTo(top, QPoint(0, 0));
        if (!(b.y() > a.y() || (b.y() == a.y() && b.x() > a.x())))
            return ::testing::AssertionFailure() << "widget " << i << " at (" << b.x() << ", " << b.y()
                                                 << ") is not after the one at (" << a.x() << ", " << a.y() << ")";
    }
    return ::testing::AssertionSuccess();
}
