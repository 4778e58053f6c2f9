// Zoravi: converts video and audio files in batches with ffmpeg.
#include "Gui_Controls_Theme.h"
#include "Main_Form.h"
#include "Zoravi_Application.h"
#include "os_utils.h"

#include <QTimer>

int main(int argc, char** argv)
{
    ZoraviApplication app(argc, argv);
    Theme_Init();
    cmd_line.Init();
    TfrmMain window;
    window.show();
    // The window paints what the platform has asked for so far before the
    // start reads the settings; the start runs once, from the event loop.
    QCoreApplication::processEvents();
    // Closed meanwhile: a quit outside the event loop is lost, and the loop
    // would wait on with no window.
    if (!window.isVisible())
        return 0;
    QTimer::singleShot(0, &window, &TfrmMain::MainForm_Start);
    // Logout and Ctrl+C end the program as Exit does, without the question.
    Signals_OnTerminate([&window](int) { window.OnTerminateSignal(); });
    const int status = app.exec();
    Signals_EndAsReceived();
    return status;
}
