// Adding many files: their probes run several at once, and the list still
// grows in the order the user gave, with the failures told in that order;
// Stop and Exit end every probe that runs.
#include "Main_Form_List_Rows.h"
#include "Main_Form_Texts.h"
#include "foundation/env_guard.h"
#include "main_test_utils.h"
#include "screenshot.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace main_test;
using logic_test::MakeClips;
using logic_test::ProcessesLeft;
using logic_test::ProcessesMentioning;

namespace {

// Probes of names holding "_sN" take N tenths of a second.
class ParallelAddTest : public MainWindowTest {
protected:
    SlowStubConverter stub;
};

TEST_F(ParallelAddTest, LaterFilesFinishingFirstKeepTheUsersOrder)
{
    TfrmMain& w = Start();
    const QStringList names = {"/v/a_s6.mp4", "/v/b.mp4", "/v/bad_c.mp4", "/v/d.mp4", "/v/e_s2.mp4"};
    const QStringList listed = {"/v/a_s6.mp4", "/v/b.mp4", "/v/d.mp4", "/v/e_s2.mp4"};
    // At every moment the list holds the files in the user's order.
    bool in_order = true;
    int most_rows = 0;
    {
        EveryPump watch([&] {
            if (!w.Files)
                return;
            const QStringList now = Inputs();
            in_order = in_order && listed.mid(0, now.size()) == now;
            most_rows = std::max(most_rows, static_cast<int>(now.size()));
        });
        w.AddFiles(names);
    }
    EXPECT_TRUE(in_order);
    EXPECT_EQ(Inputs(), listed);
    // The stand-in says nothing about why.
    EXPECT_EQ(MessageTexts(), QStringList({FailureList(main_texts::kErrorOpening,
                                                       {{"/v/bad_c.mp4", main_texts::kReasonUnreadable}})}));
    // The later files were probed while the first one still was.
    const QStringList log = stub.Log();
    EXPECT_LT(log.indexOf("end /v/b.mp4"), log.indexOf("end /v/a_s6.mp4")) << log.join(", ").toStdString();
    EXPECT_LT(log.indexOf("start /v/e_s2.mp4"), log.indexOf("end /v/a_s6.mp4")) << log.join(", ").toStdString();
    EXPECT_EQ(w.FormState, FORM_IDLE);
    EXPECT_EQ(Selected(), std::vector<int>({3}));
    EXPECT_TRUE(SaveScreenshot(w, "main_window_parallel_add.png"));
}

TEST_F(ParallelAddTest, NoMoreProbesRunThanThereAreCores)
{
    TfrmMain& w = Start();
    QStringList names;
    const int count = ProbesAtOnce() + 3;
    for (int i = 0; i < count; ++i)
        names << QString("/v/f%1_s3.mp4").arg(i, 2, 10, QChar('0'));
    int most_running = 0;
    {
        EveryPump watch([&] { most_running = std::max(most_running, stub.Running()); });
        w.AddFiles(names);
    }
    EXPECT_EQ(Inputs(), names);
    EXPECT_GE(most_running, 2);
    EXPECT_LE(most_running, ProbesAtOnce());
}

TEST_F(ParallelAddTest, ExitDuringAParallelAddEndsEveryProbeAndCloses)
{
    TfrmMain& w = Start();
    msgs.Press(msg_yes);
    bool asked = false;
    {
        EveryPump exit_([&] {
            if (!asked && stub.Log().size() >= 2) {
                asked = true;
                QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
            }
        });
        w.AddFiles({"/v/bad_a.mp4", "/v/b_s20.mp4", "/v/c_s20.mp4", "/v/d_s20.mp4"});
    }
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ProcessesLeft(stub.Folder()).empty());
    // The window closed once the adding had unwound, with nothing more to say.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(MessageTexts(), QStringList({"Abort current operation and exit?"}));
    EXPECT_TRUE(Exists(home.ConfigFile()));
}

TEST_F(ParallelAddTest, AFileWhoseProbeEndsAsStopComesIsListed)
{
    TfrmMain& w = Start();
    bool stopped = false;
    {
        EveryPump stop([&] {
            if (stopped || !w.Files || w.Files->Count() != 0 || !stub.Log().contains("end /v/a_s3.mp4"))
                return;
            stopped = true;
            QTest::keyClick(&w, Qt::Key_Escape);
            // The first probe ends now: the window learns it in the same pass
            // as the Stop, once its converter is gone and the event loop has
            // told of its end.
            ASSERT_TRUE(QTest::qWaitFor([] { return ProcessesMentioning("/v/a_s3.mp4").empty(); }));
            QCoreApplication::processEvents();
        });
        w.AddFiles({"/v/a_s3.mp4", "/v/b_s30.mp4"});
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(w.AbortRequest, 1);
    // The file that was known is kept; the one still probed is no failure.
    EXPECT_EQ(Inputs(), QStringList({"/v/a_s3.mp4"}));
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_TRUE(ProcessesLeft(stub.Folder()).empty());
}

// Forty clips through the real converter: all listed, in order, with their
// own lengths.
using ParallelAddRealTest = MainWindowTest;

TEST_F(ParallelAddRealTest, FortyClipsAreListedInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList names;
    std::vector<QStringList> commands;
    for (int i = 0; i < 40; ++i) {
        const QString path = dir.filePath(QString("clip%1.mkv").arg(i, 2, 10, QChar('0')));
        names << path;
        // Lengths of 1, 1.5 and 2 s.
        commands.push_back({"-v", "error", "-y", "-f", "lavfi", "-i",
                            QString("testsrc=size=64x48:rate=10:duration=%1").arg(1 + (i % 3) * 0.5), "-c:v", "mpeg4",
                            path});
    }
    ASSERT_NO_FATAL_FAILURE(MakeClips(commands));
    names.insert(17, dir.filePath("junk.mkv"));
    logic_test::WriteFile(dir.filePath("junk.mkv").toStdString(), "not a video");

    TfrmMain& w = Start();
    w.AddFiles(names);
    ASSERT_EQ(w.Files->Count(), 40);
    int32_t row = 0;
    for (int i = 0; i < 41; ++i) {
        if (i == 17)
            continue;
        const file_rec& f = *w.Files->Item(row++);
        EXPECT_EQ(QString::fromStdString(f.input_path), names[i]);
        const int clip = i < 17 ? i : i - 1;
        EXPECT_NEAR(f.duration, 1 + (clip % 3) * 0.5, 0.15) << f.input_path;
    }
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].text, FailureList(main_texts::kErrorOpening, {{dir.filePath("junk.mkv").toStdString(),
                                                                           "This is not a video or audio file that can be read (Invalid data found when processing input)"}}));
}

} // namespace
