// Acting on a popup menu or a modal dialog from inside the event loop that
// shows it: arm the poller, then open the widget.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Runs `act` on the widget `find` gives (QApplication::activePopupWidget or
// activeModalWidget) once it is a W, polling every 10 ms. After `tries` polls
// it gives up without a word: the test's own checks tell what was missed.
template <class W>
void WhenShown(std::function<QWidget*()> find, std::function<void(W&)> act, int tries = 500)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, find = std::move(find), act = std::move(act), tries]() mutable {
        W* shown = qobject_cast<W*>(find());
        if (!shown && --tries > 0)
            return;
        poll->stop();
        poll->deleteLater();
        if (shown)
            act(*shown);
    });
    poll->start();
}
