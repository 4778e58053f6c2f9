// The main window from start to close: the settings file it reads and
// writes, its size and title, its commands and their enabling, the menus
// of its split buttons, closing and stopping, and its pictures.
#include "GuiListView.h"
#include "Gui_Controls_Helpers.h"
#include "Gui_Progress_Bar.h"
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"
#include "Main_Form_Layout.h"
#include "Main_Form_Texts.h"
#include "Options_Form.h"
#include "Zoravi_Application.h"
#include "main_test_utils.h"
#include "screenshot.h"
#include "when_shown.h"
#include "string_utils.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace main_test;

namespace {

// Wraps QString::fromUtf8 so the tables below can hold plain C strings for captions, hints and key
// names.
QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

// Every settings file the tests compare against begins with this header line, ended by CRLF like
// each line of the file.
const std::string kHeader = std::string(main_texts::kConfigHeader) + "\r\n";

// The settings file as a new run writes it.
std::string NewConfigText(const std::string& input_folder, const std::string& output_folder)
{
    // Expected text of a first run: the input folder is the documents folder, no profile has been
    // chosen (id -1 and an empty description), and both flags are on.
    return kHeader +
           "<Config>\r\n"
           "  <Settings>\r\n"
           "    <AppName type=\"str\">Zoravi&#32;2013</AppName>\r\n"
           "    <LastInputFolder type=\"str\">" + input_folder + "</LastInputFolder>\r\n"
           "    <LastOutputFolder type=\"str\">" + output_folder + "</LastOutputFolder>\r\n"
           "    <LastProfileId type=\"int\">-1</LastProfileId>\r\n"
           "    <LastProfileDesc type=\"str\"></LastProfileDesc>\r\n"
           "    <NamingPolicy type=\"int\">0</NamingPolicy>\r\n"
           "    <AutoExplore type=\"bool\">1</AutoExplore>\r\n"
           "    <PlaySound type=\"bool\">1</PlaySound>\r\n"
           "  </Settings>\r\n"
           "</Config>\r\n";
}

} // namespace

// ---------------------------------------------------------------------------
// Start, settings, close

struct first_run_case {
    // Becomes the suffix of the generated test name through the lambda given to
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    bool documents;        // ~/Documents exists
    const char* documents_folder; // what the input folder becomes, under home
};

class FirstRunTest : public MainWindowTest, public ::testing::WithParamInterface<first_run_case> {};

TEST_P(FirstRunTest, MakesTheOutputFolderAndWritesTheSettingsAtClose)
{
    // With Documents present, docs is home + "/Documents/" and the output folder "Zoravi" is made
    // inside it; without it, docs is home + "/".
    const first_run_case& c = GetParam();
    if (c.documents)
        fs::create_directory(home.Path() + "/Documents");
    TfrmMain& w = Start();
    const std::string docs = home.Path() + c.documents_folder;
    EXPECT_TRUE(fs::is_directory(docs + "Zoravi"));
    // Starting the window must not write the settings file; only the first close does.
    EXPECT_FALSE(Exists(home.ConfigFile())) << "written only at the close";
    EXPECT_EQ(w.FormState, FORM_IDLE);
    EXPECT_TRUE(w.ListReady);
    // A fresh start loads 42 profiles and selects the entry that IndexOfCategory returns for (1,
    // 0).
    EXPECT_EQ(w.Profiles->Count(), 42);
    EXPECT_EQ(w.SelectedProfile, w.Profiles->IndexOfCategory(1, 0));
    EXPECT_EQ(w.ProgramFolder, Folder_App());

    // close() returns true because nothing is converting, so no question is asked, which
    // msgs.asked confirms below.
    EXPECT_TRUE(w.close());
    // The output folder is saved as docs + "Zoravi/", with its trailing slash.
    EXPECT_EQ(ReadFile(home.ConfigFile()), NewConfigText(docs, docs + "Zoravi/"));
    EXPECT_TRUE(msgs.asked.empty());
    // The close releases the file list and the settings, which is why a later close has nothing
    // left to save.
    EXPECT_EQ(w.Files, nullptr);
    EXPECT_EQ(w.Settings, nullptr);

    // A second close in the same run writes nothing.
    fs::remove(home.ConfigFile());
    // The file was just removed, so if it reappears the second close wrote it again.
    w.close();
    EXPECT_FALSE(Exists(home.ConfigFile()));
}

// The two cases cover the documents folder existing and being absent.
INSTANTIATE_TEST_SUITE_P(Folders, FirstRunTest,
                         ::testing::Values(first_run_case{"WithDocuments", true, "/Documents/"},
                                           first_run_case{"HomeFallback", false, "/"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two runs in one test: the first writes the settings at its close, and the second start must read
// every value back.
TEST_F(MainWindowTest, ASecondStartReadsTheSettingsBack)
{
    const std::string in = home.Path() + "/clips/";
    const std::string out = home.Path() + "/converted/";
    fs::create_directories(in);
    {
        TfrmMain& w = Start();
        w.Settings->SetLastInputFolder(in);
        w.Settings->SetLastOutputFolder(out);
        // NAMING_SKIP is not the default (the damaged-file test expects NAMING_RENAME), so reading
        // it back shows the policy was saved.
        w.Settings->SetNamingPolicy(NAMING_SKIP);
        // A custom format, chosen last.
        auto custom = std::make_unique<profile_item>();
        // The custom profile copies factory profile 15 and then becomes writable, custom and 22050
        // Hz, so it can be told apart from its source.
        custom->rec = w.Profiles->GetItem(w.Profiles->FindFactory(15))->rec;
        custom->rec.read_only = false;
        custom->rec.preset.category = kCustomCategory;
        custom->rec.preset.desc = "Voice, small";
        custom->rec.preset.sample_rate = 22050;
        // After this, 43 profiles exist: the 42 factory ones plus this one, which the second start
        // must reload.
        ASSERT_GE(w.Profiles->AddCustom(custom), 0);
        // Id 15 together with the description chooses the custom copy over factory 15, as the
        // checks on the second start's selection show.
        w.Settings->SetLastProfileId(15);
        w.Settings->SetLastProfileDesc("Voice, small");
        // The two flags through the Settings command.
        options_result = true;
        w.actOptions->trigger();
        // The dialog receives the current flags, both still on here; the second start then expects
        // both off, so the stubbed answers turned them off.
        ASSERT_EQ(options_seen.size(), 1u);
        EXPECT_TRUE(options_seen[0].explore);
        EXPECT_TRUE(options_seen[0].sound);
        ASSERT_TRUE(w.close());
    }
    // Destroying the window ends the first run before the second Start().
    window.reset();
    fs::remove_all(out); // made again at the start

    TfrmMain& w = Start();
    EXPECT_EQ(w.Settings->LastInputFolder(), in);
    EXPECT_EQ(w.Settings->LastOutputFolder(), out);
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_EQ(w.Settings->NamingPolicy(), NAMING_SKIP);
    EXPECT_FALSE(w.Settings->AutoExplore());
    EXPECT_FALSE(w.Settings->PlaySound());
    EXPECT_EQ(w.Profiles->Count(), 43);
    ASSERT_GE(w.SelectedProfile, 0);
    const ffmpeg_preset& chosen = w.Profiles->GetItem(w.SelectedProfile)->rec.preset;
    EXPECT_EQ(chosen.category, kCustomCategory);
    EXPECT_EQ(chosen.desc, "Voice, small");
    EXPECT_EQ(chosen.sample_rate, 22050);
    EXPECT_TRUE(msgs.asked.empty());
}

TEST_F(MainWindowTest, TheSettingsAreWrittenWhenTheSessionEndsAndOnlyOnce)
{
    TfrmMain& w = Start();
    w.Settings->SetNamingPolicy(NAMING_OVERWRITE);
    // Emitting aboutToQuit through a direct call runs the session-end handler at once, before the
    // file is read.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    // NAMING_OVERWRITE is written as 1, so finding that element shows this write holds the value
    // just set.
    EXPECT_NE(ReadFile(home.ConfigFile()).find("<NamingPolicy type=\"int\">1</NamingPolicy>"), std::string::npos);
    fs::remove(home.ConfigFile());
    // The end of the session already saved once, so the close that follows must not write again.
    w.close();
    EXPECT_FALSE(Exists(home.ConfigFile()));
}

TEST_F(MainWindowTest, CancelledSettingsChangeNothing)
{
    TfrmMain& w = Start();
    // With a false answer the dialog is treated as cancelled, and the defaults (both on) must
    // survive.
    options_result = false;
    w.actOptions->trigger();
    EXPECT_EQ(options_seen.size(), 1u);
    EXPECT_TRUE(w.Settings->AutoExplore());
    EXPECT_TRUE(w.Settings->PlaySound());
}

struct options_case {
    const char* name;
    bool explore, sound;
};

class OptionsCommandTest : public MainWindowTest, public ::testing::WithParamInterface<options_case> {};

// The two answers differ, so that each must reach its own setting.
TEST_P(OptionsCommandTest, EachFlagReachesItsOwnSettingAndTheFile)
{
    const options_case& c = GetParam();
    TfrmMain& w = Start();
    // The settings start at the opposite of the answers, so the dialog is seen to receive the
    // current values and not the answers.
    w.Settings->SetAutoExplore(!c.explore);
    w.Settings->SetPlaySound(!c.sound);
    options_result = true;
    options_explore = c.explore;
    options_sound = c.sound;
    w.actOptions->trigger();
    ASSERT_EQ(options_seen.size(), 1u);
    EXPECT_EQ(options_seen[0].explore, !c.explore);
    EXPECT_EQ(options_seen[0].sound, !c.sound);
    EXPECT_EQ(w.Settings->AutoExplore(), c.explore);
    EXPECT_EQ(w.Settings->PlaySound(), c.sound);

    ASSERT_TRUE(w.close());
    const std::string saved = ReadFile(home.ConfigFile());
    // Builds the saved element for a flag, for example <PlaySound type="bool">0</PlaySound> when
    // sound is off.
    const auto flag = [](const char* key, bool on) {
        return std::string("<") + key + " type=\"bool\">" + (on ? "1" : "0") + "</" + key + ">";
    };
    EXPECT_NE(saved.find(flag("AutoExplore", c.explore)), std::string::npos) << saved;
    EXPECT_NE(saved.find(flag("PlaySound", c.sound)), std::string::npos) << saved;
}

// One case turns on only explore and the other only sound, so a swapped pair of settings would
// fail one of them.
INSTANTIATE_TEST_SUITE_P(Answers, OptionsCommandTest,
                         ::testing::Values(options_case{"ExploreOnly", true, false},
                                           options_case{"SoundOnly", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ADamagedSettingsFileGivesTheDefaultsAndIsKeptAside)
{
    // Bytes of something else where the settings were.
    std::string damaged = "\x1f\x8b\x08";
    // Adds 300 bytes from (i * 37 + 11) % 256, i.e. 11, 48, 85, and so on, so the file cannot be
    // read as settings.
    for (int i = 0; i < 300; ++i)
        damaged += static_cast<char>((i * 37 + 11) % 256);
    WriteFile(home.ConfigFile(), damaged);
    // The unreadable file is expected to be moved to the settings path with ".bad" added.
    const std::string bad = home.ConfigFile() + ".bad";
    TfrmMain& w = Start();
    // Defaults after a failed read: rename policy, output folder home + "/Zoravi/" (no Documents
    // here), and some profile still selected.
    EXPECT_EQ(w.Settings->NamingPolicy(), NAMING_RENAME);
    EXPECT_EQ(w.Settings->LastOutputFolder(), home.Path() + "/Zoravi/");
    EXPECT_GE(w.SelectedProfile, 0);
    // Kept aside at the start, and the user is told once where it is.
    EXPECT_EQ(ReadFile(bad), damaged);
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].caption, "Warning");
    // A single warning: the "kept" text with the .bad path filled in, then a newline, then the
    // "defaults used" text.
    EXPECT_EQ(msgs.asked[0].text, QString::fromStdString(FormatSafe(main_texts::kConfigUnreadKept, {bad}) + "\n" +
                                                         main_texts::kConfigDefaultsUsed));
    ASSERT_TRUE(w.close());
    // The close leaves the kept copy untouched and writes a new file that starts with the normal
    // header, with no second message.
    EXPECT_EQ(ReadFile(bad), damaged);
    EXPECT_EQ(ReadFile(home.ConfigFile()).substr(0, kHeader.size()), kHeader);
    EXPECT_EQ(msgs.asked.size(), 1u);
}

TEST_F(MainWindowTest, TheStartRunsOnce)
{
    TfrmMain& w = Start();
    // Records the file list pointer so that a repeated start would show up as a new object.
    file_list* files = w.Files.get();
    w.hide();
    w.show();
    // Hiding and showing again, and calling the start method directly, must all leave the same
    // file list in place.
    w.MainForm_Start();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Files.get(), files);
}

TEST_F(MainWindowTest, ClosedBeforeTheStartWritesNothing)
{
    // Create() builds the window without running its start.
    TfrmMain& w = Create();
    w.show();
    EXPECT_TRUE(w.close());
    // A start called after the close must do nothing: no file list is made and no settings are
    // written.
    w.MainForm_Start();
    EXPECT_EQ(w.Files, nullptr);
    EXPECT_FALSE(Exists(home.ConfigFile()));
}

// ---------------------------------------------------------------------------
// Size, title, look

TEST_F(MainWindowTest, TitleSizeAndPlace)
{
    TfrmMain& w = Start();
    EXPECT_EQ(w.windowTitle(), "Zoravi");
    EXPECT_EQ(w.minimumSize(), QSize(750, 450));
    // 70 % of the offscreen screen's 800 x 800, raised to the minimum width.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The arithmetic below depends on this screen size.
    ASSERT_EQ(screen->geometry().size(), QSize(800, 800));
    // 70 % of 800 is 560 for both sides; the width 560 is raised to the minimum 750, and the
    // height 560 stays above the minimum 450.
    EXPECT_EQ(w.size(), QSize(750, 560));
    const QRect area = screen->availableGeometry();
    EXPECT_NEAR(w.frameGeometry().center().x(), area.center().x(), 3);
    EXPECT_NEAR(w.frameGeometry().center().y(), area.center().y(), 3);
}

TEST_F(MainWindowTest, TheDesignedPlacesOfPanelsAndButtons)
{
    TfrmMain& w = Start();
    // At 1059 x 569 the tool bar fills 125 px at the top and the bottom panel the last 65 px, from
    // y = 504.
    w.resize(1059, 569);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ToolbarPanel->geometry(), QRect(0, 0, 1059, 125));
    EXPECT_EQ(w.BottomPanel->geometry(), QRect(0, 569 - 65, 1059, 65));
    EXPECT_TRUE(w.ProgressPanel->isHidden());
    // With the progress panel hidden the list takes the rest of the height: 569 - 125 - 65 = 379.
    EXPECT_EQ(w.FileListView->geometry(), QRect(0, 125, 1059, 569 - 125 - 65));

    // Tool bar buttons are 110 x 105 at y = 10; the bottom panel's buttons are 60 x 50 at y = 8,
    // in the coordinates of their panels.
    const struct {
        kv_themed_button* button;
        QRect place;
    } places[] = {
        {w.AddButton, {10, 10, 110, 105}},        {w.RemoveButton, {130, 10, 110, 105}},
        {w.ConvertButton, {250, 10, 110, 105}},   {w.StopButton, {370, 10, 110, 105}},
        {w.BuyBeerButton, {819, 10, 110, 105}},   {w.ExitButton, {939, 10, 110, 105}},
        {w.MoveUpButton, {10, 8, 60, 50}},        {w.MoveDownButton, {75, 8, 60, 50}},
        {w.InputPlayButton, {170, 8, 60, 50}},    {w.InputExploreButton, {235, 8, 60, 50}},
        {w.InputAdjustButton, {300, 8, 60, 50}},  {w.OutputPlayButton, {395, 8, 60, 50}},
        {w.OutputExploreButton, {460, 8, 60, 50}},
    };
    for (const auto& p : places)
        EXPECT_EQ(p.button->geometry(), p.place) << p.button->Caption().toStdString();
    // QRect::right() is left + width - 1, so the label ends 16 px from the right edge at 1042.
    EXPECT_EQ(w.labTutorial->geometry().right(), 1059 - 16 - 1);
    EXPECT_EQ(w.labTutorial->text(), "Click here to open video tutorials");
    // Plain text format means the caption is drawn as written and is not taken as rich text.
    EXPECT_EQ(w.labTutorial->textFormat(), Qt::PlainText);

    // Captions on the tool bar, glyphs everywhere, no caption at the bottom.
    EXPECT_EQ(w.AddButton->Caption(), "Open");
    EXPECT_EQ(w.RemoveButton->Caption(), "Remove");
    EXPECT_EQ(w.ConvertButton->Caption(), "Convert");
    EXPECT_EQ(w.StopButton->Caption(), "Stop");
    EXPECT_EQ(w.BuyBeerButton->Caption(), "Buy us a beer");
    EXPECT_EQ(w.ExitButton->Caption(), "Exit");
    for (kv_themed_button* b : {w.AddButton, w.RemoveButton, w.ConvertButton, w.StopButton, w.BuyBeerButton,
                                w.ExitButton})
        EXPECT_EQ(b->Glyph().size(), QSize(48, 48));
    for (kv_themed_button* b : {w.MoveUpButton, w.MoveDownButton, w.InputPlayButton, w.InputExploreButton,
                                w.InputAdjustButton, w.OutputPlayButton, w.OutputExploreButton}) {
        EXPECT_EQ(b->Glyph().size(), QSize(32, 32));
        EXPECT_TRUE(b->Caption().isEmpty());
        // The bottom panel's buttons use scheme 1; scheme 2 marks the output buttons, as a test
        // below shows.
        EXPECT_EQ(b->Scheme(), 1);
    }
    EXPECT_EQ(w.RemoveButton->Kind(), kv_button_split);
    EXPECT_EQ(w.ExitButton->Kind(), kv_button_split);
    EXPECT_EQ(w.AddButton->Kind(), kv_button_push);
    EXPECT_TRUE(w.ToolbarPanel->ToolbarLook());
    EXPECT_TRUE(w.BottomPanel->ToolbarLook());
    EXPECT_FALSE(w.ProgressPanel->ToolbarLook());
    EXPECT_EQ(w.ToolbarPanel->Scheme(), 1);
    // The window keeps three icons in iconList.
    EXPECT_EQ(w.iconList.size(), 3);
}

TEST_F(MainWindowTest, HintsLiveOnTheActionsAndTheirButtons)
{
    TfrmMain& w = Start();
    const struct {
        QWidget* control;
        const char* hint;
    } hints[] = {
        {w.AddButton, "Add files to the list"},
        {w.RemoveButton, "Remove files from the list"},
        {w.ConvertButton, "Convert files (you will be asked for details)"},
        {w.StopButton, "Stop current operation"},
        {w.ExitButton, "Close this application"},
        {w.MoveUpButton, "Move selected files up"},
        {w.MoveDownButton, "Move selected files down"},
        {w.InputPlayButton, "Play selected input file"},
        {w.InputExploreButton, "Explore input files"},
        {w.InputAdjustButton, "Adjust input file"},
        {w.OutputPlayButton, "Play output file"},
        {w.OutputExploreButton, "Explore converted files"},
        {w.chkShutDown, "When all files are converted turn the computer off"},
        {w.BuyBeerButton, ""},
    };
    // The donation button has no hint at all, checked as an empty tooltip.
    for (const auto& h : hints)
        EXPECT_EQ(h.control->toolTip(), Q(h.hint));
    // Disabling an action leaves its button's hint.
    w.actMoveUp->setEnabled(false);
    EXPECT_EQ(w.MoveUpButton->toolTip(), "Move selected files up");
    EXPECT_FALSE(w.MoveUpButton->isEnabled());
}

TEST_F(MainWindowTest, ShortcutsOfTheCommands)
{
    TfrmMain& w = Start();
    const struct {
        QAction* action;
        const char* caption;
        const char* keys;
    } table[] = {
        {w.actConvert, "Convert", "F9"},
        {w.actStop, "Stop", "Esc"},
        {w.actExit, "Exit", "Alt+X"},
        {w.actInputOpen, "Open", "Ctrl+O"},
        {w.actInputDeleteSelected, "Remove", "Del"},
        {w.actInputPlay, "Play Input File", "Alt+P"},
        {w.actInputExplore, "Explore Input Folder", "Alt+E"},
        {w.actInputAdjust, "Adjust input file", "Alt+A"},
        {w.actOutputPlay, "Play Converted File", "Alt+Shift+P"},
        {w.actOutputExplore, "Explore Output Folder", "Alt+Shift+E"},
        {w.actMoveUp, "Move Up", "Alt+Up"},
        {w.actMoveDown, "Move Down", "Alt+Down"},
        {w.actHideProgress, "Hide This Panel", "Ctrl+H"},
        {w.actOptions, "Settings...", ""},
        {w.actAbout, "About Zoravi", ""},
        {w.actBuyBeer, "Buy us a beer", ""},
        {w.actWindowClassic1, "", "Ctrl+Shift+F6"},
        {w.actWindowClassic2, "", "Ctrl+Shift+F7"},
        {w.actWindowWideHD, "", "Ctrl+Shift+F8"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.action->text(), Q(row.caption));
        // Q("") gives an empty QKeySequence, which is how the rows with no shortcut are checked.
        EXPECT_EQ(row.action->shortcut(), QKeySequence(Q(row.keys))) << row.caption;
        // Each command is added to the window with WindowShortcut context, so its keys work
        // anywhere inside the main window.
        EXPECT_EQ(row.action->shortcutContext(), Qt::WindowShortcut);
        EXPECT_TRUE(w.actions().contains(row.action));
    }
}

TEST_F(MainWindowTest, WindowSizeCommandsFitTheWindowToTheScreen)
{
    TfrmMain& w = Start();
    w.setMinimumSize(0, 0); // so that the smallest size shows as it is
    // The expected rectangle is worked out from the window's own work area and screen height,
    // through the same helpers the window uses.
    const QRect area = Monitor_Workarea_Of(&w);
    const int screen_height = w.screen()->geometry().height();
    const struct {
        Qt::Key key;
        window_size wanted;
    } sizes[] = {{Qt::Key_F6, {800, 600}}, {Qt::Key_F7, {1024, 768}}, {Qt::Key_F8, {1280, 720}}};
    for (const auto& s : sizes) {
        // Ctrl+Shift+F6, F7 and F8 ask for 800 x 600, 1024 x 768 and 1280 x 720, which
        // SizeKeyWindowSize may shrink to fit.
        QTest::keyClick(&w, s.key, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        const window_size size = SizeKeyWindowSize(s.wanted, area.width(), area.height(), screen_height);
        EXPECT_EQ(w.frameGeometry(), Window_Fit_Rect(area, size.width, size.height)) << s.wanted.width;
        // However the size is fitted, the frame leaves kSizeKeyScreenReserve pixels of the screen
        // height free.
        EXPECT_LE(w.frameGeometry().height(), screen_height - kSizeKeyScreenReserve);
    }
}

TEST_F(MainWindowTest, AResizeLaysTheColumnsOut)
{
    TfrmMain& w = Start();
    // Three widths: the designed 1059, the minimum 750, and a wider 1366.
    for (int width : {1059, 750, 1366}) {
        w.resize(width, 569);
        QCoreApplication::processEvents();
        const int client = w.FileListView->viewport()->width();
        // The list's viewport must be nearly as wide as the window, or the column widths would be
        // worked out from a wrong base.
        ASSERT_GT(client, width - 10);
        const auto expected = ColumnWidths(client, 96);
        const QHeaderView* header = w.FileListView->header();
        for (int c = 0; c < COL_COUNT; ++c)
            EXPECT_EQ(header->sectionSize(c), expected[static_cast<size_t>(c)]) << width << " column " << c;
        // Length and Status keep their designed widths where 15 % of the
        // list allows them. Nothing scrolls sideways.
        EXPECT_EQ(header->sectionSize(w.ColLength), std::min(120, client * 15 / 100));
        EXPECT_EQ(header->sectionSize(w.ColStatus), std::min(100, client * 15 / 100));
        // The sum of the sections never passes the viewport width, so no horizontal scroll bar is
        // needed.
        EXPECT_LE(header->length(), client);
    }
    EXPECT_EQ(w.FileListView->model()->headerData(w.ColInputFile, Qt::Horizontal).toString(), "Input File");
    EXPECT_EQ(w.FileListView->model()->headerData(w.ColOutputName, Qt::Horizontal).toString(), "Output File Name");
}

TEST_F(MainWindowTest, ColumnTitlesFitOrEndInAnEllipsisAndAreNotGreyedWhenTheListIsEmpty)
{
    TfrmMain& w = Start();
    // Column titles, listed in column order to match the index c.
    const char* titles[] = {main_texts::kColInputFile,   main_texts::kColInputFolder, main_texts::kColLength,
                            main_texts::kColVideoFormat, main_texts::kColAudioFormat, main_texts::kColStatus,
                            main_texts::kColOutputName};
    int cut = 0;
    for (int width : {750, 1059, 1366}) {
        SCOPED_TRACE(width);
        w.resize(width, 569);
        QCoreApplication::processEvents();
        for (int c = 0; c < COL_COUNT; ++c) {
            const QString title = Q(titles[c]);
            const QString shown = w.FileListView->ShownColumnTitle(c);
            // A title that fits is shown whole; any other must be its own first characters
            // followed by an ellipsis.
            if (shown == title)
                continue;
            ++cut;
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // chopped(1) drops the ellipsis; what is left has to be the start of the full title.
            EXPECT_TRUE(title.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        if (width == 750) {
            // The narrowest window cuts "Input Video Format".
            EXPECT_NE(w.FileListView->ShownColumnTitle(w.ColVideoFormat), Q(main_texts::kColVideoFormat));
            EXPECT_TRUE(SaveScreenshot(w, "main_window_column_titles.png"));
        }
    }
    // At least one title was cut over the three widths, so the ellipsis path was really exercised.
    EXPECT_GT(cut, 0);

    // The empty list is disabled; its titles look as they do when it is not.
    ASSERT_FALSE(w.FileListView->isEnabled());
    // The header is grabbed while the list is disabled and again while enabled, and the two
    // pictures have to match pixel for pixel.
    const QImage empty = w.FileListView->header()->grab().toImage();
    w.FileListView->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.FileListView->header()->grab().toImage(), empty);
    // Puts back the disabled state an empty list has.
    w.FileListView->setEnabled(false);
}

TEST_F(MainWindowTest, TheValueLabelsStandBesideTheWidestCaption)
{
    TfrmMain& w = Start();
    w.resize(1059, 569);
    w.ProgressPanel->show();
    QCoreApplication::processEvents();
    int widest = 0;
    // Each caption stands at x = 20, and the widest size hint among the four sets the column of
    // values.
    for (QLabel* caption : {w.labInfo1, w.labInfo2, w.labInfo3, w.labInfo4}) {
        EXPECT_EQ(caption->x(), 20);
        widest = std::max(widest, caption->sizeHint().width());
    }
    for (QLabel* value : {w.labOutputFormat, w.labEstFileSize, w.labElapTime, w.labRemTime})
        EXPECT_EQ(value->x(), 20 + widest + 20);
    EXPECT_TRUE(w.labRemTime->font().bold());
    // The four rows are 20 px apart from the first to the last caption in total.
    EXPECT_EQ(w.labInfo1->y() + 20, w.labInfo4->y());
    // The bar sits 10 px from the left and, at 1037 wide, ends 12 px from the right edge of the
    // 1059 window.
    EXPECT_EQ(w.ProgressBar->geometry(), QRect(10, 13, 1037, 22));
    // The 129 px panel sits right above the bottom panel: 569 - 65 - 129 = 375.
    EXPECT_EQ(w.ProgressPanel->geometry(), QRect(0, 569 - 65 - 129, 1059, 129));
}

TEST_F(MainWindowTest, OutputButtonsMarkedUntilTheProgressPanelIsHidden)
{
    SlowStubConverter stub;
    TfrmMain& w = Start();
    w.AddFiles({"/v/a.mp4"});
    w.ProgressPanel->show();
    // Marking sets scheme 2 on the two output buttons only; the input buttons keep scheme 1.
    w.HighlightOutputButtons(true);
    EXPECT_EQ(w.OutputPlayButton->Scheme(), 2);
    EXPECT_EQ(w.OutputExploreButton->Scheme(), 2);
    EXPECT_EQ(w.InputPlayButton->Scheme(), 1);
    // "Hide This Panel", by its button and by Ctrl+H.
    w.btnHideProgress->click();
    EXPECT_TRUE(w.ProgressPanel->isHidden());
    EXPECT_EQ(w.OutputPlayButton->Scheme(), 1);
    EXPECT_EQ(w.OutputExploreButton->Scheme(), 1);
    w.ProgressPanel->show();
    // Ctrl+H runs the same hide command.
    QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(w.ProgressPanel->isHidden());
    EXPECT_EQ(w.btnHideProgress->text(), "Hide This Panel");
}

TEST_F(MainWindowTest, TheShutDownBoxTakesThePanelsColourAtItsHeight)
{
    TfrmMain& w = Start();
    w.resize(1059, 569);
    w.ProgressPanel->show();
    w.chkShutDown->show();
    QCoreApplication::processEvents();
    w.SetShutDownCheckColor();
    const kv_color_set& colors = w.ProgressPanel->Style().colors;
    // t is the panel-height fraction at 40 % down the check box, the panel being 129 px high.
    const double t = (w.chkShutDown->y() + 0.4 * w.chkShutDown->height()) / 129.0;
    // The expected colour is the band blend at t with its top byte forced on, turned into a QColor
    // for comparison.
    const kv_color expected = Color_Blend_Real(colors.band1_top, colors.band1_bottom, t) | 0xFF000000u;
    EXPECT_EQ(w.chkShutDown->palette().color(QPalette::Window), toQColor(expected));
    // Transparent over the panel's gradient all the same.
    EXPECT_FALSE(w.chkShutDown->autoFillBackground());
    EXPECT_EQ(w.chkShutDown->text(), "Shut down computer after conversion");
}

TEST_F(MainWindowTest, PictureOfTheProgressPanel)
{
    SlowStubConverter stub;
    TfrmMain& w = Start();
    w.resize(1059, 569);
    w.AddFiles({"/v/a.mp4", "/v/b.mp4"});
    w.ProgressPanel->show();
    w.chkShutDown->show();
    w.btnHideProgress->hide();
    // Fills the bar to 42.5 so the picture shows a partly done conversion.
    w.ProgressBar->SetParams(0, 0, 100);
    w.ProgressBar->SetPosition(42.5);
    w.labOutputFormat->setText("MP4   (H.264 video, AAC audio)  -  automatically renaming duplicate files");
    w.labEstFileSize->setText("3.9 MB     (estimated final size of the current file)");
    w.labElapTime->setText("1 min, 5 sec");
    w.labRemTime->setText("1 min, 28 sec");
    QCoreApplication::processEvents();
    // The check box and the value labels do not overlap.
    EXPECT_FALSE(w.chkShutDown->geometry().intersects(w.labEstFileSize->geometry().adjusted(
        0, 0, w.labEstFileSize->sizeHint().width() - w.labEstFileSize->width(), 0)));
    EXPECT_TRUE(SaveScreenshot(w, "main_window_progress.png"));

    w.chkShutDown->hide();
    w.btnHideProgress->show();
    QCoreApplication::processEvents();
    // With the check box hidden, the hide button sits between the bar's bottom and the panel's
    // bottom, 12 px in from the right edge.
    EXPECT_GE(w.btnHideProgress->geometry().top(), w.ProgressBar->geometry().bottom());
    EXPECT_LE(w.btnHideProgress->geometry().bottom(), w.ProgressPanel->height());
    EXPECT_EQ(w.btnHideProgress->geometry().right(), 1059 - 12 - 1);
    EXPECT_TRUE(SaveScreenshot(w, "main_window_progress_done.png"));
}

// The session ends (a signal) while a window of the program waits for an
// answer: the window goes as Esc would take it, then the main window closes
// and the settings are saved.
TEST_F(MainWindowTest, AnEndingSessionClosesAnOpenDialogAndThenTheProgram)
{
    TfrmMain& w = Start();
    // Replaces the stubbed dialog with the real one, so a real modal window is open when the
    // signal arrives.
    w.OptionsLauncher = [&w](bool& explore, bool& sound) { return EditOptions(explore, sound, &w); };
    bool shown = false;
    // As soon as the options dialog is shown, the callback sends the terminate signal from inside
    // its modal loop.
    WhenShown<TfrmOptions>(QApplication::activeModalWidget, [&](TfrmOptions&) {
        shown = true;
        w.OnTerminateSignal();
    });
    // Only the signal answers the dialog; this ends a test that would hang.
    bool hung = false;
    QTimer guard;
    guard.setSingleShot(true);
    // If a modal dialog is still open after 10 seconds, the guard rejects it and records the hang,
    // so the test fails instead of blocking.
    QObject::connect(&guard, &QTimer::timeout, [&hung] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            hung = true;
            dialog->reject();
        }
    });
    guard.start(10000);
    const bool explore = w.Settings->AutoExplore();
    w.actOptions->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(hung);
    EXPECT_FALSE(w.isVisible());
    // The close may already have released Settings; if so, the saved value is taken as unchanged.
    EXPECT_EQ(w.Settings ? w.Settings->AutoExplore() : explore, explore);
    // The settings file exists, so the close triggered by the signal saved them.
    EXPECT_TRUE(Exists(home.ConfigFile()));
}

TEST_F(MainWindowTest, AFormatLineTooLongForTheWindowIsCutAndToldWhole)
{
    TfrmMain& w = Start();
    // Uses the narrowest allowed width, so the long line cannot fit.
    w.resize(kMainWindowMinimum.width, 569);
    w.ProgressPanel->show();
    const QString text = "MPEG-4 for the living-room player with a long description of my own   (H.264 AVC video, "
                         "AAC audio)  -  automatically renaming duplicate files";
    w.labOutputFormat->setText(text);
    QCoreApplication::processEvents();
    // The line takes the room it has, never more: the window keeps its width.
    EXPECT_EQ(w.width(), kMainWindowMinimum.width);
    EXPECT_LT(w.labOutputFormat->geometry().right(), w.ProgressPanel->width());
    // The label is narrower than the text's measured advance, so the text is really cut.
    EXPECT_LT(w.labOutputFormat->width(), w.labOutputFormat->fontMetrics().horizontalAdvance(text));
    QToolTip::hideText();
    const QPoint at(5, 5);
    // A tooltip event sent straight to the label must show the whole text; if no tooltip is
    // visible, the comparison is with an empty string.
    QHelpEvent help(QEvent::ToolTip, at, w.labOutputFormat->mapToGlobal(at));
    QApplication::sendEvent(w.labOutputFormat, &help);
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), text);
    QToolTip::hideText();
    EXPECT_TRUE(SaveScreenshot(w, "main_window_format_line_cut.png"));
}

// ---------------------------------------------------------------------------
// Enabling

namespace {

// SEL_FIRST_WITH_OUTPUT also gives the first file an output path, which is what enables the
// play-output command.
enum selection_kind { SEL_NONE, SEL_FIRST, SEL_LAST, SEL_MIDDLE, SEL_FIRST_LAST, SEL_FIRST_WITH_OUTPUT };

struct enabling_case {
    // Holds a FORM_ value; Name() uses it as an index into its states array.
    int32_t state;
    int files;
    selection_kind selection;
    // open, remove, convert, stop, list, up, down, play, explore, adjust, play output
    const char* expected;
};

std::string Name(const enabling_case& c)
{
    // The array is indexed by the state value, so its order has to follow the values of
    // FORM_OPENING, FORM_CONVERTING and FORM_IDLE.
    static const char* const states[] = {"Opening", "Converting", "Idle"};
    static const char* const selections[] = {"None", "First", "Last", "Middle", "FirstAndLast", "FirstConverted"};
    // For example, FORM_IDLE with 3 files and SEL_LAST gives "Idle3FilesLast".
    return std::string(states[c.state]) + std::to_string(c.files) + "Files" + selections[c.selection];
}

} // namespace

class EnablingTest : public MainWindowTest, public ::testing::WithParamInterface<enabling_case> {};

TEST_P(EnablingTest, EveryCommand)
{
    const enabling_case& c = GetParam();
    SlowStubConverter stub;
    TfrmMain& w = Start();
    if (c.files > 0) {
        w.AddFiles({"/v/a.mp4", "/v/b.mp4", "/v/c.mp4"});
        ASSERT_EQ(w.Files->Count(), 3);
        // Shown here so the test below can check that an empty list hides the panel while a
        // non-empty one keeps it.
        w.ProgressPanel->show();
    }
    std::vector<int> rows;
    switch (c.selection) {
    case SEL_NONE: break;
    case SEL_FIRST: rows = {0}; break;
    case SEL_LAST: rows = {2}; break;
    case SEL_MIDDLE: rows = {1}; break;
    case SEL_FIRST_LAST: rows = {0, 2}; break;
    case SEL_FIRST_WITH_OUTPUT:
        rows = {0};
        w.Files->Item(0)->output_path = "/v/a.avi";
        break;
    }
    // The selection is set first, so SetFormState works out the enabling from both the selection
    // and the state.
    w.FileListView->SetSelectedRows(rows);
    w.SetFormState(c.state);

    // The null at index 4 stands for the file list view, whose enabled state is checked in place
    // of an action.
    QAction* const flagged[] = {w.actInputOpen, w.actInputDeleteSelected, w.actConvert, w.actStop, nullptr,
                                w.actMoveUp,    w.actMoveDown,            w.actInputPlay, w.actInputExplore,
                                w.actInputAdjust, w.actOutputPlay};
    const char* const names[] = {"open", "remove", "convert", "stop", "list", "up", "down", "play", "explore",
                                 "adjust", "play output"};
    // Guards the loop below, which reads exactly 11 characters.
    ASSERT_EQ(std::strlen(c.expected), 11u);
    for (size_t i = 0; i < 11; ++i) {
        const bool want = c.expected[i] == 'x';
        const bool got = flagged[i] ? flagged[i]->isEnabled() : w.FileListView->isEnabled();
        EXPECT_EQ(got, want) << names[i];
    }
    // Never disabled.
    for (QAction* a : {w.actExit, w.actOutputExplore, w.actOptions, w.actAbout, w.actBuyBeer, w.actHideProgress,
                       w.actWindowClassic1, w.actWindowClassic2, w.actWindowWideHD, w.actInputDeleteMenu})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // The buttons follow their commands.
    EXPECT_EQ(w.AddButton->isEnabled(), w.actInputOpen->isEnabled());
    EXPECT_EQ(w.RemoveButton->isEnabled(), w.actInputDeleteSelected->isEnabled());
    EXPECT_EQ(w.ConvertButton->isEnabled(), w.actConvert->isEnabled());
    EXPECT_EQ(w.StopButton->isEnabled(), w.actStop->isEnabled());
    EXPECT_EQ(w.MoveUpButton->isEnabled(), w.actMoveUp->isEnabled());
    EXPECT_EQ(w.OutputPlayButton->isEnabled(), w.actOutputPlay->isEnabled());
    // An empty list hides the progress panel.
    EXPECT_EQ(w.ProgressPanel->isHidden(), c.files == 0);
    // Leaves the window idle again before the fixture tears it down.
    w.SetFormState(FORM_IDLE);
}

// x: enabled, .: disabled. Columns: open, remove, convert, stop, list, up,
// down, play, explore, adjust, play output.
INSTANTIATE_TEST_SUITE_P(
    StateFilesSelection, EnablingTest,
    ::testing::Values(enabling_case{FORM_IDLE, 0, SEL_NONE, "x.........."},
                      enabling_case{FORM_OPENING, 0, SEL_NONE, "...x......."},
                      enabling_case{FORM_CONVERTING, 0, SEL_NONE, "...x......."},
                      enabling_case{FORM_IDLE, 3, SEL_NONE, "xxx.xxx...."},
                      enabling_case{FORM_IDLE, 3, SEL_FIRST, "xxx.x.xxxx."},
                      enabling_case{FORM_IDLE, 3, SEL_LAST, "xxx.xx.xxx."},
                      enabling_case{FORM_IDLE, 3, SEL_MIDDLE, "xxx.xxxxxx."},
                      enabling_case{FORM_IDLE, 3, SEL_FIRST_LAST, "xxx.x..xxx."},
                      enabling_case{FORM_IDLE, 3, SEL_FIRST_WITH_OUTPUT, "xxx.x.xxxxx"},
                      enabling_case{FORM_OPENING, 3, SEL_NONE, "...x......."},
                      enabling_case{FORM_OPENING, 3, SEL_FIRST, "...x....x.."},
                      enabling_case{FORM_OPENING, 3, SEL_FIRST_LAST, "...x....x.."},
                      enabling_case{FORM_CONVERTING, 3, SEL_NONE, "...x......."},
                      enabling_case{FORM_CONVERTING, 3, SEL_LAST, "...x....x.."},
                      enabling_case{FORM_CONVERTING, 3, SEL_MIDDLE, "...x....x.."},
                      enabling_case{FORM_CONVERTING, 3, SEL_FIRST_WITH_OUTPUT, "...x....x.."}),
    [](const auto& info) { return Name(info.param); });

// ---------------------------------------------------------------------------
// Menus of the split buttons, links

TEST_F(MainWindowTest, TheExitButtonsZoneOffersSettingsAndAbout)
{
    TfrmMain& w = Start();
    menus.choices = {"Settings..."};
    // ClickZone presses the split part of the button; menus.choices holds the caption the stubbed
    // menu will pick.
    ClickZone(w.ExitButton);
    ASSERT_EQ(menus.menus.size(), 1u);
    EXPECT_EQ(menus.menus[0].captions, QStringList({"Settings...", "About Zoravi"}));
    EXPECT_EQ(options_seen.size(), 1u);
    EXPECT_TRUE(w.isVisible());

    menus.choices = {"About Zoravi"};
    ClickZone(w.ExitButton);
    EXPECT_EQ(about_calls, 1);
    EXPECT_TRUE(w.isVisible());

    // The body exits.
    ClickBody(w.ExitButton);
    // A click on the body opens no menu, so the count stays at 2, and it closes the window, which
    // saves the settings.
    EXPECT_EQ(menus.menus.size(), 2u);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Exists(home.ConfigFile()));
}

TEST_F(MainWindowTest, TheRemoveButtonsZoneOffersTheClearMenu)
{
    SlowStubConverter stub;
    TfrmMain& w = Start();
    // With no files Remove and its zone are inert.
    ClickZone(w.RemoveButton);
    EXPECT_TRUE(menus.menus.empty());

    w.AddFiles({"/v/a.mp4", "/v/b.mp4", "/v/c.mp4"});
    ClickZone(w.RemoveButton);
    ASSERT_EQ(menus.menus.size(), 1u);
    EXPECT_EQ(menus.menus[0].captions, QStringList({"Clear files that were already converted",
                                                    "Start a new project (clear entire list)"}));
    // Nothing is converted yet, so the first item is offered disabled and the list keeps its three
    // files.
    EXPECT_EQ(menus.menus[0].enabled, std::vector<bool>({false, true}));
    EXPECT_EQ(w.Files->Count(), 3);

    w.Files->Item(0)->status = FILE_CONVERTED;
    w.Files->Item(2)->status = FILE_CONVERTED;
    menus.choices = {"Clear files that were already converted"};
    ClickZone(w.RemoveButton);
    // Once two files are converted the item becomes enabled; picking it leaves only b.mp4.
    EXPECT_EQ(menus.menus[1].enabled, std::vector<bool>({true, true}));
    ASSERT_EQ(w.Files->Count(), 1);
    EXPECT_EQ(w.Files->Item(0)->input_path, "/v/b.mp4");

    menus.choices = {"Start a new project (clear entire list)"};
    ClickZone(w.RemoveButton);
    EXPECT_EQ(w.Files->Count(), 0);
    EXPECT_EQ(w.FileListView->GetRowCount(), 0);
    // After clearing the whole list, Remove and Convert are off, as in the idle, empty row of the
    // enabling table.
    EXPECT_FALSE(w.actInputDeleteSelected->isEnabled());
    EXPECT_FALSE(w.actConvert->isEnabled());
}

// One file of every status, converted ones first, last and side by side.
TEST_F(MainWindowTest, ClearingConvertedFilesKeepsEveryOtherStatusInOrder)
{
    SlowStubConverter stub;
    TfrmMain& w = Start();
    const std::vector<std::pair<QString, int32_t>> files = {
        {"/v/a.mp4", FILE_CONVERTED}, {"/v/b.mp4", FILE_QUEUED},      {"/v/c.mp4", FILE_CONVERTING},
        {"/v/d.mp4", FILE_CONVERTED}, {"/v/e.mp4", FILE_CONVERTED},   {"/v/f.mp4", FILE_SKIPPED},
        {"/v/g.mp4", FILE_ADDING},    {"/v/h.mp4", FILE_INTERRUPTED}, {"/v/i.mp4", FILE_ERROR},
        {"/v/j.mp4", FILE_CONVERTED},
    };
    QStringList paths;
    for (const auto& f : files)
        paths << f.first;
    // Statuses are set after adding, one per file, with the converted ones at the start, the end,
    // and two side by side.
    w.AddFiles(paths);
    ASSERT_EQ(w.Files->Count(), static_cast<int32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
        w.Files->Item(static_cast<int32_t>(i))->status = files[i].second;

    menus.choices = {"Clear files that were already converted"};
    ClickZone(w.RemoveButton);
    ASSERT_EQ(menus.menus.size(), 1u);
    // The six files that are not converted remain, in their original order.
    EXPECT_EQ(Inputs(), QStringList({"/v/b.mp4", "/v/c.mp4", "/v/f.mp4", "/v/g.mp4", "/v/h.mp4", "/v/i.mp4"}));
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_QUEUED, FILE_CONVERTING, FILE_SKIPPED, FILE_ADDING,
                                                FILE_INTERRUPTED, FILE_ERROR}));
    // The list shows what is left.
    EXPECT_EQ(w.FileListView->GetRowCount(), 6);
    // Cells are shown with two leading spaces; an error status reads "ERROR!".
    EXPECT_EQ(Cell(5, w.ColInputFile), "  i.mp4");
    EXPECT_EQ(Cell(5, w.ColStatus), "  ERROR!");

    // Nothing converted is left: the item is offered no more.
    ClickZone(w.RemoveButton);
    ASSERT_EQ(menus.menus.size(), 2u);
    EXPECT_EQ(menus.menus[1].enabled, std::vector<bool>({false, true}));
    EXPECT_EQ(w.Files->Count(), 6);
}

TEST_F(MainWindowTest, TheTutorialLinkAndTheDonationButtonOpenTheirPages)
{
    TfrmMain& w = Start();
    QTest::mouseClick(w.labTutorial, Qt::LeftButton);
    ClickBody(w.BuyBeerButton);
    // Actions() returns the recorded desktop opens: the tutorial page first, then the donation
    // page.
    const auto opened = Actions(desktop_verb::open);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].target, "https://zoravi.example.org/");
    EXPECT_EQ(opened[1].target, "https://zoravi.example.org/donate");
    EXPECT_EQ(w.labTutorial->cursor().shape(), Qt::PointingHandCursor);
}

// ---------------------------------------------------------------------------
// Stop and close while a batch converts

TEST_F(MainWindowTest, StopWhileConvertingAsksFirst)
{
    TfrmMain& w = Start();
    w.SetFormState(FORM_CONVERTING);
    // Press calls chain, queueing answers in order: No for the first question, Yes for the second.
    msgs.Press(msg_no).Press(msg_yes);
    w.actStop->trigger();
    EXPECT_EQ(w.AbortRequest, 0);
    w.actStop->trigger();
    // A confirmed stop sets AbortRequest to 1; a confirmed exit sets it to 2, as the next test
    // shows.
    EXPECT_EQ(w.AbortRequest, 1);
    ASSERT_EQ(msgs.asked.size(), 2u);
    EXPECT_EQ(msgs.asked[0].text, "Stop current conversion?");
    EXPECT_EQ(msgs.asked[0].default_id, msg_no);
    w.SetFormState(FORM_IDLE);
}

TEST_F(MainWindowTest, ClosingWhileConverting)
{
    TfrmMain& w = Start();
    w.SetFormState(FORM_CONVERTING);
    // No: the batch goes on, the window stays.
    msgs.Press(msg_no);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.AbortRequest, 0);
    EXPECT_TRUE(w.isVisible());
    // Closing without a button is No as well.
    msgs.Close();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.AbortRequest, 0);
    // Yes: the request; the window waits for the batch.
    msgs.Press(msg_yes);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.AbortRequest, 2);
    EXPECT_TRUE(w.isVisible());
    // Asked again with the exit pending: hidden without a question.
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(msgs.asked.size(), 3u);
    for (const auto& q : msgs.asked) {
        EXPECT_EQ(q.text, "Abort current operation and exit?");
        EXPECT_EQ(q.default_id, msg_no);
    }
    // Nothing is saved while the batch runs; the settings are written only when the window really
    // closes.
    EXPECT_FALSE(Exists(home.ConfigFile()));
    // The batch ends and closes the window: the settings are written once.
    w.SetFormState(FORM_IDLE);
    // Back in idle, MainForm_Close ends the run, writes the settings and releases the file list.
    w.MainForm_Close();
    EXPECT_TRUE(Exists(home.ConfigFile()));
    EXPECT_EQ(w.Files, nullptr);
}

TEST_F(MainWindowTest, AnExceptionInAHandlerIsReportedAndTheProgramGoesOn)
{
    // An exception that leaves an event handler is reported, and the
    // program goes on.
    InstallErrorBox();
    QObject receiver;
    // A handler that throws makes Notify_Guarded return false after reporting the exception's
    // text.
    const bool result = Notify_Guarded(&receiver, []() -> bool { throw std::runtime_error("disk gone"); });
    EXPECT_FALSE(result);
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].caption, "Error");
    // The message names QObject, the receiver here being a plain QObject, and includes the
    // exception's text.
    EXPECT_TRUE(msgs.asked[0].text.startsWith("Error in function \"QObject\"")) << msgs.asked[0].text.toStdString();
    EXPECT_TRUE(msgs.asked[0].text.contains("disk gone"));
    // A handler that returns normally has its result passed through unchanged.
    EXPECT_TRUE(Notify_Guarded(&receiver, [] { return true; }));
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(MainWindowTest, PictureOfTheEmptyWindow)
{
    TfrmMain& w = Start();
    w.resize(1059, 569);
    QCoreApplication::processEvents();
    // The size chosen above is the same one the layout test checks.
    EXPECT_TRUE(SaveScreenshot(w, "main_window_empty.png"));
}
