// A bare Qt program for the start-up benchmark: an empty QMainWindow of the
// size given as "width height", reporting its first paint on standard output
// and quitting then. A third argument "text" puts one line of text into it.
#include "startup_bench_first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    StartupMark("main");
    FirstPaintApplication<QApplication> app(argc, argv);
    StartupMark("application");
    const int width = argc > 2 ? std::atoi(argv[1]) : 750;
    const int height = argc > 2 ? std::atoi(argv[2]) : 450;
    QMainWindow window;
    window.resize(width, height);
    if (argc > 3 && std::strcmp(argv[3], "text") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("Input File")));
    StartupMark("built");
    app.Watch(&window);
    window.show();
    StartupMark("shown");
    return app.exec();
}
