// A bare Qt program for the start-up benchmark: an empty QMainWindow of the
// size given as "width height", reporting its first paint on standard output
// and quitting then.
#include "startup_bench_first_paint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    StartupMark("main");
    FirstPaintApplication<QApplication> app(argc, argv);
    StartupMark("application");
    const QSize size = RequestedWindowSize(argc, argv);
    QMainWindow window;
    window.resize(size);
    StartupMark("built");
    app.Watch(&window);
    window.show();
    StartupMark("shown");
    return app.exec();
}
