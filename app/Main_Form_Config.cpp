// The main window's settings: the configuration tree of the run, read when
// the window starts and written when it closes at idle.
#include "Main_Form.h"

void TfrmMain::ConfigCreate()
{
    Settings = std::make_unique<main_settings>();
}

void TfrmMain::ConfigLoad()
{
    Settings->Load(*Profiles);
}

void TfrmMain::ConfigSave()
{
    Settings->Save(*Profiles);
}

void TfrmMain::ConfigFree()
{
    Settings.reset();
}
