// Runs a converter through the engine and waits for it to end: a stand-in
// for the program, which the runner tests kill to see that its converter
// does not outlive it.
//   engine_run_helper EXE [ARG...]
#include "Ffmpeg_Converter.h"

#include <QCoreApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const std::vector<std::string> args(argv + 2, argv + argc);
    return Ffmpeg_Run(argv[1], args, nullptr, nullptr) ? 0 : 1;
}
