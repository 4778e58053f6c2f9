#include "Ffmpeg_Converter.h"

#include "os_utils.h"
#include "string_utils.h"

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>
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
ffmpeg_idle_func Ffmpeg_IdleHook;

namespace {

constexpr qint64 kChunkSize = 2048;
constexpr int kWaitMs = 250;
// With an idle hook the program waits no longer than this between two calls.
// The window is to be served at least every 50 ms, and reading, starting the
// next converter and what the hook itself runs come on top of the wait.
constexpr int kIdleWaitMs = 20;
// A line this long is no status line: dropped rather than kept growing.
constexpr size_t kMaxLine = 16384;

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

    // A copy: the hook may replace the global while it runs.
    const ffmpeg_idle_func idle = Ffmpeg_IdleHook;

    raw_argv raw(exe, args);
    const pid_t parent = ::getpid();
    QProcess process;
    process.setProgram(FromLocal(exe));
    process.setArguments(arguments);
    // Runs in the child after the channels are set up; when exec fails
    // there, QProcess's own attempt fails the same way and reports it.
    // The converter is killed when this program dies, also by a crash; if
    // it died before the request was made, the child ends at once.
    process.setChildProcessModifier([&raw, parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::execvp(raw.pointers[0], raw.pointers.data());
    });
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
        } else if (process.state() == QProcess::NotRunning) {
            break; // ended, and everything it wrote has been handed on
        } else {
            // Wakes on new data or on the child's end, else after the bound.
            process.waitForReadyRead(idle ? kIdleWaitMs : kWaitMs);
        }
        if (idle && !idle()) {
            stopped = true;
            break;
        }
    }
    if (stopped && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
    }
    // A stop that comes after the child has ended well (while a question was
    // open, say) does not undo its work: only the kill makes the run fail.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Ffmpeg_CollectOutput(std::string_view chunk, void* user_data)
{
    static_cast<std::string*>(user_data)->append(chunk);
    return true;
}

namespace {

// The last line of `lines` (complete lines, each ended by "\r" or "\n")
// that holds "time=", or an empty view.
std::string_view LastStatusLine(std::string_view lines)
{
    size_t end = lines.size();
    while (end > 0) {
        size_t begin = lines.find_last_of("\r\n", end - 1);
        begin = begin == std::string_view::npos ? 0 : begin + 1;
        std::string_view line = lines.substr(begin, end - begin);
        if (line.find("time=") != std::string_view::npos)
            return line;
        end = begin == 0 ? 0 : begin - 1;
    }
    return {};
}

} // namespace

bool Ffmpeg_ParseProgress(std::string_view chunk, void* user_data)
{
    auto* state = static_cast<ffmpeg_progress_state*>(user_data);
    if (!state)
        return true;

    // Only lines completed by this chunk are read: a value cut at the chunk's
    // edge would read wrong, and earlier lines of the chunk are stale.
    const size_t last_break = chunk.find_last_of("\r\n");
    if (last_break == std::string_view::npos) {
        state->tail.append(chunk);
        if (state->tail.size() > kMaxLine)
            state->tail.clear();
        return true;
    }
    std::string lines = std::move(state->tail);
    lines.append(chunk.substr(0, last_break + 1));
    state->tail.assign(chunk.substr(last_break + 1));

    const std::string_view line = LastStatusLine(lines);
    if (line.empty())
        return true;

    const double position = Ffmpeg_ParseClock(Ffmpeg_ValueAfter("time=", line));

    int64_t size = 0;
    size_t at = line.find("size=");
    if (at != std::string_view::npos) {
        std::string_view rest = line.substr(at + 5);
        // Newer converters print KiB.
        std::string_view unit = rest.find("kB") != std::string_view::npos ? "kB" : "KiB";
        size = ParseInt32(Ffmpeg_ValueBefore(unit, rest)).value_or(0);
    }

    if (position > 0 && state->on_progress)
        return state->on_progress(position, size);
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
    return Ffmpeg_ParseReport(report, file, info);
}
