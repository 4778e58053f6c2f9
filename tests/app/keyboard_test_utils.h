// Helpers of the keyboard tests: the widgets Tab visits, whether they stand
// in the order a reader meets them, the focus given with Tab, and a button
// drawn with the focus and without it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <utility>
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

// Presses Tab on the focused widget until `target` has the focus, as a user
// reaching it from the keyboard does.
inline ::testing::AssertionResult TabUntil(QWidget* target)
{
    for (int i = 0; i < 40 && QApplication::focusWidget() && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() == target)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Tab does not reach the widget";
}

// The button as it is drawn with the focus, and then without it, the focus
// given to `elsewhere` (a control that is no button, so that a default
// button stays the default one; nullptr: no widget has the focus).
inline std::pair<QImage, QImage> FocusedAndNot(QPushButton* button, QWidget* elsewhere)
{
    button->setFocus(Qt::TabFocusReason);
    const QImage focused = button->grab().toImage();
    if (elsewhere)
        elsewhere->setFocus(Qt::TabFocusReason);
    else
        button->clearFocus();
    return {focused, button->grab().toImage()};
}
