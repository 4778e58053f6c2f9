/*
 * Shows the error box, gives any registered handler the exit code, then ends the process with that
 * code.
 */
#include "Fatal_Exit.h"

#include "Gui_Msg_Form.h"

#include <cstdlib>

namespace {

fatal_exit_func g_exit_handler;

} // namespace

void SetFatalExitHandler(fatal_exit_func handler)
{
    g_exit_handler = std::move(handler);
}

void Fatal_Exit(const QString& text)
{
    Msg_Error(text);
    if (g_exit_handler)
        g_exit_handler(kFatalExitCode);
    std::exit(kFatalExitCode);
}
