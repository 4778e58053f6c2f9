// The probe in its steps, and probes run several at once, against a stand-in
// converter: the report, the read through a file whose report lacks its
// length, a stop at each step, a converter missing when a step starts, and
// the answers of many files in the order they were given.
#include "Ffmpeg_Converter.h"

#include "engine_fixture.h"
#include "os_utils.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A stand-in converter. Its report (the probe's first run, "... -i FILE
// -map 0:V:0? ...") says by the file's name: "bad" cannot be read (the
// converter's own words), "nolen" has no length, any other 10 s of video,
// progressive, or for "dv" of a codec whose stream line names no field
// order, and for "offair" behind a first picture that has no size. Its
// report goes on to decode the first frame, of a "dv" file bottom field
// first; for any other file that decode never ends, as if it were slow.
// The decode of another picture's first frame (with "showinfo") is bottom
// field first too. "hang" in the name of a step ("hangreport",
// "hangframe", "hangfields", "hangread") holds that step for a minute,
// "_sN" the report for N tenths of a second. Reading through ("-hide_banner
// -i FILE -map 0 ...") finds 6 s, and fails for "failread". "vanish"
// removes the converter once its report is out. Each step logs "start" and
// "end" (the report once its input's lines are out) and the file into the
// log, and writes its process id into "pids".
std::string Script(const std::string& folder)
{
    return "log='" + folder + "log'\n"
               "step=read\n"
               "case \" $* \" in *' -map 0:V:0? '*) step=report ;; *' showinfo '*) step=fields ;; esac\n"
               "while [ \"$1\" != -i ]; do shift; done; file=$2\n"
               "echo $$ >> '" + folder + "pids'\n"
               "echo \"start $step $file\" >> \"$log\"\n"
               "case \"$file\" in *hang$step*) exec sleep 60 ;; esac\n"
               "case \"$step $file\" in report*_s[0-9]*) n=${file##*_s}; sleep 0.${n%%[!0-9]*} ;; esac\n"
               "echo \"end $step $file\" >> \"$log\"\n"
               "if [ $step = read ]; then\n"
               "  printf 'frame=  150 fps=0.0 q=-1.0 size=N/A time=00:00:06.00 bitrate=N/A\\n' >&2\n"
               "  case \"$file\" in *failread*) exit 1 ;; esac\n"
               "  exit 0\n"
               "fi\n"
               "bottom='[Parsed_showinfo_0 @ 0x55d1c] n:   0 pts:      0 pts_time:0 s:720x576 i:B iskey:1'\n"
               "if [ $step = fields ]; then\n"
               "  echo \"$bottom\" >&2\n"
               "  exit 0\n"
               "fi\n"
               "case \"$file\" in *bad*) echo \"$file: Invalid data found when processing input\" >&2; exit 1 ;; esac\n"
               "case \"$file\" in *vanish*) rm -f \"$0\" ;; esac\n"
               "printf \"Input #0, avi, from '%s':\\n\" \"$file\" >&2\n"
               "case \"$file\" in\n"
               "  *nolen*) echo '  Duration: N/A, start: 0.000000, bitrate: N/A' >&2 ;;\n"
               "  *) echo '  Duration: 00:00:10.00, start: 0.000000, bitrate: 500 kb/s' >&2 ;;\n"
               "esac\n"
               "case \"$file\" in *offair*) echo '  Stream #0:0: Video: mpeg2video, none(tv), 90k tbr' >&2 ;; esac\n"
               "case \"$file\" in\n"
               "  *dv*) echo '  Stream #0:1: Video: dvvideo, yuv420p, 720x576 [SAR 16:15 DAR 4:3], 25 fps' >&2 ;;\n"
               "  *) echo '  Stream #0:1: Video: mpeg4, yuv420p(progressive), 320x240, 25 fps, 25 tbr' >&2 ;;\n"
               "esac\n"
               "echo 'Stream mapping:' >&2\n"
               "case \"$file\" in *offair*) exec sleep 60 ;; *dv*) ;; *) exec sleep 60 ;; esac\n"
               "case \"$file\" in *hangframe*) exec sleep 60 ;; esac\n"
               "echo \"$bottom\" >&2\n"
               "exit 0\n";
}

class ProbeSteps : public ::testing::Test {
protected:
    QTemporaryDir dir;
    engine_fixture::ScriptConverter converter{Script};

    void TearDown() override { Ffmpeg_IdleHook = nullptr; }

    // A file of the name, holding something.
    std::string File(const std::string& name) const
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << "data";
        return path;
    }

    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadAll(converter.Folder() + "log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)) + " " +
                            line.substr(line.rfind('/') + 1));
        return lines;
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Whether every step's converter has ended.
    bool ChildrenGone() const
    {
        std::istringstream in(ReadAll(converter.Folder() + "pids"));
        std::vector<int64_t> pids;
        for (int64_t pid; in >> pid;)
            pids.push_back(pid);
        return QTest::qWaitFor(
            [&] { return std::none_of(pids.begin(), pids.end(), [](int64_t pid) { return Process_Exists(pid); }); },
            2000);
    }
};

TEST_F(ProbeSteps, EachStepAndHowItEnds)
{
    enum class stop_at { none, report, frame, fields, read };
    constexpr auto P = ffmpeg_fields::progressive;
    constexpr auto B = ffmpeg_fields::bottom_first;
    const struct {
        const char* name;
        stop_at stop;
        bool ok;
        ffmpeg_probe_error error;
        double duration;
        ffmpeg_fields fields;
        std::vector<std::string> log;
    } cases[] = {
        // The report's decode of a first frame is not waited for: its
        // converter is ended once the report is read.
        {"clip.avi", stop_at::none, true, ffmpeg_probe_error::none, 10, P, {"start report clip.avi", "end report clip.avi"}},
        {"nolen.avi", stop_at::none, true, ffmpeg_probe_error::none, 6, P,
         {"start report nolen.avi", "end report nolen.avi", "start read nolen.avi", "end read nolen.avi"}},
        // A read that fails tells no length.
        {"nolen_failread.avi", stop_at::none, true, ffmpeg_probe_error::none, 0, P,
         {"start report nolen_failread.avi", "end report nolen_failread.avi", "start read nolen_failread.avi",
          "end read nolen_failread.avi"}},
        {"bad.avi", stop_at::none, false, ffmpeg_probe_error::unreadable, 0, P,
         {"start report bad.avi", "end report bad.avi"}},
        {"hangreport.avi", stop_at::report, false, ffmpeg_probe_error::stopped, 0, P, {"start report hangreport.avi"}},
        {"nolen_hangread.avi", stop_at::read, false, ffmpeg_probe_error::stopped, 0, P,
         {"start report nolen_hangread.avi", "end report nolen_hangread.avi", "start read nolen_hangread.avi"}},
        {"nolen_vanish.avi", stop_at::none, false, ffmpeg_probe_error::no_converter, 0, P,
         {"start report nolen_vanish.avi", "end report nolen_vanish.avi"}},
        // A stream line that names no field order: the report's first frame
        // tells, and the read through comes after it.
        {"dv.avi", stop_at::none, true, ffmpeg_probe_error::none, 10, B, {"start report dv.avi", "end report dv.avi"}},
        {"dv_nolen.avi", stop_at::none, true, ffmpeg_probe_error::none, 6, B,
         {"start report dv_nolen.avi", "end report dv_nolen.avi", "start read dv_nolen.avi", "end read dv_nolen.avi"}},
        // A first frame that never comes: in time, the stream line's word
        // stands.
        {"dv_nolen_hangframe.avi", stop_at::none, true, ffmpeg_probe_error::none, 6, P,
         {"start report dv_nolen_hangframe.avi", "end report dv_nolen_hangframe.avi", "start read dv_nolen_hangframe.avi",
          "end read dv_nolen_hangframe.avi"}},
        {"dv_hangframe.avi", stop_at::frame, false, ffmpeg_probe_error::stopped, 0, P,
         {"start report dv_hangframe.avi", "end report dv_hangframe.avi"}},
        // The picture listed is not the first: its own first frame is read.
        {"offair_dv.avi", stop_at::none, true, ffmpeg_probe_error::none, 10, B,
         {"start report offair_dv.avi", "end report offair_dv.avi", "start fields offair_dv.avi",
          "end fields offair_dv.avi"}},
        {"offair_dv_hangfields.avi", stop_at::fields, false, ffmpeg_probe_error::stopped, 0, P,
         {"start report offair_dv_hangfields.avi", "end report offair_dv_hangfields.avi",
          "start fields offair_dv_hangfields.avi"}},
    };
    const double frame_limit = Ffmpeg_FieldsSeconds;
    Ffmpeg_FieldsSeconds = 1;
    // In the background, as the window runs it, and waited for.
    for (const bool background : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (background ? " in the background" : " waited for"));
            QFile::remove(QString::fromStdString(converter.Folder() + "log"));
            // The converter may have gone with the case before.
            converter.Write(Script(converter.Folder()));
            const std::string file = File(c.name);
            const auto step_runs = [&](stop_at at) {
                const std::vector<std::string> log = Log();
                const std::string want = at == stop_at::read     ? std::string("start read ")
                                         : at == stop_at::fields ? std::string("start fields ")
                                         : at == stop_at::frame  ? std::string("end report ")
                                                                 : std::string("start report ");
                return !log.empty() && log.back() == want + c.name;
            };
            QElapsedTimer clock;
            clock.start();
            media_info info;
            bool ok = false;
            ffmpeg_probe_error error = ffmpeg_probe_error::none;
            if (background) {
                ffmpeg_probe probe(file);
                while (!probe.Wait(20))
                    if (c.stop != stop_at::none && step_runs(c.stop))
                        probe.Stop();
                ok = probe.Result(info);
                error = probe.Error();
            } else {
                Ffmpeg_IdleHook = [&] { return c.stop == stop_at::none || !step_runs(c.stop); };
                try {
                    ok = Ffmpeg_Probe(file, info);
                } catch (const ffmpeg_not_found&) {
                    error = ffmpeg_probe_error::no_converter;
                }
                Ffmpeg_IdleHook = nullptr;
            }
            // No step waits for what is not wanted of it; only a frame that
            // never comes is waited for, up to its limit.
            EXPECT_LT(clock.elapsed(), 5000);
            EXPECT_EQ(ok, c.ok);
            // Waited for, only a missing converter is told (by an exception).
            if (background)
                EXPECT_EQ(error, c.error);
            else
                EXPECT_EQ(error == ffmpeg_probe_error::no_converter, c.error == ffmpeg_probe_error::no_converter);
            EXPECT_DOUBLE_EQ(info.duration, c.duration);
            EXPECT_EQ(info.fields, c.fields);
            EXPECT_EQ(info.fields_known, c.ok);
            EXPECT_EQ(Log(), c.log);
            // No step's converter outlives the probe.
            EXPECT_TRUE(ChildrenGone());
        }
    }
    Ffmpeg_FieldsSeconds = frame_limit;
}

// A stop that comes once the answer is in takes nothing back: a queue
// stopped while an answer waits for the one before it keeps that answer.
TEST_F(ProbeSteps, AStopAfterTheAnswerChangesNothing)
{
    for (const char* name : {"clip.avi", "bad.avi"}) {
        SCOPED_TRACE(name);
        ffmpeg_probe probe(File(name));
        while (!probe.Wait(20)) {
        }
        const ffmpeg_probe_error error = probe.Error();
        probe.Stop();
        EXPECT_TRUE(probe.Finished());
        EXPECT_EQ(probe.Error(), error);
        media_info info;
        EXPECT_EQ(probe.Result(info), std::string(name) == "clip.avi");
    }
    const size_t before = ReadAll(converter.Folder() + "pids").size();
    ffmpeg_probe_queue queue(2);
    queue.Add(File("a_hangreport.avi"), File("a_hangreport.avi"));
    queue.Add(File("b.avi"), File("b.avi"));
    // Driven as the window drives it, until b's converter has been ended
    // once its report was read; a's report never comes.
    const auto drive = [&] {
        queue.Start();
        queue.Wait(20);
        std::istringstream in(ReadAll(converter.Folder() + "pids").substr(before));
        int live = 0, all = 0;
        for (int64_t pid; in >> pid; ++all)
            live += Process_Exists(pid) ? 1 : 0;
        return all == 2 && live == 1;
    };
    ASSERT_TRUE(QTest::qWaitFor(drive, 10000));
    for (int i = 0; i < 10; ++i)
        drive();
    ffmpeg_probe_answer answer;
    EXPECT_FALSE(queue.Next(answer));
    queue.Stop();
    ASSERT_TRUE(queue.Next(answer));
    EXPECT_EQ(answer.error, ffmpeg_probe_error::stopped);
    ASSERT_TRUE(queue.Next(answer));
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.error, ffmpeg_probe_error::none);
    EXPECT_TRUE(ChildrenGone());
}

TEST_F(ProbeSteps, WhyAFileCannotBeRead)
{
    ffmpeg_probe bad(File("bad.avi"));
    while (!bad.Wait(20)) {
    }
    EXPECT_EQ(bad.Error(), ffmpeg_probe_error::unreadable);
    EXPECT_EQ(bad.ErrorLine(), "Invalid data found when processing input");

    // An empty file is not even given to the converter.
    const std::string empty = dir.filePath("empty.avi").toStdString();
    std::ofstream{empty};
    ffmpeg_probe nothing(empty);
    EXPECT_TRUE(nothing.Finished());
    EXPECT_EQ(nothing.Error(), ffmpeg_probe_error::empty_file);
    EXPECT_EQ(Log(), std::vector<std::string>({"start report bad.avi", "end report bad.avi"}));
}

// Drives a queue as the window does, until every file is answered.
std::vector<ffmpeg_probe_answer> Answers(ffmpeg_probe_queue& queue, const std::function<void()>& meanwhile = {})
{
    std::vector<ffmpeg_probe_answer> answers;
    while (!queue.Done()) {
        queue.Start();
        for (ffmpeg_probe_answer answer; queue.Next(answer);)
            answers.push_back(answer);
        if (meanwhile)
            meanwhile();
        queue.Wait(20);
    }
    return answers;
}

TEST_F(ProbeSteps, AQueueAnswersInTheOrderGivenWithSeveralProbesAtOnce)
{
    ffmpeg_probe_queue queue(2);
    const std::vector<std::string> names = {"a_s6.avi", "b.avi", "folder", "c_bad.avi", "d_s2.avi", "e.avi"};
    for (const std::string& name : names) {
        if (name == "folder")
            queue.Refuse(dir.filePath("folder").toStdString(), "a folder");
        else
            queue.Add(File(name), File(name));
    }
    EXPECT_EQ(queue.Pending(), dir.filePath("a_s6.avi").toStdString());
    const std::vector<ffmpeg_probe_answer> answers = Answers(queue);
    ASSERT_EQ(answers.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(answers[i].path, dir.filePath(QString::fromStdString(names[i])).toStdString());
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[2].error, ffmpeg_probe_error::refused);
    EXPECT_EQ(answers[2].reason, "a folder");
    EXPECT_EQ(answers[3].error, ffmpeg_probe_error::unreadable);
    EXPECT_EQ(answers[3].reason, "Invalid data found when processing input");
    EXPECT_TRUE(answers[5].ok);
    EXPECT_EQ(queue.Pending(), "");
    // Two at once: the second ended while the first ran, and no third began
    // before one of them ended.
    const std::vector<std::string> log = Log();
    const auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("end report b.avi"), at("end report a_s6.avi"));
    EXPECT_GT(at("start report c_bad.avi"), at("end report b.avi"));
}

TEST_F(ProbeSteps, AProbeThatCannotStartFailsOnlyItsOwnFile)
{
    ffmpeg_probe_queue queue(1);
    for (const char* name : {"a_s3.avi", "b.avi", "c.avi"})
        queue.Add(File(name), File(name));
    bool broken = false;
    const std::vector<ffmpeg_probe_answer> answers = Answers(queue, [&] {
        // Once the first probe runs, the converter turns into one that cannot run.
        if (!broken && !Log().empty()) {
            broken = true;
            std::ofstream(Ffmpeg_ExePath, std::ios::trunc) << "#!/no-such-interpreter\n";
        }
    });
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[1].error, ffmpeg_probe_error::cannot_start);
    EXPECT_FALSE(answers[1].reason.empty());
    EXPECT_EQ(answers[2].error, ffmpeg_probe_error::cannot_start);

    // One that is not there answers so, file by file.
    QFile::remove(QString::fromStdString(Ffmpeg_ExePath));
    ffmpeg_probe_queue missing(2);
    missing.Add(File("d.avi"), File("d.avi"));
    const std::vector<ffmpeg_probe_answer> none = Answers(missing);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].error, ffmpeg_probe_error::no_converter);
}

TEST_F(ProbeSteps, StoppingAQueueEndsEveryProbe)
{
    ffmpeg_probe_queue queue(3);
    for (const char* name : {"a_hangreport.avi", "b_hangreport.avi", "c_hangreport.avi", "d.avi"})
        queue.Add(File(name), File(name));
    queue.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Log().size() == 3; }, 10000));
    queue.Stop();
    ffmpeg_probe_answer answer;
    ASSERT_TRUE(queue.Next(answer));
    EXPECT_EQ(answer.error, ffmpeg_probe_error::stopped);
    EXPECT_TRUE(ChildrenGone());
}

} // namespace
