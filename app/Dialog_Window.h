// What the program's small dialogs share.
#pragma once

#include "Dialog_Colors.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPalette>
#include <QWidget>

// Gives the window the dialogs' light blue.
inline void PaintDialogWindow(QWidget* window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Toolkit_Color(kDialogWindowColor));
    window->setPalette(palette);
}

// True for a focus loss by the user leaving the control (Tab, Backtab, a
// click elsewhere, a shortcut, or the focus moved by the window itself);
// false for any other event, and when a message box or another window takes
// the activation or a popup opens: the control's value is then left unread.
inline bool UserLeftControl(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    switch (static_cast<const QFocusEvent*>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}
