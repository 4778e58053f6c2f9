#include "Main_Form.h"

#include "About_Form.h"
#include "Adjust_Form.h"
#include "Ffmpeg_Converter.h"
#include "Gui_Controls_Helpers.h"
#include "Gui_Controls_Pickers.h"
#include "Gui_Menu.h"
#include "Gui_Msg_Form.h"
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"
#include "Main_Form_Command_Line.h"
#include "Main_Form_Layout.h"
#include "Main_Form_Texts.h"
#include "Options_Form.h"
#include "Output_Form.h"
#include "Zoravi_Application.h"
#include "os_utils.h"
#include "string_utils.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

TfrmMain* frmMain = nullptr;

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

void SetStateActions(TfrmMain& w, const action_flags& f)
{
    w.actInputOpen->setEnabled(f.input_open);
    w.actInputDeleteSelected->setEnabled(f.input_delete_selected);
    w.actConvert->setEnabled(f.convert);
    w.actStop->setEnabled(f.stop);
    w.FileListView->setEnabled(f.list_view);
}

void SetSelectionActions(TfrmMain& w, const action_flags& f)
{
    w.actMoveUp->setEnabled(f.move_up);
    w.actMoveDown->setEnabled(f.move_down);
    w.actInputPlay->setEnabled(f.input_play);
    w.actInputExplore->setEnabled(f.input_explore);
    w.actInputAdjust->setEnabled(f.input_adjust);
    w.actOutputPlay->setEnabled(f.output_play);
}

// The commands as the start leaves them with an empty list (idle, no files,
// no rows), for the first paint, which comes before the start.
void ShowIdleLook(TfrmMain& w)
{
    action_rules_input idle;
    idle.form_state = FORM_IDLE;
    const action_flags f = ComputeActionFlags(idle);
    SetStateActions(w, f);
    SetSelectionActions(w, f);
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent)
{
    frmMain = this;
    InstallErrorBox();

    ListReady = false;
    // The kit's defaults for the controls made below.
    Theme_Default_Scheme = 1;
    Theme_Font_Size = 14;
    Theme_Glyph_Spacing = 8;

    setWindowTitle(Text(main_texts::kTitle));
    setMinimumSize(kMainWindowMinimum.width, kMainWindowMinimum.height);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const window_size size = MainWindowSize(screen->geometry().width(), screen->geometry().height());
        resize(size.width, size.height);
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    setAcceptDrops(true);
    // The focus shows from the start: the list has it.
    Window_Show_Focus(this);

    AdjustLauncher = [this](file_rec& file) { return AdjustFile(file, this); };
    OptionsLauncher = [this](bool& explore, bool& sound) { return EditOptions(explore, sound, this); };
    AboutLauncher = [this] { ShowAbout(this); };
    OutputLauncher = [this](output_format_rec& rec) { return ShowOutputDialog(rec, this); };

    CreateActions();
    BuildLook();
    SetHints();
    ShowIdleLook(*this);

    // Long operations pump the event loop while the converter runs, so the
    // window keeps painting and Stop and Exit are heard.
    Ffmpeg_IdleHook = [this] {
        QCoreApplication::processEvents();
        // The last file's output may be read back by now.
        if (Batch)
            Batch->Poll();
        return AbortRequest == 0;
    };
    // The session may end without the window being closed.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmMain::MainForm_Shutdown);
}

TfrmMain::~TfrmMain()
{
    // The hook serves the newest window; an older one going leaves it.
    if (frmMain == this) {
        frmMain = nullptr;
        Ffmpeg_IdleHook = nullptr;
    }
    // The list view may still ask for rows while it goes.
    ListReady = false;
}

void TfrmMain::CreateActions()
{
    const auto make = [this](const main_texts::action_text& t, void (TfrmMain::*handler)()) {
        auto* action = new QAction(Text(t.caption), this);
        if (*t.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(t.shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
        if (*t.hint)
            action->setToolTip(Text(t.hint));
        addAction(action);
        if (handler)
            connect(action, &QAction::triggered, this, handler);
        return action;
    };
    using namespace main_texts;
    actConvert = make(kActConvert, &TfrmMain::ConvertExecute);
    actStop = make(kActStop, &TfrmMain::StopExecute);
    actExit = make(kActExit, &TfrmMain::MainForm_Close);
    actInputOpen = make(kActInputOpen, &TfrmMain::OpenFilesDialog);
    actInputDeleteSelected = make(kActInputDeleteSelected, &TfrmMain::DeleteSelected);
    actInputDeleteMenu = make(action_text{"", "", ""}, &TfrmMain::DeleteMenu);
    actInputPlay = make(kActInputPlay, &TfrmMain::PlayInput);
    actInputExplore = make(kActInputExplore, &TfrmMain::ExploreInput);
    actInputAdjust = make(kActInputAdjust, &TfrmMain::AdjustSelected);
    actOutputPlay = make(kActOutputPlay, &TfrmMain::PlayOutput);
    actOutputExplore = make(kActOutputExplore, nullptr);
    connect(actOutputExplore, &QAction::triggered, this, [this] { ExploreOutput(true); });
    actMoveUp = make(kActMoveUp, &TfrmMain::MoveUp);
    actMoveDown = make(kActMoveDown, &TfrmMain::MoveDown);
    actHideProgress = make(kActHideProgress, &TfrmMain::HideProgressPanel);
    actOptions = make(kActOptions, &TfrmMain::OptionsExecute);
    actAbout = make(kActAbout, nullptr);
    connect(actAbout, &QAction::triggered, this, [this] {
        if (AboutLauncher)
            AboutLauncher();
    });
    actBuyBeer = make(kActBuyBeer, nullptr);
    connect(actBuyBeer, &QAction::triggered, this, [] { Shell_OpenDocument(kDonationPage); });
    const auto size_key = [this](window_size wanted) {
        return [this, wanted] {
            const QScreen* screen = this->screen();
            const QRect area = Monitor_Workarea_Of(this);
            const int32_t screen_height = screen ? screen->geometry().height() : area.height();
            const window_size size = SizeKeyWindowSize(wanted, area.width(), area.height(), screen_height);
            Window_Fit_Center(this, size.width, size.height);
        };
    };
    actWindowClassic1 = make(kActWindowClassic1, nullptr);
    connect(actWindowClassic1, &QAction::triggered, this, size_key(kSizeKeyClassic1));
    actWindowClassic2 = make(kActWindowClassic2, nullptr);
    connect(actWindowClassic2, &QAction::triggered, this, size_key(kSizeKeyClassic2));
    actWindowWideHD = make(kActWindowWideHD, nullptr);
    connect(actWindowWideHD, &QAction::triggered, this, size_key(kSizeKeyWideHD));
}

void TfrmMain::BuildListView()
{
    FileListView = new KalvListView(this);
    FileListView->SetMultiSelect(true);
    FileListView->SetRangeFill(false);
    FileListView->SetImages(iconList);
    FileListView->OnRowData = [this](KalvListView* sender, KalvListViewData& row) { ListView_GetRow(sender, row); };
    FileListView->OnSelectionChanged = [this](KalvListView* sender) { ListView_SelectionChanged(sender); };
    // Right click and the menu key alike.
    FileListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FileListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ListView_ContextMenu(pos); });
    // Through the action: a disabled action plays nothing.
    FileListView->OnDblClick = [this](KalvListView*) { actInputPlay->trigger(); };
    using namespace main_texts;
    ColInputFile = FileListView->AddColumn(Text(kColInputFile), 0);
    ColInputFolder = FileListView->AddColumn(Text(kColInputFolder), 0);
    ColLength = FileListView->AddColumn(Text(kColLength), 0);
    ColVideoFormat = FileListView->AddColumn(Text(kColVideoFormat), 0);
    ColAudioFormat = FileListView->AddColumn(Text(kColAudioFormat), 0);
    ColStatus = FileListView->AddColumn(Text(kColStatus), 0);
    ColOutputName = FileListView->AddColumn(Text(kColOutputName), 0);
    // The viewport's width is the list's client width, also when a scroll
    // bar comes or goes.
    FileListView->viewport()->installEventFilter(this);
}

void TfrmMain::SetHints()
{
    // The buttons show their actions' tool tips; the donation button has none.
    if (BuyBeerButton)
        BuyBeerButton->setToolTip(QString());
    Control_Set_Hint(chkShutDown, Text(main_texts::kChkShutDownHint));
}

// ---------------------------------------------------------------------------
// Start and end

void TfrmMain::MainForm_Start()
{
    if (started_)
        return;
    started_ = true;
    ListReady = false;
    ProgramFolder = Folder_App();
    Profiles = std::make_unique<profile_list>();
    Files = std::make_unique<file_list>();
    Predictor = std::make_unique<time_predictor>();
    ConfigCreate();
    ConfigLoad();
    SelectLastProfile();
    SetFormState(FORM_IDLE);
    ListReady = true;
    AddCommandLineFiles();
}

void TfrmMain::AddCommandLineFiles()
{
    if (!cmd_line.has_arguments)
        return;
    QStringList names;
    // A name relative to the folder the program was started in stays valid
    // when shown, played or explored later.
    for (const std::string& name : CommandLineFiles(cmd_line))
        names << QFileInfo(QString::fromStdString(name)).absoluteFilePath();
    AddFiles(names);
}

void TfrmMain::MainForm_Shutdown()
{
    if (!shutdown_pending_)
        return;
    shutdown_pending_ = false;
    ListReady = false;
    if (Settings && Profiles)
        ConfigSave();
    Predictor.reset();
    Files.reset();
    Profiles.reset();
    ConfigFree();
}

void TfrmMain::MainForm_Close()
{
    close();
}

void TfrmMain::OnTerminateSignal()
{
    if (Terminating)
        return;
    Terminating = true;
    AbortRequest = 2;
    // The operations that opened them unwind when they return; only then
    // does the window close.
    while (QWidget* popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
            dialog->reject();
    QTimer::singleShot(0, this, &TfrmMain::MainForm_Close);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!started_) {
        // Closed before the start ran: nothing was read, nothing to write.
        started_ = true;
        shutdown_pending_ = false;
        event->accept();
        return;
    }
    if (FormState == FORM_IDLE) {
        MainForm_Shutdown();
        event->accept();
        // A window that is already hidden closes without ending the
        // program by itself.
        if (hidden_for_exit_)
            QCoreApplication::quit();
        return;
    }
    // Busy: the running operation ends first and then closes the window.
    // Accepting here would end the event loops it runs in.
    event->ignore();
    if (AbortRequest != 2) {
        if (Msg_YesNo(Text(main_texts::kAskAbortExit), msg_no) == msg_yes)
            AbortRequest = 2;
        return;
    }
    hidden_for_exit_ = true;
    hide();
}

// ---------------------------------------------------------------------------
// State and enabling

void TfrmMain::SetFormState(int32_t state)
{
    FormState = state;
    UpdateActions();
    if (state == FORM_OPENING)
        Cursor_Busy();
    else if (state == FORM_IDLE)
        Cursor_Default();
}

namespace {

action_rules_input RulesInput(const TfrmMain& w)
{
    action_rules_input in;
    in.form_state = w.Files ? w.FormState : -1;
    in.file_count = w.Files ? w.Files->Count() : 0;
    in.row_count = w.FileListView->GetRowCount();
    for (int row : w.FileListView->SelectedRows())
        in.selected_rows.push_back(row);
    in.selected_has_output = !w.SelectedOutputPath().empty();
    return in;
}

} // namespace

void TfrmMain::UpdateActions()
{
    const action_flags f = ComputeActionFlags(RulesInput(*this));
    SetStateActions(*this, f);
    if (f.list_view)
        FileListView->setFocus(Qt::OtherFocusReason);
    UpdateSelectionActions();
    if (f.hide_progress_panel)
        HideProgressPanel();
    QCoreApplication::processEvents();
}

void TfrmMain::UpdateSelectionActions()
{
    SetSelectionActions(*this, ComputeActionFlags(RulesInput(*this)));
}

void TfrmMain::LayoutColumns()
{
    if (!FileListView)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int32_t dpi = screen ? static_cast<int32_t>(screen->logicalDotsPerInch()) : 96;
    const auto widths = ColumnWidths(FileListView->viewport()->width(), dpi);
    FileListView->SetColumnWidth(ColInputFile, widths[COL_INPUT_FILE]);
    FileListView->SetColumnWidth(ColInputFolder, widths[COL_INPUT_FOLDER]);
    FileListView->SetColumnWidth(ColLength, widths[COL_LENGTH]);
    FileListView->SetColumnWidth(ColVideoFormat, widths[COL_VIDEO_FORMAT]);
    FileListView->SetColumnWidth(ColAudioFormat, widths[COL_AUDIO_FORMAT]);
    FileListView->SetColumnWidth(ColStatus, widths[COL_STATUS]);
    FileListView->SetColumnWidth(ColOutputName, widths[COL_OUTPUT_NAME]);
    // The progress panel's value labels follow the widest caption through
    // its grid's spacing.
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (FileListView && watched == FileListView->viewport() && event->type() == QEvent::Resize) {
        LayoutColumns();
    } else if (watched == labTutorial && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && labTutorial->rect().contains(mouse->position().toPoint()))
            Shell_OpenDocument(main_texts::kWebPage);
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Commands

void TfrmMain::StopExecute()
{
    if (FormState == FORM_CONVERTING) {
        if (Msg_YesNo(Text(main_texts::kAskStop), msg_no) == msg_yes)
            AbortRequest = 1;
    } else {
        AbortRequest = 1;
    }
}

void TfrmMain::ConvertExecute()
{
    try {
        ConvertAll();
    } catch (const ffmpeg_not_found& e) {
        ShowConverterMissing(e.Exe());
        if (AbortRequest == 2)
            MainForm_Close();
    } catch (...) {
        ReportException(true, "Convert", "", "");
        // An exit asked for during the batch closes the window once the
        // error has been read: closing it earlier would take the report
        // box down with it.
        if (AbortRequest == 2)
            MainForm_Close();
    }
}

void TfrmMain::OptionsExecute()
{
    if (!Settings || !OptionsLauncher)
        return;
    bool explore = Settings->AutoExplore();
    bool sound = Settings->PlaySound();
    if (OptionsLauncher(explore, sound)) {
        Settings->SetAutoExplore(explore);
        Settings->SetPlaySound(sound);
    }
}

void TfrmMain::ExitMenu()
{
    auto* menu = new kv_menu;
    menu->AddActionItem(QString(), actOptions);
    menu->AddActionItem(QString(), actAbout);
    menu->ShowUnder(ExitButton);
}

// ---------------------------------------------------------------------------
// Dropped files

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (IsIdle() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event)
{
    if (IsIdle() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    if (!IsIdle() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    event->acceptProposedAction();
    // The files are opened once the drop has ended, so that the program the
    // files came from is not kept waiting while they are probed.
    QTimer::singleShot(0, this, [this, names] { AddFiles(names); });
}
