// The main window while it adds files whose probes take their time: the
// list is left to the running operation, Stop ends it and shows what failed
// so far, Exit closes the window once the operation has unwound.
#include "GuiListView.h"
#include "Gui_Themed_Button.h"
#include "Main_Form_List_Rows.h"
#include "Main_Form_Texts.h"
#include "foundation/env_guard.h"
#include "main_test_utils.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

using namespace main_test;

namespace {

class BusyTest : public MainWindowTest {
protected:
    // Adds `names` while the stand-in probes take `seconds` each; `during`
    // runs from the event loop once the stand-in has begun its probe number
    // `probes` (counting the probes of the whole test) and, when given, the
    // window has reached `ready`.
    void AddSlowly(const QStringList& names, const char* seconds, int probes, std::function<void()> during,
                   std::function<bool()> ready = {})
    {
        EnvGuard sleep("STUB_PROBE_SLEEP", std::string(seconds));
        QTimer poll;
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
            if (done || stub.Probed().size() < probes || (ready && !ready()))
                return;
            done = true;
            poll.stop();
            ASSERT_EQ(window->FormState, FORM_OPENING);
            during_started.start();
            during();
        });
        poll.start(10);
        window->AddFiles(names);
        EXPECT_TRUE(done) << "the adding ended before probe " << probes;
        elapsed_ms = during_started.isValid() ? during_started.elapsed() : -1;
    }

    SlowStubConverter stub;
    QElapsedTimer during_started;
    // From the start of `during` to the end of the adding.
    qint64 elapsed_ms = 0;
};

const QStringList kFirst = {"/v/a.mp4", "/v/b.mp4", "/v/c.mp4"};

} // namespace

TEST_F(BusyTest, NothingButTheAddingChangesTheList)
{
    TfrmMain& w = Start();
    w.AddFiles(kFirst);
    ASSERT_EQ(w.Files->Count(), 3);
    w.FileListView->SetSelectedRows({1});
    const QRect first = w.FileListView->visualRect(w.FileListView->model()->index(0, 0));
    QWidget* viewport = w.FileListView->viewport();

    bool drop_accepted = true;
    int rows_meanwhile = 0;
    AddSlowly({"/v/d.mp4", "/v/e.mp4"}, "1", 4, [&] {
        rows_meanwhile = w.FileListView->GetRowCount();
        drop_accepted = DropFiles(&w, {"/v/x.mp4"});
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, first.center());
        w.FileListView->activateWindow();
        QTest::keyClick(w.FileListView, Qt::Key_Delete);
        QTest::keyClick(&w, Qt::Key_Up, Qt::AltModifier);
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QContextMenuEvent key(QContextMenuEvent::Keyboard, first.center(), viewport->mapToGlobal(first.center()));
        QApplication::sendEvent(viewport, &key);
        ClickZone(w.RemoveButton);
        // The commands themselves refuse as well.
        w.DeleteSelected();
        w.MoveUp();
        w.ClearAll();
        w.DeleteMenu();
        w.AdjustSelected();
        w.AddFiles({"/v/y.mp4"});
    });

    EXPECT_EQ(rows_meanwhile, 4) << "the row of the file being opened";
    EXPECT_FALSE(drop_accepted);
    EXPECT_EQ(Inputs(), QStringList({"/v/a.mp4", "/v/b.mp4", "/v/c.mp4", "/v/d.mp4", "/v/e.mp4"}));
    EXPECT_EQ(stub.ProbedSorted(), QStringList({"/v/a.mp4", "/v/b.mp4", "/v/c.mp4", "/v/d.mp4", "/v/e.mp4"}));
    EXPECT_TRUE(menus.menus.empty());
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(adjust_calls, 0);
    EXPECT_TRUE(Actions(desktop_verb::open).empty());
    EXPECT_TRUE(msgs.asked.empty());
    EXPECT_EQ(w.FormState, FORM_IDLE);
    EXPECT_EQ(w.FileListView->GetRowCount(), 5);
    // Drops are taken again.
    EXPECT_TRUE(DropFiles(&w, {"/v/f.mp4"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Files->Count() == 6; }, 20000));
}

TEST_F(BusyTest, TheRowOfTheFileBeingOpened)
{
    TfrmMain& w = Start();
    w.AddFiles({"/v/a.mp4"});
    QStringList cells;
    int image = -1;
    std::vector<int> selected;
    AddSlowly({"/v/folder two/b.mp4"}, "0.5", 2, [&] {
        for (int col = 0; col < 7; ++col)
            cells << Cell(1, col);
        KalvListViewData data;
        data.Index = 1;
        w.ListView_GetRow(w.FileListView, data);
        image = data.ImageIndex;
        selected = Selected();
    });
    EXPECT_EQ(cells, QStringList({" b.mp4", "/v/folder two/", " ", " ", " ", "OPENING...", " "}));
    EXPECT_EQ(image, 2);
    EXPECT_EQ(selected, std::vector<int>({1}));
}

// After a file that fails, the row names the file now being opened.
TEST_F(BusyTest, TheOpeningRowFollowsTheFileBeingOpened)
{
    TfrmMain& w = Start();
    QString caption;
    AddSlowly({"/v/bad1.mp4", "/v/folder two/b.mp4"}, "0.4", 2, [&] { caption = Cell(0, w.ColInputFile); },
              [&] { return w.CurrentPath == "/v/folder two/b.mp4"; });
    EXPECT_EQ(caption, " b.mp4");
}

TEST_F(BusyTest, StopEndsTheAddingAndShowsTheFailuresSoFar)
{
    TfrmMain& w = Start();
    bool stop_enabled = false;
    bool open_enabled = true;
    const QStringList names = {"/v/bad1.mp4", "/v/a.mp4", "/v/b.mp4", "/v/c.mp4", "/v/bad2.mp4"};
    AddSlowly(names, "1", 2, [&] {
        stop_enabled = w.actStop->isEnabled() && w.StopButton->isEnabled();
        open_enabled = w.actInputOpen->isEnabled();
        QTest::keyClick(&w, Qt::Key_Escape);
    }, [&] { return w.CurrentPath == "/v/a.mp4"; }); // the first file has failed
    EXPECT_TRUE(stop_enabled);
    EXPECT_FALSE(open_enabled);
    EXPECT_LT(elapsed_ms, 500) << "the probes running at the Stop end at once";
    EXPECT_EQ(w.AbortRequest, 1);
    // How many probes had begun follows the number of cores (and when the
    // failed one's slot was given again): the first files in the user's
    // order, the failed one and the next at least. Those still running were
    // ended at the Stop, not waited for, and none is left.
    const QStringList begun = stub.ProbedSorted();
    ASSERT_GE(begun.size(), 2) << stub.Log().join(", ").toStdString();
    QStringList first = names.mid(0, begun.size());
    first.sort();
    EXPECT_EQ(begun, first);
    const QStringList log = stub.Log();
    for (const QString& name : begun)
        EXPECT_TRUE(name.contains("bad") || !log.contains("end " + name)) << name.toStdString();
    EXPECT_TRUE(logic_test::ProcessesLeft(stub.Folder()).empty());
    // The files whose probes were stopped are no failures, nor is a failure
    // after the first of them: the list is told in the user's order.
    EXPECT_EQ(w.Files->Count(), 0);
    EXPECT_EQ(MessageTexts(),
              QStringList({FailureList(main_texts::kErrorOpening, {{"/v/bad1.mp4", main_texts::kReasonUnreadable}})}));
    // Stop asks nothing while files are opened.
    EXPECT_EQ(msgs.asked[0].caption, "Error");
    EXPECT_EQ(w.FormState, FORM_IDLE);
    EXPECT_EQ(w.FileListView->GetRowCount(), 0);
    EXPECT_TRUE(w.actInputOpen->isEnabled());
    EXPECT_FALSE(w.actStop->isEnabled());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(BusyTest, ExitAnsweredNoLetsTheAddingGoOn)
{
    TfrmMain& w = Start();
    msgs.Press(msg_no);
    AddSlowly({"/v/bad1.mp4", "/v/a.mp4", "/v/b.mp4"}, "0.3", 2,
              [&] { QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier); });
    EXPECT_EQ(w.Files->Count(), 2);
    EXPECT_EQ(MessageTexts(),
              QStringList({"Abort current operation and exit?",
                           FailureList(main_texts::kErrorOpening, {{"/v/bad1.mp4", main_texts::kReasonUnreadable}})}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(Exists(home.ConfigFile()));
}

TEST_F(BusyTest, ExitAnsweredYesClosesTheWindowAfterTheAdding)
{
    TfrmMain& w = Start();
    msgs.Press(msg_yes);
    bool visible_after_yes = false;
    AddSlowly({"/v/bad1.mp4", "/v/a.mp4", "/v/b.mp4", "/v/c.mp4"}, "1", 2, [&] {
        ClickBody(w.ExitButton);
        visible_after_yes = w.isVisible();
    });
    EXPECT_TRUE(visible_after_yes) << "the window waits for the adding";
    EXPECT_LT(elapsed_ms, 500);
    // No failure list, the settings written once, the window closed.
    EXPECT_EQ(MessageTexts(), QStringList({"Abort current operation and exit?"}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Exists(home.ConfigFile()));
    EXPECT_EQ(w.Files, nullptr);
}

TEST_F(BusyTest, ClosedAgainWithTheExitPendingTheWindowHidesAtOnce)
{
    TfrmMain& w = Start();
    msgs.Press(msg_yes);
    bool visible_after_second = true;
    AddSlowly({"/v/a.mp4", "/v/b.mp4"}, "1", 1, [&] {
        w.close();
        // The yes is pumped in the probe's wait; close again at once.
        w.close();
        visible_after_second = w.isVisible();
    });
    EXPECT_FALSE(visible_after_second);
    EXPECT_EQ(MessageTexts(), QStringList({"Abort current operation and exit?"}));
    EXPECT_TRUE(Exists(home.ConfigFile()));
    EXPECT_EQ(w.Files, nullptr);
}
