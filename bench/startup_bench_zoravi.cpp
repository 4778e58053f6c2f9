// The program's start-up as app/main.cpp runs it, reporting the main window's
// first paint on standard output and quitting then (start-up benchmark).
#include "Gui_Controls_Theme.h"
#include "Main_Form.h"
#include "Zoravi_Application.h"
#include "os_utils.h"
#include "startup_bench_first_paint.h"

#include <QTimer>

int main(int argc, char** argv)
{
    StartupMark("main");
    FirstPaintApplication<ZoraviApplication> app(argc, argv);
    StartupMark("application");
    Theme_Init();
    cmd_line.Init();
    TfrmMain window;
    StartupMark("built");
    // Whether the start (settings, output formats) had begun by the first paint.
    app.Watch(&window, [&window] { return window.Started() ? "started" : "not-started"; });
    window.show();
    StartupMark("shown");
    QCoreApplication::processEvents();
    if (!window.isVisible())
        return 0;
    QTimer::singleShot(0, &window, [&window] {
        StartupMark("start");
        window.MainForm_Start();
        // A first paint reported before the event loop ran ends the program
        // now, once the start has run as it would.
        QuitIfReported();
    });
    return app.exec();
}
