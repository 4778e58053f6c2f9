// The input list during a batch: the window repaints only the rows that the
// batch changed, and what stands on screen is at every moment what a full
// repaint would show: each file's status, skipped files included, also
// when the list scrolls to the current file.
#include "batch_test_utils.h"

#include "screen_grab.h"
#include "screenshot.h"

#include <QScrollBar>

using namespace batch_test;

namespace {

// The list's rows as they stand on screen once the repaints asked for so
// far are done.
QImage Shown(QWidget& w)
{
    QCoreApplication::sendPostedEvents();
    return OnScreen(w);
}

class BatchListRepaintTest : public BatchWindowTest {
protected:
    // Converts, comparing the screen with a fresh painting at every pump
    // while a file converts; returns the number of comparisons.
    int ConvertWatching(const QString& picture)
    {
        QWidget* rows = window->FileListView->viewport();
        int compared = 0;
        bool pictured = false;
        EveryPump look([&] {
            if (!window->Files || window->FormState != FORM_CONVERTING || !window->CurrentFile ||
                window->CurrentFile->status != FILE_CONVERTING)
                return;
            const QImage shown = Shown(*rows);
            const QImage fresh = Fresh(*rows);
            ++compared;
            if (!pictured && window->Files->Item(window->Files->Count() - 1)->status == FILE_CONVERTING) {
                pictured = true;
                SaveScreenshot(shown, picture);
            }
            EXPECT_EQ(shown, fresh) << "while converting " << window->CurrentFile->input_path;
        });
        Convert();
        return compared;
    }
};

} // namespace

TEST_F(BatchListRepaintTest, EveryStatusShowsAsTheBatchGoesSkippedFilesIncluded)
{
    EnvGuard sleep("STUB_SLEEP", "0.05");
    policy = NAMING_SKIP;
    WriteFile(out + "b.mp4", "earlier");
    WriteFile(out + "c.mp4", "earlier");
    StartWith({"a.avi", "b.avi", "c.avi", "d.avi", "fail.avi", "e.avi"});
    EXPECT_GT(ConvertWatching("batch_list_during_batch.png"), 4);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_SKIPPED, FILE_SKIPPED, FILE_CONVERTED,
                                                FILE_ERROR, FILE_CONVERTED}));
    // The result hint stands below the rows, never over them: they show as
    // they are with it, and once it goes and the list has its room back.
    QWidget* rows = window->FileListView->viewport();
    const QImage with_hint = Shown(*rows);
    EXPECT_EQ(with_hint, Fresh(*rows));
    Hint_Hide();
    TfrmMain& w = *window;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.BottomPanel->geometry() == QRect(0, w.height() - 65, w.width(), 65); }));
    const QImage without_hint = Shown(*rows);
    EXPECT_EQ(without_hint, Fresh(*rows));
}

TEST_F(BatchListRepaintTest, AListThatScrollsToTheCurrentFileShowsEveryRowAsItIs)
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QString("f%1.avi").arg(i, 2, 10, QChar('0'));
    policy = NAMING_SKIP;
    for (int i : {12, 13, 27})
        WriteFile(out + QString("f%1.mp4").arg(i, 2, 10, QChar('0')).toStdString(), "earlier");
    TfrmMain& w = StartWith(names);
    QScrollBar* bar = w.FileListView->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list must be longer than the view";
    // Added files leave the last one selected: the batch scrolls back up.
    EXPECT_GT(ConvertWatching("batch_list_scrolled.png"), 30);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(Statuses()[12], FILE_SKIPPED);
    EXPECT_EQ(Statuses()[39], FILE_CONVERTED);
}
