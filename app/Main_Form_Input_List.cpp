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

    // One entry per name, in the user's order. Several files are probed at
    // once; each is listed once it and every file before it are known.
    struct entry {
        std::string path;
        std::unique_ptr<ffmpeg_probe> probe; // none: passed over or refused
        QString reason;                      // refused without a probe
    };
    const size_t count = static_cast<size_t>(names.size());
    std::vector<entry> entries(count);
    size_t started = 0, listed = 0;
    std::vector<failed_file> failed;
    std::string converter_missing;
    const auto finish = [&] {
        // No probe outlives the adding, however it ended.
        for (entry& e : entries)
            if (e.probe)
                e.probe->Stop();
        // The opening row goes, however the adding ended.
        if (Files && FileListView->GetRowCount() != Files->Count())
            SetRowCount(Files->Count(), true);
        SetFormState(FORM_IDLE);
        if (AbortRequest == 2)
            MainForm_Close();
        else if (!converter_missing.empty())
            ShowConverterMissing(converter_missing);
        else
            ShowFileListMessage(Text(main_texts::kErrorOpening), failed);
    };
    // Wakes the loop below now and then, whatever the probes do.
    QTimer wake;
    wake.start(50);
    try {
        const size_t at_once = static_cast<size_t>(ProbesAtOnce());
        size_t shown_rows = SIZE_MAX;
        for (;;) {
            size_t running = 0;
            for (size_t i = listed; i < started; ++i)
                if (entries[i].probe && !entries[i].probe->Finished())
                    ++running;
            for (; AbortRequest == 0 && started < count && running < at_once; ++started) {
                entry& e = entries[started];
                e.path = File_ResolveShortcut(names[static_cast<qsizetype>(started)].toStdString());
                // Named with its reason, also among several names, where a
                // name without an extension would be passed over.
                if (Folder_Exists(e.path)) {
                    e.reason = Text(main_texts::kReasonFolder);
                    continue;
                }
                // A file picked or dropped alone is always tried.
                if (count > 1 && IsIgnoredExtension(e.path))
                    continue;
                if (LostInDecoding(names[static_cast<qsizetype>(started)], e.path)) {
                    e.reason = Text(main_texts::kReasonNotUtf8);
                    continue;
                }
                e.probe = std::make_unique<ffmpeg_probe>(Path_ForCmdLine(e.path));
                ++running;
            }
            for (; listed < started; ++listed) {
                entry& e = entries[listed];
                if (e.probe) {
                    if (!e.probe->Finished())
                        break;
                    media_info media;
                    if (!e.probe->Result(media) || Files->AddProbed(e.path, media) < 0)
                        failed.push_back({e.path, {}});
                    e.probe.reset();
                } else if (!e.reason.isEmpty()) {
                    failed.push_back({e.path, e.reason});
                }
            }
            // A probe stopped by Stop or Exit is no failure of its file; one
            // that ended before them was told above like any other.
            if (listed == count || AbortRequest != 0)
                break;
            // The row of the file being opened follows the list.
            CurrentPath = entries[listed].path;
            if (shown_rows != static_cast<size_t>(Files->Count())) {
                shown_rows = static_cast<size_t>(Files->Count());
                SetRowCount(Files->Count() + 1, true);
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (Files)
            SetRowCount(Files->Count(), true);
    } catch (const ffmpeg_not_found& e) {
        // Every other file would fail the same way: none is named.
        converter_missing = e.Exe();
    } catch (...) {
        finish();
        throw;
    }
    finish();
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
