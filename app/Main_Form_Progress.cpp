// The main window's progress display.
#include "Main_Form.h"

#include "Gui_Hint_Window.h"
#include "Gui_Themed_Panel.h"

void TfrmMain::HideProgressPanel()
{
    if (ProgressPanel->isHidden())
        return;
    ProgressPanel->hide();
    Hint_Hide();
    HighlightOutputButtons(false);
    FileListView->Invalidate();
}
