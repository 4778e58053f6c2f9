// The batch of the main window with a stand-in converter: what becomes of
// each file, its output and its temporary file under every outcome and
// naming policy, what the converter is given, and Stop, Exit and errors
// during a batch.
#include "batch_test_utils.h"

#include "Main_Form_Batch_Rules.h"
#include "Main_Form_Texts.h"

#include <QCheckBox>
#include <QElapsedTimer>

using namespace batch_test;

namespace {

// The reason the tests expect for a converter run that ends with exit code 1. It is shared by the
// error box's failure list and the row's tooltip, so both must word it the same way.
const QString kStatusOne = "The converter failed (exit status 1)";

} // namespace

// ---------------------------------------------------------------------------
// Outcomes

TEST_F(BatchWindowTest, AConvertedFileIsRenamedToItsOutputName)
{
    // A single file under the fixture's default naming. Its output appears under the plain output
    // name, holding "data\n", the bytes every successful run in this file leaves. No ".tmp" file
    // is left behind.
    TfrmMain& w = StartWith({"a.avi"});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED}));
    EXPECT_EQ(File(0).output_path, out + "a.mp4");
    EXPECT_EQ(ReadFile(out + "a.mp4"), "data\n");
    EXPECT_EQ(w.FilesDone, 1);
    // Status cells start with two spaces, so the comparison includes them.
    EXPECT_EQ(Cell(0, w.ColStatus), "  Converted");
    EXPECT_EQ(Cell(0, w.ColOutputName), "a.mp4");
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_TRUE(Asked("Error").empty());
    EXPECT_EQ(w.FormState, FORM_IDLE);
    // `launches` counts how often the output window was opened, and one Convert opens it once.
    EXPECT_EQ(launches, 1);
    // The output window got the folder of the settings; its choices stay.
    EXPECT_EQ(w.Settings->LastOutputFolder(), out);
    // Profile 0 is the MP4 preset the fixture uses when `preset_id` is left alone.
    EXPECT_EQ(w.Settings->LastProfileId(), 0);
}

// A batch with one good file and one failing file. The good file still converts, and the single
// error box names only the file that failed.
TEST_F(BatchWindowTest, AFailedConversionIsListedAndLeavesNothing)
{
    TfrmMain& w = StartWith({"a.avi", "fail.avi"});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_ERROR}));
    // A failed file keeps an empty output path, and no partial file is left under its output name.
    EXPECT_EQ(File(1).output_path, "");
    EXPECT_FALSE(Exists(out + "fail.mp4"));
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_EQ(Cell(1, w.ColStatus), "  ERROR!");
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    // FailureList builds the expected box text from a heading and (path, reason) pairs, given in
    // list order.
    EXPECT_EQ(errors[0].text, FailureList(main_texts::kErrorConverting, {{in + "fail.avi", kStatusOne}}));
    // The row tells why as well.
    EXPECT_EQ(CellData(1, w.ColStatus, Qt::ToolTipRole), kStatusOne);
    // A converted row carries no tooltip at all: the data is invalid, not an empty string.
    EXPECT_FALSE(CellData(0, w.ColStatus, Qt::ToolTipRole).isValid());
    EXPECT_EQ(w.LastStatus, "Conversion finished with errors");
}

// EnvGuard sets STUB_EXIT for this test's scope only. With it, both runs end with status 1, and
// both files appear in one box in list order.
TEST_F(BatchWindowTest, AConverterThatEndsWithAnErrorFailsEveryFile)
{
    EnvGuard exit_code("STUB_EXIT", "1");
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_ERROR}));
    EXPECT_TRUE(TempFiles().isEmpty());
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              FailureList(main_texts::kErrorConverting, {{in + "a.avi", kStatusOne}, {in + "b.avi", kStatusOne}}));
    // FilesDone counts only converted files, so a batch where everything failed leaves it at 0.
    EXPECT_EQ(w.FilesDone, 0);
}

// The Yes queued here answers the stop question that comes later. The pump waits until the second
// file reports progress (Percent > 0) and triggers Stop once, guarded by `stopped`, because
// EveryPump calls back at every event pump.
TEST_F(BatchWindowTest, StopDuringTheSecondOfThreeFiles)
{
    TfrmMain& w = StartWith({"a.avi", "b_hang.avi", "c.avi"});
    msgs.Press(msg_yes);
    bool stopped = false;
    EveryPump stop([&] {
        if (!stopped && w.Files && File(1).status == FILE_CONVERTING && w.Percent > 0) {
            stopped = true;
            w.actStop->trigger();
        }
    });
    Convert();
    ASSERT_TRUE(stopped);
    // The third file was never launched: it stays queued, and the run count of 2 includes the
    // interrupted run.
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_INTERRUPTED, FILE_QUEUED}));
    EXPECT_EQ(File(1).output_path, "");
    EXPECT_EQ(stub.Runs().size(), 2u);
    EXPECT_TRUE(TempFiles().isEmpty());
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].text, "Stop current conversion?");
    EXPECT_TRUE(Asked("Error").empty());
    // BatchState ends at 2 here, as it does in the batch interrupted by an error further down.
    EXPECT_EQ(w.BatchState, 2);
    EXPECT_EQ(w.LastStatus, "Conversion interrupted");
    EXPECT_EQ(w.labRemTime->text(), "Conversion interrupted");
    EXPECT_EQ(w.windowTitle(), "Zoravi");
    EXPECT_EQ(w.FormState, FORM_IDLE);
    ASSERT_NE(ShownHint(), nullptr);
    // The hint says "Done" because the first file did convert. When the stop comes during the
    // first file, the hint reads "No files converted." instead.
    EXPECT_EQ(ShownHint()->Text(), "Done. Click \"Explore converted files\" or \"Play output file\" to view new files.");
}

// Here the stop question is declined. The batch carries on, both files convert, and the last
// status does not mention an interruption.
TEST_F(BatchWindowTest, StopAnsweredNoLetsTheBatchGoOn)
{
    EnvGuard sleep("STUB_SLEEP", "0.3");
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    msgs.Press(msg_no);
    bool asked = false;
    EveryPump stop([&] {
        if (!asked && w.Files && File(0).status == FILE_CONVERTING && w.Percent > 0) {
            asked = true;
            w.actStop->trigger();
        }
    });
    Convert();
    ASSERT_TRUE(asked);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
    EXPECT_EQ(w.LastStatus, "Conversion finished");
}

// The converter here reports no progress, so Percent never rises. Stop is therefore triggered on
// elapsed time instead, and `answered` records the moment it was triggered.
TEST_F(BatchWindowTest, ASilentHangingConverterIsStoppedAtOnce)
{
    TfrmMain& w = StartWith({"silent.avi"});
    msgs.Press(msg_yes);
    QElapsedTimer clock;
    clock.start();
    qint64 answered = -1;
    EveryPump stop([&] {
        // A while after the converter began, with nothing reported.
        if (answered < 0 && w.Files && File(0).status == FILE_CONVERTING && clock.elapsed() > 300) {
            w.actStop->trigger();
            answered = clock.elapsed();
        }
    });
    // The run has ended when its temporary file is deleted.
    qint64 ended = -1;
    // The first remove action, which deletes the temporary file, marks the end of the run. `ended
    // < 0` keeps only the first time seen.
    on_action = [&](const desktop_action& a) {
        if (a.verb == desktop_verb::remove && ended < 0)
            ended = clock.elapsed();
    };
    Convert();
    ASSERT_GE(answered, 0);
    ASSERT_GE(ended, 0);
    // The run must end within 100 ms of the Yes, so Stop cannot wait for output from a silent
    // converter.
    EXPECT_LE(ended - answered, 100);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_INTERRUPTED}));
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_TRUE(Asked("Error").empty());
}

// Under skip, an existing a.mp4 keeps its "old" content. Only b.avi reaches the converter, as the
// single run's -i argument shows.
TEST_F(BatchWindowTest, SkipPolicyLeavesAnExistingOutputAlone)
{
    policy = NAMING_SKIP;
    WriteFile(out + "a.mp4", "old");
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_SKIPPED, FILE_CONVERTED}));
    EXPECT_EQ(ReadFile(out + "a.mp4"), "old");
    EXPECT_EQ(File(0).output_path, "");
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(ValueOf(stub.Runs()[0], "-i"), in + "b.avi");
    // The skipped file's clip counts as done.
    EXPECT_DOUBLE_EQ(w.LengthDone, 20);
    EXPECT_EQ(Cell(0, w.ColStatus), "  Skipped");
    EXPECT_TRUE(TempFiles().isEmpty());
}

// a.avi and a.mkv both map to a.mp4, so the second file gets the "_2" suffix. The format label
// names the policy in force.
TEST_F(BatchWindowTest, RenamePolicyGivesFreeNames)
{
    TfrmMain& w = StartWith({"a.avi", "a.mkv"});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
    EXPECT_EQ(File(0).output_path, out + "a.mp4");
    EXPECT_EQ(File(1).output_path, out + "a_2.mp4");
    EXPECT_TRUE(Exists(out + "a.mp4"));
    EXPECT_TRUE(Exists(out + "a_2.mp4"));
    EXPECT_EQ(w.labOutputFormat->text(), "MPEG-4   (H.264 AVC video, AAC audio)  -  automatically renaming duplicate files");
    EXPECT_TRUE(TempFiles().isEmpty());
}

// Overwrite replaces b.mp4. However, the first input already lies at its own output name, so its
// output moves to a_2.mp4 and the input is kept. The input is given as a full path, while "b.avi"
// is resolved against `in`.
TEST_F(BatchWindowTest, OverwritePolicyReplacesAnOtherFileButNeverTheInput)
{
    policy = NAMING_OVERWRITE;
    WriteFile(out + "b.mp4", "old");
    // The input itself lies in the output folder with the output's name.
    WriteFile(out + "a.mp4", "input");
    TfrmMain& w = StartWith({QString::fromStdString(out + "a.mp4"), "b.avi"});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
    EXPECT_EQ(File(0).output_path, out + "a_2.mp4");
    EXPECT_EQ(ReadFile(out + "a.mp4"), "input");
    EXPECT_EQ(ReadFile(out + "a_2.mp4"), "data\n");
    EXPECT_EQ(File(1).output_path, out + "b.mp4");
    EXPECT_EQ(ReadFile(out + "b.mp4"), "data\n");
    EXPECT_EQ(w.labOutputFormat->text(), "MPEG-4   (H.264 AVC video, AAC audio)  -  overwriting duplicate files");
    EXPECT_TRUE(TempFiles().isEmpty());
}

// The same test runs once for each naming policy. The name of each instance comes from PolicyName.
class FolderTakesTheName : public BatchWindowTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(FolderTakesTheName, WhileTheFileConvertsNothingThereIsReplaced)
{
    // The name is free when chosen; while the converter runs another program
    // makes a folder of it.
    EnvGuard mkdir("STUB_MKDIR", out + "a.mp4");
    policy = GetParam();
    TfrmMain& w = StartWith({"a.avi"});
    Convert();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(out + "a.mp4")).isDir());
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_TRUE(Asked("Error").empty());
    // Under skip, the late clash turns the file into a skipped one with no output, so Play output
    // stays disabled. The other policies fall back to the next free name.
    if (policy == NAMING_SKIP) {
        // The name is taken now: the file is skipped after all.
        EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_SKIPPED}));
        EXPECT_EQ(File(0).output_path, "");
        EXPECT_FALSE(Exists(out + "a_2.mp4"));
        EXPECT_FALSE(w.actOutputPlay->isEnabled());
    } else {
        // A free name, as the rename policy makes one.
        EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED}));
        EXPECT_EQ(File(0).output_path, out + "a_2.mp4");
        EXPECT_EQ(Cell(0, w.ColOutputName), "a_2.mp4");
        EXPECT_EQ(ReadFile(out + "a_2.mp4"), "data\n");
    }
}

// The names are picked by indexing with the policy's value, so this works only while
// NAMING_RENAME, NAMING_OVERWRITE and NAMING_SKIP are 0, 1 and 2, in that order.
std::string PolicyName(const ::testing::TestParamInfo<int32_t>& info)
{
    static const char* const names[] = {"Rename", "Overwrite", "Skip"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Policies, FolderTakesTheName,
                         ::testing::Values(NAMING_RENAME, NAMING_OVERWRITE, NAMING_SKIP), PolicyName);

// With start equal to end the clip lasts 0 s, below a hundredth of a second. The file fails before
// any run, so the only run is for b.avi, and FilesDone ends at 1.
TEST_F(BatchWindowTest, AClipShorterThanAHundredthOfASecondIsNotConverted)
{
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    File(0).SetStart(2);
    File(0).SetEnd(2);
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_CONVERTED}));
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(ValueOf(stub.Runs()[0], "-i"), in + "b.avi");
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              FailureList(main_texts::kErrorConverting, {{in + "a.avi", main_texts::kReasonTooShort}}));
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_EQ(w.FilesDone, 1);
}

// The test expects novoice.avi to be listed and then refused for MP3 before the converter starts,
// with kReasonNoAudio as the reason.
TEST_F(BatchWindowTest, AFileWithNoAudioFailsAtOnceForAnAudioFormat)
{
    preset_id = 15; // MP3
    TfrmMain& w = StartWith({"novoice.avi", "b.avi"});
    ASSERT_EQ(w.Files->Count(), 2);
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_CONVERTED}));
    // The converter is not run for it.
    const auto runs = stub.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(ValueOf(runs[0], "-i"), in + "b.avi");
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              FailureList(main_texts::kErrorConverting, {{in + "novoice.avi", main_texts::kReasonNoAudio}}));
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_EQ(w.FilesDone, 1);
}

// The converter path is broken only after StartWith, so the list is built normally. The first
// launch then raises an error that fails a.avi and stops the batch, which leaves b.avi queued.
TEST_F(BatchWindowTest, AnErrorInsideTheBatchFailsTheFileAndInterruptsTheBatch)
{
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    Ffmpeg_ExePath = root + "missing/ffmpeg";
    // The shut-down box ticked during the batch: no power-off question.
    EveryPump tick([&] {
        if (w.chkShutDown->isVisible())
            w.chkShutDown->setChecked(true);
    });
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_QUEUED}));
    EXPECT_EQ(File(0).output_path, "");
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_EQ(w.BatchState, 2);
    EXPECT_EQ(w.LastStatus, "Conversion interrupted");
    EXPECT_EQ(w.labRemTime->text(), "Conversion interrupted");
    EXPECT_EQ(w.windowTitle(), "Zoravi");
    EXPECT_EQ(w.FormState, FORM_IDLE);
    // Even with the shut-down box ticked, an interrupted batch never asks to power off.
    EXPECT_TRUE(Actions(desktop_verb::power_off).empty());
    // One box: the error's report.
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].caption, "Error");
    EXPECT_TRUE(msgs.asked[0].text.contains("missing/ffmpeg")) << msgs.asked[0].text.toStdString();
    EXPECT_FALSE(msgs.asked[0].text.contains(main_texts::kErrorConverting));
    ASSERT_NE(ShownHint(), nullptr);
    // Nothing converted, so the hint says so, unlike the "Done" hint of a stopped batch in which a
    // file did convert.
    EXPECT_EQ(ShownHint()->Text(), "No files converted.");
    // The window is usable again.
    EXPECT_TRUE(w.actConvert->isEnabled());
}

// Exit is asked for as soon as the batch runs. The error report then comes while the exit is
// pending, and the window must stay open until the report is dismissed.
TEST_F(BatchWindowTest, AnExitAskedForBeforeAnErrorClosesTheWindowOnlyAfterTheReport)
{
    TfrmMain& w = StartWith({"a.avi"});
    Ffmpeg_ExePath = root + "missing/ffmpeg";
    bool asked_exit = false;
    EveryPump exit_([&] {
        if (!asked_exit && w.FormState == FORM_CONVERTING) {
            asked_exit = true;
            w.actExit->trigger();
        }
    });
    // The report box runs its own event loop while the user reads it.
    bool visible_while_reported = false;
    QStringList asked;
    // The handler answers Yes to the exit question. It holds the error box for 50 ms while pumping
    // events, as a modal box would, and records whether the window was still shown.
    SetMsgHandler([&](const msg_question& q) {
        asked << q.text;
        if (q.caption != "Error")
            return msg_reply::Press(msg_yes);
        QElapsedTimer reading;
        reading.start();
        while (reading.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        visible_while_reported = w.isVisible();
        return msg_reply::Press(msg_ok);
    });
    Convert();
    ASSERT_TRUE(asked_exit);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], "Abort current operation and exit?");
    EXPECT_TRUE(asked[1].contains("missing/ffmpeg")) << asked[1].toStdString();
    EXPECT_TRUE(visible_while_reported) << "the window closed while its error was being reported";
    // Then the window closes, with the settings written.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000));
    EXPECT_TRUE(Exists(home.ConfigFile()));
    // Once the window has closed, its file list is gone.
    EXPECT_EQ(w.Files, nullptr);
}

// ---------------------------------------------------------------------------
// What the converter is given

TEST_F(BatchWindowTest, EachFileGetsItsOwnTrimAndVolume)
{
    // A trim of 2..8 s becomes -ss 2.00 and -t 6.00, the length being end minus start with two
    // decimals. A volume of 250 % becomes -vol 640, that is 2.5 × 256.
    TfrmMain& w = StartWith({"a.avi", "b.avi", "voice_audio.mp3"});
    File(0).SetStart(2);
    File(0).SetEnd(8);
    File(0).SetVolume(250);
    File(2).SetStart(10);
    File(2).SetEnd(70);
    Convert();
    const auto runs = stub.Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(ValueOf(runs[0], "-ss"), "2.00");
    EXPECT_EQ(ValueOf(runs[0], "-t"), "6.00");
    EXPECT_EQ(ValueOf(runs[0], "-vol"), "640");
    // The second file, untouched, is converted whole at its own volume.
    EXPECT_EQ(ValueOf(runs[1], "-i"), in + "b.avi");
    EXPECT_FALSE(Has(runs[1], "-ss"));
    EXPECT_FALSE(Has(runs[1], "-t"));
    EXPECT_FALSE(Has(runs[1], "-vol"));
    EXPECT_FALSE(Has(runs[1], "-vn"));
    // Audio only, trimmed to 10..70 s.
    EXPECT_EQ(ValueOf(runs[2], "-ss"), "10.00");
    EXPECT_EQ(ValueOf(runs[2], "-t"), "60.00");
    EXPECT_TRUE(Has(runs[2], "-vn"));
    // Into a temporary file of the output folder; the output is last.
    const std::string temp = TempFileName(out);
    for (const auto& r : runs) {
        EXPECT_EQ(r.back().substr(0, temp.size() - 4), temp.substr(0, temp.size() - 4)) << r.back();
        EXPECT_TRUE(r.back().ends_with(".tmp")) << r.back();
    }
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED, FILE_CONVERTED}));
    EXPECT_EQ(w.FilesDone, 3);
}

// MP3 drops video with -vn. The second Convert asks to convert again, which the queued Yes
// accepts, and MP4 also drops video once `video_ok` is false. FilesDone then counts that batch
// alone.
TEST_F(BatchWindowTest, VideoIsLeftOutForAnAudioFormatAndForUndecodableVideo)
{
    preset_id = 15; // MP3
    TfrmMain& w = StartWith({"a.avi"});
    Convert();
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_TRUE(Has(stub.Runs()[0], "-vn"));
    EXPECT_EQ(File(0).output_path, out + "a.mp3");

    // MP4 of a file whose video the converter cannot decode.
    preset_id = 0;
    File(0).media.video_ok = false;
    msgs.Press(msg_yes);
    Convert();
    ASSERT_EQ(stub.Runs().size(), 2u);
    EXPECT_TRUE(Has(stub.Runs()[1], "-vn"));
    EXPECT_EQ(File(0).output_path, out + "a.mp4");
    EXPECT_EQ(w.FilesDone, 1);
}

// ---------------------------------------------------------------------------
// Asking before the batch

TEST_F(BatchWindowTest, ConvertedFilesAreConvertedAgainOnlyWhenTheUserSaysSo)
{
    // After one batch, both files are converted. The next Convert asks first, with No as the
    // default button.
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    Convert();
    ASSERT_EQ(stub.Runs().size(), 2u);

    // No: nothing is queued, nothing runs, the window stays idle.
    msgs.Press(msg_no);
    Convert();
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].text, "Some files were already converted. Convert them again?");
    EXPECT_EQ(msgs.asked[0].default_id, msg_no);
    EXPECT_EQ(stub.Runs().size(), 2u);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
    EXPECT_EQ(File(0).output_path, out + "a.mp4");
    EXPECT_EQ(w.FormState, FORM_IDLE);

    // Yes: both again, under new names.
    msgs.Press(msg_yes);
    Convert();
    EXPECT_EQ(stub.Runs().size(), 4u);
    // The second run is under the rename policy, and the first outputs still exist, so both files
    // get "_2" names.
    EXPECT_EQ(File(0).output_path, out + "a_2.mp4");
    EXPECT_EQ(File(1).output_path, out + "b_2.mp4");
}

// With `start` false, the output window closes without starting. The queued Yes stays pending,
// which shows the convert-again question comes only after that window is accepted.
TEST_F(BatchWindowTest, ConvertedFilesAreNotAskedAboutWhenTheOutputWindowIsClosed)
{
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    Convert();
    ASSERT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));

    // A Yes waits, should the question come anyway.
    start = false;
    msgs.Press(msg_yes);
    Convert();
    EXPECT_EQ(launches, 2);
    // gtest builds the streamed message only on failure, so `asked[0]` is read only when the list
    // is not empty.
    EXPECT_TRUE(msgs.asked.empty()) << msgs.asked[0].text.toStdString();
    EXPECT_EQ(msgs.Pending(), 1u);
    EXPECT_EQ(stub.Runs().size(), 2u);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
    EXPECT_EQ(w.FormState, FORM_IDLE);
}

// `out` changes after StartWith. The output window was opened with the old folder (`seen_folder`),
// yet the new folder, skip policy and MP3 profile all land in the settings. Nothing runs, and the
// progress panel stays hidden.
TEST_F(BatchWindowTest, ClosingTheOutputWindowKeepsItsChoicesAndConvertsNothing)
{
    start = false;
    policy = NAMING_SKIP;
    preset_id = 15;
    const std::string old_out = out;
    TfrmMain& w = StartWith({"a.avi"});
    out = root + "elsewhere/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out)));
    Convert();
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(seen_folder, old_out);
    EXPECT_TRUE(stub.Runs().empty());
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_QUEUED}));
    EXPECT_EQ(w.Settings->LastOutputFolder(), out);
    EXPECT_EQ(w.Settings->NamingPolicy(), NAMING_SKIP);
    EXPECT_EQ(w.Settings->LastProfileId(), 15);
    EXPECT_EQ(w.Settings->LastProfileDesc(), "MPEG Audio Layer III");
    EXPECT_EQ(w.SelectedProfile, w.Profiles->IndexOfProfile(15, "", false));
    EXPECT_TRUE(w.ProgressPanel->isHidden());
}

TEST_F(BatchWindowTest, AnOutputFolderThatCannotBeMadeAsksForAnother)
{
    TfrmMain& w = StartWith({"a.avi"});
    // A folder below a file can never be made.
    WriteFile(root + "plain", "x");
    const std::string bad = root + "plain/sub/";
    w.Settings->SetLastOutputFolder(bad);

    // Cancelled: the folder stays, nothing is asked further.
    dialogs.Cancel();
    Convert();
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].caption, "Warning");
    EXPECT_EQ(msgs.asked[0].text, QString::fromStdString("Output folder \"" + bad +
                                                         "\" cannot be created. Please choose another folder to save "
                                                         "converted files."));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Select Output Folder");
    // The picker started at the nearest folder that exists; the setting
    // keeps the folder it had.
    EXPECT_EQ(dialogs.asked[0].folder, QString::fromStdString(root));
    EXPECT_EQ(w.Settings->LastOutputFolder(), bad);
    EXPECT_EQ(launches, 0);

    // Another folder chosen: the batch goes on with it.
    const std::string chosen = root + "chosen";
    // The next picker answer is a new folder. With it, the output window is opened there and the
    // file converts into it.
    dialogs.ChooseFolder(QString::fromStdString(chosen));
    out = chosen + "/";
    Convert();
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(seen_folder, chosen + "/");
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED}));
    EXPECT_TRUE(Exists(chosen + "/a.mp4"));
}

// ---------------------------------------------------------------------------
// During the batch

TEST_F(BatchWindowTest, TheCurrentFileIsTheOnlySelectedRow)
{
    EnvGuard sleep("STUB_SLEEP", "0.2");
    TfrmMain& w = StartWith({"a.avi", "b.avi", "c.avi"});
    // All three rows are selected before the batch. During the batch, each file must be the only
    // selected row while it converts.
    w.FileListView->SetSelectedRows({0, 1, 2});
    std::vector<std::vector<int>> seen(3);
    EveryPump look([&] {
        if (!w.Files || w.FormState != FORM_CONVERTING)
            return;
        // The file before may still be read back while this one converts.
        for (int32_t i = 0; i < 3; ++i)
            if (File(i).status == FILE_CONVERTING && w.CurrentFile == &File(i))
                seen[static_cast<size_t>(i)] = Selected();
    });
    Convert();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], std::vector<int>({i})) << "file " << i;
}

// Once the first file reports progress, the pump tries once, guarded by `tried`, to drop, delete,
// clear, reorder and convert again. None of it may touch the list, and `launches` staying 1 shows
// that the second Convert never opened the output window.
TEST_F(BatchWindowTest, NothingButTheBatchChangesTheListWhileItRuns)
{
    EnvGuard sleep("STUB_SLEEP", "0.3");
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    bool tried = false;
    EveryPump meddle([&] {
        if (tried || !w.Files || File(0).status != FILE_CONVERTING || w.Percent <= 0)
            return;
        tried = true;
        EXPECT_FALSE(DropFiles(&w, {QString::fromStdString(in + "a.avi")}));
        w.FileListView->SetSelectedRows({0, 1});
        QTest::keyClick(w.FileListView, Qt::Key_Delete);
        w.DeleteSelected();
        w.ClearAll();
        w.MoveDown();
        w.actConvert->trigger();
    });
    Convert();
    ASSERT_TRUE(tried);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
    EXPECT_EQ(stub.Runs().size(), 2u);
    EXPECT_EQ(launches, 1);
}

// The queued Yes answers the exit question. The window closes, the settings are written, the list
// is released, and b.avi is never run.
TEST_F(BatchWindowTest, ExitDuringTheBatchStopsItAndClosesTheWindow)
{
    TfrmMain& w = StartWith({"a_hang.avi", "b.avi"});
    msgs.Press(msg_yes);
    bool asked = false;
    EveryPump exit_([&] {
        if (!asked && w.Files && File(0).status == FILE_CONVERTING && w.Percent > 0) {
            asked = true;
            w.actExit->trigger();
        }
    });
    Convert();
    ASSERT_TRUE(asked);
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].text, "Abort current operation and exit?");
    // Closed, with the settings written once the batch had ended.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Exists(home.ConfigFile()));
    EXPECT_EQ(w.Files, nullptr);
    EXPECT_EQ(stub.Runs().size(), 1u);
    EXPECT_TRUE(TempFiles().isEmpty());
}

// ---------------------------------------------------------------------------
// Power-off after the batch

TEST_F(BatchWindowTest, PowerOffAfterAFinishedBatchWritesTheSettingsFirst)
{
    // The box is ticked whenever it is shown during the batch. At the moment of power-off, the
    // config file must already contain the output folder. The 15 s countdown question defaults to
    // OK.
    TfrmMain& w = StartWith({"a.avi"});
    EveryPump tick([&] {
        if (w.chkShutDown->isVisible())
            w.chkShutDown->setChecked(true);
    });
    bool settings_written = false;
    on_action = [&](const desktop_action& a) {
        if (a.verb == desktop_verb::power_off)
            settings_written = ReadFile(home.ConfigFile()).find(out) != std::string::npos;
    };
    msgs.Press(msg_ok);
    Convert();
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].text, "Turning computer off in a few seconds. Press CANCEL if you don't want to turn the "
                                  "computer off.");
    EXPECT_EQ(msgs.asked[0].default_id, msg_ok);
    EXPECT_EQ(msgs.asked[0].timeout, 15);
    ASSERT_EQ(Actions(desktop_verb::power_off).size(), 1u);
    EXPECT_TRUE(settings_written);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.Files, nullptr);
    // A batch that ends in power-off shows no result hint.
    EXPECT_EQ(ShownHint(), nullptr);
}

// A countdown that runs out counts as consent, and the computer is powered off once.
TEST_F(BatchWindowTest, PowerOffLetRunOutByTheCountdownPowersOff)
{
    TfrmMain& w = StartWith({"a.avi"});
    EveryPump tick([&] {
        if (w.chkShutDown->isVisible())
            w.chkShutDown->setChecked(true);
    });
    msgs.Timeout();
    Convert();
    EXPECT_EQ(Actions(desktop_verb::power_off).size(), 1u);
}

// `name` becomes the instance's suffix, and `reply` is the answer queued for the countdown
// question.
struct power_off_answer {
    const char* name;
    msg_reply reply;
};

class PowerOffDeclined : public BatchWindowTest, public ::testing::WithParamInterface<power_off_answer> {};

TEST_P(PowerOffDeclined, ShowsTheResultInstead)
{
    TfrmMain& w = StartWith({"a.avi"});
    EveryPump tick([&] {
        if (w.chkShutDown->isVisible())
            w.chkShutDown->setChecked(true);
    });
    msgs.Reply(GetParam().reply);
    Convert();
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].timeout, 15);
    EXPECT_TRUE(Actions(desktop_verb::power_off).empty());
    EXPECT_TRUE(w.isVisible());
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_EQ(ShownHint()->Text(), "Done. Click \"Explore converted files\" or \"Play output file\" to view new files.");
}

// Pressing Cancel and closing the box without a button both decline the power-off.
INSTANTIATE_TEST_SUITE_P(Answers, PowerOffDeclined,
                         ::testing::Values(power_off_answer{"Cancel", msg_reply::Press(msg_cancel)},
                                           power_off_answer{"ClosedWithoutAButton", msg_reply::Close()}),
                         [](const auto& info) { return std::string(info.param.name); });

// The inner scope ends the ticking pump, so the second batch runs with the box left alone.
TEST_F(BatchWindowTest, AShutDownCancelledAtTheCountdownIsNotCarriedIntoTheNextBatch)
{
    TfrmMain& w = StartWith({"a.avi"});
    const QString ask_power_off = QString::fromUtf8(main_texts::kAskPowerOff);
    {
        EveryPump tick([&] {
            if (w.chkShutDown->isVisible())
                w.chkShutDown->setChecked(true);
        });
        msgs.Press(msg_cancel);
        Convert();
    }
    ASSERT_EQ(msgs.asked.size(), 1u);
    ASSERT_EQ(msgs.asked[0].text, ask_power_off);
    ASSERT_TRUE(Actions(desktop_verb::power_off).empty());

    // The next batch, the box left alone: a.avi is not converted again, and
    // a power-off question, should it come, would be answered OK.
    WriteFile(in + "b.avi", "input");
    w.AddFiles({QString::fromStdString(in + "b.avi")});
    bool ticked_during_batch = false;
    EveryPump watch([&] {
        if (w.chkShutDown->isVisible() && w.chkShutDown->isChecked())
            ticked_during_batch = true;
    });
    // No answers the convert-again question for a.avi, so only b.avi converts. The OK would accept
    // a power-off question, but none may come.
    msgs.Press(msg_no).Press(msg_ok);
    Convert();
    EXPECT_FALSE(ticked_during_batch);
    EXPECT_EQ(MessageTexts(), QStringList({ask_power_off, QString::fromUtf8(main_texts::kAskReconvert)}));
    EXPECT_TRUE(Actions(desktop_verb::power_off).empty());
    ASSERT_TRUE(w.isVisible());
    ASSERT_NE(w.Files, nullptr);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
}

// The first file is stopped with the shut-down box ticked. The only question is the stop question,
// and the hint reports that no files were converted.
TEST_F(BatchWindowTest, AStoppedBatchNeverAsksToPowerOff)
{
    TfrmMain& w = StartWith({"a_hang.avi", "b.avi"});
    msgs.Press(msg_yes);
    bool stopped = false;
    EveryPump stop([&] {
        if (w.chkShutDown->isVisible())
            w.chkShutDown->setChecked(true);
        if (!stopped && w.Files && File(0).status == FILE_CONVERTING && w.Percent > 0) {
            stopped = true;
            w.actStop->trigger();
        }
    });
    Convert();
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].text, "Stop current conversion?");
    EXPECT_TRUE(Actions(desktop_verb::power_off).empty());
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_EQ(ShownHint()->Text(), "No files converted.");
}
