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
    // The start runs once the window shows, from the event loop.
    QTimer::singleShot(0, &window, &TfrmMain::MainForm_Start);
    return app.exec();
}
