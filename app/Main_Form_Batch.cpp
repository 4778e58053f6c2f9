// The main window's batch conversion: the output profile at start-up, the
// destination folder, the output options, and the queued files converted one
// after another into temporary files that are then renamed.
#include "Main_Form.h"

#include "Fatal_Exit.h"
#include "Gui_Controls_Pickers.h"
#include "Gui_Msg_Form.h"
#include "Main_Form_Batch_Rules.h"
#include "Main_Form_Progress_Rules.h"
#include "Main_Form_Texts.h"
#include "Output_Form.h"
#include "os_utils.h"
#include "string_utils.h"

#include <QCheckBox>
#include <QCoreApplication>

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// Frees the job of one file however its conversion ends.
struct job_guard {
    ffmpeg_handle job;
    ~job_guard() { Ffmpeg_JobFree(job); }
};

} // namespace

void TfrmMain::SelectLastProfile()
{
    SelectedProfile = FindStartProfile(*Profiles, Settings->LastProfileId(), Settings->LastProfileDesc());
    if (SelectedProfile == -1)
        Fatal_Exit(QString::fromUtf8(main_texts::kMissingStandardFormats));
}

void TfrmMain::ChooseOutputFolder()
{
    // The picker moves its folder argument to the start folder even when
    // the user cancels: only a chosen folder is taken.
    QString folder = QString::fromStdString(Settings->LastOutputFolder());
    if (!Dlg_Select_Folder(Text(main_texts::kSelectOutputFolder), folder))
        return;
    const std::string chosen = folder.toStdString();
    Settings->SetLastOutputFolder(chosen.empty() ? chosen : AppendCharIfMissing(chosen, '/'));
}

bool TfrmMain::EnsureOutputFolder()
{
    for (;;) {
        const std::string folder = Settings->LastOutputFolder();
        // A folder that exists is not enough: the outputs must be creatable.
        const bool exists = Folder_Force(folder);
        if (exists && FolderWriteError(folder) == 0)
            return true;
        Msg_Warning(OutputFolderWarning(folder, exists));
        ChooseOutputFolder();
        if (Settings->LastOutputFolder() == folder)
            return false;
    }
}

bool TfrmMain::AskOutputOptions()
{
    if (!Files || Files->Count() == 0 || !OutputLauncher)
        return false;
    output_format_rec rec;
    rec.output_folder = Settings->LastOutputFolder();
    rec.naming_policy = Settings->NamingPolicy();
    rec.profile_index = SelectedProfile;
    rec.profiles = Profiles.get();
    OutputLauncher(rec);

    // The choices stay, also when the window was closed without starting.
    Settings->SetLastOutputFolder(rec.output_folder);
    Settings->SetNamingPolicy(ClampNamingPolicy(rec.naming_policy));
    if (rec.profile_index >= 0 && rec.profile_index < Profiles->Count()) {
        SelectedProfile = rec.profile_index;
        const ffmpeg_preset& preset = Profiles->GetItem(SelectedProfile)->rec.preset;
        Settings->SetLastProfileId(preset.id);
        Settings->SetLastProfileDesc(preset.desc);
    }
    if (rec.started && AnyConverted(*Files))
        Reconvert = Msg_YesNo(Text(main_texts::kAskReconvert), msg_no) == msg_yes;
    return rec.started;
}

void TfrmMain::ShowCurrentFile(int32_t row, const profile_rec& profile)
{
    // Since the last file was shown, only the rows from it to this one
    // changed: the file that ended, files skipped since, and this one.
    SelectRow(row, RowsChangedFrom);
    RowsChangedFrom = row;
    SetStatusText(CurrentFileStatusText(profile, Settings->NamingPolicy()));
}

void TfrmMain::ConvertAll()
{
    if (!IsIdle())
        return;
    AbortRequest = 0;
    DiskFull = false;
    if (!EnsureOutputFolder() || !AskOutputOptions())
        return;
    if (SelectedProfile < 0 || SelectedProfile >= Profiles->Count())
        return;
    QueueFiles(*Files, Reconvert);
    FileListView->Invalidate();
    RowsChangedFrom = 0;
    if (CountQueued(*Files) == 0)
        return;

    SetFormState(FORM_CONVERTING);
    FilesDone = 0;
    const std::string temp_folder = AppendCharIfMissing(Path_ForCmdLine(Settings->LastOutputFolder()), '/');
    Batch = std::make_unique<batch_run>(
        *Files, temp_folder, Settings->NamingPolicy(), [] { QCoreApplication::processEvents(); },
        [this] { return AbortRequest; });
    Batch->on_row_changed = [this](int32_t row) {
        if (FileListView)
            FileListView->InvalidateRows(row, row);
    };
    try {
        ProgressBegin();
        // What a copy of the program left there when it was killed.
        RemoveStaleTempFiles(temp_folder);
        // Nothing but the batch changes the list while it runs.
        const int32_t count = Files->Count();
        for (int32_t i = 0; i < count; ++i) {
            file_rec* file = Files->Item(i);
            CurrentFile = file;
            if (file->status != FILE_QUEUED)
                continue;
            try {
                ConvertFile(i, *file);
            } catch (...) {
                // The file's converter may have left part of an output; the
                // file before it was converted all the same.
                FailFileAfterError(*file);
                Batch->Finish();
                throw;
            }
            LengthDone += CurrentClipLength;
            // No output can be read back, and no later file converted.
            if (Batch->ConverterMissing())
                throw ffmpeg_not_found(Ffmpeg_ExePath);
            // Every later file would fail the same way.
            if (Batch->DiskFull())
                break;
            // The window stays responsive between two converter runs too, and
            // a Stop given now takes effect before the next file.
            QCoreApplication::processEvents();
            if (AbortRequest != 0)
                break;
        }
        Batch->Finish();
        if (Batch->ConverterMissing())
            throw ffmpeg_not_found(Ffmpeg_ExePath);
    } catch (...) {
        CurrentFile = nullptr;
        EndBatch(true);
        throw;
    }
    CurrentFile = nullptr;
    if (EndBatch(false))
        return;
    if (AbortRequest == 2)
        MainForm_Close();
}

void TfrmMain::ConvertFile(int32_t row, file_rec& file)
{
    // A copy: resolving the Auto values never changes the profile list.
    const profile_rec profile = Profiles->GetItem(SelectedProfile)->rec;
    CurrentClipLength = file.ClipLength();
    CurrentRunsToEnd = ClipRunsToEnd(file);

    if (const QString reason = NothingToConvert(file, profile); !reason.isEmpty()) {
        Batch->Fail(file, reason);
        return;
    }
    if (Batch->Plan(row, file, profile.preset.file_ext) != file_plan::convert)
        return;

    const job_guard guard{Ffmpeg_JobNew()};
    FillJob(guard.job, file, profile, file.temp_path,
            [this](double seconds, int64_t size_kB) { return OnConvertProgress(seconds, size_kB); });
    CurrentPath = file.input_path;
    ShowCurrentFile(row, profile);
    ffmpeg_outcome conversion;
    Ffmpeg_ConvertUnchecked(guard.job, conversion);
    FinishLengthCorrection(file, CurrentRunsToEnd);
    Batch->Converted(row, file, conversion, guard.job->video_on, guard.job->audio_on, AbortRequest);
}

bool TfrmMain::EndBatch(bool broken_off)
{
    // Let go here, whatever comes next; its list of failures is kept for
    // the result.
    const std::unique_ptr<batch_run> batch = std::move(Batch);
    FilesDone = batch->ConvertedCount();
    DiskFull = batch->DiskFull();
    const std::vector<failed_file>& failed = batch->Failed();
    const std::vector<failed_file>& unchecked = batch->Unchecked();
    // A full disk ends the batch before its end, as a stop does.
    ProgressEnd(broken_off || DiskFull, !failed.empty(), !unchecked.empty());
    FileListView->Invalidate();
    SetFormState(FORM_IDLE);
    if (!Terminating && AskPowerOff(chkShutDown->isChecked(), BatchState) &&
        Msg_OkCancel(Text(main_texts::kAskPowerOff), msg_ok, main_texts::kPowerOffSeconds) == msg_ok) {
        // The session may end this program as soon as the power-off is
        // asked for: the settings are written first.
        ConfigSave();
        Windows_PowerOff();
        MainForm_Close();
        return true;
    }
    if (AbortRequest != 2)
        ShowBatchResult(failed, unchecked);
    return false;
}
