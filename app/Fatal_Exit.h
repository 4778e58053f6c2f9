// Ending the program when it cannot go on (no output format to choose
// from): the error box, then the process ends with a nonzero exit code.
#pragma once

#include <QString>

#include <functional>

inline constexpr int kFatalExitCode = 1;

// Shows `text` with Msg_Error and ends the process with kFatalExitCode.
// Works before the event loop runs as well, when QCoreApplication::exit
// would do nothing.
[[noreturn]] void Fatal_Exit(const QString& text);

// Test seam: called with the exit code instead of ending the process; a
// handler that returns still ends it, so a test's handler throws. An empty
// handler restores std::exit.
using fatal_exit_func = std::function<void(int code)>;
void SetFatalExitHandler(fatal_exit_func handler);
