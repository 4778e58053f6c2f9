// The runner against small stub converters: shell scripts that print what a
// converter would and end as told.
#include "Ffmpeg_Converter.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>

namespace {

// Each test gets its own temporary directory for logs and pid files, and a script converter from
// the engine fixture that Stub rewrites. TearDown clears the global Ffmpeg_IdleHook, so a hook
// that captured a finished test's locals by reference is never called by a later test.
class StubConverter : public ::testing::Test {
protected:
    QTemporaryDir dir;
    engine_fixture::ScriptConverter converter;

    void TearDown() override { Ffmpeg_IdleHook = nullptr; }

    // Paths inside the test's temporary directory, which QTemporaryDir removes with the fixture.
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Writes an executable script and makes it the converter.
    std::string Stub(const std::string& body) { return converter.Write(body + "\n"); }

    // The conversion's run alone: these stubs write no output to check.
    static bool RunOnly(ffmpeg_handle job)
    {
        // Builds the seek and option pieces from the job and hands them straight to the run. The
        // result is the run's own success only, whereas Ffmpeg_Convert also requires an output
        // file and reports no_output when the stub writes none.
        ffmpeg_args seek, options;
        Ffmpeg_BuildPieces(job, seek, options);
        return Ffmpeg_RunConversion(job->output, options, job->input, seek, job->on_progress);
    }

    // Splits the file's bytes on '\n' and drops the one empty piece a trailing newline leaves, so
    // "a\nb\n" gives {"a", "b"} while an empty line in the middle is kept. A file that cannot be
    // opened fails the expectation and reads as no lines.
    std::vector<std::string> ReadLines(const std::string& path) const
    {
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::vector<std::string> lines;
        for (const QByteArray& line : f.readAll().split('\n'))
            lines.push_back(line.toStdString());
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }
};

// Collects every chunk a run hands over. Handler answers false once stop_after chunks are held,
// which asks the run to stop; the default SIZE_MAX never stops it, and stop_after = 1 stops on the
// first chunk because 1 < 1 is false.
struct Chunks {
    std::vector<std::string> chunks;
    size_t stop_after = SIZE_MAX;

    std::string All() const
    {
        std::string all;
        for (const auto& c : chunks)
            all += c;
        return all;
    }

    // Static, with the Chunks object passed through user_data, to match the run's plain function
    // pointer plus pointer form.
    static bool Handler(std::string_view chunk, void* user_data)
    {
        auto* self = static_cast<Chunks*>(user_data);
        self->chunks.emplace_back(chunk);
        return self->chunks.size() < self->stop_after;
    }
};

// The 100000 bytes on stderr must arrive between the status lines and "the end". With every chunk
// capped at 2048 bytes they take at least 49 chunks, since 100000 / 2048 is about 48.8.
TEST_F(StubConverter, DeliversAllOutputInPiecesAndSucceeds)
{
    // Status lines end in a carriage return like the converter's, the last
    // ones arriving as the child ends; stderr is joined with stdout.
    std::string exe = Stub("i=0; while [ $i -lt 3 ]; do printf 'size=%5dkB time=00:00:0%d.00\\r' $i $i; "
                           "i=$((i+1)); sleep 0.05; done; head -c 100000 /dev/zero | tr '\\0' 'x' >&2; "
                           "printf 'the end\\n'");
    Chunks out;
    EXPECT_TRUE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
    std::string all = out.All();
    std::string want = "size=    0kB time=00:00:00.00\rsize=    1kB time=00:00:01.00\r"
                       "size=    2kB time=00:00:02.00\r" +
                       std::string(100000, 'x') + "the end\n";
    // Sizes are compared first for a short message; the full comparison is a bool, so a mismatch
    // does not print both 100000-byte strings.
    EXPECT_EQ(all.size(), want.size());
    EXPECT_TRUE(all == want);
    for (const auto& c : out.chunks) {
        EXPECT_LE(c.size(), 2048u);
        EXPECT_FALSE(c.empty());
    }
}

// The output printed before the failing exit is still delivered whole.
TEST_F(StubConverter, NonzeroExitStatusFails)
{
    std::string exe = Stub("echo 'Unknown encoder'; exit 1");
    Chunks out;
    EXPECT_FALSE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
    EXPECT_EQ(out.All(), "Unknown encoder\n");
}

// The shell kills itself, so it ends by a signal with no exit status; the run must count that as
// failure.
TEST_F(StubConverter, KilledBySignalFails)
{
    std::string exe = Stub("kill -9 $$");
    Chunks out;
    EXPECT_FALSE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
}

// exec makes the sleeping process the stub's own pid, so stopping the run ends the sleeper itself.
// The handler's false answer after one chunk must end the run well inside the 60 seconds, with no
// further chunk delivered.
TEST_F(StubConverter, HandlerStopsTheRunAtOnce)
{
    // The child would go on for a minute and then end well.
    std::string exe = Stub("printf 'size=1kB time=00:00:01.00\\r'; exec sleep 60");
    Chunks out;
    out.stop_after = 1;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(out.chunks.size(), 1u);
}

TEST_F(StubConverter, ProgressCallbackStopsTheConversion)
{
    Stub("i=1; while [ $i -lt 100 ]; do printf 'size=%5dkB time=00:00:%02d.00\\r' $((i*10)) $i; i=$((i+1)); "
         "sleep 0.1; done; exit 0");
    std::vector<double> positions;
    ffmpeg_rec* job = Ffmpeg_JobNew();
    Ffmpeg_SetInput(job, Path("in.avi"));
    Ffmpeg_SetOutput(job, Path("out.tmp"));
    Ffmpeg_SetProgress(job, [&](double seconds, int64_t size) {
        positions.push_back(seconds);
        EXPECT_EQ(size, static_cast<int64_t>(seconds * 10));
        return positions.size() < 3;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Ffmpeg_Convert(job));
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(positions, (std::vector<double>{1, 2, 3}));
    Ffmpeg_JobFree(job);
}

TEST_F(StubConverter, StopAfterTheConverterEndedWellKeepsItsSuccess)
{
    // The stop comes while the program waits on the user (a question about
    // stopping is open), and the child ends meanwhile, its last lines unread.
    const std::string go = Path("go"), ended = Path("ended");
    // The stub prints one status line, waits for "go", prints its final status and summary, marks
    // "ended" and exits 0. The callback's first call creates "go", waits until the child has ended
    // plus 200 ms, then asks to stop. Every later call also answers false, because calls is
    // already above 0.
    Stub("printf 'size=1kB time=00:00:01.00\\r'\n"
         "while [ ! -e '" + go + "' ]; do sleep 0.01; done\n"
         "printf 'frame=75 Lsize=       3kB time=00:00:03.00\\nvideo:2kB audio:1kB muxing overhead: 1%%\\n'\n"
         ": > '" + ended + "'; exit 0");
    ffmpeg_rec* job = Ffmpeg_JobNew();
    Ffmpeg_SetInput(job, Path("in.avi"));
    Ffmpeg_SetOutput(job, Path("out.tmp"));
    int calls = 0;
    Ffmpeg_SetProgress(job, [&](double, int64_t) {
        if (calls++ > 0)
            return false;
        // Opening for writing creates the empty file; the temporary QFile closes it at once.
        QFile(QString::fromStdString(go)).open(QIODevice::WriteOnly);
        while (!QFile::exists(QString::fromStdString(ended)))
            QThread::msleep(10);
        QThread::msleep(200);
        return false;
    });
    ffmpeg_args seek, options;
    Ffmpeg_BuildPieces(job, seek, options);
    ffmpeg_outcome outcome;
    // Although stop was asked, the child had already ended well. The outcome must show no failure,
    // and the unread lines must still be parsed: time=00:00:03.00 gives 3.0, and Lsize= 3kB gives
    // 3.
    EXPECT_TRUE(Ffmpeg_RunConversion(job->output, options, job->input, seek, job->on_progress, &outcome));
    // Its work counts whole: not stopped, and read to its last line.
    EXPECT_EQ(outcome.failure, ffmpeg_failure::none);
    EXPECT_DOUBLE_EQ(outcome.last_position, 3.0);
    EXPECT_EQ(outcome.final_size_kB, 3);
    Ffmpeg_JobFree(job);
}

// The stub logs each argument it receives on its own line. An exact list therefore proves the
// names with quotes, spaces, $(...) and backticks arrived as single arguments, not run through a
// shell.
TEST_F(StubConverter, ConverterGetsAnArgumentList)
{
    std::string log = Path("args.txt");
    Stub("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done");
    const std::string input = Path("a \"quoted\" name; $(rm -rf x) `x`.avi");
    const std::string output = Path("out put.tmp");
    ffmpeg_rec* job = Ffmpeg_JobNew();
    Ffmpeg_SetInput(job, input);
    Ffmpeg_SetOutput(job, output);
    Ffmpeg_SetFormat(job, "avi");
    Ffmpeg_SetStart(job, 1.5);
    Ffmpeg_SetVideo(job, false);
    Ffmpeg_SetAudioCodec(job, "pcm");
    // The run went well; the stub wrote nothing to check.
    ffmpeg_outcome outcome;
    EXPECT_FALSE(Ffmpeg_Convert(job, outcome));
    EXPECT_EQ(outcome.failure, ffmpeg_failure::no_output);
    // The expected list shows the mapping: start 1.5 is written as "1.50", video off becomes -vn,
    // and codec "pcm" becomes pcm_s16le, with the output last.
    EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"-y", "-ss", "1.50", "-i", input, "-f", "avi", "-vn", "-c:a",
                                                        "pcm_s16le", output}));
    Ffmpeg_JobFree(job);
}

// Of a capture of several programs, the read that tells whether the sound
// starts after the picture reads the streams that are converted: the
// converter's own choice would read another program's.
TEST_F(StubConverter, TheLateSoundReadOfAProgramReadsItsStreams)
{
    // Each stub run appends its arguments followed by a "--" line. first is therefore the first
    // run's arguments: the late-sound read, which must select program 2's first video stream with
    // "0:p:2:V:0". The conversion's own result is not checked.
    const std::string log = Path("runs.txt");
    Stub("{ printf '%s\\n' \"$@\"; echo --; } >> '" + log + "'");
    ffmpeg_rec* job = Ffmpeg_JobNew();
    Ffmpeg_SetInput(job, Path("tv.ts"));
    Ffmpeg_SetOutput(job, Path("out.tmp"));
    Ffmpeg_SetFormat(job, "avi");
    Ffmpeg_SetProgram(job, 2);
    ASSERT_TRUE(Ffmpeg_NeedsAudioStart(*job));
    ffmpeg_outcome outcome;
    Ffmpeg_ConvertUnchecked(job, outcome);
    const std::vector<std::string> lines = ReadLines(log);
    const std::vector<std::string> first(lines.begin(), std::find(lines.begin(), lines.end(), "--"));
    EXPECT_EQ(first, Ffmpeg_AudioStartArguments(Path("tv.ts"), 2));
    EXPECT_EQ(engine_fixture::ValueOf(first, "-map"), "0:p:2:V:0");
    Ffmpeg_JobFree(job);
}

// The stub reports on stderr and exits 1, as a converter given no output file does; the probe must
// still succeed from the report. Worked values: 10 s at 25 fps gives 250 frames, 10 s at 44100 Hz
// gives 441000 samples, and the XVID tag gives codec "xvid".
TEST_F(StubConverter, ProbeReadsTheReport)
{
    std::string log = Path("args.txt");
    Stub("printf '%s\\n' \"$@\" > '" + log + "'\n"
         "echo 'Input #0, avi, from x:' >&2\n"
         "echo '  Duration: 00:00:10.00, start: 0.000000, bitrate: 500 kb/s' >&2\n"
         "echo '  Stream #0:0: Video: mpeg4 (Simple Profile) (XVID / 0x44495658), yuv420p(progressive), 640x480 [SAR 1:1 DAR "
         "4:3], 25 fps, 25 tbr, 25 tbn' >&2\n"
         "echo '  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s' >&2\n"
         "echo 'At least one output file must be specified' >&2\n"
         "exit 1");
    media_info info;
    const std::string file = Path("clip \"1\".avi");
    ASSERT_TRUE(Ffmpeg_Probe(file, info));
    // One run: its stream line names the field order, so no frame is
    // waited for.
    EXPECT_EQ(ReadLines(log), Ffmpeg_InputProbeArguments(file));
    EXPECT_EQ(info.duration, 10);
    EXPECT_EQ(info.video_codec, "xvid");
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.frames, 250);
    EXPECT_EQ(info.audio_codec, "mp3");
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samples, 441000);
    EXPECT_TRUE(info.video_ok);
    EXPECT_TRUE(info.audio_ok);
}

// Both probing and converting must throw when the converter cannot be started, and the message
// must name the path tried.
TEST_F(StubConverter, ConverterThatCannotStartThrowsNamingItsPath)
{
    Ffmpeg_ExePath = Path("no-such-ffmpeg");
    media_info info;
    try {
        Ffmpeg_Probe(Path("x.avi"), info);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(Ffmpeg_ExePath), std::string::npos) << e.what();
    }
    ffmpeg_rec* job = Ffmpeg_JobNew();
    EXPECT_THROW(Ffmpeg_Convert(job), std::runtime_error);
    Ffmpeg_JobFree(job);
}

// The default is either the bare name "ffmpeg", left to the PATH search, or a full path whose last
// 7 characters are "/ffmpeg".
TEST(ExePath, DefaultIsFoundOnPath)
{
    // No ffmpeg beside the test binary: the one on PATH is used.
    std::string path = Ffmpeg_DefaultExePath();
    EXPECT_FALSE(path.empty());
    if (path != "ffmpeg") {
        EXPECT_EQ(path.substr(path.size() - 7), "/ffmpeg");
    }
}

} // namespace

namespace {

TEST_F(StubConverter, PathBytesReachTheConverterUnchanged)
{
    std::string log = Path("args.txt");
    Stub("printf '%s\\n' \"$@\" > '" + log + "'");
    // Latin-1 bytes that are not valid UTF-8 (joined as bytes: a QString
    // would turn them into replacement characters), and UTF-8 text.
    const std::string odd = dir.path().toStdString() + "/caf\xE9 \xFF.avi";
    const std::string utf8 = Path("K\xC3\xA4se \xE2\x80\x94 1.avi");
    Chunks out;
    // Ffmpeg_ExePath names the stub written just above, so the arguments logged are exactly the
    // bytes received.
    EXPECT_TRUE(Ffmpeg_Run(Ffmpeg_ExePath, {"-i", odd, utf8}, Chunks::Handler, &out));
    EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"-i", odd, utf8}));
}

} // namespace

namespace {

// The idle hook's calls, in milliseconds since the run began; answers false
// from `stop_at_ms` on.
struct IdleRecorder {
    // clock starts when the recorder is built, so call times are measured from just before the
    // run. The lambda from Hook captures this, so the recorder must outlive every run that uses
    // it.
    QElapsedTimer clock;
    std::vector<qint64> calls;
    qint64 stop_at_ms = -1;
    qint64 stopped_at_ms = -1;

    IdleRecorder() { clock.start(); }

    ffmpeg_idle_func Hook()
    {
        return [this] {
            calls.push_back(clock.elapsed());
            // From stop_at_ms on, each call answers false; the first such call's time is kept in
            // stopped_at_ms.
            if (stop_at_ms >= 0 && calls.back() >= stop_at_ms) {
                stopped_at_ms = calls.back();
                return false;
            }
            return true;
        };
    }

    // Counts the wait before the first call as a gap too: calls at {30, 60, 150} give max(30, 30,
    // 90) = 90 ms.
    qint64 LongestGap() const
    {
        qint64 gap = calls.empty() ? 0 : calls.front();
        for (size_t i = 1; i < calls.size(); ++i)
            gap = std::max(gap, calls[i] - calls[i - 1]);
        return gap;
    }
};

// Whether the process is gone: no such process, or a zombie nobody reaps.
bool ProcessGone(const std::string& pid)
{
    // Linux /proc only; a missing or unreadable stat file means the process is gone. The state
    // letter is read two characters after the last ')', because the command name in parentheses
    // may contain ')' or spaces. In "1234 (sleep) Z ..." the ')' is at index 11 and 'Z' at index
    // 13.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return true;
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z';
}

// The first line of the file, empty while the stub has not yet written it or the file does not
// exist.
std::string ReadPid(const std::string& path)
{
    std::ifstream f(path);
    std::string pid;
    std::getline(f, pid);
    return pid;
}

// The stub stays silent for a second. Only the hook's processEvents lets the 10 ms timer fire
// during the run, so ticks counts the events pumped, while the recorder checks the hook came at
// least every 200 ms.
TEST_F(StubConverter, PumpingHookKeepsTheEventLoopGoingWhileTheConverterIsSilent)
{
    std::string exe = Stub("exec sleep 1");
    std::vector<qint64> ticks;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
    timer.start();
    IdleRecorder idle;
    // The wrapper holds a copy of the recorder's hook, which still writes into idle through its
    // captured pointer.
    Ffmpeg_IdleHook = [hook = idle.Hook()] {
        QCoreApplication::processEvents();
        return hook();
    };
    Chunks out;
    EXPECT_TRUE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
    EXPECT_TRUE(out.chunks.empty());
    // Called at least every 50 ms; loose bounds for a loaded machine.
    EXPECT_GE(idle.calls.size(), 10u);
    EXPECT_LT(idle.LongestGap(), 200) << idle.calls.size() << " calls";
    EXPECT_GE(ticks.size(), 10u);
}

// The hook answers false at its first call from 300 ms on. The run must end within 100 ms of that,
// never call the hook again, and leave the stub's process, the exec'd sleep, gone or reaped.
TEST_F(StubConverter, HookStopsASilentConverterAtOnce)
{
    const std::string pid_file = Path("pid");
    std::string exe = Stub("echo $$ > '" + pid_file + "'; exec sleep 60");
    IdleRecorder idle;
    idle.stop_at_ms = 300;
    Ffmpeg_IdleHook = idle.Hook();
    Chunks out;
    EXPECT_FALSE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
    const qint64 ended_ms = idle.clock.elapsed();
    ASSERT_GE(idle.stopped_at_ms, 300);
    EXPECT_LT(ended_ms - idle.stopped_at_ms, 100);
    EXPECT_EQ(idle.calls.back(), idle.stopped_at_ms); // not called after its false answer
    const std::string pid = ReadPid(pid_file);
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(ProcessGone(pid));
}

// With 0.2 s between lines each arrives as its own chunk. After the second chunk the hook answers
// false, so exactly two lines are delivered and the run fails.
TEST_F(StubConverter, HookIsCalledAfterEachChunkAndCanStopBetweenThem)
{
    std::string exe = Stub("for i in 1 2 3 4 5; do printf 'line %d\\n' $i; sleep 0.2; done");
    Chunks out;
    Ffmpeg_IdleHook = [&out] { return out.chunks.size() < 2; };
    EXPECT_FALSE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
    EXPECT_EQ(out.All(), "line 1\nline 2\n");
}

// The stub answers after 0.3 s, giving the hook time for at least 3 calls, and the probe reads 2 s
// at 44100 Hz as 88200 samples. In the second probe info still held 2 s from the first, so a
// duration of 0 shows a stopped probe leaves nothing found.
TEST_F(StubConverter, ProbeRunsUnderTheHook)
{
    Stub("sleep 0.3\n"
         "printf \"Input #0, mp3, from '%s':\\n\" \"$2\" >&2\n"
         "echo '  Duration: 00:00:02.00, start: 0.000000, bitrate: 500 kb/s' >&2\n"
         "echo '  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s' >&2\n"
         "exit 1");
    IdleRecorder idle;
    Ffmpeg_IdleHook = idle.Hook();
    media_info info;
    EXPECT_TRUE(Ffmpeg_Probe(Path("a.mp3"), info));
    EXPECT_EQ(info.samples, 88200);
    EXPECT_GE(idle.calls.size(), 3u);

    // Stopped before its report: nothing found.
    Stub("exec sleep 60");
    IdleRecorder stopper;
    stopper.stop_at_ms = 100;
    Ffmpeg_IdleHook = stopper.Hook();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Ffmpeg_Probe(Path("a.mp3"), info));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(info.duration, 0);
}

// The first hook installs a second one on every call, yet the running Ffmpeg_Run keeps calling the
// first, so second stays 0. The next run uses the second hook, whose first call answers false (1 <
// 0), failing that run.
TEST_F(StubConverter, HookReplacedWhileItRunsTakesEffectAtTheNextRun)
{
    std::string exe = Stub("sleep 0.2");
    int first = 0, second = 0;
    Ffmpeg_IdleHook = [&] {
        ++first;
        Ffmpeg_IdleHook = [&] { return ++second < 0; };
        return true;
    };
    EXPECT_TRUE(Ffmpeg_Run(exe, {}, nullptr, nullptr));
    EXPECT_GE(first, 2);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(Ffmpeg_Run(exe, {}, nullptr, nullptr));
    EXPECT_EQ(second, 1);
}

// Status lines as the converter prints them, reaching the job's callback.
class StubProgress : public StubConverter {
protected:
    // Each progress call's position in seconds and size in kB, in order.
    std::vector<std::pair<double, int64_t>> calls;

    bool Convert()
    {
        ffmpeg_rec* job = Ffmpeg_JobNew();
        Ffmpeg_SetInput(job, Path("in.avi"));
        Ffmpeg_SetOutput(job, Path("out.tmp"));
        Ffmpeg_SetProgress(job, [this](double seconds, int64_t size) {
            calls.emplace_back(seconds, size);
            return true;
        });
        const bool ok = RunOnly(job);
        Ffmpeg_JobFree(job);
        return ok;
    }
};

// The time value is split across two writes 0.2 s apart, "00:01:2" then "3.50". It must be read
// whole as 83.5 s, with size 10 kB, in a single call.
TEST_F(StubProgress, ValueCutBetweenTwoPiecesIsReadWhole)
{
    Stub("printf 'size=      10kB time=00:01:2'; sleep 0.2; printf '3.50 bitrate=   1.0kbits/s speed=10x\\r'");
    EXPECT_TRUE(Convert());
    EXPECT_EQ(calls, (std::vector<std::pair<double, int64_t>>{{83.5, 10}}));
}

TEST_F(StubProgress, FastConversionReportsItsEnd)
{
    // Everything at once, the final status line followed by the summary,
    // or last of all without a line break.
    const struct {
        const char* name;
        const char* body;
        bool ok;
        std::pair<double, int64_t> last;
    } cases[] = {
        {"summary after the final status",
         "printf 'size=  10kB time=00:00:01.00\\rsize=  20kB time=00:00:02.00\\r"
         "size=  30kB time=00:00:03.00 bitrate=80.0kbits/s\\nvideo:25kB audio:4kB muxing overhead: 1%%\\n'",
         true,
         {3, 30}},
        {"final status without a line break",
         "printf 'size=  10kB time=00:00:01.00\\r'; sleep 0.1; printf 'size=  30kB time=00:00:03.00'",
         true,
         {3, 30}},
        {"failed: an unfinished last line is not read",
         "printf 'size=  10kB time=00:00:01.00\\r'; sleep 0.1; printf 'size=  30kB time=00:00:03.00'; exit 1",
         false,
         {1, 10}},
    };
    // Each case rewrites the stub and clears calls, so the last call checked belongs to that case
    // alone. A failed run keeps the last status ended by '\r', time 1 with 10 kB.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        Stub(c.body);
        EXPECT_EQ(Convert(), c.ok);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), c.last);
    }
}

using ConverterLifetime = StubConverter;

// Starts the run helper on a stub that records its pid and then execs a 60 s sleep. It waits up to
// 10 s for that pid, kills the helper with SIGKILL, and then allows 5 s for the converter to go
// too.
TEST_F(ConverterLifetime, EndsWhenTheProgramIsKilled)
{
    const std::string pid_file = Path("pid");
    const std::string stub = Stub("echo $$ > '" + pid_file + "'\nexec sleep 60");

    QProcess program;
    program.start(ENGINE_RUN_HELPER, {QString::fromStdString(stub)});
    ASSERT_TRUE(program.waitForStarted(5000));
    std::string pid;
    QElapsedTimer clock;
    clock.start();
    while ((pid = ReadPid(pid_file)).empty() && clock.elapsed() < 10000)
        QThread::msleep(10);
    ASSERT_FALSE(pid.empty()) << "the converter never started";
    ASSERT_FALSE(ProcessGone(pid));

    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished(5000);
    clock.restart();
    while (!ProcessGone(pid) && clock.elapsed() < 5000)
        QThread::msleep(10);
    const bool gone = ProcessGone(pid);
    // Ends a converter that outlived the helper, so a 60 s sleeper is not left running after the
    // failed test.
    if (!gone)
        ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    EXPECT_TRUE(gone) << "converter " << pid << " outlived the program";
}

} // namespace
