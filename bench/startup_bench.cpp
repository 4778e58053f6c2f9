// The main window's start-up and responsiveness.
//
// Start-up: the time from starting the program as a child process to the
// line it prints once the main window's first paint is done, next to a plain
// Qt program showing the same content (tool bar, list with its header,
// bottom row with the link) from stock widgets, in the same run. An empty
// QMainWindow of the same size is timed for reference: no window with text
// and glyphs gets near it. All start the same way (offscreen, the same
// temporary HOME), in turns, each leading a round in turn; medians. Target:
// at most 1.3 times the plain window. The children also report marks along
// their start, shown as where the time goes.
//
// Responsiveness: the gaps of a 10 ms timer while 20 generated clips are
// added to the main window and probed by the converter (AddFiles). Target:
// the longest gap at most 100 ms. For reference in the same run: the same
// timer in an idle event loop, and while the engine alone probes the same
// clips with an idle hook that only pumps events.
#include "Ffmpeg_Converter.h"
#include "bench_utils.h"
#include "Gui_Controls_Theme.h"
#include "Input_File_List.h"
#include "Main_Form.h"
#include "Zoravi_Application.h"
#include "os_utils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kStartRounds = 15;
constexpr double kStartTarget = 1.3;
constexpr int kClips = 20;
constexpr int kAddRounds = 5;
constexpr double kStallTarget = 0.100;
// A child that has not painted by then hangs (a message box, say).
constexpr int kChildTimeoutMs = 30000;

double Max(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

double Min(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// ---------------------------------------------------------------------------
// Start-up

struct child_run {
    double seconds = -1; // start to the arrival of the first-paint line; -1 failed
    QStringList words;   // "first-paint", width, height, note, marks
    std::map<QString, double> marks; // seconds after the start
};

child_run RunChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    child_run run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto start = Clock::now();
    process.start(QIODevice::ReadOnly);
    QElapsedTimer waited;
    waited.start();
    while (!process.canReadLine() && waited.elapsed() < kChildTimeoutMs)
        if (!process.waitForReadyRead(kChildTimeoutMs - static_cast<int>(waited.elapsed())))
            break;
    const auto painted = Clock::now();
    if (process.canReadLine()) {
        run.words = QString::fromUtf8(process.readLine()).simplified().split(QLatin1Char(' '));
        if (run.words.size() >= 4 && run.words[0] == QLatin1String("first-paint"))
            run.seconds = Seconds(start, painted);
        const long long from = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        for (qsizetype i = 4; i < run.words.size(); ++i) {
            const QStringList pair = run.words[i].split(QLatin1Char('='));
            if (pair.size() == 2)
                run.marks[pair[0]] = static_cast<double>(pair[1].toLongLong() - from) * 1e-9;
        }
    }
    if (!process.waitForFinished(kChildTimeoutMs)) {
        process.kill();
        process.waitForFinished(-1);
        run.seconds = -1;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        run.seconds = -1;
    if (run.seconds < 0)
        std::fprintf(stderr, "%s: no first paint reported (%s)\n", qPrintable(program),
                     qPrintable(process.errorString()));
    return run;
}

// The runs of one child program.
struct child_side {
    QString program;
    QStringList arguments;
    std::vector<child_run> runs;

    bool Run(const QProcessEnvironment& environment)
    {
        child_run run = RunChild(program, arguments, environment);
        if (run.seconds < 0)
            return false;
        runs.push_back(std::move(run));
        return true;
    }
    std::vector<double> Times() const
    {
        std::vector<double> times;
        for (const child_run& r : runs)
            times.push_back(r.seconds);
        return times;
    }
    // "name 1.2, ..." with each mark's median in ms, in the order they came.
    QString Marks() const
    {
        QStringList parts;
        for (qsizetype i = 4; i < runs.front().words.size(); ++i) {
            const QString name = runs.front().words[i].section(QLatin1Char('='), 0, 0);
            std::vector<double> at;
            for (const child_run& r : runs)
                if (r.marks.count(name))
                    at.push_back(r.marks.at(name));
            parts << QStringLiteral("%1 %2").arg(name).arg(Median(at) * 1e3, 0, 'f', 1);
        }
        parts << QStringLiteral("line read %1").arg(Median(Times()) * 1e3, 0, 'f', 1);
        return parts.join(QStringLiteral(", "));
    }
};

bool MeasureStartup(const QString& folder, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));

    child_side program{folder + QStringLiteral("/startup_bench_zoravi"), {}, {}};
    // Warm-up: disk caches, the settings file written at the first end, and
    // the window size that the other programs copy.
    if (!program.Run(environment))
        return false;
    const QStringList size{program.runs[0].words[1], program.runs[0].words[2]};
    program.runs.clear();
    child_side plain{folder + QStringLiteral("/startup_bench_plain"), size, {}};
    child_side bare{folder + QStringLiteral("/startup_bench_bare"), size, {}};
    if (!plain.Run(environment) || !bare.Run(environment))
        return false;
    plain.runs.clear();
    bare.runs.clear();

    std::vector<double> ratios;
    QStringList notes;
    for (int round = 0; round < kStartRounds; ++round) {
        std::vector<child_side*> order{&program, &plain, &bare};
        std::rotate(order.begin(), order.begin() + round % 3, order.end());
        for (child_side* side : order)
            if (!side->Run(environment))
                return false;
        ratios.push_back(program.runs.back().seconds / plain.runs.back().seconds);
        const QString note = program.runs.back().words.value(3);
        if (!notes.contains(note))
            notes << note;
    }
    const double p = Median(program.Times()), f = Median(plain.Times()), b = Median(bare.Times());
    const double ratio = p / f;
    std::printf("start-up to first paint (%s x %s, offscreen, %d runs each, medians): program %.1f ms, plain Qt "
                "window of the same content %.1f ms, ratio %.2f (target <= %.2f): %s\n",
                qPrintable(size[0]), qPrintable(size[1]), kStartRounds, p * 1e3, f * 1e3, ratio, kStartTarget,
                Verdict(ratio <= kStartTarget));
    std::printf("  fastest: program %.1f ms, plain %.1f ms; slowest: program %.1f ms, plain %.1f ms; median of the "
                "rounds' ratios %.2f\n",
                Min(program.Times()) * 1e3, Min(plain.Times()) * 1e3, Max(program.Times()) * 1e3,
                Max(plain.Times()) * 1e3, Median(ratios));
    std::printf("  for reference, an empty QMainWindow: %.1f ms; the program's ratio to it %.2f, the plain "
                "window's %.2f\n",
                b * 1e3, p / b, f / b);
    std::printf("  where the time goes (ms after the child was started): program: %s (start before the first "
                "paint: %s)\n",
                qPrintable(program.Marks()), qPrintable(notes.join(QLatin1Char('/'))));
    std::printf("                                                        plain: %s\n", qPrintable(plain.Marks()));
    std::printf("                                                        empty: %s\n", qPrintable(bare.Marks()));
    std::fflush(stdout);
    return true;
}

// ---------------------------------------------------------------------------
// Adding files

// Short clips with video and sound in a few containers, and sound alone.
bool MakeClips(const QString& folder, QStringList& names)
{
    struct kind {
        const char* extension;
        const char* video; // nullptr: sound alone
        const char* audio;
    };
    const kind kinds[] = {{"mp4", "libx264", "aac"}, {"mkv", "mpeg4", "libvorbis"}, {"avi", "mpeg4", "libmp3lame"},
                          {"mov", "mpeg4", "aac"},   {"mp3", nullptr, "libmp3lame"}, {"wav", nullptr, "pcm_s16le"},
                          {"ogg", nullptr, "libvorbis"}};
    std::vector<QStringList> commands;
    for (int i = 0; i < kClips; ++i) {
        const kind& k = kinds[i % std::size(kinds)];
        const QString name =
            folder + QStringLiteral("/clip %1.%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(QLatin1String(k.extension));
        QStringList codecs;
        if (k.video) {
            codecs << "-c:v" << k.video;
            if (std::string(k.video) == "libx264")
                codecs << "-preset" << "ultrafast";
        }
        codecs << "-c:a" << k.audio << "-shortest";
        commands.push_back(ClipCommand(name, 3, k.video ? "320x240" : "", 220 + 30 * i, codecs));
        names << name;
    }
    return Generate(commands);
}

// Runs `work` from the event loop with the meter running from 50 ms before
// it to 50 ms after it; the seconds `work` took.
double Metered(StallMeter& meter, const std::function<void()>& work)
{
    QEventLoop loop;
    double seconds = 0;
    meter.Start();
    QTimer::singleShot(50, &loop, [&] {
        const auto from = Clock::now();
        work();
        seconds = Seconds(from);
        QTimer::singleShot(50, &loop, [&] {
            meter.Stop();
            loop.quit();
        });
    });
    loop.exec();
    return seconds;
}

struct add_run {
    double longest = 0, total = 0;
    std::vector<double> gaps;
    int added = 0;
    QString message; // the text of a message box that came up, if any
};

// One main window, started as the program starts it, then the clips added
// from the event loop with the timer running.
add_run AddClips(const QStringList& names)
{
    add_run run;
    TfrmMain window;
    window.show();
    QTimer::singleShot(0, &window, &TfrmMain::MainForm_Start);
    // Let the window settle after its start.
    {
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
    }

    // A failed clip would bring up the error box: answered, and reported.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&run] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            run.message = box->windowTitle();
            for (const QLabel* label : box->findChildren<QLabel*>())
                run.message += QStringLiteral(" | ") + label->text();
            box->close();
        }
    });
    watchdog.start(100);

    StallMeter meter;
    run.total = Metered(meter, [&] { window.AddFiles(names); });
    watchdog.stop();
    run.gaps = meter.gaps;
    run.longest = meter.Longest();
    run.added = window.Files ? window.Files->Count() : 0;
    window.MainForm_Shutdown();
    return run;
}

// The engine alone probing the clips, pumping events as the window's hook
// does; the longest gap.
double ProbeClips(const QStringList& names, int& added)
{
    const ffmpeg_idle_func saved = Ffmpeg_IdleHook;
    Ffmpeg_IdleHook = [] {
        QCoreApplication::processEvents();
        return true;
    };
    file_list files;
    StallMeter meter;
    Metered(meter, [&] {
        for (const QString& name : names) {
            files.AddFile(name.toStdString());
            QCoreApplication::processEvents();
        }
    });
    Ffmpeg_IdleHook = saved;
    added = files.Count();
    return meter.Longest();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

bool MeasureAdding(const QString& folder)
{
    QStringList names;
    if (!MakeClips(folder, names)) {
        std::printf("adding files: making the clips failed; nothing measured\n");
        return false;
    }
    std::vector<double> longest, totals, engine_longest, idle_longest, all_gaps;
    for (int round = 0; round < kAddRounds; ++round) {
        const add_run run = AddClips(names);
        if (run.added != kClips || !run.message.isEmpty()) {
            std::printf("adding files: %d of %d clips added%s%s\n", run.added, kClips,
                        run.message.isEmpty() ? "" : "; message box: ", qPrintable(run.message));
            return false;
        }
        longest.push_back(run.longest);
        totals.push_back(run.total);
        all_gaps.insert(all_gaps.end(), run.gaps.begin(), run.gaps.end());

        int probed = 0;
        engine_longest.push_back(ProbeClips(names, probed));
        if (probed != kClips) {
            std::printf("adding files: the engine alone probed %d of %d clips\n", probed, kClips);
            return false;
        }
        StallMeter idle;
        Metered(idle, [&] {
            QEventLoop wait;
            QTimer::singleShot(static_cast<int>(run.total * 1000), &wait, &QEventLoop::quit);
            wait.exec();
        });
        idle_longest.push_back(idle.Longest());
    }
    const double stall = Median(longest);
    std::printf("adding %d clips through the main window: longest event-loop stall %.1f ms (median of %d rounds; "
                "target <= %.0f ms): %s; total %.3f s\n",
                kClips, stall * 1e3, kAddRounds, kStallTarget * 1e3, Verdict(stall <= kStallTarget), Median(totals));
    QStringList each;
    for (double s : longest)
        each << QString::number(s * 1e3, 'f', 1);
    const auto over = std::count_if(all_gaps.begin(), all_gaps.end(), [](double g) { return g > kStallTarget; });
    std::printf("  each round's longest stall: %s ms; all gaps: median %.1f ms, 90th percentile %.1f ms, %lld of "
                "%zu over %.0f ms\n",
                qPrintable(each.join(QStringLiteral(", "))), Median(all_gaps) * 1e3, Percentile(all_gaps, 0.9) * 1e3,
                static_cast<long long>(over), all_gaps.size(), kStallTarget * 1e3);
    std::printf("  for reference, longest gap (median of rounds): the engine alone probing the same clips %.1f ms, "
                "an idle event loop %.1f ms\n",
                Median(engine_longest) * 1e3, Median(idle_longest) * 1e3);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Settings and caches go to a temporary home, for this process and the
    // children alike.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString children_home = home.path() + QStringLiteral("/children");
    const QString window_home = home.path() + QStringLiteral("/window");
    const QString clips = home.path() + QStringLiteral("/clips");
    for (const QString& folder : {children_home, window_home, clips})
        QDir().mkpath(folder);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::UseHome(window_home);

    ZoraviApplication app(argc, argv);
    // Nothing here acts on the desktop.
    SetDesktopHandler([](const desktop_action&) { return false; });
    Theme_Init();

    std::printf("converter: %s\n", Ffmpeg_ExePath.c_str());
    if (!MeasureStartup(QCoreApplication::applicationDirPath(), children_home))
        std::printf("start-up to first paint: a child failed; nothing measured\n");
    MeasureAdding(clips);
    return 0;
}
