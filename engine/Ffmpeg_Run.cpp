#include "Ffmpeg_Converter.h"

#include "os_utils.h"
#include "string_utils.h"

#include <stdexcept>

#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>

std::string Ffmpeg_DefaultExePath()
{
    std::string own = Folder_App() + "ffmpeg";
    if (File_IsExecutable(own))
        return own;
    std::string found = FindOnPath("ffmpeg");
    return found.empty() ? std::string("ffmpeg") : found;
}

std::string Ffmpeg_ExePath = Ffmpeg_DefaultExePath();

namespace {

constexpr qint64 kChunkSize = 2048;
constexpr int kWaitMs = 250;

QString FromLocal(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// The child's argv as bytes. A QString cannot hold a file name that is not
// valid UTF-8, so the child starts the converter itself from these, before
// QProcess would exec its own (re-encoded) copy of the same arguments.
struct raw_argv {
    std::vector<std::string> items;
    std::vector<char*> pointers;

    raw_argv(const std::string& exe, const std::vector<std::string>& args) : items{exe}
    {
        items.insert(items.end(), args.begin(), args.end());
        for (std::string& item : items)
            pointers.push_back(item.data());
        pointers.push_back(nullptr);
    }
};

} // namespace

bool Ffmpeg_Run(const std::string& exe, const std::vector<std::string>& args, ffmpeg_output_func on_output,
                void* user_data)
{
    QStringList arguments;
    arguments.reserve(static_cast<qsizetype>(args.size()));
    for (const std::string& a : args)
        arguments << FromLocal(a);

    raw_argv raw(exe, args);
    QProcess process;
    process.setProgram(FromLocal(exe));
    process.setArguments(arguments);
    // Runs in the child after the channels are set up; when exec fails
    // there, QProcess's own attempt fails the same way and reports it.
    process.setChildProcessModifier([&raw] { ::execvp(raw.pointers[0], raw.pointers.data()); });
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw std::runtime_error("Cannot start the converter \"" + exe + "\": " +
                                 process.errorString().toStdString());

    char buffer[kChunkSize];
    bool stopped = false;
    for (;;) {
        qint64 n = process.read(buffer, kChunkSize);
        if (n > 0) {
            if (on_output && !on_output(std::string_view(buffer, static_cast<size_t>(n)), user_data)) {
                stopped = true;
                break;
            }
            continue;
        }
        if (process.state() == QProcess::NotRunning)
            break; // ended, and everything it wrote has been handed on
        // Wakes on new data or on the child's end, else after the bound.
        process.waitForReadyRead(kWaitMs);
    }
    if (stopped && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
    }
    return !stopped && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Ffmpeg_CollectOutput(std::string_view chunk, void* user_data)
{
    static_cast<std::string*>(user_data)->append(chunk);
    return true;
}

bool Ffmpeg_ParseProgress(std::string_view chunk, void* user_data)
{
    double position = 0;
    size_t at = chunk.find("time=");
    if (at != std::string_view::npos)
        position = Ffmpeg_ParseClock(chunk.substr(at + 5, 11));

    int64_t size = 0;
    at = chunk.find("size=");
    if (at != std::string_view::npos) {
        std::string_view rest = chunk.substr(at + 5);
        // Newer converters print KiB.
        std::string_view unit = rest.find("kB") != std::string_view::npos ? "kB" : "KiB";
        size = ParseInt32(Ffmpeg_ValueBefore(unit, rest)).value_or(0);
    }

    const auto* callback = static_cast<const ffmpeg_progress_func*>(user_data);
    if (position > 0 && callback && *callback)
        return (*callback)(position, size);
    return true;
}

std::vector<std::string> Ffmpeg_ProbeArguments(const std::string& file)
{
    return {"-i", file};
}

bool Ffmpeg_Probe(const std::string& file, media_info& info)
{
    std::string report;
    // The converter ends with an error status when given no output file.
    Ffmpeg_Run(Ffmpeg_ExePath, Ffmpeg_ProbeArguments(file), Ffmpeg_CollectOutput, &report);
    return Ffmpeg_ParseReport(report, info);
}
