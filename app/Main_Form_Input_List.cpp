// The main window's input list: the rows, adding files, the selection,
// moving and removing files, playing and exploring input and output.
//
// While files are added or converted, nothing but the running operation
// changes the list: every command that could change it returns at once
// unless the window is idle.
#include "Main_Form.h"

#include "Gui_Controls_Pickers.h"
#include "Gui_Hint_Window.h"
#include "Gui_Menu.h"
#include "Gui_Msg_Form.h"
#include "Gui_Themed_Button.h"
#include "Main_Form_Batch_Rules.h"
#include "Main_Form_List_Rows.h"
#include "Main_Form_Texts.h"
#include "os_utils.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

void Fill(KalvListViewData& row, const input_row& texts)
{
    row.ImageIndex = texts.image;
    row.Caption = texts.caption;
    row.SubItems = texts.sub_items;
    row.Hint = texts.hint;
}

bool IsFile(const std::string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

// Whether the name reached the program with bytes that are not UTF-8: they
// arrive as replacement signs, and the name then names no file.
bool LostInDecoding(const QString& name, const std::string& path)
{
    return name.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(QString::fromStdString(path));
}

} // namespace

// ---------------------------------------------------------------------------
// Rows and selection

void TfrmMain::ListView_GetRow(KalvListView*, KalvListViewData& row)
{
    if (!ListReady || !Files)
        return;
    if (row.Index >= 0 && row.Index < Files->Count())
        Fill(row, FileRowTexts(*Files->Item(row.Index)));
    else if (row.Index == Files->Count())
        Fill(row, OpeningRowTexts(CurrentPath));
}

void TfrmMain::ListView_SelectionChanged(KalvListView*)
{
    UpdateSelectionActions();
}

void TfrmMain::ListView_ContextMenu(const QPoint& pos)
{
    if (!IsIdle())
        return;
    auto* menu = new kv_menu;
    for (QAction* action : {actInputPlay, actInputExplore, actInputAdjust})
        menu->AddActionItem(QString(), action);
    menu->AddSeparator();
    for (QAction* action : {actOutputPlay, actOutputExplore})
        menu->AddActionItem(QString(), action);
    const QPoint at = FileListView->viewport()->mapToGlobal(pos);
    menu->Show(at.x(), at.y());
}

void TfrmMain::SelectRow(int32_t row, int32_t changed_from)
{
    const int32_t rows = FileListView->GetRowCount();
    row = std::clamp(row, 0, std::max(rows - 1, 0));
    if (rows > 0) {
        FileListView->SetItemIndex(row);
        FileListView->MakeSelectedVisible();
        FileListView->FocusList();
    }
    // Painting a row costs: a batch repaints only the rows it changed.
    if (changed_from >= 0)
        FileListView->InvalidateRows(std::min(changed_from, row), std::max(changed_from, row));
    else
        FileListView->Invalidate();
}

void TfrmMain::SetRowCount(int32_t count, bool select_last)
{
    const int32_t selected = FileListView->ItemIndex();
    FileListView->SetRowCount(count);
    SelectRow(select_last ? count - 1 : selected);
}

void TfrmMain::ShowFileListMessage(const QString& introduction, const std::vector<failed_file>& files,
                                   const QString& closing)
{
    if (files.empty())
        return;
    QString text = FileListMessageText(introduction, files);
    if (!closing.isEmpty())
        text += "\r\n\r\n" + closing;
    Msg_Error(text);
}

file_rec* TfrmMain::SelectedFile() const
{
    if (!Files || !FileListView)
        return nullptr;
    const int32_t row = FileListView->ItemIndex();
    return row >= 0 && row < Files->Count() ? Files->Item(row) : nullptr;
}

std::string TfrmMain::SelectedInputPath() const
{
    const file_rec* file = SelectedFile();
    return file ? file->input_path : std::string();
}

std::string TfrmMain::SelectedOutputPath() const
{
    const file_rec* file = SelectedFile();
    return file ? file->output_path : std::string();
}

void TfrmMain::StoreSelection()
{
    for (int32_t i = 0; i < Files->Count(); ++i)
        Files->SetSelected(i, FileListView->IsRowSelected(i));
}

void TfrmMain::RestoreSelection()
{
    std::vector<int> rows;
    for (int32_t i = 0; i < Files->Count(); ++i)
        if (Files->GetSelected(i))
            rows.push_back(i);
    FileListView->SetSelectedRows(rows);
}

// ---------------------------------------------------------------------------
// Adding files

void TfrmMain::AddFiles(const QStringList& names)
{
    if (!IsIdle())
        return;
    AbortRequest = 0;
    if (names.isEmpty())
        return;
    Hint_Hide();
    SetFormState(FORM_OPENING);

    // Several files are probed at once; each is listed once it and every
    // file before it are known.
    ffmpeg_probe_queue queue(ProbesAtOnce());
    for (const QString& name : names) {
        const std::string path = File_ResolveShortcut(name.toStdString());
        // Named with its reason, also among several names, where a name
        // without an extension would be passed over.
        if (Folder_Exists(path))
            queue.Refuse(path, main_texts::kReasonFolder);
        // A file picked or dropped alone is always tried.
        else if (names.size() > 1 && IsIgnoredExtension(path))
            continue;
        else if (LostInDecoding(name, path))
            queue.Refuse(path, main_texts::kReasonNotUtf8);
        else
            queue.Add(path, Path_ForCmdLine(path));
    }
    std::vector<failed_file> failed;
    bool converter_missing = false;
    // Wakes the loop below now and then, whatever the probes do.
    QTimer wake;
    wake.start(50);
    try {
        for (;;) {
            if (AbortRequest == 0)
                queue.Start();
            // A probe that ended before a Stop or Exit is told like any
            // other; one they stop is no failure of its file.
            for (ffmpeg_probe_answer answer; !converter_missing && queue.Next(answer);) {
                // Every other file would fail the same way: none is named.
                if (answer.error == ffmpeg_probe_error::no_converter)
                    converter_missing = true;
                else if (!answer.ok || Files->AddProbed(answer.path, answer.info) < 0)
                    failed.push_back({answer.path, OpeningFailureReason(answer)});
            }
            if (queue.Done()) {
                SetRowCount(Files->Count(), true);
                break;
            }
            if (converter_missing || AbortRequest != 0)
                break;
            ShowOpeningRow(queue.Pending());
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    } catch (...) {
        queue.Stop();
        EndAdding();
        throw;
    }
    queue.Stop();
    EndAdding();
    if (AbortRequest == 2)
        MainForm_Close();
    else if (converter_missing)
        ShowConverterMissing(Ffmpeg_ExePath);
    else
        ShowFileListMessage(Text(main_texts::kErrorOpening), failed);
}

void TfrmMain::ShowOpeningRow(const std::string& path)
{
    const int32_t rows = Files->Count() + 1;
    const bool moved = path != CurrentPath;
    CurrentPath = path;
    if (FileListView->GetRowCount() != rows)
        SetRowCount(rows, true);
    // The list keeps a row's texts until it is told the row changed.
    else if (moved)
        FileListView->InvalidateRows(rows - 1, rows - 1);
}

void TfrmMain::EndAdding()
{
    // The opening row goes, however the adding ended.
    if (Files && FileListView->GetRowCount() != Files->Count())
        SetRowCount(Files->Count(), true);
    SetFormState(FORM_IDLE);
}

void TfrmMain::ShowConverterMissing(const std::string& exe)
{
    // A path names its one place; a bare name was looked for everywhere.
    const std::vector<std::string> places =
        exe.find('/') != std::string::npos ? std::vector<std::string>{exe} : Ffmpeg_SearchFolders();
    QString list;
    for (const std::string& place : places)
        list += (list.isEmpty() ? "    " : "\r\n    ") + QString::fromStdString(place);
    Msg_Error(QString(main_texts::kConverterMissing).arg(list));
}

void TfrmMain::OpenFilesDialog()
{
    if (!IsIdle())
        return;
    QString folder = QString::fromStdString(Settings->LastInputFolder());
    int32_t filter_index = 1;
    const QStringList names = Dlg_Open_Files(Text(main_texts::kOpenFilesTitle), folder,
                                             Text(main_texts::kOpenFilesFilter), filter_index);
    Settings->SetLastInputFolder(folder.toStdString());
    AddFiles(names);
}

// ---------------------------------------------------------------------------
// Changing the list

void TfrmMain::AdjustSelected()
{
    if (!IsIdle())
        return;
    file_rec* file = SelectedFile();
    if (!file || !AdjustLauncher)
        return;
    if (AdjustLauncher(*file)) {
        file->status = FILE_QUEUED;
        FileListView->Invalidate();
        Hint_Hide();
    }
}

void TfrmMain::MoveSelected(void (file_list::*move)())
{
    if (!IsIdle())
        return;
    StoreSelection();
    (Files.get()->*move)();
    RestoreSelection();
    FileListView->Invalidate();
    UpdateActions();
}

void TfrmMain::MoveUp()
{
    MoveSelected(&file_list::MoveSelectedUp);
}

void TfrmMain::MoveDown()
{
    MoveSelected(&file_list::MoveSelectedDown);
}

void TfrmMain::DeleteSelected()
{
    if (!IsIdle())
        return;
    for (int32_t row = FileListView->GetRowCount() - 1; row >= 0; --row)
        if (row < Files->Count() && FileListView->IsRowSelected(row))
            Files->DeleteRange(row, 1);
    SetRowCount(Files->Count(), false);
    UpdateActions();
}

void TfrmMain::ClearConverted()
{
    if (!IsIdle())
        return;
    for (int32_t i = Files->Count() - 1; i >= 0; --i)
        if (Files->Item(i)->status == FILE_CONVERTED)
            Files->DeleteRange(i, 1);
    SetRowCount(Files->Count(), false);
    UpdateActions();
}

void TfrmMain::ClearAll()
{
    if (!IsIdle())
        return;
    Files->Clear();
    SetRowCount(Files->Count(), false);
    UpdateActions();
}

void TfrmMain::DeleteMenu()
{
    if (!IsIdle())
        return;
    auto* menu = new kv_menu;
    menu->AddProcItem(Text(main_texts::kMenuClearConverted), QKeySequence(), [this](void*) { ClearConverted(); },
                      nullptr, AnyConverted(*Files));
    menu->AddProcItem(Text(main_texts::kMenuClearAll), QKeySequence(), [this](void*) { ClearAll(); }, nullptr, true);
    menu->ShowUnder(RemoveButton);
}

// ---------------------------------------------------------------------------
// Playing and exploring

void TfrmMain::PlayInput()
{
    const std::string path = SelectedInputPath();
    if (IsFile(path))
        Shell_OpenDocument(path);
    else
        Msg_Error(Text(main_texts::kInputNotFound));
    Hint_Hide();
}

void TfrmMain::ExploreInput()
{
    const std::string path = SelectedInputPath();
    if (!path.empty())
        Explorer_ShowFile(path);
    Hint_Hide();
}

void TfrmMain::PlayOutput()
{
    const std::string path = SelectedOutputPath();
    if (path.empty())
        Msg_Warning(Text(main_texts::kNotConvertedYet));
    else if (IsFile(path))
        Shell_OpenDocument(path);
    else
        Msg_Error(Text(main_texts::kOutputNotFound));
    Hint_Hide();
}

void TfrmMain::ExploreOutput(bool hide_hint)
{
    const std::string path = SelectedOutputPath();
    if (!path.empty())
        Explorer_ShowFile(path);
    else if (Settings)
        Folder_Open(Settings->LastOutputFolder());
    if (hide_hint)
        Hint_Hide();
}
