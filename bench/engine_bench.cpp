// Wall time of the engine's probe and conversion against running the same
// converter command lines directly with QProcess, and of probing a recording
// without a length (read through for it) against the same recording with
// one. Prints the ratios; the media is generated into a temporary folder
// first.

#include "Ffmpeg_Converter.h"
#include "bench_utils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

using namespace bench;

namespace {

constexpr int kProbeFiles = 20;
constexpr int kConvertClips = 10;
constexpr int kProbeRounds = 9;
constexpr int kConvertRounds = 9;
constexpr int kRecordingSeconds = 60;
constexpr int kRecordingRounds = 9;

// Seconds of every run: [item][round].
struct side_times {
    std::vector<std::vector<double>> engine, direct;
};

// Runs each item once per side per round after one warm-up pass. The sides
// alternate item by item and the leading side swaps every round, so that
// cache and frequency drift fall on both alike.
template <typename Engine, typename Direct>
side_times Measure(size_t items, int rounds, Engine engine, Direct direct)
{
    for (size_t i = 0; i < items; ++i) {
        engine(i);
        direct(i);
    }
    side_times t;
    t.engine.assign(items, {});
    t.direct.assign(items, {});
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < items; ++i) {
            if ((r + i) % 2 == 0) {
                t.engine[i].push_back(engine(i));
                t.direct[i].push_back(direct(i));
            } else {
                t.direct[i].push_back(direct(i));
                t.engine[i].push_back(engine(i));
            }
        }
    return t;
}

// Headline: the sum over items of each item's median run, per side. Medians
// per item drop the odd slow run of the converter itself, which is noisier
// than anything the engine adds.
void Report(const char* name, const side_times& t, double target, const char* engine_side = "engine",
            const char* direct_side = "direct")
{
    double e = 0, d = 0, te = 0, td = 0, max_e = 0, max_d = 0;
    for (size_t i = 0; i < t.engine.size(); ++i) {
        e += Median(t.engine[i]);
        d += Median(t.direct[i]);
        for (double s : t.engine[i]) {
            te += s;
            max_e = std::max(max_e, s);
        }
        for (double s : t.direct[i]) {
            td += s;
            max_d = std::max(max_d, s);
        }
    }
    std::printf("%s: %s %.3f s, %s %.3f s, ratio %.3f (target <= %.2f)\n", name, engine_side, e, direct_side, d,
                e / d, target);
    // A stall in the engine's read loop would show as a slowest run far above the direct one.
    std::printf("  all runs: %s %.3f s, %s %.3f s, ratio %.3f; slowest run %s %.3f s, %s %.3f s\n", engine_side, te,
                direct_side, td, te / td, engine_side, max_e, direct_side, max_d);
    std::fflush(stdout);
}

// A browser-style recording (VP8/Opus WebM) written to a pipe, so that its
// report gives no length, and the same packets remuxed into a file, which
// then has one. False when either cannot be made.
bool MakeRecordings(const QString& exe, const std::string& without, const std::string& with)
{
    const QString seconds = QString::number(kRecordingSeconds);
    QProcess record;
    record.setStandardInputFile(QProcess::nullDevice());
    record.start(exe, {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                       "testsrc=size=320x240:rate=25:duration=" + seconds, "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=48000:duration=" + seconds, "-c:v", "libvpx", "-deadline",
                       "realtime", "-cpu-used", "8", "-b:v", "500k", "-c:a", "libopus", "-f", "webm", "pipe:1"});
    if (!record.waitForStarted(-1))
        return false;
    // The output pipe is drained while the recorder runs.
    QByteArray data;
    while (record.state() != QProcess::NotRunning) {
        record.waitForReadyRead(250);
        data += record.readAllStandardOutput();
    }
    data += record.readAllStandardOutput();
    QFile file(FromLocal(without));
    if (record.exitCode() != 0 || data.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(data) != data.size())
        return false;
    file.close();
    return RunDirect(exe, {"-hide_banner", "-loglevel", "error", "-y", "-i", FromLocal(without), "-c", "copy",
                           FromLocal(with)});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 0;
    }
    const std::string root = dir.path().toStdString() + "/";
    const QString exe = FromLocal(Ffmpeg_ExePath);
    std::printf("converter: %s\n", Ffmpeg_ExePath.c_str());

    // Probe inputs: short video+audio clips in a few containers, and audio only.
    std::vector<std::string> probe_files;
    std::vector<QStringList> commands;
    const char* const video_kinds[][3] = {
        {"mp4", "libx264", "aac"}, {"mkv", "libx264", "libvorbis"}, {"avi", "mpeg4", "libmp3lame"},
        {"webm", "libvpx", "libvorbis"}};
    const char* const audio_kinds[][2] = {{"wav", "pcm_s16le"}, {"mp3", "libmp3lame"}, {"ogg", "libvorbis"},
                                          {"flac", "flac"}};
    for (int i = 0; i < kProbeFiles; ++i) {
        std::string file;
        QString size; // none: sound alone
        QStringList codecs;
        if (i % 5 < 3) {
            const auto& k = video_kinds[i % 4];
            file = root + "probe_" + std::to_string(i) + "." + k[0];
            size = "320x240";
            codecs << "-c:v" << k[1] << "-c:a" << k[2] << "-shortest";
            if (std::string(k[1]) == "libx264")
                codecs << "-preset" << "ultrafast";
        } else {
            const auto& k = audio_kinds[i % 4];
            file = root + "probe_" + std::to_string(i) + "." + k[0];
            codecs << "-c:a" << k[1];
        }
        commands.push_back(ClipCommand(FromLocal(file), 1.5, size, 220 + 40 * i, codecs));
        probe_files.push_back(file);
    }

    // Conversion inputs: 1 s, 320x240, with a tone.
    std::vector<std::string> clips;
    for (int i = 0; i < kConvertClips; ++i) {
        std::string file = root + "clip_" + std::to_string(i) + ".mkv";
        commands.push_back(ClipCommand(FromLocal(file), 1, "320x240", 300 + 50 * i,
                                       {"-c:v", "mpeg4", "-q:v", "4", "-c:a", "pcm_s16le", "-shortest"}));
        clips.push_back(file);
    }
    if (!Generate(commands)) {
        std::printf("media generation failed; nothing measured\n");
        return 0;
    }

    // The direct side is the bare report a user would compare with; the
    // engine's probe decodes a first frame besides where the stream line
    // names no field order (the MPEG-4 files here).
    std::vector<QStringList> probe_args;
    int fields_reads = 0;
    for (const std::string& f : probe_files) {
        probe_args.push_back(ToArguments(Ffmpeg_ProbeArguments(f)));
        QByteArray out;
        RunDirect(exe, probe_args.back(), &out);
        media_info info;
        fields_reads += Ffmpeg_ParseReport(out.toStdString(), f, info) && Ffmpeg_NeedsFieldsRead(info) ? 1 : 0;
    }
    std::printf("probe files whose stream line names no field order (their first frame is read): %d of %zu\n",
                fields_reads, probe_files.size());

    auto probe_engine = [&](size_t i) {
        media_info info;
        auto t = Clock::now();
        const bool ok = Ffmpeg_Probe(probe_files[i], info);
        const double s = Seconds(t);
        if (!ok)
            std::fprintf(stderr, "probe failed: %s\n", probe_files[i].c_str());
        return s;
    };
    auto probe_direct = [&](size_t i) {
        QByteArray out;
        auto t = Clock::now();
        RunDirect(exe, probe_args[i], &out); // no output file: ends with an error status
        const double s = Seconds(t);
        if (!out.contains("  Duration: "))
            std::fprintf(stderr, "direct probe without a report: %s\n", probe_files[i].c_str());
        return s;
    };

    const side_times probe = Measure(probe_files.size(), kProbeRounds, probe_engine, probe_direct);
    Report("probe", probe, 1.10);

    // Conversion with factory row 0; both sides write the same output file.
    constexpr int32_t kRow = 0;
    ffmpeg_preset row;
    Ffmpeg_GetPreset(row, kRow);
    std::vector<ffmpeg_handle> jobs;
    std::vector<QStringList> convert_args;
    std::vector<std::string> outputs;
    for (int i = 0; i < kConvertClips; ++i) {
        ffmpeg_handle job = Ffmpeg_JobNew();
        Ffmpeg_SetPreset(job, kRow);
        Ffmpeg_SetInput(job, clips[i]);
        outputs.push_back(root + "out_" + std::to_string(i) + "." + row.file_ext);
        Ffmpeg_SetOutput(job, outputs.back());
        Ffmpeg_SetFormat(job, row.format);
        Ffmpeg_SetVideoCodec(job, row.video_codec);
        Ffmpeg_SetWidth(job, 320);
        Ffmpeg_SetHeight(job, 240);
        Ffmpeg_SetFrameRate(job, 25);
        Ffmpeg_SetVideoBitrate(job, -1);
        Ffmpeg_SetAudioCodec(job, row.audio_codec);
        Ffmpeg_SetSampleRate(job, 44100);
        Ffmpeg_SetChannels(job, 2);
        Ffmpeg_SetAudioBitrate(job, -1);
        convert_args.push_back(ToArguments(Ffmpeg_BuildArguments(job).args));
        jobs.push_back(job);
    }
    std::printf("convert arguments: %s\n", Ffmpeg_BuildArguments(jobs[0]).text.c_str());

    // The converter run as a batch makes it; the read-back of each output
    // runs beside the next conversion there, so it is timed on its own below.
    std::vector<ffmpeg_outcome> converted(jobs.size());
    auto convert_engine = [&](size_t i) {
        ffmpeg_outcome& outcome = converted[i];
        outcome = {};
        auto t = Clock::now();
        const bool ok = Ffmpeg_ConvertUnchecked(jobs[i], outcome);
        const double s = Seconds(t);
        if (!ok)
            std::fprintf(stderr, "engine conversion failed: %s\n", clips[i].c_str());
        return s;
    };
    auto convert_direct = [&](size_t i) {
        QByteArray out;
        auto t = Clock::now();
        const bool ok = RunDirect(exe, convert_args[i], &out);
        const double s = Seconds(t);
        if (!ok)
            std::fprintf(stderr, "direct conversion failed: %s\n%s\n", clips[i].c_str(), out.constData());
        return s;
    };

    const side_times convert = Measure(clips.size(), kConvertRounds, convert_engine, convert_direct);
    Report("convert", convert, 1.03);

    // The output check alone, per file: what a batch's last file adds, and
    // what Ffmpeg_Convert adds to a conversion made without a batch.
    std::vector<double> checks;
    for (int r = 0; r < kConvertRounds; ++r)
        for (size_t i = 0; i < jobs.size(); ++i) {
            ffmpeg_outcome outcome = converted[i];
            auto t = Clock::now();
            Ffmpeg_CheckOutput(outputs[i], true, true, outcome);
            checks.push_back(Seconds(t));
            if (!outcome.ok())
                std::fprintf(stderr, "output check failed: %s\n", outputs[i].c_str());
        }
    std::printf("output check of a converted file: median %.1f ms (beside the next conversion in a batch)\n",
                1000 * Median(checks));

    for (ffmpeg_handle job : jobs)
        Ffmpeg_JobFree(job);

    // Adding a recording without a length: the probe and the read through
    // it, next to the probe alone of the same packets with a length.
    const std::string without = root + "recording.webm";
    const std::string with = root + "recording_with_length.webm";
    if (!MakeRecordings(exe, without, with)) {
        std::printf("recording generation failed; no probe of a recording measured\n");
        return 0;
    }
    auto probe_recording = [&](const std::string& file, bool want_measured) {
        media_info info;
        auto t = Clock::now();
        const bool ok = Ffmpeg_Probe(file, info);
        const double s = Seconds(t);
        if (!ok || info.measured != want_measured || std::abs(info.duration - kRecordingSeconds) > 0.5)
            std::fprintf(stderr, "unexpected probe of %s: %.3f s, measured %d\n", file.c_str(), info.duration,
                         info.measured);
        return s;
    };
    const side_times recording =
        Measure(1, kRecordingRounds, [&](size_t) { return probe_recording(without, true); },
                [&](size_t) { return probe_recording(with, false); });
    Report("probe of a 60 s recording without a length", recording, 3.00, "measured", "with length");
    return 0;
}
