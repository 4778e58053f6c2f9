// The start-up benchmark's children: marks along the start-up, and an
// application object that reports the window's first paint with the marks
// on standard output and then ends the program.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QSize>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Moments of the start-up on the monotonic clock, which the parent process
// reads as well (steady_clock is CLOCK_MONOTONIC here).
inline std::vector<std::pair<const char*, long long>>& StartupMarks()
{
    static std::vector<std::pair<const char*, long long>> marks;
    return marks;
}

inline void StartupMark(const char* name)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    StartupMarks().emplace_back(name, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

// The window's size as the parent asks for it ("width height"), else the
// main window's.
inline QSize RequestedWindowSize(int argc, char** argv)
{
    return argc > 2 ? QSize(std::atoi(argv[1]), std::atoi(argv[2])) : QSize(750, 450);
}

inline bool& FirstPaintReported()
{
    static bool reported = false;
    return reported;
}

// Quitting takes effect only inside the event loop: a paint reported before
// it ran (a program that lets the window paint before its event loop) quits
// from there.
inline void QuitIfReported()
{
    if (FirstPaintReported())
        QCoreApplication::quit();
}

// `Base` is the program's application class. Once the first expose or
// update request that painted the watched window (or any widget in it) has
// been handled, the window stands drawn in its backing store: it prints
//   first-paint <width> <height> <note> <mark>=<ns> ...
// at once and quits the event loop. The marks end with "paint" (the first
// paint event) and "painted"; `note` tells what else the program had done.
template <typename Base>
class FirstPaintApplication : public Base {
public:
    FirstPaintApplication(int& argc, char** argv) : Base(argc, argv) {}

    void Watch(QWidget* window, std::function<std::string()> note = nullptr)
    {
        window_ = window;
        note_ = std::move(note);
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && window_ && !painted_ && receiver->isWidgetType() &&
            static_cast<QWidget*>(receiver)->window() == window_) {
            painted_ = true;
            StartupMark("paint");
        }
        const bool pass = !reported_ && (type == QEvent::Expose || type == QEvent::UpdateRequest);
        const bool result = Base::notify(receiver, event);
        if (pass && painted_ && !reported_) {
            reported_ = true;
            StartupMark("painted");
            const std::string note = note_ ? note_() : std::string("-");
            std::printf("first-paint %d %d %s", window_->width(), window_->height(), note.c_str());
            for (const auto& [name, ns] : StartupMarks())
                std::printf(" %s=%lld", name, ns);
            std::printf("\n");
            std::fflush(stdout);
            FirstPaintReported() = true;
            if (QThread::currentThread()->loopLevel() > 0)
                QCoreApplication::quit();
        }
        return result;
    }

private:
    QWidget* window_ = nullptr;
    std::function<std::string()> note_;
    bool painted_ = false;
    bool reported_ = false;
};
