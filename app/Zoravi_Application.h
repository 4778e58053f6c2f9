// The program's application object: its name, its font, the error box of
// the foundation's reports, and event delivery that no exception leaves.
#pragma once

#include "Side_Thread.h"

#include <QApplication>

#include <functional>
#include <memory>

// Reads the system's font configuration on a thread of its own. Reading it
// takes milliseconds that the first text measured would otherwise wait for;
// made before the application object, it reads while the object and the
// first window are made.
class font_config_reader {
public:
    font_config_reader();
    ~font_config_reader();
    font_config_reader(const font_config_reader&) = delete;
    font_config_reader& operator=(const font_config_reader&) = delete;

    // Returns once the configuration is read (at once when it was, or when
    // there is nothing to read ahead).
    void WaitForFonts();

private:
    std::unique_ptr<side_thread> reader_;
};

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

// Runs `deliver`; an exception that leaves it is reported in the error box
// under the receiver's class name, and the result is false.
bool Notify_Guarded(QObject* receiver, const std::function<bool()>& deliver);

// Shows the foundation's error reports in the program's error box.
void InstallErrorBox();
