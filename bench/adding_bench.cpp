// Adding generated 2-s clips to the main window (offscreen), whose probes run
// several at once, next to `xargs -P N ffmpeg -i` over the same files, N the
// same number of probes at once, in the same run, in turns: 120 H.264 MP4s,
// whose stream lines name their field order, and 120 MPEG-4 Part 2 AVIs
// (DivX and Xvid), whose first frame the probe decodes for it. Before each
// side's run the first 20 clips are in the file cache and the others are
// not. Targets: the window at most 1.1 times xargs for the MP4s and 1.3
// times for the AVIs. The floor of probing one file after another is
// printed too.
#include "Gui_Controls_Theme.h"
#include "Gui_Msg_Form.h"
#include "Main_Form.h"
#include "Main_Form_List_Rows.h"
#include "bench_utils.h"
#include "os_utils.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace bench;

namespace {

constexpr int kFiles = 120;
constexpr int kCached = 20;
constexpr int kRounds = 3;

// A set of clips to add, and the most its adding may cost against xargs.
struct clip_set {
    const char* what;
    const char* ext;
    QStringList codecs; // of clip i, "%1" standing for DIVX or XVID
    double target;
};

const clip_set kSets[] = {
    {"H.264 MP4s", "mp4", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest"}, 1.1},
    {"MPEG-4 AVIs (DivX, Xvid)", "avi", {"-c:v", "mpeg4", "-vtag", "%1", "-c:a", "libmp3lame", "-shortest"}, 1.3},
};

// The first clips read into the file cache, the others dropped from it.
void PrepareCache(const QStringList& names)
{
    for (int i = 0; i < names.size(); ++i) {
        const int fd = ::open(names[i].toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (i < kCached) {
            char buffer[65536];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        } else {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        }
        ::close(fd);
    }
}

// `xargs -0 -P width -n 1 ffmpeg -hide_banner -i` over the names.
double RunXargs(const QStringList& names, int width)
{
    QProcess xargs;
    xargs.setProcessChannelMode(QProcess::MergedChannels);
    xargs.start("xargs", {"-0", "-P", QString::number(width), "-n", "1", FromLocal(Ffmpeg_ExePath), "-hide_banner",
                          "-i"});
    if (!xargs.waitForStarted(-1))
        return -1;
    const auto t = Clock::now();
    QByteArray list;
    for (const QString& name : names)
        list += name.toLocal8Bit() + '\0';
    xargs.write(list);
    xargs.closeWriteChannel();
    // The probes' reports are read as they come, as the window reads them.
    while (xargs.state() != QProcess::NotRunning) {
        xargs.waitForReadyRead(-1);
        xargs.readAll();
    }
    return Seconds(t);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 0;
    }
    bench::UseHome(home.path());
    const std::string root = home.path().toStdString() + "/";

    QApplication app(argc, argv);
    Theme_Init();
    SetDesktopHandler([](const desktop_action&) { return true; });
    SetMsgHandler([](const msg_question&) { return msg_reply::Close(); });

    const std::string in = root + "in/";
    Folder_Force(in);
    std::vector<QStringList> commands;
    std::vector<QStringList> sets;
    for (const clip_set& set : kSets) {
        QStringList names;
        for (int i = 0; i < kFiles; ++i) {
            const QString file = FromLocal(in) + QString("%1_%2.%3").arg(set.ext).arg(i, 3, 10, QChar('0')).arg(set.ext);
            QStringList codecs = set.codecs;
            codecs.replaceInStrings("%1", i % 2 == 0 ? "XVID" : "DIVX");
            commands.push_back(ClipCommand(file, 2, "640x360", 200 + i, codecs));
            names << file;
        }
        sets.push_back(names);
    }
    if (!Generate(commands)) {
        std::printf("media generation failed; nothing measured\n");
        return 0;
    }
    std::printf("converter: %s\n", Ffmpeg_ExePath.c_str());

    TfrmMain window;
    window.resize(1059, 569);
    window.show();
    window.MainForm_Start();
    const int width = ProbesAtOnce();

    for (size_t k = 0; k < sets.size(); ++k) {
        const clip_set& set = kSets[k];
        const QStringList& names = sets[k];
        auto run_window = [&] {
            window.ClearAll();
            PrepareCache(names);
            const auto t = Clock::now();
            window.AddFiles(names);
            const double s = Seconds(t);
            if (window.Files->Count() != kFiles)
                std::fprintf(stderr, "the window listed %d of %d files\n", window.Files->Count(), kFiles);
            return s;
        };
        auto run_xargs = [&](int n) {
            PrepareCache(names);
            return RunXargs(names, n);
        };

        run_window();
        run_xargs(width);
        std::vector<double> window_times, xargs_times;
        for (int r = 0; r < kRounds; ++r) {
            if (r % 2 == 0) {
                window_times.push_back(run_window());
                xargs_times.push_back(run_xargs(width));
            } else {
                xargs_times.push_back(run_xargs(width));
                window_times.push_back(run_window());
            }
        }
        const double sequential = run_xargs(1);
        const double w = Median(window_times);
        const double x = Median(xargs_times);
        std::printf("adding %d %s of 2 s (%d of them in the file cache): window %.2f s, xargs -P %d ffmpeg -i "
                    "%.2f s, ratio %.2f (target <= %.1f)\n",
                    kFiles, set.what, kCached, w, width, x, w / x, set.target);
        std::printf("  floor of one probe after another (xargs -P 1): %.2f s, %.1f ms a file\n", sequential,
                    sequential * 1000 / kFiles);
    }
    window.MainForm_Shutdown();
    SetMsgHandler(nullptr);
    SetDesktopHandler(nullptr);
    return 0;
}
