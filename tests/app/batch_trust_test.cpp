// Faults a desktop meets while the program converts: a full disk, a folder
// that cannot be written or goes away, an input deleted after it was added,
// two copies of the program writing into one folder, a logout, a killed
// program and a missing converter. Each test asserts what the user is told,
// that no file under a final name is broken, that no older output was
// touched, and that no temporary file and no converter is left.
#include "batch_test_utils.h"

#include "Main_Form_Batch_Rules.h"
#include "Main_Form_Texts.h"
#include "screenshot.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace batch_test;
using logic_test::MakeClip;
using logic_test::Probe;
using logic_test::probed;
using logic_test::ProcessesLeft;
using logic_test::ScriptConverter;

namespace {

// A tmpfs mounted on a folder for the length of a test: a small disk that
// fills up, or one that cannot be written. Only root can mount.
class Mount {
public:
    Mount(const std::string& folder, const std::string& options)
        : folder_(folder), ok_(::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0)
    {
    }
    ~Mount()
    {
        if (ok_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    bool ok() const { return ok_; }

private:
    std::string folder_;
    bool ok_;
};

// ---------------------------------------------------------------------------
// A full disk

enum class disk_road { small_disk, stand_in };

class FullDisk : public BatchWindowBase, public ::testing::WithParamInterface<disk_road> {};

TEST_P(FullDisk, IsToldEndsTheBatchAndLeavesTheOlderOutputAlone)
{
    std::optional<Mount> disk;
    std::optional<ScriptConverter> stub;
    if (GetParam() == disk_road::small_disk) {
        disk.emplace(out, "size=96k");
        if (!disk->ok())
            GTEST_SKIP() << "needs root to mount a small disk";
        for (const char* name : {"clip1.mp4", "clip2.mp4", "clip3.mp4"})
            ASSERT_NO_FATAL_FAILURE(MakeClip(in + name, 4, true, true));
    } else {
        // As the converter does on a full disk: half a file, the trailer's
        // error, and status 0.
        stub.emplace([](const std::string&) {
            return engine_fixture::kProbeAsReport + logic_test::kProbeVideoClip +
                   "[ \"$#\" -eq 2 ] && exit 1\n"
                   "for a; do out=$a; done\n"
                   "printf 'size=     100kB time=00:00:05.00\\r'\n"
                   "head -c 5000 /dev/zero > \"$out\"\n"
                   "echo \"Error writing trailer of $out: No space left on device\" >&2\n"
                   "printf 'size=       0kB time=00:00:10.00 bitrate=   0.1kbits/s\\n'\n"
                   "exit 0\n";
        });
    }
    WriteFile(out + "clip1.mp4", "older output");
    policy = NAMING_OVERWRITE;
    TfrmMain& w = StartWith({"clip1.mp4", "clip2.mp4", "clip3.mp4"});
    ASSERT_EQ(w.Files->Count(), 3);
    Convert();

    // The first file failed; the others would have failed the same way.
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_QUEUED, FILE_QUEUED}));
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              FailureList(main_texts::kErrorConverting, {{in + "clip1.mp4", main_texts::kReasonDiskFull}}) +
                  "\r\n\r\n" + main_texts::kDiskFullStopped);
    EXPECT_EQ(w.LastStatus, main_texts::kConversionInterrupted);
    if (GetParam() == disk_road::stand_in)
        SaveErrorBox(errors[0].text, "msg_disk_full.png");
    EXPECT_EQ(ReadFile(out + "clip1.mp4"), "older output");
    EXPECT_FALSE(Exists(out + "clip2.mp4"));
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_TRUE(ProcessesLeft(out).empty());
    EXPECT_EQ(w.FilesDone, 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, FullDisk, ::testing::Values(disk_road::small_disk, disk_road::stand_in),
                         [](const auto& info) {
                             return std::string(info.param == disk_road::small_disk ? "SmallDisk" : "StandIn");
                         });

// ---------------------------------------------------------------------------
// Folders and inputs that change under the batch

class TrustTest : public BatchWindowTest {};

TEST_F(TrustTest, ADiskWithNoRoomForTheTemporaryFileEndsTheBatch)
{
    // A disk with room for data but for one more file only: the check of
    // the folder before the batch and the first file's temporary output take
    // it in turn, then no file can be created.
    Mount disk(out, "size=1m,nr_inodes=64");
    if (!disk.ok())
        GTEST_SKIP() << "needs root to mount a disk without room for files";
    int fillers = 0;
    for (;; ++fillers) {
        const std::string filler = out + "filler" + std::to_string(fillers);
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC);
            break;
        }
        ::close(fd);
    }
    ASSERT_GT(fillers, 0);
    ASSERT_EQ(::unlink((out + "filler0").c_str()), 0);

    TfrmMain& w = StartWith({"a.avi", "b.avi", "c.avi"});
    Convert();
    // The first file converted; the second could not begin, and the third
    // would have failed the same way.
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_ERROR, FILE_QUEUED}));
    EXPECT_EQ(File(1).fail_reason, main_texts::kReasonDiskFull);
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              FailureList(main_texts::kErrorConverting, {{in + "b.avi", main_texts::kReasonDiskFull}}) +
                  "\r\n\r\n" + main_texts::kDiskFullStopped);
    EXPECT_EQ(w.LastStatus, main_texts::kConversionInterrupted);
    EXPECT_EQ(ReadFile(out + "a.mp4"), "data\n");
    EXPECT_EQ(stub.Runs().size(), 1u);
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_EQ(w.FilesDone, 1);
    EXPECT_TRUE(SaveScreenshot(w, "main_window_disk_full_before_a_file.png"));
}

TEST_F(TrustTest, AFolderThatCannotBeWrittenIsRefusedBeforeTheBatch)
{
    const std::string locked = root + "locked";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(locked)));
    std::optional<Mount> read_only;
    if (::geteuid() == 0) {
        read_only.emplace(locked, "ro,size=64k");
        ASSERT_TRUE(read_only->ok());
    } else {
        ::chmod(locked.c_str(), 0555);
    }
    TfrmMain& w = StartWith({"a.avi"});
    w.Settings->SetLastOutputFolder(locked + "/");
    const std::string chosen = root + "chosen";
    dialogs.ChooseFolder(QString::fromStdString(chosen));
    out = chosen + "/";
    Convert();
    ASSERT_GE(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].caption, "Warning");
    EXPECT_EQ(msgs.asked[0].text, "Output folder \"" + QString::fromStdString(locked) +
                                      "/\" cannot be written. Please choose another folder to save converted files.");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED}));
    EXPECT_TRUE(Exists(chosen + "/a.mp4"));
    if (!read_only)
        ::chmod(locked.c_str(), 0755);
}

TEST_F(TrustTest, AFolderThatTurnsReadOnlyMidBatchIsNamed)
{
    Mount disk(out, "size=1m");
    if (!disk.ok())
        GTEST_SKIP() << "needs root to mount a disk that can turn read-only";
    EnvGuard sleep("STUB_SLEEP", "0.3");
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    bool turned = false;
    EveryPump turn([&] {
        if (!turned && w.Files && File(0).status == FILE_CONVERTING && w.Percent > 0) {
            turned = true;
            ASSERT_EQ(::mount("tmpfs", out.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        }
    });
    Convert();
    EXPECT_TRUE(turned);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_ERROR}));
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, FailureList(main_texts::kErrorConverting,
                                          {{in + "a.avi", main_texts::kReasonFolderReadOnly},
                                           {in + "b.avi", main_texts::kReasonFolderReadOnly}}));
}

TEST_F(TrustTest, AnInputDeletedAfterAddingAndAFolderRemovedMidBatchAreNamed)
{
    EnvGuard sleep("STUB_SLEEP", "0.3");
    TfrmMain& w = StartWith({"gone.avi", "b.avi", "c.avi", "d.avi"});
    std::filesystem::remove(in + "gone.avi");
    // The folder goes while the second file converts.
    bool removed = false;
    EveryPump remove([&] {
        if (!removed && w.Files && w.Files->Count() == 4 && File(1).status == FILE_CONVERTING &&
            !File(1).temp_path.empty()) {
            removed = true;
            std::filesystem::remove_all(out);
        }
    });
    Convert();
    EXPECT_TRUE(removed);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_ERROR, FILE_ERROR, FILE_ERROR}));
    // The deleted input never reached the converter.
    for (const auto& run : stub.Runs())
        EXPECT_NE(ValueOf(run, "-i"), in + "gone.avi");
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, FailureList(main_texts::kErrorConverting,
                                          {{in + "gone.avi", main_texts::kReasonInputGone},
                                           {in + "b.avi", main_texts::kReasonFolderGone},
                                           {in + "c.avi", main_texts::kReasonFolderGone},
                                           {in + "d.avi", main_texts::kReasonFolderGone}}));
    // Each row tells its reason too.
    EXPECT_EQ(CellData(0, w.ColStatus, Qt::ToolTipRole).toString(), main_texts::kReasonInputGone);
    EXPECT_EQ(CellData(3, w.ColInputFile, Qt::ToolTipRole).toString(), main_texts::kReasonFolderGone);
    EXPECT_EQ(w.LastStatus, main_texts::kConversionFinishedWithErrors);
    SaveErrorBox(errors[0].text, "msg_failed_with_reasons.png");
    EXPECT_TRUE(SaveScreenshot(w, "main_window_failed_files.png"));
}

TEST_F(TrustTest, AConverterKilledBySignalIsNamed)
{
    ScriptConverter crashing([](const std::string&) {
        return engine_fixture::kProbeAsReport + logic_test::kProbeVideoClip + "[ \"$#\" -eq 2 ] && exit 1\n"
                                             "printf 'size=     100kB time=00:00:05.00\\r'\n"
                                             "kill -KILL $$\n";
    });
    TfrmMain& w = StartWith({"a.avi"});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR}));
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, FailureList(main_texts::kErrorConverting,
                                          {{in + "a.avi", "The converter stopped unexpectedly (signal 9)"}}));
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_EQ(w.FilesDone, 0);
}

TEST_F(TrustTest, AnOutputThatReadsBackWrongFailsWhileTheNextFileConverts)
{
    // Each output is read back while the next file converts.
    EnvGuard check("STUB_CHECK_SLEEP", "0.2");
    EnvGuard sleep("STUB_SLEEP", "0.6");
    TfrmMain& w = StartWith({"short.avi", "b.avi"});
    int32_t first_seen_while_second_converts = -1;
    EveryPump look([&] {
        if (w.Files && w.CurrentFile == &File(1) && File(1).status == FILE_CONVERTING)
            first_seen_while_second_converts = File(0).status;
    });
    Convert();
    EXPECT_EQ(first_seen_while_second_converts, FILE_ERROR);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_CONVERTED}));
    EXPECT_FALSE(Exists(out + "short.mp4"));
    EXPECT_EQ(ReadFile(out + "b.mp4"), "data\n");
    EXPECT_TRUE(TempFiles().isEmpty());
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              FailureList(main_texts::kErrorConverting, {{in + "short.avi", main_texts::kReasonWrongLength}}));
    EXPECT_EQ(w.FilesDone, 1);
}

TEST_F(TrustTest, AStopWhileThePreviousFileIsReadBackKeepsIt)
{
    EnvGuard check("STUB_CHECK_SLEEP", "0.4");
    EnvGuard sleep("STUB_SLEEP", "0.6");
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    bool stopped = false;
    EveryPump stop([&] {
        // The second file converts while the first is read back.
        if (!stopped && w.Files && w.CurrentFile == &File(1) && File(0).status == FILE_CONVERTING) {
            stopped = true;
            msgs.Press(msg_yes);
            w.actStop->trigger();
        }
    });
    Convert();
    EXPECT_TRUE(stopped);
    // The first file had converted: the stop takes only the second.
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_INTERRUPTED}));
    EXPECT_EQ(ReadFile(out + "a.mp4"), "data\n");
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_EQ(w.FilesDone, 1);
}

TEST_F(TrustTest, OneRowConvertsAtATimeWhileTheFileBeforeIsReadBack)
{
    EnvGuard check("STUB_CHECK_SLEEP", "0.3");
    EnvGuard sleep("STUB_SLEEP", "0.4");
    TfrmMain& w = StartWith({"a.avi", "b.avi", "c.avi"});
    int most = 0;
    bool overlap_seen = false;
    EveryPump look([&] {
        if (!w.Files || w.FormState != FORM_CONVERTING)
            return;
        int converting = 0;
        for (int32_t i = 0; i < w.Files->Count(); ++i)
            if (Cell(i, w.ColStatus) == main_texts::kStatusConverting)
                ++converting;
        most = std::max(most, converting);
        // The second file converts while the first is read back.
        overlap_seen = overlap_seen || (w.CurrentFile == &File(1) && File(0).status == FILE_CONVERTING);
    });
    Convert();
    EXPECT_TRUE(overlap_seen);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED, FILE_CONVERTED}));
}

// A stop given while the converter ends its file by itself (the question
// left open meanwhile) keeps the whole conversion.
TEST_F(TrustTest, AStopAnsweredAfterTheConverterEndedKeepsTheFile)
{
    EnvGuard sleep("STUB_SLEEP", "0.3");
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    bool asked = false;
    EveryPump stop([&] {
        if (asked || !w.Files || File(0).status != FILE_CONVERTING || w.Percent <= 0)
            return;
        asked = true;
        // The question stays open until the converter has written its
        // output and ended.
        SetMsgHandler([this](const msg_question&) {
            EXPECT_TRUE(QTest::qWaitFor(
                [this] { return ReadFile(out + TempFiles().value(0).toStdString()) == "data\n"; }, 10000));
            QThread::msleep(200);
            return msg_reply::Press(msg_yes);
        });
        w.actStop->trigger();
        SetMsgHandler(nullptr);
    });
    Convert();
    ASSERT_TRUE(asked);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_QUEUED}));
    EXPECT_EQ(ReadFile(out + "a.mp4"), "data\n");
    EXPECT_TRUE(Asked("Error").empty());
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_EQ(w.FilesDone, 1);
}

// A read-back that hangs (a stale network folder) ends in time, and a stop,
// an Exit or a signal does not wait for it. A conversion that was done is
// not taken back by them: an output that holds all the converter said it
// wrote keeps its final name, told not checked in its row, the end text and
// a box of its own; one that may lack its end fails or is interrupted.
TEST_F(TrustTest, AReadBackThatHangsEndsInTimeOrByAStopExitOrSignal)
{
    enum class end_by { time_limit, stop, exit, signal };
    const struct {
        const char* what;
        end_by by;
        bool whole;       // the output holds all its converter wrote
        bool in_last;     // the stop comes while the last file is read back
        std::vector<int32_t> statuses;
        const char* end_text;
        std::vector<bool> unchecked = {false, false};
    } cases[] = {
        {"time limit", end_by::time_limit, false, false, {FILE_ERROR, FILE_ERROR},
         main_texts::kConversionFinishedWithErrors},
        {"time limit, whole", end_by::time_limit, true, false, {FILE_CONVERTED, FILE_CONVERTED},
         main_texts::kConversionFinishedUnchecked, {true, true}},
        {"stop", end_by::stop, false, false, {FILE_INTERRUPTED, FILE_INTERRUPTED}, main_texts::kConversionInterrupted},
        {"exit", end_by::exit, false, false, {FILE_INTERRUPTED, FILE_INTERRUPTED}, main_texts::kConversionInterrupted},
        {"signal", end_by::signal, false, false, {FILE_INTERRUPTED, FILE_INTERRUPTED},
         main_texts::kConversionInterrupted},
        {"stop, whole", end_by::stop, true, false, {FILE_CONVERTED, FILE_INTERRUPTED},
         main_texts::kConversionInterrupted, {true, false}},
        {"exit, whole", end_by::exit, true, false, {FILE_CONVERTED, FILE_INTERRUPTED},
         main_texts::kConversionInterrupted, {true, false}},
        {"signal, whole", end_by::signal, true, false, {FILE_CONVERTED, FILE_INTERRUPTED},
         main_texts::kConversionInterrupted, {true, false}},
        // At 100 %: the rows tell how the batch ended.
        {"stop in the last", end_by::stop, false, true, {FILE_CONVERTED, FILE_INTERRUPTED},
         main_texts::kConversionInterrupted},
        {"stop in the last, whole", end_by::stop, true, true, {FILE_CONVERTED, FILE_CONVERTED},
         main_texts::kConversionFinishedUnchecked, {false, true}},
    };
    EnvGuard sleep("STUB_SLEEP", "0.3");
    const double limit = Ffmpeg_CheckSeconds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.asked.clear();
        Ffmpeg_CheckSeconds = c.by == end_by::time_limit ? 0.5 : limit;
        // Only the output read back when the stop comes hangs.
        EnvGuard check("STUB_CHECK_SLEEP", c.in_last ? "0" : "30");
        EnvGuard whole("STUB_WHOLE", c.whole ? "1" : "");
        // The marks of the read-backs of the cases before.
        for (const QString& mark : QDir(QString::fromStdString(stub.Folder())).entryList({"reading_*"}))
            QFile::remove(QString::fromStdString(stub.Folder()) + mark);
        TfrmMain& w = StartWith({"a.avi", "b.avi"});
        std::vector<int32_t> statuses;
        bool asked = false;
        int pumps_while_read_back = 0;
        EveryPump act([&] {
            if (!w.Files)
                return;
            statuses = Statuses();
            const int32_t row = c.in_last ? 1 : 0;
            if (w.CurrentFile != &File(1) || File(row).status != FILE_CONVERTING)
                return;
            if (c.in_last) {
                // The last file's read-back hangs; it runs once its
                // converter has ended.
                qputenv("STUB_CHECK_SLEEP", "30");
                const std::string reading = stub.Folder() + "reading_" + File_Name(File(1).temp_path);
                if (!QFileInfo::exists(QString::fromStdString(reading)))
                    return;
            }
            ++pumps_while_read_back;
            if (asked || c.by == end_by::time_limit || pumps_while_read_back < 3)
                return;
            asked = true;
            msgs.Press(msg_yes);
            if (c.by == end_by::stop)
                w.actStop->trigger();
            else if (c.by == end_by::exit)
                w.actExit->trigger();
            else
                w.OnTerminateSignal();
        });
        QElapsedTimer clock;
        clock.start();
        Convert();
        if (c.by != end_by::time_limit) {
            EXPECT_TRUE(asked);
        }
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_GT(pumps_while_read_back, 5);
        if (w.Files)
            statuses = Statuses();
        EXPECT_EQ(statuses, c.statuses);
        if (c.by == end_by::time_limit && !c.whole) {
            EXPECT_EQ(File(0).fail_reason, main_texts::kReasonCheckTimeout);
            ASSERT_EQ(Asked("Error").size(), 1u);
        } else {
            // A stop brings no error of its own.
            EXPECT_TRUE(Asked("Error").empty());
        }
        // What was kept without its check is told so: in its row, and, but
        // after an Exit, in a box that names each such file.
        std::vector<std::pair<std::string, QString>> not_checked;
        for (size_t i = 0; i < c.unchecked.size(); ++i)
            if (c.unchecked[i])
                not_checked.emplace_back(in + (i == 0 ? "a.avi" : "b.avi"), QString());
        if (w.Files) {
            for (int32_t i = 0; i < 2; ++i) {
                EXPECT_EQ(File(i).unchecked, c.unchecked[static_cast<size_t>(i)]) << i;
                if (File(i).status == FILE_CONVERTED) {
                    EXPECT_EQ(Cell(i, w.ColStatus), File(i).unchecked ? main_texts::kStatusNotChecked
                                                                      : main_texts::kStatusConverted);
                }
            }
        }
        if (c.by == end_by::time_limit && c.whole) {
            EXPECT_TRUE(SaveScreenshot(w, "main_window_not_checked.png"));
        }
        const auto warnings = Asked("Warning");
        if (not_checked.empty() || c.by == end_by::exit || c.by == end_by::signal) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].text, FailureList(main_texts::kNotCheckedList, not_checked));
        }
        // A kept file stands under its final name.
        QStringList kept;
        for (size_t i = 0; i < statuses.size(); ++i)
            if (statuses[i] == FILE_CONVERTED)
                kept << (i == 0 ? "a.mp4" : "b.mp4");
        EXPECT_EQ(QDir(QString::fromStdString(out)).entryList(QDir::Files | QDir::Hidden), kept);
        if (c.by == end_by::stop || c.by == end_by::time_limit) {
            EXPECT_EQ(w.LastStatus, c.end_text);
        }
        EXPECT_TRUE(TempFiles().isEmpty());
        EXPECT_TRUE(ProcessesLeft(stub.Folder()).empty());
        window.reset();
        for (const QString& name : kept)
            QFile::remove(QString::fromStdString(out) + name);
    }
    Ffmpeg_CheckSeconds = limit;
}

// The converter removed after the first conversion, as a package upgrade
// may do: its output cannot be read back.
TEST_F(TrustTest, AConverterGoneBeforeTheReadBackFailsTheFileAndEndsTheBatch)
{
    ScriptConverter vanishing([](const std::string&) {
        return engine_fixture::kProbeAsReport + logic_test::kProbeVideoClip + "[ \"$#\" -eq 2 ] && exit 1\n"
                                             "for a; do out=$a; done\n"
                                             "printf 'size=     100kB time=00:00:10.00\\r'\n"
                                             "echo data > \"$out\"\n"
                                             "rm -f \"$0\"\n"
                                             "exit 0\n";
    });
    TfrmMain& w = StartWith({"a.avi", "b.avi"});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_QUEUED}));
    EXPECT_EQ(File(0).fail_reason, main_texts::kReasonConverterMissing);
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.startsWith("The converter \"ffmpeg\" was not found.")) << errors[0].text.toStdString();
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_FALSE(Exists(out + "a.mp4"));
    EXPECT_EQ(w.FilesDone, 0);
    EXPECT_EQ(w.FormState, FORM_IDLE);
}

// ---------------------------------------------------------------------------
// Names a batch must leave alone

TEST_F(TrustTest, UnderSkipASecondInputOfTheSameOutputNameIsNotConverted)
{
    EnvGuard check("STUB_CHECK_SLEEP", "0.3");
    policy = NAMING_SKIP;
    TfrmMain& w = StartWith({QString::fromStdString(root + "x/a.avi"), QString::fromStdString(root + "y/a.avi")});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_SKIPPED}));
    // Only the first was converted; the second's name was taken while the
    // first was still read back.
    EXPECT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(w.FilesDone, 1);
}

TEST_F(TrustTest, OverwriteReplacesOnlyWhatWasThereBeforeTheBatch)
{
    const struct {
        const char* what;
        QStringList inputs;
        std::string folder;                // the output folder; the input folder's own when empty
        std::vector<std::string> before;   // files in the output folder before the batch
        std::vector<std::string> outputs;  // the output names, in list order
        bool first_done_before_last_named = false;
    } cases[] = {
        {"an input of the list is never replaced", {"a.mkv", "a.mp4"}, "in", {}, {"a_2.mp4", "a_3.mp4"}},
        {"an output of the batch is never replaced", {"x/a.mp4", "y/a.mp4"}, "out", {"a.mp4"}, {"a.mp4", "a_2.mp4"}},
        // The first output is in place under its name when the third is named.
        {"nor one already read back", {"x/a.mp4", "y/a.mp4", "z/a.mp4"}, "out", {"a.mp4"},
         {"a.mp4", "a_2.mp4", "a_3.mp4"}, true},
    };
    policy = NAMING_OVERWRITE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = c.folder == "in" ? in : out;
        for (const std::string& name : c.before)
            WriteFile(folder + name, "older");
        QStringList inputs;
        for (const QString& name : c.inputs)
            inputs << QString::fromStdString(in) + name;
        const std::string kept_out = out;
        out = folder;
        TfrmMain& w = StartWith(inputs);
        for (int32_t i = 0; i < w.Files->Count(); ++i)
            WriteFile(File(i).input_path, "input " + std::to_string(i));
        const int32_t last = w.Files->Count() - 1;
        int32_t first_status_when_last_named = -1;
        EveryPump look([&] {
            if (w.Files && first_status_when_last_named == -1 && !File(last).output_path.empty())
                first_status_when_last_named = File(0).status;
        });
        Convert();
        EXPECT_EQ(Statuses(), std::vector<int32_t>(c.inputs.size(), FILE_CONVERTED));
        if (c.first_done_before_last_named) {
            EXPECT_EQ(first_status_when_last_named, FILE_CONVERTED);
        }
        for (int32_t i = 0; i < w.Files->Count(); ++i) {
            // Told in the row as the batch named it.
            EXPECT_EQ(File(i).output_path, folder + c.outputs[i]);
            EXPECT_EQ(Cell(i, w.ColOutputName), QString::fromStdString(c.outputs[i]));
            EXPECT_EQ(ReadFile(folder + c.outputs[i]), "data\n");
            EXPECT_EQ(ReadFile(File(i).input_path), "input " + std::to_string(i));
        }
        out = kept_out;
        window.reset();
        QDir(QString::fromStdString(in)).removeRecursively();
        QDir(QString::fromStdString(out)).removeRecursively();
        ASSERT_TRUE(MakeFolders());
    }
}

// A name given up by a failed conversion is free again for a later input.
TEST_F(TrustTest, AFailedInputLeavesItsNameToALaterOne)
{
    for (const int32_t p : {NAMING_RENAME, NAMING_OVERWRITE, NAMING_SKIP}) {
        SCOPED_TRACE(p);
        policy = p;
        msgs.asked.clear();
        TfrmMain& w =
            StartWith({QString::fromStdString(root + "fail/a.avi"), QString::fromStdString(root + "ok/a.avi")});
        Convert();
        EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_ERROR, FILE_CONVERTED}));
        EXPECT_EQ(File(1).output_path, out + "a.mp4");
        EXPECT_EQ(ReadFile(out + "a.mp4"), "data\n");
        EXPECT_FALSE(Exists(out + "a_2.mp4"));
        EXPECT_EQ(Asked("Error").size(), 1u);
        EXPECT_EQ(w.FilesDone, 1);
        window.reset();
        std::filesystem::remove(out + "a.mp4");
    }
}

// Under rename, another program takes the first row's name while its output
// is read back, and the second row, named meanwhile, holds "a_2.mp4": the
// first lands on the next name that neither holds.
TEST_F(TrustTest, ANameTakenMeanwhileStepsOverTheNamesOfLaterRows)
{
    EnvGuard check("STUB_CHECK_SLEEP", "0.3");
    EnvGuard sleep("STUB_SLEEP", "0.3");
    policy = NAMING_RENAME;
    TfrmMain& w = StartWith({QString::fromStdString(root + "x/a.avi"), QString::fromStdString(root + "y/a.avi")});
    bool taken = false;
    EveryPump take([&] {
        if (!taken && w.Files && File(0).status == FILE_CONVERTING && File(1).output_path == out + "a_2.mp4") {
            taken = true;
            WriteFile(out + "a.mp4", "another program's");
        }
    });
    Convert();
    ASSERT_TRUE(taken);
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
    EXPECT_EQ(File(0).output_path, out + "a_3.mp4");
    EXPECT_EQ(File(1).output_path, out + "a_2.mp4");
    EXPECT_EQ(ReadFile(out + "a.mp4"), "another program's");
    EXPECT_EQ(ReadFile(out + "a_2.mp4"), "data\n");
    EXPECT_EQ(ReadFile(out + "a_3.mp4"), "data\n");
    EXPECT_TRUE(TempFiles().isEmpty());
}

// ---------------------------------------------------------------------------
// A missing converter and names that cannot be opened

TEST_F(TrustTest, AMissingConverterIsToldOnceAndNoFileIsBlamed)
{
    const std::string missing = root + "missing/ffmpeg";
    for (const std::string& exe : {missing, std::string("no-such-ffmpeg-zoravi")}) {
        SCOPED_TRACE(exe);
        msgs.asked.clear();
        Ffmpeg_ExePath = exe;
        TfrmMain& w = StartWith({"a.avi", "b.avi", "c.avi"});
        EXPECT_EQ(w.Files->Count(), 0);
        ASSERT_EQ(msgs.asked.size(), 1u);
        const QString text = msgs.asked[0].text;
        EXPECT_EQ(msgs.asked[0].caption, "Error");
        EXPECT_TRUE(text.startsWith("The converter \"ffmpeg\" was not found.")) << text.toStdString();
        EXPECT_TRUE(text.contains("sudo apt install ffmpeg")) << text.toStdString();
        EXPECT_FALSE(text.contains(main_texts::kErrorOpening));
        EXPECT_FALSE(text.contains("a.avi"));
        // Where it was looked for.
        if (exe == missing) {
            EXPECT_TRUE(text.contains(QString::fromStdString(missing)));
        } else {
            for (const std::string& folder : Ffmpeg_SearchFolders())
                EXPECT_TRUE(text.contains(QString::fromStdString(folder))) << folder;
        }
        window.reset();
    }
}

TEST_F(TrustTest, ANameThatIsNotUtf8IsRefusedWithItsReason)
{
    const std::string odd = in + "\xff\xfe.avi";
    WriteFile(odd, "input");
    TfrmMain& w = StartWith({});
    // As the file manager, the picker and the command line hand it over.
    const QString name = QFile::decodeName(QByteArray::fromStdString(odd));
    w.AddFiles({name, QString::fromStdString(in + "b.avi")});
    EXPECT_EQ(Inputs(), QStringList({QString::fromStdString(in + "b.avi")}));
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              FailureList(main_texts::kErrorOpening, {{name.toStdString(), main_texts::kReasonNotUtf8}}));
    // Qt's own clean-up of the folder cannot name it either.
    std::filesystem::remove(odd);
}

// ---------------------------------------------------------------------------
// Another copy of the program, run as a child of the test

// The child: a main window converting the files named by ZRV_CHILD_INPUTS
// (one a line) into ZRV_CHILD_OUT as MPEG-4, with the converter
// ZRV_CHILD_FFMPEG when set, as the program's main() runs it: an event loop,
// and the signals that end it politely. It writes each input's status and
// output into ZRV_CHILD_RESULTS.
TEST(BatchChild, DISABLED_Converts)
{
    const std::string out = qEnvironmentVariable("ZRV_CHILD_OUT").toStdString();
    ASSERT_FALSE(out.empty());
    const std::string exe = qEnvironmentVariable("ZRV_CHILD_FFMPEG").toStdString();
    if (!exe.empty())
        Ffmpeg_ExePath = exe;
    MsgScript msgs;
    DesktopRecorder desktop;
    desktop.Reply([](const desktop_action& action) {
        return action.verb == desktop_verb::remove ? Desktop_DefaultAction(action) : true;
    });
    Theme_Init();
    TfrmMain w;
    w.OutputLauncher = [&](output_format_rec& rec) {
        rec.output_folder = out;
        rec.naming_policy = NAMING_RENAME;
        rec.profile_index = rec.profiles->IndexOfProfile(0, "", false);
        rec.started = true;
        return true;
    };
    w.show();
    w.MainForm_Start();
    w.Settings->SetLastOutputFolder(out);
    Signals_OnTerminate([&w](int) { w.OnTerminateSignal(); });
    w.AddFiles(qEnvironmentVariable("ZRV_CHILD_INPUTS").split('\n', Qt::SkipEmptyParts));
    // The list as it stands at every pump; closing the window frees it.
    std::string last_seen;
    EveryPump note([&] {
        if (!w.Files)
            return;
        std::ostringstream list;
        for (int32_t i = 0; i < w.Files->Count(); ++i)
            list << w.Files->Item(i)->input_path << '\t' << w.Files->Item(i)->status << '\t'
                 << w.Files->Item(i)->output_path << '\n';
        last_seen = list.str();
    });
    // Ends when the window closes: after the batch, or after a signal.
    QTimer::singleShot(0, &w, [&w] {
        w.actConvert->trigger();
        if (!w.Terminating)
            w.MainForm_Close();
    });
    QApplication::exec();
    std::ofstream(qEnvironmentVariable("ZRV_CHILD_RESULTS").toStdString()) << last_seen;
    Signals_OnTerminate(nullptr);
    Signals_EndAsReceived();
}

// Starts the child with the inputs into `out`; `exe` empty: the real converter.
std::unique_ptr<QProcess> StartChild(const QStringList& inputs, const std::string& out, const std::string& exe,
                                     const std::string& results)
{
    auto child = std::make_unique<QProcess>();
    child->setProgram(QCoreApplication::applicationFilePath());
    child->setArguments({"--gtest_filter=BatchChild.DISABLED_Converts", "--gtest_also_run_disabled_tests"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZRV_CHILD_INPUTS", inputs.join('\n'));
    env.insert("ZRV_CHILD_OUT", QString::fromStdString(out));
    env.insert("ZRV_CHILD_FFMPEG", QString::fromStdString(exe));
    env.insert("ZRV_CHILD_RESULTS", QString::fromStdString(results));
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start();
    EXPECT_TRUE(child->waitForStarted(10000));
    return child;
}

struct child_result {
    int32_t status = -1;
    std::string output;
};

std::map<std::string, child_result> ReadResults(const std::string& path)
{
    std::map<std::string, child_result> results;
    std::istringstream lines(ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t a = line.find('\t'), b = line.rfind('\t');
        if (a == std::string::npos || a == b)
            continue;
        results[line.substr(0, a)] = {std::stoi(line.substr(a + 1, b - a - 1)), line.substr(b + 1)};
    }
    return results;
}

// A stand-in converter whose conversion notes its process id, writes part of
// its output, reports and then waits: a conversion under way.
class WaitingConverter : public ScriptConverter {
public:
    WaitingConverter()
        : ScriptConverter([](const std::string& folder) {
              return engine_fixture::kProbeAsReport + logic_test::kProbeVideoClip + "[ \"$#\" -eq 2 ] && exit 1\n"
                                                   "for a; do out=$a; done\n"
                                                   "echo $$ >> '" + folder + "pids'\n"
                                                   "echo part > \"$out\"\n"
                                                   "printf 'size=     100kB time=00:00:05.00\\r'\n"
                                                   "exec sleep 60\n";
          })
    {
    }
    std::vector<pid_t> Pids() const
    {
        std::vector<pid_t> pids;
        std::istringstream lines(ReadFile(Folder() + "pids"));
        for (pid_t pid; lines >> pid;)
            pids.push_back(pid);
        return pids;
    }
};

class ChildTest : public ::testing::Test, protected WorkFolders {
protected:
    void SetUp() override { ASSERT_TRUE(MakeFolders()); }

    QStringList OutFiles() const
    {
        return QDir(QString::fromStdString(out)).entryList(QDir::Files | QDir::Hidden);
    }

    TempHome home;
};

class SignalTest : public ChildTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, EndsTheProgramAsExitDoesWithoutTheQuestion)
{
    WaitingConverter converter;
    const std::string results = root + "results";
    auto child = StartChild(InputFiles(in, {"a.avi", "b.avi"}), out, converter.Folder() + "ffmpeg", results);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !converter.Pids().empty(); }, 20000)) << child->readAll().toStdString();
    ::kill(static_cast<pid_t>(child->processId()), GetParam());
    ASSERT_TRUE(child->waitForFinished(20000));
    const std::string said = child->readAll().toStdString();
    // It ended as the signal ends a program, after tidying up.
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit) << said;
    EXPECT_EQ(child->exitCode(), GetParam()) << said;
    const auto files = ReadResults(results);
    ASSERT_EQ(files.size(), 2u) << said;
    EXPECT_EQ(files.at(in + "a.avi").status, FILE_INTERRUPTED);
    EXPECT_EQ(files.at(in + "b.avi").status, FILE_QUEUED);
    // No temporary file, no converter, and the settings were saved.
    EXPECT_TRUE(OutFiles().isEmpty()) << OutFiles().join(' ').toStdString();
    for (pid_t pid : converter.Pids())
        EXPECT_FALSE(Process_Exists(pid)) << pid;
    EXPECT_NE(ReadFile(home.ConfigFile()).find(out), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP), [](const auto& info) {
    return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
});

class KilledTest : public BatchWindowTest {};

TEST_F(KilledTest, ATemporaryFileOfAKilledProgramGoesWithTheNextBatch)
{
    std::string left, pid;
    {
        WaitingConverter converter;
        WriteFile(in + "a.avi", "input");
        auto child = StartChild({QString::fromStdString(in + "a.avi")}, out, converter.Folder() + "ffmpeg",
                                root + "results");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !converter.Pids().empty(); }, 20000))
            << child->readAll().toStdString();
        const auto child_pid = child->processId();
        ::kill(static_cast<pid_t>(child_pid), SIGKILL);
        ASSERT_TRUE(child->waitForFinished(20000));
        pid = std::to_string(child_pid);
        // The child runs on this computer, in this process-id space.
        left = "_zrv." + Process_HostTag() + "." + pid + ".tmp";
        EXPECT_EQ(TempFiles(), QStringList({QString::fromStdString(left)}));
        // The converter died with it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Process_Exists(converter.Pids()[0]); }, 5000));
    }
    // Files that are not provably a dead copy's own stay: also one of the
    // same process id on another computer, and one named without a tag.
    const std::string tag = Process_HostTag();
    host_facts other = Process_HostFacts();
    other.machine_id += "0";
    const std::string other_tag = Process_ComputerTagOf(other) + "." + Process_BootTagOf(other.boot_id);
    const std::vector<std::string> others = {"_zrv.tmp",
                                             "_zrv." + tag + ".1.tmp",
                                             "notes_zrv." + tag + "." + pid + ".tmp",
                                             "_zrv." + tag + "." + pid + ".tmp.mp4",
                                             "_zrv." + other_tag + "." + pid + ".tmp",
                                             "_zrv.0badc0de." + pid + ".tmp",
                                             "_zrv." + pid + ".tmp"};
    for (const std::string& name : others)
        WriteFile(out + name, "someone's");

    // The next batch into that folder.
    StartWith({"b.avi"});
    Convert();
    EXPECT_FALSE(Exists(out + left));
    for (const std::string& name : others)
        EXPECT_EQ(ReadFile(out + name), "someone's") << name;
    EXPECT_EQ(ReadFile(out + "b.mp4"), "data\n");
}

// A crash that took the computer down left temporary files; after the
// restart the next batch into that folder, through the real converter,
// removes them, whatever their process ids mean now. One of another
// computer stays.
class EarlierBootTest : public BatchWindowBase {};

TEST_F(EarlierBootTest, ATemporaryFileOfAnEarlierBootGoesWithTheNextBatch)
{
    host_facts facts = Process_HostFacts();
    // A machine without an id or a known start of its boot proves no earlier
    // boot: stand-ins for them.
    if (facts.machine_id.empty())
        facts.machine_id = "machine-of-the-test";
    if (facts.boot_time <= 0)
        facts.boot_time = static_cast<int64_t>(::time(nullptr)) - 60;
    Process_SetHostFacts(&facts);
    struct reset {
        ~reset() { Process_SetHostFacts(nullptr); }
    } reset_facts;
    host_facts other = facts;
    other.machine_id += "0";
    const std::string computer = Process_ComputerTagOf(facts);
    const std::string other_computer = Process_ComputerTagOf(other);
    const std::string earlier = Process_BootTagOf(facts.boot_id + "-before");
    // An id that runs now: in an earlier boot it meant another process.
    const std::string pid = std::to_string(::getpid());
    const std::vector<std::string> stale = {"_zrv." + computer + "." + earlier + "." + pid + ".tmp",
                                            "_zrv." + computer + "." + earlier + "." + pid + "_2.tmp"};
    const std::vector<std::string> kept = {"_zrv." + other_computer + "." + earlier + "." + pid + ".tmp",
                                           "_zrv." + other_computer + "." + earlier + ".999999.tmp"};
    const timespec before_boot[2] = {{static_cast<time_t>(facts.boot_time - 3600), 0},
                                     {static_cast<time_t>(facts.boot_time - 3600), 0}};
    for (const auto* names : {&stale, &kept}) {
        for (const std::string& name : *names) {
            WriteFile(out + name, "left by a crash");
            ASSERT_EQ(::utimensat(AT_FDCWD, (out + name).c_str(), before_boot, 0), 0);
        }
    }

    ASSERT_NO_FATAL_FAILURE(MakeClip(in + "b.mp4", 1, true, true));
    TfrmMain& w = StartWith({"b.mp4"});
    Convert();
    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED}));
    for (const std::string& name : stale)
        EXPECT_FALSE(Exists(out + name)) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(ReadFile(out + name), "left by a crash") << name;
    EXPECT_NEAR(Probe(out + "b.mp4").duration, 1, 0.2);
    EXPECT_EQ(w.FilesDone, 1);
}

// Two copies of the program convert into one folder at once, with the real
// converter: each file's output holds that file's own picture.
TEST_F(ChildTest, TwoProgramsConvertingIntoOneFolderKeepTheirOwnOutputs)
{
    const std::string in_a = root + "a/", in_b = root + "b/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(in_a)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(in_b)));
    QStringList names;
    for (int i = 1; i <= 6; ++i)
        names << QString("clip%1.mp4").arg(i);
    for (const QString& name : names) {
        ASSERT_NO_FATAL_FAILURE(MakeClip(in_a + name.toStdString(), 2, true, true));
        ASSERT_NO_FATAL_FAILURE(MakeClip(in_b + name.toStdString(), 3, true, true));
    }
    auto a = StartChild(InputFiles(in_a, names), out, "", root + "results_a");
    auto b = StartChild(InputFiles(in_b, names), out, "", root + "results_b");
    ASSERT_TRUE(a->waitForFinished(120000));
    ASSERT_TRUE(b->waitForFinished(120000));
    EXPECT_EQ(a->exitCode(), 0) << a->readAll().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAll().toStdString();

    std::set<std::string> outputs;
    for (const auto& [folder, results, length] :
         {std::tuple{in_a, root + "results_a", 2.0}, std::tuple{in_b, root + "results_b", 3.0}}) {
        const auto files = ReadResults(results);
        ASSERT_EQ(files.size(), 6u);
        for (const auto& [input, result] : files) {
            EXPECT_EQ(result.status, FILE_CONVERTED) << input;
            EXPECT_TRUE(outputs.insert(result.output).second) << "two files in " << result.output;
            // Each output is its own input's: the inputs of the two copies
            // differ in length.
            EXPECT_NEAR(Probe(result.output).duration, length, 0.2) << input << " -> " << result.output;
        }
    }
    EXPECT_EQ(OutFiles().size(), 12) << OutFiles().join(' ').toStdString();
}

} // namespace
