#include "Ffmpeg_Converter.h"
#include "Ffmpeg_Internal.h"

#include "os_utils.h"
#include "string_utils.h"

#include <algorithm>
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

ffmpeg_not_found::ffmpeg_not_found(const std::string& exe)
    : std::runtime_error("The converter \"" + exe + "\" was not found"), exe_(exe)
{
}

std::vector<std::string> Ffmpeg_SearchFolders()
{
    std::vector<std::string> folders{Folder_App()};
    // An empty entry is the current folder, which a program is never looked
    // for in here.
    for (const QString& folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts))
        folders.push_back(AppendCharIfMissing(folder.toLocal8Bit().toStdString(), '/'));
    return folders;
}

namespace {

using namespace ffmpeg_internal;

constexpr qint64 kChunkSize = 2048;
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

// Whether `exe` names a program that could be started: an executable file
// at that path, or, for a bare name, one found on PATH.
bool ProgramThere(const std::string& exe)
{
    if (exe.find('/') != std::string::npos)
        return File_IsExecutable(exe);
    return !FindOnPath(exe).empty();
}

} // namespace

namespace ffmpeg_internal {

void StartConverter(QProcess& process, const std::string& exe, const std::vector<std::string>& args)
{
    QStringList arguments;
    arguments.reserve(static_cast<qsizetype>(args.size()));
    for (const std::string& a : args)
        arguments << FromLocal(a);

    raw_argv raw(exe, args);
    const pid_t parent = ::getpid();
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
    if (!process.waitForStarted(-1)) {
        if (!ProgramThere(exe))
            throw ffmpeg_not_found(exe);
        throw std::runtime_error("Cannot start the converter \"" + exe + "\": " +
                                 process.errorString().toStdString());
    }
}

void EndProcess(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
    }
}

} // namespace ffmpeg_internal

bool Ffmpeg_Run(const std::string& exe, const std::vector<std::string>& args, ffmpeg_output_func on_output,
                void* user_data, ffmpeg_run_result* result)
{
    if (result)
        *result = {};
    // A copy: the hook may replace the global while it runs.
    const ffmpeg_idle_func idle = Ffmpeg_IdleHook;
    QProcess process;
    StartConverter(process, exe, args);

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
    // A child that had ended by itself before the kill landed (while a
    // question about stopping was open, say) did its work: its last words
    // are read, and the stop takes nothing back.
    const bool killed = stopped && process.exitStatus() == QProcess::CrashExit;
    if (stopped && !killed)
        for (qint64 n; (n = process.read(buffer, kChunkSize)) > 0;)
            if (on_output)
                on_output(std::string_view(buffer, static_cast<size_t>(n)), user_data);
    const bool crashed = process.exitStatus() != QProcess::NormalExit;
    if (result) {
        result->stopped = killed;
        result->crashed = crashed && !killed;
        // After a crash QProcess gives the signal's number as the code.
        result->exit_code = process.exitCode();
    }
    return !crashed && process.exitCode() == 0;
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

// Parts of the lines by which the converter tells that writing the output
// went wrong. Its exit status says so for most failures, but not for all:
// a full disk at the trailer still ends with status 0.
constexpr std::string_view kErrorPhrases[] = {
    "Conversion failed!",
    "Error writing trailer",
    "Error closing file",
    "av_interleaved_write_frame()",
    "Error submitting a packet to the muxer",
    "Error muxing a packet",
    "does not contain any stream",
    "Could not write header",
    "Error initializing output stream",
    "Error while opening encoder",
    "No space left on device",
    "Disk quota exceeded",
    "File too large",
};

constexpr std::string_view kDiskFullPhrases[] = {
    "No space left on device",
    "Disk quota exceeded",
};

bool Contains(std::string_view line, std::string_view part)
{
    return line.find(part) != std::string_view::npos;
}

// Report lines that may quote a file name or a tag: the headers of the
// input and output and everything indented below them.
bool QuotesNames(std::string_view line)
{
    return line.empty() || line.front() == ' ' || line.front() == '\t' || line.starts_with("Input #") ||
           line.starts_with("Output #");
}

// Reads a line of the output's header ("Output #0, FMT, to 'NAME':") or of
// the stream lines below it, two blanks in.
void NoteOutputHeader(std::string_view line, ffmpeg_progress_state& state)
{
    if (state.output_section == 0) {
        // The output's name stands as its words by now, so this is the
        // header itself, not a line of a name that holds line breaks.
        static const std::string kHeaderEnd = std::string(", to '") + kFfmpegOutputWords + "':";
        if (line.starts_with("Output #0, ") && line.ends_with(kHeaderEnd)) {
            state.output_section = 1;
            state.output_known = true;
        }
        return;
    }
    if (state.output_section != 1)
        return;
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos || indent < 2) {
        state.output_section = 2;
        return;
    }
    if (indent != 2)
        return;
    const std::string_view kind = Ffmpeg_StreamKind(line.substr(indent));
    // A cover picture is no video the output has to show.
    if (kind.starts_with("Video: ") && kind.find("(attached pic)") == std::string_view::npos)
        state.output_video = true;
    else if (kind.starts_with("Audio: "))
        state.output_audio = true;
}

// The output's size in kB of a status line; -1 when it gives none.
int64_t StatusSize(std::string_view line)
{
    const size_t at = line.find("size=");
    if (at == std::string_view::npos)
        return -1;
    std::string_view rest = line.substr(at + 5);
    // Newer converters print KiB.
    std::string_view unit = rest.find("kB") != std::string_view::npos ? "kB" : "KiB";
    return ParseInt32(Ffmpeg_ValueBefore(unit, rest)).value_or(-1);
}

void NoteStatusSize(std::string_view line, ffmpeg_progress_state& state)
{
    state.last_size_kB = StatusSize(line);
}

// The size after `key` in the closing summary ("video:150kB audio:0kB ...");
// -1 when unreadable.
int64_t SummarySize(std::string_view line, std::string_view key)
{
    const size_t at = line.find(key);
    if (at == std::string_view::npos)
        return -1;
    const std::string_view rest = line.substr(at + key.size());
    const size_t end = rest.find_first_not_of("0123456789");
    if (end == 0 || end == std::string_view::npos || !(rest.substr(end).starts_with("kB") ||
                                                       rest.substr(end).starts_with("KiB")))
        return -1;
    return ParseInt32(rest.substr(0, end)).value_or(-1);
}

// Notes the error report and last lines among `lines` (complete lines).
void NoteLines(std::string_view lines, ffmpeg_progress_state& state)
{
    while (!lines.empty()) {
        const size_t end = std::min(lines.find_first_of("\r\n"), lines.size());
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(std::min(end + 1, lines.size()));
        if (Contains(line, "time=")) {
            NoteStatusSize(line, state);
            continue;
        }
        // The converter's summary follows its last status line, which it
        // prints once the output is complete.
        if (line.starts_with("video:") && Contains(line, " audio:") && Contains(line, "muxing overhead")) {
            state.final_size_kB = state.last_size_kB;
            state.summary_video_kB = SummarySize(line, "video:");
            state.summary_audio_kB = SummarySize(line, " audio:");
        }
        NoteOutputHeader(line, state);
        if (QuotesNames(line))
            continue;
        state.last_line.assign(line.substr(0, kMaxLine));
        if (Ffmpeg_IsErrorLine(line)) {
            state.error_line = state.last_line;
            // A later error line of another kind does not take it back.
            state.disk_full = state.disk_full || Ffmpeg_IsDiskFullLine(line);
        }
    }
}

// Where the complete lines of `text` end (just past its last line break),
// moved back so that no name of `names` that holds a line break begins
// before that point and ends after it: such a name is taken out whole, once
// the text that follows it has come.
size_t SafeLinesEnd(std::string_view text, const name_words& names)
{
    const auto line_end = [&](size_t limit) {
        const size_t at = limit == 0 ? std::string_view::npos : text.find_last_of("\r\n", limit - 1);
        return at == std::string_view::npos ? size_t{0} : at + 1;
    };
    size_t cut = line_end(text.size());
    for (bool moved = true; moved && cut > 0;) {
        moved = false;
        for (const auto& [name, words] : names) {
            if (name.find_first_of("\r\n") == std::string::npos)
                continue;
            for (size_t s = cut > name.size() ? cut - name.size() + 1 : 0; s < cut; ++s) {
                const size_t n = std::min(name.size(), text.size() - s);
                if (text.compare(s, n, name, 0, n) == 0) {
                    cut = line_end(s);
                    moved = true;
                    break;
                }
            }
        }
    }
    return cut;
}


template <size_t N>
bool SaysAny(std::string_view line, const std::string_view (&phrases)[N])
{
    return !QuotesNames(line) &&
           std::any_of(std::begin(phrases), std::end(phrases), [&](std::string_view p) { return Contains(line, p); });
}

} // namespace

std::string ffmpeg_internal::WithoutNames(std::string lines, const name_words& names)
{
    std::vector<const std::pair<std::string, std::string>*> order;
    for (const auto& name : names)
        if (!name.first.empty())
            order.push_back(&name);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first.size() > b->first.size(); });
    for (const auto* name : order)
        for (size_t at = lines.find(name->first); at != std::string::npos;
             at = lines.find(name->first, at + name->second.size()))
            lines.replace(at, name->first.size(), name->second);
    return lines;
}

bool Ffmpeg_IsErrorLine(std::string_view line)
{
    return SaysAny(line, kErrorPhrases);
}

bool Ffmpeg_IsDiskFullLine(std::string_view line)
{
    return SaysAny(line, kDiskFullPhrases);
}

bool Ffmpeg_ParseProgress(std::string_view chunk, void* user_data)
{
    auto* state = static_cast<ffmpeg_progress_state*>(user_data);
    if (!state)
        return true;

    // Only lines completed by this chunk are read: a value cut at the chunk's
    // edge would read wrong, and earlier lines of the chunk are stale.
    std::string text = std::move(state->tail);
    text.append(chunk);
    const size_t cut = SafeLinesEnd(text, state->names);
    state->tail.assign(text, cut);
    if (cut == 0) {
        if (state->tail.size() > kMaxLine)
            state->tail.clear();
        return true;
    }
    text.resize(cut);
    const std::string lines = WithoutNames(std::move(text), state->names);
    NoteLines(lines, *state);

    const std::string_view line = LastStatusLine(lines);
    if (line.empty())
        return true;

    const double position = Ffmpeg_ParseClock(Ffmpeg_ValueAfter("time=", line));

    const int64_t size = std::max<int64_t>(0, StatusSize(line));
    if (position > 0)
        state->last_position = position;
    if (line.find("frame=") != std::string_view::npos) {
        const int64_t frame = ParseInt32(Ffmpeg_ValueAfter("frame=", line)).value_or(0);
        if (frame > 0)
            state->last_frame = frame;
    }
    if (position > 0 && state->on_progress)
        return state->on_progress(position, size);
    return true;
}

// ---------------------------------------------------------------------------
// A child the caller's loop reads

namespace ffmpeg_internal {

child_run::~child_run()
{
    EndProcess(process_);
}

void child_run::Start(kind what, const std::vector<std::string>& args)
{
    what_ = what;
    report_.clear();
    read_ = {};
    running_ = false;
    StartConverter(process_, Ffmpeg_ExePath, args);
    running_ = true;
}

child_run::start_failure child_run::TryStart(kind what, const std::vector<std::string>& args, std::string& why)
{
    try {
        Start(what, args);
    } catch (const ffmpeg_not_found&) {
        return start_failure::not_found;
    } catch (const std::exception& e) {
        why = e.what();
        return start_failure::other;
    }
    return start_failure::none;
}

void child_run::Read()
{
    const QByteArray data = process_.readAll();
    if (data.isEmpty())
        return;
    const std::string_view text(data.constData(), static_cast<size_t>(data.size()));
    if (what_ == kind::report)
        report_.append(text);
    else
        Ffmpeg_ParseProgress(text, &read_);
}

bool child_run::Ended()
{
    if (!running_)
        return true;
    Read();
    if (process_.state() != QProcess::NotRunning)
        return false;
    Read();
    // Its last words may come without a line break.
    if (what_ == kind::read_through)
        Ffmpeg_ParseProgress("\n", &read_);
    running_ = false;
    return true;
}

bool child_run::Wait(int ms)
{
    // Wakes on its output as on its end: its owner may want no more of it.
    if (running_ && process_.state() != QProcess::NotRunning)
        process_.waitForReadyRead(ms);
    return Ended();
}

void child_run::End()
{
    EndProcess(process_);
    running_ = false;
}

bool child_run::EndedWell() const
{
    return !running_ && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

// ---------------------------------------------------------------------------
// A chain of such children

void converter_steps::Limit(double seconds)
{
    deadline_.reset();
    if (seconds > 0)
        deadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds));
}

void converter_steps::Run(int step, child_run::kind what, const std::vector<std::string>& args, double seconds)
{
    step_ = step;
    Limit(seconds);
    std::string why;
    const child_run::start_failure failure = child_.TryStart(what, args, why);
    if (failure == child_run::start_failure::none)
        return;
    step_ = -1;
    StartFailed(step, failure, why);
}

void converter_steps::End()
{
    child_.End();
    step_ = -1;
}

bool converter_steps::Finished()
{
    if (step_ < 0)
        return true;
    const int step = step_;
    if (!child_.Ended()) {
        if (Enough(step)) {
            End();
            StepEnded(step);
        } else if (deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
            End();
            TimedOut(step);
        }
        return step_ < 0;
    }
    // Ends here unless the owner runs the next step.
    step_ = -1;
    StepEnded(step);
    return step_ < 0;
}

bool converter_steps::Wait(int ms)
{
    if (step_ >= 0)
        child_.Wait(ms);
    return Finished();
}

void converter_steps::Stop()
{
    if (step_ < 0)
        return;
    const int step = step_;
    End();
    Stopped(step);
}

} // namespace ffmpeg_internal
