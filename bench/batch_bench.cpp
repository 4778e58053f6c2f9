// A batch of 10 generated files (5 s for video, 60 s for audio) converted
// through the main window (offscreen), each output checked as the batch
// checks it, against the same
// argument lists run directly with QProcess, and the event
// loop's longest stall during the window's batches, seen by a 10 ms timer.
// Prints the ratio and the stall with their targets, once for a video format
// whose encoder keeps every core busy and once for an audio format. Floors
// measured in the same run: an idle event loop's longest stall, and that of
// a bare event loop while the same converter runs go on.

#include "Ffmpeg_Converter.h"
#include "Gui_Controls_Theme.h"
#include "Gui_Msg_Form.h"
#include "Main_Form.h"
#include "Main_Form_Batch_Rules.h"
#include "Output_Form.h"
#include "os_utils.h"
#include "bench_utils.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kFiles = 10;
constexpr int kVideoClipSeconds = 5;
constexpr int kAudioClipSeconds = 60;
constexpr int kRounds = 9;
constexpr double kRatioTarget = 1.05;
constexpr double kStallTargetMs = 100;
constexpr int kIdleFloorMs = 5000;

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window reads and writes its settings: in a folder of its own.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 0;
    }
    bench::UseHome(home.path());
    const std::string root = home.path().toStdString() + "/";

    QApplication app(argc, argv);
    Theme_Init();
    // Nothing reaches the desktop but the deletion of temporary files.
    SetDesktopHandler([](const desktop_action& action) {
        if (action.verb == desktop_verb::remove || action.verb == desktop_verb::trash)
            return Desktop_DefaultAction(action);
        return true;
    });
    // "Convert them again?" Yes; any other box is closed.
    SetMsgHandler([](const msg_question& q) {
        return q.default_id == msg_no ? msg_reply::Press(msg_yes) : msg_reply::Close();
    });

    const std::string in = root + "in/";
    const std::string out_window = root + "window/";
    const std::string out_direct = root + "direct/";
    for (const std::string& folder : {in, out_window, out_direct})
        Folder_Force(folder);
    std::printf("converter: %s\n", Ffmpeg_ExePath.c_str());

    // Clips with a tone, in a few kinds: 5 s for the video format, 60 s for
    // the audio one, whose encoder is so fast that shorter clips would
    // measure the starting of processes rather than the program.
    const auto make_clips = [&](int seconds, QStringList& inputs) {
        std::vector<QStringList> commands;
        for (int i = 0; i < kFiles; ++i) {
            const std::string file =
                in + std::to_string(seconds) + "s_clip_" + std::to_string(i) + (i % 2 ? ".mkv" : ".avi");
            commands.push_back(ClipCommand(FromLocal(file), seconds, "320x240", 300 + 50 * i,
                                           {"-c:v", "mpeg4", "-q:v", "4", "-c:a", "libmp3lame", "-shortest"}));
            inputs << FromLocal(file);
        }
        return Generate(commands);
    };
    struct pass {
        int32_t preset_id;
        int clip_seconds;
        QStringList inputs;
    };
    std::vector<pass> passes = {{0, kVideoClipSeconds, {}}, {15, kAudioClipSeconds, {}}};
    for (pass& p : passes) {
        if (!make_clips(p.clip_seconds, p.inputs)) {
            std::printf("media generation failed; nothing measured\n");
            return 0;
        }
    }

    TfrmMain window;
    window.resize(1059, 569);
    window.show();
    window.MainForm_Start();
    window.Settings->SetAutoExplore(false);
    window.Settings->SetPlaySound(false);
    window.Settings->SetLastOutputFolder(out_window);
    int32_t profile = 0;
    window.OutputLauncher = [&](output_format_rec& rec) {
        rec.output_folder = out_window;
        rec.naming_policy = NAMING_OVERWRITE;
        rec.profile_index = profile;
        rec.started = true;
        return true;
    };
    const QString exe = FromLocal(Ffmpeg_ExePath);

    // What the machine itself allows: an idle event loop's longest stall.
    {
        StallMeter idle;
        QEventLoop loop;
        QTimer::singleShot(kIdleFloorMs, &loop, &QEventLoop::quit);
        idle.Start();
        loop.exec();
        idle.Stop();
        std::printf("idle event loop for %d s: longest stall %.1f ms (%s)\n", kIdleFloorMs / 1000, idle.Longest() * 1e3,
                    idle.Over(kStallTargetMs / 1e3).c_str());
    }

    // A video format whose encoder keeps every core busy, and an audio one
    // that leaves the machine mostly idle.
    for (const pass& p : passes) {
        window.ClearAll();
        window.AddFiles(p.inputs);
        if (window.Files->Count() != kFiles) {
            std::printf("only %d of %d files could be opened; nothing measured\n", window.Files->Count(), kFiles);
            return 0;
        }
        profile = window.Profiles->IndexOfProfile(p.preset_id, "", false);
        const profile_rec& chosen = window.Profiles->GetItem(profile)->rec;

        // The argument lists the window's batch gives the converter, writing
        // into the direct side's folder instead.
        std::vector<QStringList> direct_args;
        for (int32_t i = 0; i < kFiles; ++i) {
            ffmpeg_handle job = Ffmpeg_JobNew();
            FillJob(job, *window.Files->Item(i), chosen,
                    out_direct + "clip_" + std::to_string(i) + "." + chosen.preset.file_ext, nullptr);
            const ffmpeg_args args = Ffmpeg_BuildArguments(job);
            if (i == 0)
                std::printf("\n%s: %s\n", Profile_Caption(chosen).c_str(), args.text.c_str());
            direct_args.push_back(ToArguments(args.args));
            Ffmpeg_JobFree(job);
        }

        auto run_window = [&] {
            const auto t = Clock::now();
            window.actConvert->trigger();
            const double s = Seconds(t);
            if (window.FilesDone != kFiles)
                std::fprintf(stderr, "the window converted %d of %d files\n", window.FilesDone, kFiles);
            return s;
        };
        auto run_direct = [&] {
            const auto t = Clock::now();
            for (const QStringList& args : direct_args)
                if (!RunDirect(exe, args))
                    std::fprintf(stderr, "direct conversion failed\n");
            return Seconds(t);
        };
        // The floor of the stall: a bare event loop with nothing but the
        // same converter runs, each started when the last one ends.
        auto run_floor = [&](StallMeter& meter) {
            QEventLoop loop;
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.setStandardInputFile(QProcess::nullDevice());
            size_t next = 0;
            const auto start_next = [&] {
                if (next == direct_args.size()) {
                    loop.quit();
                    return;
                }
                process.start(exe, direct_args[next++]);
            };
            QObject::connect(&process, &QProcess::readyRead, [&] { process.readAll(); });
            QObject::connect(&process, &QProcess::finished, &loop, [&] { start_next(); }, Qt::QueuedConnection);
            meter.Start();
            start_next();
            loop.exec();
            meter.Stop();
        };

        // One warm-up each, then rounds whose leading side alternates.
        run_window();
        run_direct();
        StallMeter stall, floor;
        std::vector<double> window_times, direct_times;
        for (int r = 0; r < kRounds; ++r) {
            if (r % 2 == 0) {
                stall.Start();
                window_times.push_back(run_window());
                stall.Stop();
                direct_times.push_back(run_direct());
            } else {
                direct_times.push_back(run_direct());
                stall.Start();
                window_times.push_back(run_window());
                stall.Stop();
            }
            run_floor(floor);
        }

        const double w = Median(window_times);
        const double d = Median(direct_times);
        std::printf("batch of %d files of %d s: window %.3f s, direct %.3f s, ratio %.3f (target <= %.2f)\n",
                    kFiles, p.clip_seconds, w, d, w / d, kRatioTarget);
        std::printf("  longest event-loop stall during the window's batches: %.1f ms (target <= %.0f ms; %s)\n",
                    stall.Longest() * 1e3, kStallTargetMs, stall.Over(kStallTargetMs / 1e3).c_str());
        std::printf("  floor: a bare event loop's longest stall during the same converter runs: %.1f ms (%s)\n",
                    floor.Longest() * 1e3, floor.Over(kStallTargetMs / 1e3).c_str());
        std::fflush(stdout);
    }
    SetMsgHandler(nullptr);
    SetDesktopHandler(nullptr);
    return 0;
}
