// Running one of the program's small windows modally.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// Creates a `Window` over `parent` (when none is given: the active modal
// window, else the active window), points `current` to it while `show` runs
// it, and releases it afterwards in every case: also when an exception
// passes, and without a second delete when its parent already took it
// along. Returns what `show` returns.
template <class Window, class Show>
auto RunModalWindow(Window*& current, QWidget* parent, Show&& show)
{
    if (!parent)
        parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    struct release {
        QPointer<Window> window;
        Window*& current;
        Window* previous;
        ~release()
        {
            delete window.data();
            current = previous;
        }
    } guard{new Window(parent), current, current};
    current = guard.window;
    return show(*guard.window);
}
