// The keyboard focus on buttons: given with Tab as a user gives it, and a
// button drawn with the focus and without it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <utility>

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
