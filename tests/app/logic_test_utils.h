// Helpers of the tests of the window rules: a temporary home, files and
// links in a temporary folder, a stand-in converter, clips and recordings
// made with the real converter, and jobs that free themselves.
#pragma once

#include "Ffmpeg_Converter.h"
#include "engine/engine_fixture.h"
#include "foundation/env_guard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace logic_test {

// A temporary folder as HOME and XDG_CONFIG_HOME for the length of a test,
// so that nothing outside it is read or written.
class TempHome {
public:
    TempHome() : home_("HOME", Path()), config_("XDG_CONFIG_HOME", Path() + "/.config") {}

    std::string Path() const { return dir_.path().toStdString(); }
    std::string ConfigFile() const { return Path() + "/.config/Zoravi/config.xml"; }

private:
    QTemporaryDir dir_;
    EnvGuard home_;
    EnvGuard config_;
};

inline void WriteFile(const std::string& path, const std::string& data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A job that frees itself.
struct job_deleter {
    void operator()(ffmpeg_rec* job) const { Ffmpeg_JobFree(job); }
};
using Job = std::unique_ptr<ffmpeg_rec, job_deleter>;

// What a stand-in converter's probe prints for a 10-second clip of MPEG-4
// video (640 x 480, 25 fps) and MP3 audio (44100 Hz, stereo).
inline const std::string kProbeVideoClip =
    "printf \"Input #0, avi, from '%s':\\n\" \"$2\" >&2\n"
    "echo '  Duration: 00:00:10.00, start: 0.000000, bitrate: 500 kb/s' >&2\n"
    "echo '  Stream #0:0: Video: mpeg4 (Simple Profile) (XVID / 0x44495658), yuv420p(progressive), 640x480 "
    "[SAR 1:1 DAR 4:3], 25 fps, 25 tbr, 25 tbn' >&2\n"
    "echo '  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s' >&2\n";

// A shell script as the converter for the length of a test.
using engine_fixture::ScriptConverter;

// A converter that answers every probe with the 10-second video clip and
// fails every conversion.
class StubConverter : public ScriptConverter {
public:
    StubConverter()
        : ScriptConverter([](const std::string&) { return engine_fixture::kProbeAsReport + kProbeVideoClip + "exit 1\n"; })
    {
    }
};

// The processes whose command line mentions `text`, this one aside.
inline std::vector<pid_t> ProcessesMentioning(const std::string& text)
{
    std::vector<pid_t> found;
    QDirIterator it("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        bool number = false;
        const pid_t pid = it.next().section('/', -1).toInt(&number);
        if (!number || pid == ::getpid())
            continue;
        std::string cmdline = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline.find(text) != std::string::npos)
            found.push_back(pid);
    }
    return found;
}

// The processes mentioning `text` that are still there after a short
// grace. A stand-in script killed just as it starts a command leaves, for a
// moment, a copy of itself that is about to become that command; a converter
// that was not ended stays far longer (the stand-ins sleep a second and more).
inline std::vector<pid_t> ProcessesLeft(const std::string& text, int grace_ms = 300)
{
    std::vector<pid_t> found = ProcessesMentioning(text);
    for (int waited = 0; !found.empty() && waited < grace_ms; waited += 10) {
        QThread::msleep(10);
        found = ProcessesMentioning(text);
    }
    return found;
}

// Options and their values in a converter argument list.
using engine_fixture::Has;
using engine_fixture::ValueOf;

struct tool_result {
    bool ok = false;
    std::string out;
    std::string err;
};

inline tool_result RunTool(const QString& program, const QStringList& args)
{
    tool_result result;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(-1))
        return result;
    process.waitForFinished(-1);
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

// Runs the real converter with each argument list, several at a time;
// fails the test when any of them fails or takes over 30 s.
inline void MakeClips(const std::vector<QStringList>& commands)
{
    const int width = std::max(2, QThread::idealThreadCount());
    size_t next = 0;
    std::vector<std::unique_ptr<QProcess>> running;
    std::string failures;
    while (next < commands.size() || !running.empty()) {
        while (next < commands.size() && static_cast<int>(running.size()) < width) {
            auto maker = std::make_unique<QProcess>();
            maker->setProcessChannelMode(QProcess::MergedChannels);
            maker->setStandardInputFile(QProcess::nullDevice());
            maker->start("ffmpeg", commands[next++]);
            running.push_back(std::move(maker));
        }
        const std::unique_ptr<QProcess> maker = std::move(running.front());
        running.erase(running.begin());
        // A converter that hangs fails the test rather than holding it.
        if (!maker->waitForFinished(30000) || maker->exitStatus() != QProcess::NormalExit || maker->exitCode() != 0)
            failures += maker->arguments().join(' ').toStdString() + ": " + maker->readAll().toStdString() + "\n";
    }
    ASSERT_TRUE(failures.empty()) << failures;
}

// What ffprobe finds in a file: its length and its streams.
struct probed {
    double duration = 0;
    int video_streams = 0;
    int audio_streams = 0;
};

inline probed Probe(const std::string& path)
{
    probed p;
    const tool_result r = RunTool("ffprobe", {"-v", "error", "-show_entries", "format=duration:stream=codec_type",
                                              "-of", "default=nw=1", QString::fromStdString(path)});
    EXPECT_TRUE(r.ok) << r.err;
    std::smatch m;
    // QString reads the number without the locale.
    if (std::regex_search(r.out, m, std::regex("duration=([0-9.]+)")))
        p.duration = QString::fromStdString(m[1].str()).toDouble();
    const std::regex type("codec_type=(\\w+)");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), type), end; it != end; ++it) {
        if ((*it)[1] == "video")
            ++p.video_streams;
        if ((*it)[1] == "audio")
            ++p.audio_streams;
    }
    return p;
}

// The mean volume in dB, read with the volumedetect filter; none when the
// file cannot be read.
inline std::optional<double> MeanVolume(const std::string& path)
{
    const tool_result r = RunTool("ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(path), "-af",
                                             "volumedetect", "-f", "null", "-"});
    std::smatch m;
    if (r.ok && std::regex_search(r.err, m, std::regex("mean_volume: (-?[0-9.]+) dB")))
        return QString::fromStdString(m[1].str()).toDouble();
    return std::nullopt;
}

// `seconds` of test picture (320 x 240, 25 fps) and/or a sine tone made by
// the real converter into `path`; `extra` goes just before the path (a codec
// named there wins over the one named before it). Fails the test when it
// cannot.
inline void MakeClip(const std::string& path, double seconds, bool video, bool audio, const QStringList& extra = {})
{
    QStringList args{"-y", "-v", "error"};
    const QString length = QString::number(seconds);
    if (video)
        args << "-f" << "lavfi" << "-i" << "testsrc=size=320x240:rate=25:duration=" + length;
    if (audio)
        args << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=44100:duration=" + length;
    if (video)
        args << "-c:v" << "libx264" << "-pix_fmt" << "yuv420p";
    if (audio)
        args << "-c:a" << "aac" << "-ac" << "2";
    args << extra << QString::fromStdString(path);
    const tool_result r = RunTool("ffmpeg", args);
    ASSERT_TRUE(r.ok) << r.err;
}

// A recording written to a pipe, as browsers and screen recorders write
// them, so that the converter's report gives no length: `seconds` of test
// picture (160 x 120, 25 fps) and tone, encoded by `codecs` (the format
// included), into `path`. The length is in the sources, since a muxer told
// the length by -t writes it even into a pipe. Fails the test and returns
// false when it cannot.
inline bool MakePipedRecording(const std::string& path, double seconds, const QStringList& codecs)
{
    const QString length = QString::number(seconds);
    const tool_result r = RunTool(
        "ffmpeg", QStringList{"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=" + length,
                              "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + length}
                      << codecs << "pipe:1");
    EXPECT_TRUE(r.ok) << r.err;
    if (!r.ok)
        return false;
    WriteFile(path, r.out);
    const tool_result report = RunTool("ffmpeg", {"-hide_banner", "-i", QString::fromStdString(path)});
    const size_t no_length = report.err.find("Duration: N/A");
    EXPECT_NE(no_length, std::string::npos) << report.err;
    return no_length != std::string::npos;
}

} // namespace logic_test
