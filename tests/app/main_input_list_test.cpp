// The main window's input list with files made by the real converter:
// adding them from the command line, by dropping and through the open
// dialog, what the rows show, the selection while files move and go, the
// context menu, adjusting, playing and exploring.
#include "GuiListView.h"
#include "Gui_Themed_Panel.h"
#include "Main_Form_List_Rows.h"
#include "Main_Form_Texts.h"
#include "main_test_utils.h"
#include "screenshot.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <filesystem>

namespace fs = std::filesystem;
using namespace main_test;

namespace {

// Clips shared by the tests of this file, made once.
struct clips {
    // Owns the folder every clip path below points into; the folder and its files go away when
    // this object is destroyed.
    QTemporaryDir dir;
    // The file paths below are made by appending a name, so the slash is kept here once.
    std::string folder; // ends in "/"
    std::string video;  // video and audio, 2 s, a blank in its name
    std::string audio;  // audio only, 3 s
    std::string silent; // video only, 1 s, "#" in its name
    std::string junk;   // not a media file
    std::string notes;  // a text file

    // Builds every path first, then writes the files, so each file exists before any test of the
    // suite reads it.
    clips()
    {
        // QDir::path() gives the folder without a trailing separator, hence the added "/".
        folder = dir.path().toStdString() + "/";
        video = folder + "clip one.mp4";
        audio = folder + "tone.m4a";
        silent = folder + "picture#2.mkv";
        junk = folder + "junk.mp4";
        notes = folder + "notes.txt";
        // The numbers and flags after each path match the field comments above: 2 s with video and
        // audio, 3 s with audio only, 1 s with video only.
        logic_test::MakeClip(video, 2, true, true);
        logic_test::MakeClip(audio, 3, false, true);
        logic_test::MakeClip(silent, 1, true, false);
        std::string bytes;
        // Fills 4000 bytes from a fixed formula, so the junk file holds the same content on every
        // run.
        for (int i = 0; i < 4000; ++i)
            bytes += static_cast<char>((i * 131 + 7) % 256);
        WriteFile(junk, bytes);
        // A plain text file kept beside the clips, so that dropping shows how a non-media name is
        // handled among media files.
        WriteFile(notes, "shopping list\n");
    }
};

// The function-local static is built on the first call only; every later call returns the same
// clips, so the files are made once per test program.
const clips& Clips()
{
    static const clips c;
    return c;
}

// Converts with QString::fromStdString, which reads the bytes as UTF-8; this keeps the blank and
// "#" in the clip names intact.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The three files the stand-in converter accepts at once.
const QStringList kStubFiles = {"/v/a.mp4", "/v/b.mp4", "/v/c.mp4", "/v/d.mp4"};

// Fixture for the input list; the window, message, dialog, menu and desktop records come from
// MainWindowTest.
class InputListTest : public MainWindowTest {
protected:
    // Runs once before the first test of the suite, so the clips exist before any test starts its
    // window.
    static void SetUpTestSuite() { Clips(); }

    // The row's image as the window gives it.
    int32_t RowImage(int row)
    {
        // Fills in only the row index and lets the window put the rest into the same structure, as
        // it does for the view.
        KalvListViewData data;
        data.Index = row;
        window->ListView_GetRow(window->FileListView, data);
        // The image index as the window chose it for that row, compared against fixed numbers by
        // the tests.
        return data.ImageIndex;
    }

    // What reached the desktop, beeps left out: "verb target".
    QStringList Desktop() const
    {
        // Walks the recorded desktop actions in order, skipping beeps, so the tests compare only
        // opens and shows.
        QStringList done;
        for (const desktop_action& a : desktop.actions)
            if (a.verb != desktop_verb::beep)
                done << QString::fromLatin1(VerbName(a.verb)) + " " + Q(a.target);
        return done;
    }

    // Sends the key to the list itself, so shortcuts are tried with the focus where a user would
    // have it.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window->FileListView, Qt::Key(key), modifiers);
        // Lets posted events run before the caller checks the list, rows or actions.
        QCoreApplication::processEvents();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Adding

TEST_F(InputListTest, FilesFromTheCommandLineInOrder)
{
    const clips& c = Clips();
    // The second file is given by a relative name, so the current folder is switched to the clip
    // folder while the window starts and is restored afterwards for the tests that follow.
    const QString old_folder = QDir::currentPath();
    QDir::setCurrent(Q(c.folder));
    // The switches "--lang=de", "--quiet" and "--x=a b" sit between the files; only the two file
    // arguments must end up in the list.
    cmd_line.Init({"zoravi", "--lang=de", c.video, "--quiet", "tone.m4a", "--x=a b"});
    TfrmMain& w = Start();
    QDir::setCurrent(old_folder);

    // On failure, prints any message boxes shown, which tell why a file was refused.
    ASSERT_EQ(w.Files->Count(), 2) << MessageTexts().join("\n").toStdString();
    // The relative "tone.m4a" appears as the full path in the clip folder, and the order of the
    // arguments is kept.
    EXPECT_EQ(Inputs(), QStringList({Q(c.video), Q(c.audio)}));
    EXPECT_EQ(w.FormState, FORM_IDLE);
    EXPECT_EQ(w.FileListView->GetRowCount(), 2);
    // After adding, the last added row is the one selected.
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    EXPECT_TRUE(msgs.asked.empty());
    EXPECT_TRUE(w.FileListView->isEnabled());
    EXPECT_TRUE(w.actConvert->isEnabled());
}

TEST_F(InputListTest, SwitchesAloneAddNothing)
{
    // With the stub in place, the test can check whether any file was handed to it for probing.
    SlowStubConverter stub;
    cmd_line.Init({"zoravi", "--lang=de", "--quiet"});
    TfrmMain& w = Start();
    EXPECT_EQ(w.Files->Count(), 0);
    // Nothing was probed: switches alone never reach the converter.
    EXPECT_TRUE(stub.Probed().isEmpty());
    EXPECT_TRUE(msgs.asked.empty());
}

TEST_F(InputListTest, WhatTheRowsShow)
{
    const clips& c = Clips();
    cmd_line.Init({"zoravi", c.video, c.audio, c.silent});
    TfrmMain& w = Start();
    ASSERT_EQ(w.Files->Count(), 3);
    const QString folder = Q(c.folder);
    // Per row: the image index (0 for the rows with video, 1 for the audio-only row) and the seven
    // cell texts, left to right.
    const struct {
        int image;
        QStringList cells;
    } rows[] = {
        {0,
         {"  clip one.mp4", folder, "2 sec", "h264,  320 x 240,  25 fps", "aac,  44100 Hz, stereo",
          "  Queued", " "}},
        {1, {"  tone.m4a", folder, "3 sec", "- no video -", "aac,  44100 Hz, stereo", "  Queued", " "}},
        {0, {"  picture#2.mkv", folder, "1 sec", "h264,  320 x 240,  25 fps", "- no audio -", "  Queued", " "}},
    };
    // Checks 3 rows by 7 columns, naming the row and column of any cell that differs.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(RowImage(r), rows[r].image) << r;
        for (int col = 0; col < 7; ++col)
            EXPECT_EQ(Cell(r, col), rows[r].cells[col]) << "row " << r << " column " << col;
    }

    // A converted file shows its output's name; a trimmed one its clip.
    w.Files->Item(0)->status = FILE_CONVERTED;
    // Set together with the converted status above so the output column has a name to show.
    w.Files->Item(0)->output_path = c.folder + "out/clip one.avi";
    // A start of 1 s on the 3 s file leaves 2 s, shown as "2 sec (sel)" in the length column.
    w.Files->Item(1)->SetStart(1);
    // Makes the view ask for its rows again, since the file records were changed behind its back.
    w.FileListView->Invalidate();
    EXPECT_EQ(Cell(0, w.ColStatus), "  Converted");
    EXPECT_EQ(Cell(0, w.ColOutputName), "clip one.avi");
    EXPECT_EQ(Cell(1, w.ColLength), "2 sec (sel)");
}

// Each file that cannot be opened is named with why: the converter's own
// words where it has any.
TEST_F(InputListTest, FilesThatCannotBeOpenedAreToldWithTheirReasons)
{
    const clips& c = Clips();
    // A separate folder, so the broken files never enter the shared clip folder that other tests
    // add from.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    // "holiday.mp4" is made a folder below, so its name alone does not reveal what it is.
    const std::string empty = folder + "empty.mp4", text = folder + "letter.mp4", cut = folder + "cut.mp4",
                      sub = folder + "holiday.mp4";
    // An empty file gets the fixed empty-file reason rather than the converter's words.
    WriteFile(empty, "");
    WriteFile(text, "Dear Sir or Madam,\nthis is no video.\n");
    // An MP4 cut before its index, which its writer puts at the end.
    const std::string whole = ReadFile(c.video);
    WriteFile(cut, whole.substr(0, whole.size() / 2));
    ASSERT_TRUE(fs::create_directory(sub));
    // A file the converter opens that holds only subtitles.
    const std::string srt = folder + "words.srt", subtitles = folder + "subtitles.mkv";
    WriteFile(srt, "1\n00:00:00,000 --> 00:00:02,000\nHello\n\n");
    // Converts the subtitle text into an MKV that the converter can open but that holds no video
    // or audio stream.
    logic_test::MakeClips({{"-v", "error", "-y", "-i", Q(srt), Q(subtitles)}});
    TfrmMain& w = Start();
    // One good file among five bad ones: the good one is added and the failures are gathered into
    // a single box.
    w.AddFiles({Q(empty), Q(text), Q(c.video), Q(cut), Q(subtitles), Q(sub)});
    EXPECT_EQ(Inputs(), QStringList({Q(c.video)}));
    ASSERT_EQ(msgs.asked.size(), 1u);
    // The failures are listed in the order they were given, each path with its reason.
    EXPECT_EQ(msgs.asked[0].text, FailureList(main_texts::kErrorOpening,
                                              {{empty, main_texts::kReasonEmptyFile},
                                               {text, "This is not a video or audio file that can be read (Invalid data found when processing input)"},
                                               {cut, "The file is damaged or incomplete (moov atom not found)"},
                                               {subtitles, "The file holds no video or audio that can be converted"},
                                               {sub, main_texts::kReasonFolder}}));
}

TEST_F(InputListTest, DroppedFiles)
{
    const clips& c = Clips();
    TfrmMain& w = Start();
    // The text file among others is passed over; the junk is reported.
    ASSERT_TRUE(DropFiles(&w, {Q(c.video), Q(c.notes), Q(c.junk), Q(c.silent)}));
    // Dropped files are handled after the drop returns, so the test polls for up to 20 s until
    // both clips are in, the window is idle and a box has appeared.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.Files->Count() == 2 && w.FormState == FORM_IDLE && !msgs.asked.empty(); }, 20000));
    EXPECT_EQ(Inputs(), QStringList({Q(c.video), Q(c.silent)}));
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(msgs.asked[0].text,
              FailureList("Error opening files:", {{c.junk, "This is not a video or audio file that can be read (Invalid data found when processing input)"}}));
    EXPECT_EQ(w.FileListView->GetRowCount(), 2);
    // As with the command line, the last added row is selected.
    EXPECT_EQ(Selected(), std::vector<int>({1}));

    // A file dropped alone is always tried.
    ASSERT_TRUE(DropFiles(&w, {Q(c.notes)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return msgs.asked.size() == 2; }, 20000));
    EXPECT_EQ(msgs.asked[1].text,
              FailureList("Error opening files:", {{c.notes, "This is not a video or audio file that can be read (Invalid data found when processing input)"}}));
    // The refused file adds nothing and leaves the window idle.
    EXPECT_EQ(w.Files->Count(), 2);
    EXPECT_EQ(w.FormState, FORM_IDLE);
}

// Folders given on the command line or dropped are named in the error box
// with the reason, alone or among files, whatever their names look like.
TEST_F(InputListTest, FoldersAreNamedWithTheirReason)
{
    const clips& c = Clips();
    // Both folders are made inside the shared clip folder; one is named like a media file.
    const std::string videos = c.folder + "Holiday Videos";
    const std::string dotted = c.folder + "looks like.mp4";
    // QDir::mkpath returns true when the folder already exists as well.
    ASSERT_TRUE(QDir().mkpath(Q(videos)));
    ASSERT_TRUE(QDir().mkpath(Q(dotted)));
    const QString reason = "This is a folder: only files can be added";
    const char* const intro = "Error opening files:";
    // Each case: its trace name, whether the paths come on the command line or by dropping, the
    // paths, the files expected in the list and the expected box text.
    const struct {
        const char* name;
        bool command_line;
        std::vector<std::string> given;
        QStringList added;
        QString text;
    } cases[] = {
        {"command line, among files", true, {c.video, videos, c.audio},
         {Q(c.video), Q(c.audio)}, FailureList(intro, {{videos, reason}})},
        {"command line, alone", true, {dotted}, {}, FailureList(intro, {{dotted, reason}})},
        {"dropped alone", false, {videos}, {}, FailureList(intro, {{videos, reason}})},
        {"dropped among files", false, {videos, c.silent, dotted},
         {Q(c.silent)}, FailureList(intro, {{videos, reason}, {dotted, reason}})},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // The message record and the command line carry over between loop passes, so both are
        // reset first.
        msgs.asked.clear();
        cmd_line = cmdline_rec{};
        if (t.command_line) {
            std::vector<std::string> argv{"zoravi"};
            argv.insert(argv.end(), t.given.begin(), t.given.end());
            cmd_line.Init(argv);
        }
        // A fresh window for each case, since the previous one is destroyed at the end of the
        // pass.
        TfrmMain& w = Start();
        if (!t.command_line) {
            QStringList paths;
            for (const std::string& p : t.given)
                paths << Q(p);
            // Dropped cases start with an empty command line and get their paths here.
            ASSERT_TRUE(DropFiles(&w, paths));
        }
        // Command-line and dropped paths alike may be handled after Start or the drop returns, so
        // the wait covers both.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.FormState == FORM_IDLE && !msgs.asked.empty(); }, 20000));
        EXPECT_EQ(Inputs(), t.added);
        ASSERT_EQ(msgs.asked.size(), 1u);
        EXPECT_EQ(msgs.asked[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(msgs.asked[0].text, t.text);
        // Only the last case is dropped with exactly one file added; its box is saved as a
        // picture.
        if (!t.command_line && t.added.size() == 1) {
            EXPECT_EQ(msgs.asked[0].caption, QStringLiteral("Error"));
            SaveErrorBox(msgs.asked[0].text, "msg_folders_refused.png");
        }
        // Destroys the window so the next case's Start builds a new one.
        window.reset();
    }
}

TEST_F(InputListTest, TheOpenDialogStartsInTheLastFolderAndKeepsTheNew)
{
    const clips& c = Clips();
    TfrmMain& w = Start();
    // The folder the dialog should open in before any file has been chosen.
    const std::string start = w.Settings->LastInputFolder();
    // The dialog is scripted: the first call is cancelled, the second returns the audio clip
    // before the video.
    dialogs.Cancel().Choose({Q(c.audio), Q(c.video)});

    // Ctrl+O on the window opens the dialog; the cancel adds nothing and keeps the last folder.
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(w.Files->Count(), 0);
    EXPECT_EQ(w.Settings->LastInputFolder(), start);

    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    // Both calls were recorded; the first shows the title, starting folder and filter the window
    // asks for.
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0].title, "Open Files");
    EXPECT_EQ(dialogs.asked[0].folder, Q(start));
    EXPECT_EQ(dialogs.asked[0].filters, QStringList({"All Files (*)"}));
    // Two names come in ascending order, however they were clicked.
    EXPECT_EQ(Inputs(), QStringList({Q(c.video), Q(c.audio)}));
    // The folder of the chosen files, with its trailing slash, replaces the old last folder.
    EXPECT_EQ(w.Settings->LastInputFolder(), c.folder);
}

// Files whose name or title holds lines of the converter's report are added
// as what they hold: a 2 s clip is no 10-hour film, a title does not make a
// clip unreadable, an MP3 stays audio.
TEST_F(InputListTest, NamesAndTagsDoNotFoolTheProbe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    // Two blanks and a report-like duration inside the file name; the clip itself is 2 s.
    const std::string named = folder + "x  Duration: 09:59:59.00, y.mp4";
    const std::string titled = folder + "titled.mp4";
    const std::string song = folder + "song.mp3";
    logic_test::MakeClip(named, 2, true, true);
    // A title tag shaped like a duration line of the converter's report.
    logic_test::MakeClip(titled, 2, true, true, {"-metadata", "title= Duration: 00:00:00.00"});
    // An audio-only MP3 whose title is shaped like a video stream line.
    logic_test::MakeClip(song, 2, false, true,
                         {"-c:a", "libmp3lame", "-metadata", "title=x: Video: h264, yuv420p, 1920x1080, 25 fps"});

    TfrmMain& w = Start();
    w.AddFiles({Q(named), Q(titled), Q(song)});
    // No box at all: none of the three is refused.
    EXPECT_TRUE(msgs.asked.empty()) << MessageTexts().join("\n").toStdString();
    ASSERT_EQ(w.Files->Count(), 3);
    // Columns are named here rather than counted, and the images are given by their named
    // constants.
    const struct {
        const char* caption;
        const char* length;
        const char* video;
        const char* audio;
        int image;
    } rows[] = {
        {"  x  Duration: 09:59:59.00, y.mp4", "2 sec", "h264,  320 x 240,  25 fps", "aac,  44100 Hz, stereo",
         ROW_IMAGE_VIDEO},
        {"  titled.mp4", "2 sec", "h264,  320 x 240,  25 fps", "aac,  44100 Hz, stereo", ROW_IMAGE_VIDEO},
        {"  song.mp3", "2 sec", "- no video -", "mp3,  44100 Hz, stereo", ROW_IMAGE_AUDIO},
    };
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(rows[r].caption);
        EXPECT_EQ(Cell(r, w.ColInputFile), rows[r].caption);
        EXPECT_EQ(Cell(r, w.ColLength), rows[r].length);
        EXPECT_EQ(Cell(r, w.ColVideoFormat), rows[r].video);
        EXPECT_EQ(Cell(r, w.ColAudioFormat), rows[r].audio);
        EXPECT_EQ(RowImage(r), rows[r].image);
    }
    EXPECT_TRUE(SaveScreenshot(w, "main_window_report_lines_in_names.png"));
}

// ---------------------------------------------------------------------------
// Selection, moving and removing

TEST_F(InputListTest, MovingKeepsTheSelection)
{
    SlowStubConverter stub;
    TfrmMain& w = Start();
    w.AddFiles(kStubFiles.mid(0, 3));
    w.FileListView->SetSelectedRows({1, 2});
    // Alt+Up moves the selected b and c up as one block, giving b, c, a; the selection moves with
    // them to rows 0 and 1.
    Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Inputs(), QStringList({"/v/b.mp4", "/v/c.mp4", "/v/a.mp4"}));
    EXPECT_EQ(Selected(), std::vector<int>({0, 1}));
    // Row 0 is selected, so Move Up is disabled and Move Down stays enabled.
    EXPECT_FALSE(w.actMoveUp->isEnabled());
    EXPECT_TRUE(w.actMoveDown->isEnabled());
    // A second Alt+Up is ignored, since the block is already at the top.
    Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Inputs(), QStringList({"/v/b.mp4", "/v/c.mp4", "/v/a.mp4"}));

    // Alt+Down brings a back to the top and the selected rows back to 1 and 2, which includes the
    // last row.
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Inputs(), QStringList({"/v/a.mp4", "/v/b.mp4", "/v/c.mp4"}));
    EXPECT_EQ(Selected(), std::vector<int>({1, 2}));
    EXPECT_FALSE(w.actMoveDown->isEnabled());
    EXPECT_TRUE(w.actMoveUp->isEnabled());
    // The view shows the moved file's name at its new row, not only the file list.
    EXPECT_EQ(Cell(1, w.ColInputFile), "  b.mp4");
}

TEST_F(InputListTest, RemovingKeepsTheSelectionWherePossible)
{
    SlowStubConverter stub;
    TfrmMain& w = Start();
    w.AddFiles(kStubFiles);
    ASSERT_EQ(w.Files->Count(), 4);

    // The last row: the new last row is selected.
    w.FileListView->SetSelectedRows({3});
    Key(Qt::Key_Delete);
    EXPECT_EQ(Inputs(), QStringList({"/v/a.mp4", "/v/b.mp4", "/v/c.mp4"}));
    EXPECT_EQ(Selected(), std::vector<int>({2}));

    // A middle row: the row that moved into its place.
    w.FileListView->SetSelectedRows({1});
    Key(Qt::Key_Delete);
    EXPECT_EQ(Inputs(), QStringList({"/v/a.mp4", "/v/c.mp4"}));
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    EXPECT_EQ(w.FileListView->GetRowCount(), 2);

    // All rows: nothing left to select, nothing to convert.
    w.ProgressPanel->show();
    w.FileListView->SetSelectedRows({0, 1});
    Key(Qt::Key_Delete);
    EXPECT_EQ(w.Files->Count(), 0);
    EXPECT_TRUE(Selected().empty());
    // With no rows left, Remove, Convert and the list itself are disabled.
    EXPECT_FALSE(w.actInputDeleteSelected->isEnabled());
    EXPECT_FALSE(w.actConvert->isEnabled());
    EXPECT_FALSE(w.FileListView->isEnabled());
    EXPECT_TRUE(w.ProgressPanel->isHidden());
}

// ---------------------------------------------------------------------------
// Context menu, adjusting

TEST_F(InputListTest, TheContextMenuOfARow)
{
    SlowStubConverter stub;
    TfrmMain& w = Start();
    w.AddFiles(kStubFiles.mid(0, 3));
    // Row 0 is selected first, so the right click on row 1 visibly moves the selection.
    w.FileListView->SetSelectedRows({0});
    // The recorded menu will pick this caption when it is shown.
    menus.choices = {"Explore Input Folder"};
    // A right click: the press selects the row, then the menu is asked for.
    const QRect second = w.FileListView->visualRect(w.FileListView->model()->index(1, 0));
    QWidget* viewport = w.FileListView->viewport();
    // Press, context-menu event and release are sent in the order a real right click brings them.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, second.center());
    QContextMenuEvent click(QContextMenuEvent::Mouse, second.center(), viewport->mapToGlobal(second.center()));
    QApplication::sendEvent(viewport, &click);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, second.center());
    ASSERT_EQ(menus.menus.size(), 1u);
    EXPECT_EQ(menus.menus[0].captions, QStringList({"Play Input File", "Explore Input Folder", "Adjust input file",
                                                    "-", "Play Converted File", "Explore Output Folder"}));
    // "Play Converted File" is the one disabled item, since no file is converted yet; the
    // separator counts as enabled.
    EXPECT_EQ(menus.menus[0].enabled, std::vector<bool>({true, true, true, true, false, true}));
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    // The stand-in files do not exist: their folder opens.
    EXPECT_EQ(Desktop(), QStringList({"open /v/"}));

    // The menu key opens it as well.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, second.center(), viewport->mapToGlobal(second.center()));
    QApplication::sendEvent(viewport, &key);
    EXPECT_EQ(menus.menus.size(), 2u);
}

TEST_F(InputListTest, AnAdjustedFileIsQueuedAgain)
{
    SlowStubConverter stub;
    TfrmMain& w = Start();
    w.AddFiles(kStubFiles.mid(0, 2));
    // The file is marked converted, so the test can see whether adjusting queues it again.
    w.Files->Item(0)->status = FILE_CONVERTED;
    w.FileListView->SetSelectedRows({0});

    // A cancelled adjust leaves the status as it was, though the adjust call is still counted.
    adjust_result = false;
    Key(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(adjust_calls, 1);
    EXPECT_EQ(w.Files->Item(0)->status, FILE_CONVERTED);

    adjust_result = true;
    // An accepted adjust with a new start queues the file again and marks its length with "(sel)".
    adjust_start = 2;
    Key(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(adjust_calls, 2);
    EXPECT_EQ(w.Files->Item(0)->status, FILE_QUEUED);
    EXPECT_EQ(Cell(0, w.ColLength), "8 sec (sel)");
    EXPECT_EQ(Cell(0, w.ColStatus), "  Queued");
}

// ---------------------------------------------------------------------------
// Playing and exploring

TEST_F(InputListTest, PlayingAndExploring)
{
    const clips& c = Clips();
    cmd_line.Init({"zoravi", c.silent, c.audio});
    TfrmMain& w = Start();
    ASSERT_EQ(w.Files->Count(), 2);

    // Nothing selected.
    w.FileListView->SetSelectedRows({});
    // With no row selected, playing the input reports a missing input as an error, and playing the
    // output gives a warning.
    w.PlayInput();
    w.PlayOutput();
    EXPECT_EQ(MessageTexts(), QStringList({"Input file not found. Could be someone deleted it.",
                                           "The file was not converted yet."}));
    EXPECT_EQ(msgs.asked[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(msgs.asked[1].caption, "Warning");
    // Cleared so the next checks see only their own boxes.
    msgs.asked.clear();

    // The first file: played and shown as it is named ("#" included).
    w.FileListView->SetSelectedRows({0});
    // Alt+P opens the input and Alt+E shows it in its folder, both with the "#" in the path kept.
    Key(Qt::Key_P, Qt::AltModifier);
    Key(Qt::Key_E, Qt::AltModifier);
    // Not converted yet: the output folder opens.
    Key(Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(Desktop(), QStringList({"open " + Q(c.silent), "show " + Q(c.silent),
                                      "open " + Q(w.Settings->LastOutputFolder())}));
    EXPECT_TRUE(msgs.asked.empty());
    desktop.actions.clear();

    // Converted: its output plays and shows; once deleted, it is missing.
    const std::string output = c.folder + "picture#2 converted.avi";
    WriteFile(output, "data");
    w.Files->Item(0)->output_path = output;
    // Setting the output path does not refresh the actions by itself, so they are updated before
    // Play Output is checked.
    w.UpdateSelectionActions();
    ASSERT_TRUE(w.actOutputPlay->isEnabled());
    Key(Qt::Key_P, Qt::AltModifier | Qt::ShiftModifier);
    Key(Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier);
    // After the output is deleted, playing it gives the "not found" box and no desktop action.
    fs::remove(output);
    Key(Qt::Key_P, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(Desktop(), QStringList({"open " + Q(output), "show " + Q(output)}));
    EXPECT_EQ(MessageTexts(), QStringList({"Output file not found. Could be someone deleted it."}));
    desktop.actions.clear();
    msgs.asked.clear();

    // A deleted input.
    w.Files->Item(1)->input_path = c.folder + "gone.m4a";
    w.FileListView->SetSelectedRows({1});
    Key(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(MessageTexts(), QStringList({"Input file not found. Could be someone deleted it."}));
    EXPECT_TRUE(Desktop().isEmpty());
}

TEST_F(InputListTest, ADoubleClickPlaysTheRow)
{
    const clips& c = Clips();
    cmd_line.Init({"zoravi", c.video, c.audio});
    TfrmMain& w = Start();
    ASSERT_EQ(w.Files->Count(), 2);
    // The centre of row 0's first cell, where the double click lands.
    const QRect first = w.FileListView->visualRect(w.FileListView->model()->index(0, 0));
    QTest::mouseDClick(w.FileListView->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    // Only open actions are counted; the one recorded is the first row's clip.
    const auto opened = Actions(desktop_verb::open);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, c.video);
}

// ---------------------------------------------------------------------------
// Picture

TEST_F(InputListTest, PictureWithThreeFiles)
{
    const clips& c = Clips();
    cmd_line.Init({"zoravi", c.video, c.audio, c.silent});
    TfrmMain& w = Start();
    // A fixed window size, so the saved picture has the same layout on every run.
    w.resize(1059, 569);
    ASSERT_EQ(w.Files->Count(), 3);
    // One converted row with an output name, one trimmed row and one selected row, so the picture
    // shows each kind of cell.
    w.Files->Item(0)->status = FILE_CONVERTED;
    w.Files->Item(0)->output_path = c.folder + "clip one.avi";
    w.Files->Item(2)->SetStart(0.5);
    w.FileListView->SetSelectedRows({1});
    // Lets the changes reach the screen before the picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(w, "main_window.png"));
}
