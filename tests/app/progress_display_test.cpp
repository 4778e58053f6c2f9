// The progress display of the main window: what the panel, the bar and the
// title show while a batch converts, how a batch ends, and the result after
// it (hint, output buttons, sound, file manager, failures).
#include "batch_test_utils.h"

#include "Main_Form_Layout.h"
#include "Main_Form_Progress_Rules.h"
#include "Main_Form_Texts.h"
#include "screenshot.h"
#include "text_contrast.h"
#include "string_utils.h"

#include <QAction>
#include <QScreen>

#include <set>

using namespace batch_test;

namespace {

const QString kDone = "Done. Click \"Explore converted files\" or \"Play output file\" to view new files.";
const QString kNothing = "No files converted.";

// What the window showed at one pump during a batch.
struct glimpse {
    int32_t file = -1; // the file being converted, or -1
    QString title, status, size, elapsed, remaining;
    double bar = 0;
    bool check_visible = false, hide_visible = false, hide_action_visible = false, panel_visible = false;
    int32_t scheme = 0;
    int32_t batch_state = 0;
};

class ProgressTest : public BatchWindowTest {
protected:
    // Records the window at every pump of the batch, from the moment its
    // progress display has begun.
    std::unique_ptr<EveryPump> Watch(TfrmMain& w)
    {
        begun = false;
        return std::make_unique<EveryPump>([this, &w] {
            if (!w.Files || w.FormState != FORM_CONVERTING)
                return;
            if (!begun && w.labOutputFormat->text() != "Initializing...")
                return;
            begun = true;
            glimpse g;
            // The file whose converter runs: its row says so once the file
            // before it has been read back.
            for (int32_t i = 0; i < w.Files->Count(); ++i)
                if (w.CurrentFile == &File(i) && (File(i).status == FILE_CONVERTING || File(i).status == FILE_QUEUED))
                    g.file = i;
            g.title = w.windowTitle();
            g.status = w.labOutputFormat->text();
            g.size = w.labEstFileSize->text();
            g.elapsed = w.labElapTime->text();
            g.remaining = w.labRemTime->text();
            g.bar = w.ProgressBar->Position();
            g.check_visible = w.chkShutDown->isVisible();
            g.hide_visible = w.btnHideProgress->isVisible();
            g.hide_action_visible = w.actHideProgress->isVisible();
            g.panel_visible = w.ProgressPanel->isVisible();
            g.scheme = w.OutputPlayButton->Scheme();
            g.batch_state = w.BatchState;
            seen.push_back(g);
        });
    }

    std::vector<glimpse> seen;
    bool begun = false;
};

// A widget's place in the window.
QRect InWindow(const QWidget* widget, const QWidget& window)
{
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

// The result hint stands in the bottom panel and covers neither a row of
// the list nor a control; the selected row is in sight.
void ExpectHintClear(const TfrmMain& w, const kv_hint_window* hint)
{
    ASSERT_NE(hint, nullptr);
    ASSERT_EQ(hint->parentWidget(), w.BottomPanel);
    const QRect shown = InWindow(hint, w);
    EXPECT_TRUE(QRect(QPoint(0, 0), w.BottomPanel->size()).contains(hint->geometry()));
    EXPECT_TRUE(w.rect().contains(shown));
    EXPECT_FALSE(shown.intersects(InWindow(w.FileListView, w))) << "over the list";
    for (const QWidget* c : std::initializer_list<const QWidget*>{
             w.MoveUpButton, w.MoveDownButton, w.InputPlayButton, w.InputExploreButton, w.InputAdjustButton,
             w.OutputPlayButton, w.OutputExploreButton, w.labTutorial, w.ProgressPanel})
        if (c->isVisible()) {
            EXPECT_FALSE(shown.intersects(InWindow(c, w))) << c->metaObject()->className();
        }
    // Below the buttons it keeps as much room above it as below it.
    const int buttons = w.OutputExploreButton->geometry().bottom() + 1;
    if (hint->y() >= buttons) {
        const int above = hint->y() - buttons;
        EXPECT_GT(above, 0);
        EXPECT_EQ(w.BottomPanel->height() - (hint->geometry().bottom() + 1), above);
    }
    // Its text has the room it was measured for.
    QRect needed;
    hint->Measure(hint->width() - 2 * kv_hint_window::margin, hint->Text(), needed);
    EXPECT_LE(needed.height(), hint->height());
    const int row = w.FileListView->ItemIndex();
    if (row >= 0) {
        const QRect selected = w.FileListView->visualRect(w.FileListView->model()->index(row, 0));
        EXPECT_TRUE(w.FileListView->viewport()->rect().contains(selected)) << "the selected row is out of sight";
    }
}

} // namespace

// ---------------------------------------------------------------------------
// During the batch

TEST_F(ProgressTest, TheBarTitleAndLabelsFollowTheBatch)
{
    EnvGuard sleep("STUB_SLEEP", "0.3");
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    EXPECT_TRUE(w.ProgressPanel->isHidden());
    auto watch = Watch(w);
    Convert();
    watch.reset();
    ASSERT_FALSE(seen.empty());

    // First the panel shows, initialising, at 0 %.
    EXPECT_EQ(seen.front().title, "(0%) Zoravi");
    EXPECT_EQ(seen.front().bar, 0);
    EXPECT_EQ(seen.front().size, "");
    // The converter reports 5 s and 10 s of each 10-s file: 25 % and 50 %
    // in the first, 75 % and 100 % in the second. 100 kB at 5 s and 200 kB
    // at 10 s both promise 200 kB.
    const QString size = QString::fromStdString(SizeToText(200 * 1024)) +
                         "     (estimated final size of the current file)";
    std::set<QString> titles;
    for (const glimpse& g : seen) {
        EXPECT_TRUE(g.panel_visible);
        EXPECT_TRUE(g.check_visible);
        EXPECT_FALSE(g.hide_visible);
        EXPECT_FALSE(g.hide_action_visible);
        if (g.file >= 0 && g.bar > 0) {
            EXPECT_EQ(g.status, "MPEG-4   (H.264 AVC video, AAC audio)  -  automatically renaming duplicate files");
            EXPECT_EQ(g.size, size);
            EXPECT_EQ(g.title, "(" + QString::number(g.bar) + "%) Zoravi");
            // (Until its first report a file shows where the last one ended.)
            const std::set<double> allowed = g.file == 0 ? std::set<double>{25, 50} : std::set<double>{50, 75, 100};
            EXPECT_TRUE(allowed.count(g.bar)) << "file " << g.file << " at " << g.bar;
        }
        titles.insert(g.title);
    }
    EXPECT_TRUE(titles.count("(25%) Zoravi"));
    EXPECT_TRUE(titles.count("(75%) Zoravi"));

    // Afterwards: the final state, the elapsed time kept, the size cleared.
    EXPECT_EQ(w.windowTitle(), "Zoravi");
    EXPECT_EQ(w.BatchState, 4);
    EXPECT_EQ(w.labRemTime->text(), "Conversion finished");
    EXPECT_EQ(w.labEstFileSize->text(), "");
    EXPECT_EQ(w.labElapTime->text(), ElapsedAtEndText(w.ElapsedTime));
    EXPECT_EQ(w.ProgressBar->Position(), 100);
    EXPECT_TRUE(w.ProgressPanel->isVisible());
    EXPECT_FALSE(w.chkShutDown->isVisible());
    EXPECT_TRUE(w.btnHideProgress->isVisible());
    EXPECT_TRUE(w.actHideProgress->isVisible());
}

TEST_F(ProgressTest, ABatchOfSkippedFilesEndsFinishedWithItsElapsedTime)
{
    // Every output exists under the skip policy: no file is converted, none
    // is shown as the current one.
    policy = NAMING_SKIP;
    WriteFile(out + "a.mp4", "old");
    WriteFile(out + "b.mp4", "old");
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    w.resize(1059, 569);
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_SKIPPED, FILE_SKIPPED}));
    EXPECT_TRUE(stub.Runs().empty());
    EXPECT_EQ(w.BatchState, BATCH_FINISHED);
    EXPECT_NE(w.labOutputFormat->text(), "Initializing...");
    EXPECT_EQ(w.labOutputFormat->text(), "MPEG-4   (H.264 AVC video, AAC audio)  -  skipping duplicate files");
    EXPECT_EQ(w.labRemTime->text(), "Conversion finished");
    EXPECT_FALSE(w.labElapTime->text().isEmpty());
    EXPECT_EQ(w.labElapTime->text(), ElapsedAtEndText(w.ElapsedTime));
    EXPECT_EQ(w.ProgressBar->Position(), 100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(w, "main_window_all_skipped.png"));
}

TEST_F(ProgressTest, HideThisPanelWaitsForTheEndOfTheBatch)
{
    EnvGuard sleep("STUB_SLEEP", "0.3");
    TfrmMain& w = StartWith({"a.avi"});
    bool tried = false;
    EveryPump hide([&] {
        if (!tried && w.Files && w.Percent > 0 && w.FormState == FORM_CONVERTING) {
            tried = true;
            QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier);
            EXPECT_TRUE(w.ProgressPanel->isVisible());
        }
    });
    Convert();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(w.ProgressPanel->isVisible());
    ASSERT_NE(ShownHint(), nullptr);
    QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(w.ProgressPanel->isHidden());
    EXPECT_EQ(ShownHint(), nullptr);
    EXPECT_EQ(w.OutputPlayButton->Scheme(), 1);
}

TEST_F(ProgressTest, AFileLongerThanItsProbeCapsThePercentage)
{
    TfrmMain& w = StartWith({"overlong.avi", "overlong_cut.avi"});
    w.ProgressRandom = [] { return 1; };
    File(1).SetStart(2);
    File(1).SetEnd(8);
    auto watch = Watch(w);
    Convert();
    watch.reset();
    // 12 s reported: of 16 s in all, the first file stands at 75 %; the
    // second, at 10 + 12 s, is held at 95 + the given number.
    // (The notice stays until the next file's first report.)
    std::set<QString> titles[2];
    for (const glimpse& g : seen)
        if (g.file >= 0 && g.remaining == "This file reported invalid length... please wait until conversion ends...")
            titles[g.file].insert(g.title);
    EXPECT_EQ(titles[0], std::set<QString>({"(75%) Zoravi"}));
    EXPECT_TRUE(titles[1].count("(96%) Zoravi"));
    titles[1].erase("(75%) Zoravi");
    EXPECT_EQ(titles[1], std::set<QString>({"(96%) Zoravi"}));
    // The whole file grew, and its end moved with it.
    EXPECT_DOUBLE_EQ(File(0).duration, 12);
    EXPECT_DOUBLE_EQ(File(0).trim_end, 12);
    EXPECT_EQ(Cell(0, w.ColLength), QString::fromStdString(DurationToText(12)));
    // A clip cut before the end keeps the file as the probe saw it.
    EXPECT_DOUBLE_EQ(File(1).duration, 10);
    EXPECT_DOUBLE_EQ(File(1).trim_end, 8);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
}

TEST_F(ProgressTest, TheProgressReportAnswersStopAndExit)
{
    TfrmMain& w = StartWith({"a.avi"});
    w.SetFormState(FORM_CONVERTING);
    w.ProgressBegin();
    w.CurrentFile = &File(0);
    w.CurrentClipLength = 10;
    w.CurrentRunsToEnd = true;

    // Stop given during the report's pump, answered No: go on.
    msgs.Press(msg_no);
    QTimer::singleShot(0, w.actStop, &QAction::trigger);
    EXPECT_TRUE(w.OnConvertProgress(1.0, 10));
    EXPECT_EQ(w.AbortRequest, 0);
    // ... answered Yes: stop.
    msgs.Press(msg_yes);
    QTimer::singleShot(0, w.actStop, &QAction::trigger);
    EXPECT_FALSE(w.OnConvertProgress(2.0, 20));
    EXPECT_EQ(w.AbortRequest, 1);
    EXPECT_EQ(w.Percent, 20);
    EXPECT_EQ(w.windowTitle(), "(20%) Zoravi");
    ASSERT_EQ(msgs.asked.size(), 2u);
    EXPECT_EQ(msgs.asked[1].text, "Stop current conversion?");

    w.CurrentFile = nullptr;
    w.ProgressEnd();
    EXPECT_EQ(w.BatchState, 2);
    EXPECT_EQ(w.ProgressBar->Position(), 20);
    w.AbortRequest = 0;
    w.SetFormState(FORM_IDLE);
}

// ---------------------------------------------------------------------------
// The end of a batch

struct end_case {
    int32_t abort_request;
    double percent;
    int32_t row_status; // the file's, as the batch left it
    int32_t state;
    const char* status;
    double bar;
};

class ProgressEndTest : public ProgressTest, public ::testing::WithParamInterface<end_case> {};

TEST_P(ProgressEndTest, EndsFinishedOrInterrupted)
{
    const end_case& c = GetParam();
    TfrmMain& w = StartWith({"a.avi"});
    w.ProgressBegin();
    w.Percent = c.percent;
    w.AbortRequest = c.abort_request;
    w.Files->Item(0)->status = c.row_status;
    w.ProgressEnd();
    EXPECT_EQ(w.BatchState, c.state);
    EXPECT_EQ(w.LastStatus, c.status);
    EXPECT_EQ(w.labRemTime->text(), c.status);
    EXPECT_EQ(w.ProgressBar->Position(), c.bar);
    EXPECT_EQ(w.Percent, c.bar);
    EXPECT_EQ(w.windowTitle(), "Zoravi");
    EXPECT_EQ(w.labEstFileSize->text(), "");
    w.AbortRequest = 0;
}

INSTANTIATE_TEST_SUITE_P(Requests, ProgressEndTest,
                         ::testing::Values(end_case{0, 50, FILE_CONVERTED, 4, "Conversion finished", 100},
                                           end_case{1, 50, FILE_INTERRUPTED, 2, "Conversion interrupted", 50},
                                           end_case{2, 50, FILE_QUEUED, 2, "Conversion interrupted", 50},
                                           end_case{1, 100, FILE_CONVERTED, 4, "Conversion finished", 100},
                                           end_case{2, 100, FILE_CONVERTED, 4, "Conversion finished", 100},
                                           // The last file's read-back cut short.
                                           end_case{1, 100, FILE_INTERRUPTED, 2, "Conversion interrupted", 100}));

TEST_F(ProgressTest, TheResultHintStandsBesideTheOutputButtons)
{
    TfrmMain& w = StartWith({"a.avi"});
    // The designed size, with room beside the buttons.
    w.resize(1059, 569);
    Convert();
    const kv_hint_window* hint = ShownHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Text(), kDone);
    EXPECT_EQ(hint->parentWidget(), w.BottomPanel);
    const QRect button = w.OutputExploreButton->geometry();
    EXPECT_EQ(hint->x(), button.x() + button.width() + 20);
    EXPECT_LE(hint->y(), button.y() + 2);
    // No automatic hiding.
    EXPECT_FALSE(hint->Timer().isActive());
    EXPECT_EQ(w.OutputPlayButton->Scheme(), 2);
    EXPECT_EQ(w.OutputExploreButton->Scheme(), 2);
}

TEST_F(ProgressTest, TheResultHintIsWrappedToStayClearOfTheLink)
{
    TfrmMain& w = StartWith({"a.avi"});
    Convert();
    const QRect button = w.OutputExploreButton->geometry();
    // Wide enough: beside the output buttons, left of the tutorial link.
    // Narrower: the bottom panel grows, and the hint stands below its
    // buttons, under the output ones when it fits there.
    for (const int width : {1366, 1059, 956, 750}) {
        w.resize(width, 569);
        QCoreApplication::processEvents();
        w.ShowBatchResult({});
        const kv_hint_window* hint = ShownHint();
        ASSERT_NE(hint, nullptr);
        SCOPED_TRACE(width);
        ASSERT_EQ(hint->parentWidget(), w.BottomPanel);
        if (width >= 1059) {
            EXPECT_EQ(hint->x(), button.x() + button.width() + 20);
            EXPECT_GE(hint->y(), 0);
            EXPECT_LE(hint->y() + hint->height(), 65);
            EXPECT_EQ(w.BottomPanel->height(), 65);
            EXPECT_LE(hint->x() + hint->width(), w.labTutorial->x() - 20);
        } else {
            EXPECT_GT(hint->y(), button.bottom());
            EXPECT_LE(hint->x(), w.OutputPlayButton->x());
            EXPECT_LE(hint->x() + hint->width(), w.labTutorial->geometry().right() + 1);
            EXPECT_GT(w.BottomPanel->height(), 65);
        }
        EXPECT_EQ(w.OutputExploreButton->geometry(), button) << "the buttons keep their place";
        ExpectHintClear(w, hint);
        const QRect link(w.labTutorial->mapTo(&w, QPoint(0, 0)), w.labTutorial->size());
        EXPECT_FALSE(QRect(hint->mapTo(&w, QPoint(0, 0)), hint->size()).intersects(link));
        // The format line has room for its whole text beside the panel's button.
        EXPECT_GE(w.labOutputFormat->width(),
                  w.labOutputFormat->fontMetrics().horizontalAdvance(w.labOutputFormat->text()));
        if (width == 750) {
            EXPECT_TRUE(SaveScreenshot(w, "main_window_batch_done_narrow.png"));
        }
    }
}

// Every size the window-size keys give: the window fits its screen with a
// title bar and a task bar, and the result hint covers neither the tutorial
// link nor a control. Run on the default screen and on a 1366 x 768 one.
TEST_F(ProgressTest, SizeKeysFitTheScreenAndTheResultHintNeverCoversTheLink)
{
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    Convert();
    ASSERT_EQ(w.FilesDone, 2);
    const QScreen* screen = w.screen();
    const QRect area = screen->availableGeometry();
    const int screen_height = screen->geometry().height();
    const struct {
        Qt::Key key;
        const char* name;
    } keys[] = {{Qt::Key_F6, "F6"}, {Qt::Key_F7, "F7"}, {Qt::Key_F8, "F8"}};
    for (const auto& k : keys) {
        QTest::keyClick(&w, k.key, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(area.contains(w.frameGeometry()));
        EXPECT_LE(w.frameGeometry().height(), screen_height - kSizeKeyScreenReserve);
        if (screen->geometry().size() == QSize(1366, 768)) {
            EXPECT_LE(w.frameGeometry().height(), 700);
        }
        const QRect link(w.labTutorial->mapTo(&w, QPoint(0, 0)), w.labTutorial->size());
        for (const int32_t done : {0, 2}) {
            w.FilesDone = done;
            w.ShowBatchResult({});
            const kv_hint_window* hint = ShownHint();
            ASSERT_NE(hint, nullptr);
            ExpectHintClear(w, hint);
            const QRect shown(hint->mapTo(&w, QPoint(0, 0)), hint->size());
            EXPECT_FALSE(shown.intersects(link)) << hint->Text().toStdString();
            EXPECT_TRUE(w.rect().contains(shown));
            for (const QWidget* c : std::initializer_list<const QWidget*>{
                     w.MoveUpButton, w.MoveDownButton, w.InputPlayButton, w.InputExploreButton, w.InputAdjustButton,
                     w.OutputPlayButton, w.OutputExploreButton, w.btnHideProgress, w.ProgressBar, w.labRemTime})
                EXPECT_FALSE(shown.intersects(QRect(c->mapTo(&w, QPoint(0, 0)), c->size())))
                    << c->metaObject()->className() << " " << hint->Text().toStdString();
        }
        const QSize s = screen->geometry().size();
        EXPECT_TRUE(SaveScreenshot(
            w, QStringLiteral("main_window_hint_%1x%2_%3.png").arg(s.width()).arg(s.height()).arg(k.name)));
    }
}

// The hint shown once follows the window through the size keys and the
// arrow keys: it never stands over the list, whose rows stay in sight, and
// it leaves the panel as it was when it goes. Run on the default screen and
// on screens of 1366 x 768, 1024 x 768 and 800 x 600.
TEST_F(ProgressTest, SizeKeysKeepTheResultHintOffTheRows)
{
    TfrmMain& w = StartWith({"a.avi", "b.avi", "c.avi", "d.avi", "e.avi", "f.avi", "g.avi", "h.avi", "i.avi",
                             "j.avi", "k.avi", "l.avi"});
    Convert();
    // The batch has ended when Convert returns; a row short names its reason.
    ASSERT_EQ(w.FormState, FORM_IDLE);
    ASSERT_EQ(w.FilesDone, 12) << NotConverted();
    const QSize s = w.screen()->geometry().size();
    const QString screen = QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    const kv_hint_window* hint = ShownHint();
    ExpectHintClear(w, hint);
    EXPECT_TRUE(SaveScreenshot(w, QStringLiteral("main_window_hint_%1_start.png").arg(screen)));

    const QRect area = w.screen()->availableGeometry();
    const struct {
        Qt::Key key;
        const char* name;
        window_size wanted;
    } keys[] = {{Qt::Key_F8, "F8", kSizeKeyWideHD}, {Qt::Key_F6, "F6", kSizeKeyClassic1},
                {Qt::Key_F7, "F7", kSizeKeyClassic2}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        QTest::keyClick(&w, k.key, Qt::ControlModifier | Qt::ShiftModifier);
        const window_size size = SizeKeyWindowSize(k.wanted, area.width(), area.height(), s.height());
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.frameGeometry().size() == QSize(size.width, size.height); }));
        // What the new size set going is done.
        QCoreApplication::processEvents();
        ExpectHintClear(w, ShownHint());
        // Where a hint shown at this size would stand.
        const QRect followed = ShownHint()->geometry();
        const int panel = w.BottomPanel->height();
        w.ShowBatchResult({});
        EXPECT_EQ(ShownHint()->geometry(), followed);
        EXPECT_EQ(w.BottomPanel->height(), panel);
        // The selected row moves; the hint stays where it is, off the rows.
        const QRect before = ShownHint()->geometry();
        QTest::keyClick(w.FileListView, Qt::Key_Up);
        QTest::keyClick(w.FileListView, Qt::Key_End);
        EXPECT_EQ(ShownHint(), hint);
        EXPECT_EQ(hint->geometry(), before);
        ExpectHintClear(w, ShownHint());
        EXPECT_TRUE(SaveScreenshot(w, QStringLiteral("main_window_hint_%1_after_%2.png").arg(screen, k.name)));
    }

    // A click hides it; the panel is as it was, the list has its room back.
    QTest::mouseClick(const_cast<kv_hint_window*>(hint), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(ShownHint(), nullptr);
    EXPECT_EQ(w.BottomPanel->height(), 65);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w.BottomPanel->geometry() == QRect(0, w.height() - 65, w.width(), 65); }));
    EXPECT_EQ(w.FileListView->geometry().bottom() + 1, w.ProgressPanel->y());
    // Shown again and hidden for good, as the next batch does.
    w.ShowBatchResult({});
    ExpectHintClear(w, ShownHint());
    Hint_Hide();
    EXPECT_EQ(w.BottomPanel->height(), 65);
}

TEST_F(ProgressTest, TheOutputButtonsAreMarkedOnlyAfterABatchThatConvertedFiles)
{
    EnvGuard sleep("STUB_SLEEP", "0.2");
    TfrmMain& w = StartWith({"a.avi", "fail.avi"});
    Convert();
    EXPECT_EQ(w.OutputPlayButton->Scheme(), 2);

    // The next batch starts unmarked; converting nothing leaves them so.
    msgs.Press(msg_no);
    auto watch = Watch(w);
    Convert();
    watch.reset();
    ASSERT_FALSE(seen.empty());
    for (const glimpse& g : seen) {
        if (g.batch_state == BATCH_RUNNING) {
            EXPECT_EQ(g.scheme, 1);
        }
    }
    EXPECT_EQ(w.FilesDone, 0);
    EXPECT_EQ(w.OutputPlayButton->Scheme(), 1);
    EXPECT_EQ(w.OutputExploreButton->Scheme(), 1);
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_EQ(ShownHint()->Text(), kNothing);
}

struct result_case {
    const char* name;
    int32_t files_done;
    int32_t state;
    double elapsed;
    bool play_sound;
    bool auto_explore;
    bool converted_file; // the list holds a converted, selected file
    bool sound_expected;
    const char* explore_expected; // "show", "open" or ""
};

class BatchResultTest : public ProgressTest, public ::testing::WithParamInterface<result_case> {};

TEST_P(BatchResultTest, SoundAndFileManager)
{
    const result_case& c = GetParam();
    TfrmMain& w = StartWith({"a.avi"});
    if (c.converted_file) {
        File(0).status = FILE_CONVERTED;
        File(0).output_path = out + "a.mp4";
        WriteFile(out + "a.mp4", "data");
    }
    w.Settings->SetPlaySound(c.play_sound);
    w.Settings->SetAutoExplore(c.auto_explore);
    w.FilesDone = c.files_done;
    w.BatchState = c.state;
    w.ElapsedTime = c.elapsed;
    desktop.actions.clear();
    w.ShowBatchResult({});

    const auto sounds = Actions(desktop_verb::play_sound);
    ASSERT_EQ(sounds.size(), c.sound_expected ? 1u : 0u);
    if (c.sound_expected) {
        EXPECT_EQ(sounds[0].target, w.ProgramFolder + "done.wav");
    }
    const auto shown = Actions(desktop_verb::show);
    const auto opened = Actions(desktop_verb::open);
    const std::string explore = c.explore_expected;
    ASSERT_EQ(shown.size(), explore == "show" ? 1u : 0u);
    ASSERT_EQ(opened.size(), explore == "open" ? 1u : 0u);
    if (explore == "show") {
        EXPECT_EQ(shown[0].target, out + "a.mp4");
    }
    if (explore == "open") {
        EXPECT_EQ(opened[0].target, out);
    }
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_EQ(ShownHint()->Text(), c.files_done > 0 ? kDone : kNothing);
    EXPECT_EQ(w.OutputPlayButton->Scheme(), c.files_done > 0 ? 2 : 1);
    EXPECT_TRUE(msgs.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Results, BatchResultTest,
    ::testing::Values(
        result_case{"Finished20s", 1, 4, 20, true, true, true, false, "show"},
        result_case{"Finished31s", 1, 4, 31, true, true, true, true, "show"},
        result_case{"Finished31sSoundOff", 1, 4, 31, false, true, true, false, "show"},
        result_case{"Interrupted31s", 1, 2, 31, true, true, true, false, "show"},
        result_case{"NothingConverted", 0, 4, 31, true, true, false, true, ""},
        result_case{"ExploreOff", 1, 4, 5, true, false, true, false, ""},
        // A file converted in an earlier batch still opens the output folder.
        result_case{"OnlyEarlierFilesConverted", 0, 4, 5, true, true, true, false, "show"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressTest, TheFileManagerShowsTheLastConvertedFile)
{
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    desktop.actions.clear();
    Convert();
    const auto shown = Actions(desktop_verb::show);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].target, out + "b.mp4");
    // A quick batch plays no sound.
    EXPECT_TRUE(Actions(desktop_verb::play_sound).empty());
    EXPECT_EQ(w.FilesDone, 2);
}

TEST_F(ProgressTest, ABatchThatConvertedNothingOpensNoFileManager)
{
    TfrmMain& w = StartWith({"fail.avi", "fail2.avi"});
    desktop.actions.clear();
    Convert();
    EXPECT_TRUE(Actions(desktop_verb::show).empty());
    EXPECT_TRUE(Actions(desktop_verb::open).empty());
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, FailureList("Error converting the following files:",
                                          {{in + "fail.avi", "The converter failed (exit status 1)"},
                                           {in + "fail2.avi", "The converter failed (exit status 1)"}}));
    EXPECT_EQ(w.FilesDone, 0);
}

// ---------------------------------------------------------------------------
// Pictures

// The list is disabled while the batch runs, but its rows, the selected one
// too, can be read: the statuses are what the user watches.
TEST_F(ProgressTest, TheListCanBeReadDuringABatch)
{
    EnvGuard sleep("STUB_SLEEP", "0.4");
    TfrmMain& w = StartWith({"a.avi", "b.avi", "c.avi"});
    const QSize s = w.screen()->geometry().size();
    const QString screen = QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    bool taken = false;
    EveryPump picture([&] {
        if (taken || !w.Files || File(0).status != FILE_CONVERTED || File(1).status != FILE_CONVERTING)
            return;
        taken = true;
        KalvListView& list = *w.FileListView;
        EXPECT_FALSE(list.isEnabled());
        const QImage rows = list.viewport()->grab().toImage();
        // Converted, converting (the selected row), queued.
        EXPECT_EQ(list.ItemIndex(), 1);
        for (int row = 0; row < 3; ++row)
            for (int column : {int(COL_INPUT_FILE), int(COL_STATUS)}) {
                SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
                const QRect cell = list.visualRect(list.model()->index(row, column)) & list.viewport()->rect();
                ASSERT_FALSE(cell.isEmpty());
                EXPECT_GE(TextContrast(rows, cell), 4.5);
            }
        EXPECT_TRUE(SaveScreenshot(w, QStringLiteral("main_window_batch_list_%1.png").arg(screen)));
    });
    Convert();
    ASSERT_TRUE(taken);
}

TEST_F(ProgressTest, PicturesOfTheWindowDuringAndAfterABatch)
{
    EnvGuard sleep("STUB_SLEEP", "0.4");
    TfrmMain& w = StartWith({"a.avi", "b.avi", "c.avi"});
    w.resize(1059, 569);
    QCoreApplication::processEvents();
    bool taken = false;
    // The second file's end: two thirds done, with times to show.
    EveryPump picture([&] {
        if (taken || !w.Files || File(1).status != FILE_CONVERTING || w.Percent <= 60)
            return;
        EXPECT_FALSE(w.labElapTime->text().isEmpty());
        taken = true;
        // Everything of the panel inside it, nothing overlapping.
        const QRect panel = w.ProgressPanel->rect();
        for (QWidget* c : std::initializer_list<QWidget*>{w.ProgressBar, w.labInfo1, w.labInfo2, w.labInfo3,
                                                           w.labInfo4, w.labOutputFormat, w.labEstFileSize,
                                                           w.labElapTime, w.labRemTime, w.chkShutDown})
            EXPECT_TRUE(panel.contains(c->geometry())) << c->metaObject()->className();
        EXPECT_FALSE(w.chkShutDown->geometry().intersects(
            QRect(w.labEstFileSize->pos(), w.labEstFileSize->sizeHint())));
        EXPECT_GE(w.labOutputFormat->width(), w.labOutputFormat->sizeHint().width());
        EXPECT_TRUE(SaveScreenshot(w, "main_window_batch.png"));
    });
    Convert();
    ASSERT_TRUE(taken);
    QCoreApplication::processEvents();
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_TRUE(SaveScreenshot(w, "main_window_batch_done.png"));
}
