// What the benchmarks share: clocks and medians (bench_clock.h), running the
// converter directly, generating media, and a meter of the event loop's
// stalls.
#pragma once

#include "Ffmpeg_Converter.h"
#include "bench_clock.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

inline QString FromLocal(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// An argument list as QProcess takes it.
inline QStringList ToArguments(const std::vector<std::string>& args)
{
    QStringList list;
    for (const std::string& a : args)
        list << FromLocal(a);
    return list;
}

// The window reads and writes its settings and caches: all of it under
// `folder`, never in the home of whoever runs the benchmark.
inline void UseHome(const QString& folder)
{
    const auto set = [](const char* name, const QString& value) {
        setenv(name, value.toLocal8Bit().constData(), 1);
    };
    set("HOME", folder);
    set("XDG_CONFIG_HOME", folder + QStringLiteral("/.config"));
    set("XDG_CACHE_HOME", folder + QStringLiteral("/.cache"));
}

// The direct side: same program, same arguments, same channel setup as the
// engine, all output read, the end awaited.
inline bool RunDirect(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    const QByteArray all = process.readAll();
    if (output)
        *output = all;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The converter's arguments that make `path`: `seconds` of test picture of
// `size` at 25 fps (none when `size` is empty) and a sine tone of `tone_hz`
// at 44100 Hz, encoded with the output options `codecs`, as given.
inline QStringList ClipCommand(const QString& path, double seconds, const QString& size, int tone_hz,
                               const QStringList& codecs)
{
    const QString length = QString::number(seconds);
    QStringList c{"-hide_banner", "-loglevel", "error", "-y"};
    if (!size.isEmpty())
        c << "-f" << "lavfi" << "-i" << QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size, length);
    c << "-f" << "lavfi" << "-i"
      << QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(tone_hz).arg(length);
    return c << codecs << path;
}

// Runs the converter with each argument list, several at a time: generating
// the media is not what is measured.
inline bool Generate(const std::vector<QStringList>& commands)
{
    const int width = std::max(2, QThread::idealThreadCount());
    size_t next = 0;
    std::vector<QProcess*> running;
    bool ok = true;
    while (next < commands.size() || !running.empty()) {
        while (next < commands.size() && static_cast<int>(running.size()) < width) {
            auto* p = new QProcess;
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->setStandardInputFile(QProcess::nullDevice());
            p->start(FromLocal(Ffmpeg_ExePath), commands[next++]);
            running.push_back(p);
        }
        QProcess* p = running.front();
        running.erase(running.begin());
        p->waitForFinished(-1);
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            std::fprintf(stderr, "generation failed: %s\n", p->readAll().constData());
            ok = false;
        }
        delete p;
    }
    return ok;
}

// The gaps between the ticks of a 10 ms timer while it runs, from Start to
// Stop; the gaps of every span are kept.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        last_ = Clock::now();
        timer_.start();
    }
    void Stop()
    {
        Tick();
        timer_.stop();
    }
    // Seconds.
    double Longest() const { return gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()); }
    // "3 of 1200 gaps above 100 ms".
    std::string Over(double seconds) const
    {
        const auto over = std::count_if(gaps.begin(), gaps.end(), [seconds](double g) { return g > seconds; });
        return std::to_string(over) + " of " + std::to_string(gaps.size()) + " gaps above " +
               std::to_string(static_cast<int>(seconds * 1000)) + " ms";
    }

    std::vector<double> gaps; // seconds

private:
    void Tick()
    {
        const auto now = Clock::now();
        gaps.push_back(Seconds(last_, now));
        last_ = now;
    }

    QTimer timer_;
    Clock::time_point last_;
};

} // namespace bench
