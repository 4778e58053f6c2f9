// The program's application object: its name, its font, the error box of
// the foundation's reports, and event delivery that no exception leaves.
#pragma once

#include <QApplication>

#include <functional>

class ZoraviApplication : public QApplication {
    Q_OBJECT
public:
    ZoraviApplication(int& argc, char** argv);

    // Delivers the event; an exception that a handler lets through is
    // reported in the error box and the program goes on.
    bool notify(QObject* receiver, QEvent* event) override;
};

// The program's font: the family that the themed controls draw in, at the
// size of the desktop's font, so that all text is of one family.
void Apply_Program_Font(QApplication& app);

// Letters typed into a drop-down list within a second of each other build
// one search: the program's keyboard input interval.
void Apply_Program_Key_Interval(QGuiApplication& app);

// Runs `deliver`; an exception that leaves it is reported in the error box
// under the receiver's class name, and the result is false.
bool Notify_Guarded(QObject* receiver, const std::function<bool()>& deliver);

// Shows the foundation's error reports in the program's error box.
void InstallErrorBox();
