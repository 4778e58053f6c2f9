// A bare Qt program for the start-up benchmark: an empty QMainWindow of the
// size given as "width height", reporting its first paint on standard output
// and quitting then.
#include "startup_bench_first_paint.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>

int main(int argc, char** argv)
{
    StartupMark("main");
    FirstPaintApplication<QApplication> app(argc, argv);
    StartupMark("application");
    const int width = argc > 2 ? std::atoi(argv[1]) : 750;
    const int height = argc > 2 ? std::atoi(argv[2]) : 450;
    QMainWindow window;
    window.resize(width, height);
    StartupMark("built");
    app.Watch(&window);
    window.show();
    StartupMark("shown");
    return app.exec();
}
