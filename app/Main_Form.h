// The main window: the list of input files with its commands, the tool bar
// and bottom buttons, the progress panel, the settings of the run, and the
// batch conversion with its progress display.
//
// One window class spread over several files:
//   Main_Form.cpp             set-up, start, shut-down, closing, actions,
//                             enabling, column layout, drops, window sizes
//   Main_Form_Look.cpp        the themed tool bar, bottom and progress panels
//   Main_Form_Input_List.cpp  the input list: rows, adding, moving, removing,
//                             playing and exploring
//   Main_Form_Config.cpp      reading and writing the settings file
//   Main_Form_Batch.cpp       the batch conversion
//   Main_Form_Progress.cpp    the progress display
#pragma once

#include "GuiListView.h"
#include "Input_File_List.h"
#include "Kalv_Time_Predictor.h"
#include "Main_Form_Action_Rules.h"
#include "Main_Form_Batch_Run.h"
#include "Main_Form_List_Rows.h"
#include "Main_Form_Settings.h"
#include "Output_Profile_List.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class kv_progress_bar;
class kv_themed_button;
class kv_themed_panel;
struct output_format_rec;

// The other windows, called through replaceable launchers so that tests can
// answer them. Each answers true when the user confirmed.
using adjust_launcher = std::function<bool(file_rec& file)>;
using options_launcher = std::function<bool(bool& explore, bool& sound)>;
using about_launcher = std::function<void()>;
// True when the user started the conversion; the record comes back either way.
using output_launcher = std::function<bool(output_format_rec& rec)>;

class TfrmMain : public QWidget {
    Q_OBJECT

public:
    // Builds the window (MainForm_Setup): size, look, actions, list view.
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---------------------------------------------------------------------
    // State, in the order the window keeps it

    int32_t FormState = FORM_IDLE; // 0 opening files, 1 converting, 2 idle
    bool ListReady = false;        // the list view's rows are served only while set

    kv_themed_panel* ToolbarPanel = nullptr;
    kv_themed_panel* BottomPanel = nullptr;
    kv_themed_panel* ProgressPanel = nullptr;
    kv_progress_bar* ProgressBar = nullptr;
    kv_themed_button* AddButton = nullptr;
    kv_themed_button* RemoveButton = nullptr;
    kv_themed_button* ConvertButton = nullptr;
    kv_themed_button* StopButton = nullptr;
    kv_themed_button* BuyBeerButton = nullptr;
    kv_themed_button* MoveUpButton = nullptr;
    kv_themed_button* MoveDownButton = nullptr;
    kv_themed_button* InputPlayButton = nullptr;
    kv_themed_button* InputExploreButton = nullptr;
    kv_themed_button* InputAdjustButton = nullptr;
    kv_themed_button* OutputPlayButton = nullptr;
    kv_themed_button* OutputExploreButton = nullptr;
    kv_themed_button* ExitButton = nullptr;

    KalvListView* FileListView = nullptr;
    int32_t ColInputFile = 0, ColInputFolder = 0, ColLength = 0, ColVideoFormat = 0, ColAudioFormat = 0,
            ColOutputName = 0, ColStatus = 0;

    std::string ProgramFolder; // ends in "/"
    std::unique_ptr<file_list> Files;
    std::unique_ptr<profile_list> Profiles;
    int32_t SelectedProfile = -1; // index into Profiles
    int32_t AbortRequest = 0;     // 0 none, 1 stop, 2 exit

    // The batch and its progress.
    int32_t FilesDone = 0;
    double TotalLength = 0;          // seconds: clip lengths of the batch's files
    double LengthDone = 0;           // seconds: of the files already processed
    file_rec* CurrentFile = nullptr; // the file being converted
    std::string CurrentPath;         // the file being opened or converted
    double Percent = 0;
    std::unique_ptr<time_predictor> Predictor;
    double ElapsedTime = 0; // seconds since the batch started
    int32_t BatchState = 0; // 0 initialising, 1 running, 2 interrupted, 4 finished
    QString LastStatus;
    bool Reconvert = false; // converted files are queued again
    // The batch stopped because the destination disk is full.
    bool DiskFull = false;

    // The settings of the run: the configuration tree and its eight nodes.
    std::unique_ptr<main_settings> Settings;

    // ---------------------------------------------------------------------
    // Designed parts

    // Progress panel.
    QLabel* labInfo1 = nullptr; // "Output format:"
    QLabel* labInfo2 = nullptr; // "Elapsed time:"
    QLabel* labInfo3 = nullptr; // "Remaining time:"
    QLabel* labInfo4 = nullptr; // "Est. File size:"
    QLabel* labOutputFormat = nullptr;
    QLabel* labEstFileSize = nullptr;
    QLabel* labElapTime = nullptr;
    QLabel* labRemTime = nullptr;
    QCheckBox* chkShutDown = nullptr;
    QPushButton* btnHideProgress = nullptr;
    // Bottom panel.
    QLabel* labTutorial = nullptr;

    // Row images: video, audio only, being opened.
    QList<QIcon> iconList;

    QAction* actConvert = nullptr;
    QAction* actStop = nullptr;
    QAction* actExit = nullptr;
    QAction* actInputOpen = nullptr;
    QAction* actInputDeleteSelected = nullptr;
    QAction* actInputDeleteMenu = nullptr;
    QAction* actInputPlay = nullptr;
    QAction* actInputExplore = nullptr;
    QAction* actInputAdjust = nullptr;
    QAction* actOutputPlay = nullptr;
    QAction* actOutputExplore = nullptr;
    QAction* actMoveUp = nullptr;
    QAction* actMoveDown = nullptr;
    QAction* actHideProgress = nullptr;
    QAction* actOptions = nullptr;
    QAction* actAbout = nullptr;
    QAction* actBuyBeer = nullptr;
    QAction* actWindowClassic1 = nullptr;
    QAction* actWindowClassic2 = nullptr;
    QAction* actWindowWideHD = nullptr;

    // The other windows (defaults: the real ones).
    adjust_launcher AdjustLauncher;
    options_launcher OptionsLauncher;
    about_launcher AboutLauncher;
    output_launcher OutputLauncher;

    // ---------------------------------------------------------------------
    // Life cycle (Main_Form.cpp)

    // Runs once, from the event loop after the window is first shown: the
    // lists, the settings, the start profile, the files of the command line.
    void MainForm_Start();
    // Runs at most once: writes the settings and releases the lists.
    void MainForm_Shutdown();
    // Asks the window to close (closing while busy asks first).
    void MainForm_Close();
    // A signal asks the program to end (the session logs out): as Exit
    // during a batch answered Yes, without the question; open dialogs
    // answer as Esc does. The settings are saved as at every close.
    void OnTerminateSignal();
    // Set once a signal asked the program to end.
    bool Terminating = false;
    void AddCommandLineFiles();
    // Sets the state, the enabling and the cursor (busy while opening files).
    void SetFormState(int32_t state);
    void UpdateActions();
    void UpdateSelectionActions();
    // Column widths from the list's width; value labels after the widest
    // caption of the progress panel.
    void LayoutColumns();
    // The Exit button's drop-down: Settings and About.
    void ExitMenu();
    // Whether nothing runs: only then may the file list change.
    bool IsIdle() const { return FormState == FORM_IDLE && Files != nullptr; }
    bool Started() const { return started_; }

    // ---------------------------------------------------------------------
    // Settings file (Main_Form_Config.cpp)

    void ConfigCreate();
    void ConfigLoad();
    void ConfigSave();
    void ConfigFree();

    // ---------------------------------------------------------------------
    // Batch (Main_Form_Batch.cpp)

    // The last used output profile, else the first "Standard Video" one;
    // without any the program ends.
    void SelectLastProfile();
    // The folder picker for the destination folder; a cancel keeps it.
    void ChooseOutputFolder();
    // Creates the destination folder, asking for another one while it cannot
    // be created; false when the user gives up.
    bool EnsureOutputFolder();
    // The output window; its choices are kept either way. True when the
    // user started the conversion (and answered whether converted files are
    // converted again).
    bool AskOutputOptions();
    // Selects the file's row and shows the format and naming policy.
    void ShowCurrentFile(int32_t row, const profile_rec& profile);
    // The Convert command: asks for the output options and converts the
    // queued files one after another.
    void ConvertAll();

    // Of the file being converted, as they were when it began: its clip
    // length, and whether the clip ran to the file's end.
    double CurrentClipLength = 0;
    bool CurrentRunsToEnd = false;
    // The first row of the list that the batch may have changed since the
    // list last showed it.
    int32_t RowsChangedFrom = 0;

    // The batch while it runs: the names it leaves alone, the output read
    // back while the next file converts, the files that failed.
    std::unique_ptr<batch_run> Batch;

    // ---------------------------------------------------------------------
    // Progress display (Main_Form_Progress.cpp)

    // The converter's report of the current file: `seconds` converted and
    // `size_kB` written. Updates the display, pumps the event loop once and
    // answers whether to go on.
    bool OnConvertProgress(double seconds, int64_t size_kB);
    void ComputeTotalLength();
    // Frame every batch. `broken_off`: an error ended the batch, which then
    // counts as interrupted whatever its percentage; `failures`: files of it
    // failed.
    void ProgressBegin();
    void ProgressEnd(bool broken_off = false, bool failures = false, bool unchecked = false);
    void HideProgressPanel();
    void ShowProgress(bool valid, double percent, int64_t bytes, double elapsed, double remaining);
    // The bar and the window title.
    void ShowPercent(double percent);
    void ShowEstimatedSize(int64_t bytes);
    void SetStatusText(const QString& text);
    void SetElapsedText(const QString& text);
    void SetRemainingText(const QString& text);
    // After a batch: the output buttons, the result hint, the sound, the file
    // manager and the files that failed. Reads FilesDone, BatchState and
    // ElapsedTime.
    void ShowBatchResult(const std::vector<failed_file>& failed, const std::vector<failed_file>& unchecked = {});

    // A whole number 0..2 that caps the percentage of a file that runs past
    // its probed length at 95..97 %; random unless a test sets it.
    std::function<int32_t()> ProgressRandom;

    // ---------------------------------------------------------------------
    // Themed look (Main_Form_Look.cpp)

    // Marks the two output buttons (scheme 2) after a batch that converted
    // files; off returns them to scheme 1.
    void HighlightOutputButtons(bool on);
    // The shut-down check box's background: the progress panel's band-1
    // colour at the box's height.
    void SetShutDownCheckColor();

    // ---------------------------------------------------------------------
    // Input list (Main_Form_Input_List.cpp)

    void ListView_GetRow(KalvListView* sender, KalvListViewData& row);
    void ListView_SelectionChanged(KalvListView* sender);
    // The context menu of the list (right click, menu key) at a viewport point.
    void ListView_ContextMenu(const QPoint& pos);
    // Selects `row` (limited to the rows there are), scrolls it into view,
    // gives the list the focus and repaints the list. With `changed_from` 0
    // or more, only the rows from there to `row` can have changed since the
    // list last showed them, so only those are repainted.
    void SelectRow(int32_t row, int32_t changed_from = -1);
    void SetRowCount(int32_t count, bool select_last);
    // The box of files that failed, each with its reason; `closing` below
    // the list when not empty.
    void ShowFileListMessage(const QString& introduction, const std::vector<failed_file>& files,
                             const QString& closing = {});
    file_rec* SelectedFile() const;
    void AddFiles(const QStringList& names);
    // The extra last row of the file being opened, named `path`.
    void ShowOpeningRow(const std::string& path);
    // The list without the opening row, and the window idle again.
    void EndAdding();
    // Tells that the converter `exe` is not there, and where it was looked
    // for.
    void ShowConverterMissing(const std::string& exe);
    void OpenFilesDialog();
    void AdjustSelected();
    void StoreSelection();
    void RestoreSelection();
    void MoveUp();
    void MoveDown();
    void DeleteSelected();
    // The Remove button's drop-down: clear converted files, or all.
    void DeleteMenu();
    void ClearConverted();
    void ClearAll();
    std::string SelectedInputPath() const;
    std::string SelectedOutputPath() const;
    void PlayInput();
    void ExploreInput();
    void PlayOutput();
    void ExploreOutput(bool hide_hint);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void BuildLook();
    void BuildToolbar(QWidget* panel);
    void BuildBottomPanel(QWidget* panel);
    void BuildProgressPanel(QWidget* panel);
    void BuildListView();
    // Tab follows the window's layout: the tool bar left to right, the
    // list, the progress panel, the bottom buttons left to right.
    void BuildTabOrder();
    void SetHints();

    void StopExecute();
    void ConvertExecute();
    // One queued file of the batch at `row`: named, converted, handed to
    // the batch to be read back and renamed.
    void ConvertFile(int32_t row, file_rec& file);
    // After the last file, or after an error ended the batch: the display,
    // the power-off question and the result; the batch is let go. True when
    // the window closes for the power-off.
    bool EndBatch(bool broken_off);
    void OptionsExecute();
    // Moves the selected files with `move`, keeping them selected.
    void MoveSelected(void (file_list::*move)());

    bool started_ = false;
    bool shutdown_pending_ = true;
    // Hidden by a close while the running operation unwinds for the exit.
    bool hidden_for_exit_ = false;
};

// The one main window, while it exists.
extern TfrmMain* frmMain;
