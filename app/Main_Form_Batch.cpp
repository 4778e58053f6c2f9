// The main window's batch conversion.
#include "Main_Form.h"

#include "Fatal_Exit.h"
#include "Main_Form_Batch_Rules.h"
#include "Main_Form_Texts.h"

void TfrmMain::SelectLastProfile()
{
    SelectedProfile = FindStartProfile(*Profiles, Settings->LastProfileId(), Settings->LastProfileDesc());
    if (SelectedProfile == -1)
        Fatal_Exit(QString::fromUtf8(main_texts::kMissingStandardFormats));
}

void TfrmMain::ConvertAll()
{
}
