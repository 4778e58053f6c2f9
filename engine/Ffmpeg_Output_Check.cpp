// The check of a converted output: what it must hold, judged from the
// probe's report of it and, where that cannot tell, from reading it through;
// and the check run beside the caller's other work.
#include "Ffmpeg_Converter.h"
#include "Ffmpeg_Internal.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

using namespace ffmpeg_internal;

double Ffmpeg_CheckSeconds = 30;

double Ffmpeg_LengthTolerance(double length)
{
    return std::max(0.5, 0.02 * length);
}

bool Ffmpeg_LengthMatches(double length, double position)
{
    return std::isfinite(length) && std::fabs(length - position) <= Ffmpeg_LengthTolerance(position);
}

bool Ffmpeg_LengthCovers(double length, double position)
{
    return std::isfinite(length) && length >= position - Ffmpeg_LengthTolerance(position);
}

namespace {

// The bytes of a final size of `kB` that an output must hold at least: the
// converter rounds its kilobytes to whole ones.
int64_t LeastBytes(int64_t kB)
{
    return std::max<int64_t>(0, kB - 1) * 1024;
}

} // namespace

bool Ffmpeg_OutputHoldsData(const std::string& path, ffmpeg_outcome& outcome)
{
    outcome.output_length = 0;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || !std::filesystem::is_regular_file(path, ec)) {
        outcome.failure = ffmpeg_failure::no_output;
        return false;
    }
    // Less than the converter wrote: the output's end was lost on the way
    // to the disk.
    if (outcome.final_size_kB > 0 && static_cast<int64_t>(size) < LeastBytes(outcome.final_size_kB)) {
        outcome.failure = ffmpeg_failure::wrong_length;
        return false;
    }
    return true;
}

namespace {

// What the output must hold: what the converter said it wrote; a job asks
// for video and audio even of an input that has only one of them.
void WantedStreams(const ffmpeg_outcome& outcome, bool& want_video, bool& want_audio)
{
    if (outcome.streams_known) {
        want_video = outcome.wrote_video;
        want_audio = outcome.wrote_audio;
    }
}

// Whether the output holds every byte the converter said it wrote.
bool HoldsAllItWrote(const std::string& path, const ffmpeg_outcome& outcome)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return !ec && size > 0 && outcome.final_size_kB > 0 &&
           static_cast<int64_t>(size) >= LeastBytes(outcome.final_size_kB);
}

// Fails an output that lacks the streams `video` and `audio`, or holds
// nothing of them, as nothing_read instead, where the converter's closing
// summary and status show that nothing of them was written: the part of
// the input held nothing to read, which tells the user more.
void BlameNothingRead(ffmpeg_outcome& outcome, bool video, bool audio)
{
    if ((!video && !audio) || (video && !(outcome.frames == 0 && outcome.video_kB == 0)) ||
        (audio && outcome.audio_kB != 0))
        return;
    outcome.failure = ffmpeg_failure::nothing_read;
    outcome.empty_video = video;
    outcome.empty_audio = audio;
}

} // namespace

bool Ffmpeg_UnprovenStreams(const ffmpeg_outcome& outcome, bool want_video, bool want_audio, bool& video,
                            bool& audio)
{
    WantedStreams(outcome, want_video, want_audio);
    video = want_video && !(outcome.frames > 0 || outcome.video_kB > 0);
    audio = want_audio && !(outcome.audio_kB > 0);
    return video || audio;
}

std::vector<std::string> Ffmpeg_PacketsArguments(const std::string& path, bool video, bool audio)
{
    // One packet of each is enough; the read goes on only where a stream
    // has none.
    std::vector<std::string> args{"-hide_banner", "-nostats", "-v", "error", "-i", path};
    if (video)
        args.insert(args.end(), {"-map", "0:V", "-frames:v", "1"});
    if (audio)
        args.insert(args.end(), {"-map", "0:a", "-frames:a", "1"});
    args.insert(args.end(), {"-c", "copy", "-f", "framecrc", "-"});
    return args;
}

void Ffmpeg_JudgePackets(std::string_view packets, const std::string& path, bool video, bool audio,
                         ffmpeg_outcome& outcome)
{
    // An error line may quote the path, which may hold anything.
    const std::string list = WithoutNames(std::string(packets), {{Ffmpeg_PrintedName(path), "the file"}});
    bool has_video = false, has_audio = false;
    for (const auto& [index, stream] : PacketStreams(list)) {
        has_video = has_video || (stream.kind == 'v' && stream.packets > 0);
        has_audio = has_audio || (stream.kind == 'a' && stream.packets > 0);
    }
    outcome.empty_video = video && !has_video;
    outcome.empty_audio = audio && !has_audio;
    if (outcome.empty_video || outcome.empty_audio)
        outcome.failure = ffmpeg_failure::nothing_read;
}

bool Ffmpeg_KeptUnread(const std::string& path, bool want_video, bool want_audio, const ffmpeg_outcome& outcome)
{
    bool video = false, audio = false;
    return HoldsAllItWrote(path, outcome) && !Ffmpeg_UnprovenStreams(outcome, want_video, want_audio, video, audio);
}

bool Ffmpeg_JudgeOutput(std::string_view report, const std::string& path, bool want_video, bool want_audio,
                        ffmpeg_outcome& outcome)
{
    media_info info;
    WantedStreams(outcome, want_video, want_audio);
    if (!Ffmpeg_ParseReport(report, path, info)) {
        outcome.failure = ffmpeg_failure::unreadable_output;
        BlameNothingRead(outcome, want_video, want_audio);
        return false;
    }
    const bool video = info.width > 0 && info.height > 0;
    const bool audio = info.sample_rate > 0;
    if ((want_video && !video) || (want_audio && !audio)) {
        outcome.failure = ffmpeg_failure::missing_stream;
        // A container that writes nothing of a stream without data (MP4)
        // lacks it for the cause that leaves it empty in others.
        BlameNothingRead(outcome, want_video && !video, want_audio && !audio);
        return false;
    }
    outcome.output_length = std::max(info.duration, info.audio_duration);
    outcome.failure = ffmpeg_failure::none;
    if (!(outcome.last_position > 0) ||
        (outcome.output_length > 0 && Ffmpeg_LengthCovers(outcome.output_length, outcome.last_position)))
        return false;
    // Shorter than the position, or without a length (some containers give
    // none before they are read through). An output that holds every byte
    // the converter wrote is whole: what it wrote began later than the
    // output's own start (sound that starts after the picture, into a
    // container that keeps no start offset). Without a final size only
    // reading it through tells.
    return outcome.final_size_kB <= 0;
}

void Ffmpeg_JudgeReadThrough(double length, ffmpeg_outcome& outcome)
{
    if (length > outcome.output_length)
        outcome.output_length = length;
    if (!Ffmpeg_LengthCovers(length, outcome.last_position))
        outcome.failure = ffmpeg_failure::wrong_length;
}

void Ffmpeg_CheckOutput(const std::string& path, bool want_video, bool want_audio, ffmpeg_outcome& outcome)
{
    ffmpeg_output_check check(path, want_video, want_audio, outcome);
    outcome = check.Wait();
}

// ---------------------------------------------------------------------------
// The check in the background

namespace {

// Reading an output through goes at least this fast, bytes a second, also
// from a slow disk.
constexpr double kSlowestReadBytes = 10e6;

} // namespace

struct ffmpeg_output_check::impl : converter_steps {
    enum step { probe, packets, read_through };

    std::string path;
    bool want_video = false, want_audio = false;
    ffmpeg_outcome outcome;
    // What the probe left to the later steps.
    bool prove_video = false, prove_audio = false;
    bool read_needed = false;

    void Start() { Run(probe, child_run::kind::report, Ffmpeg_ProbeArguments(path), Ffmpeg_CheckSeconds); }

    // A read of the output is given more time by its size.
    double ReadSeconds() const
    {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(path, ec);
        return Ffmpeg_CheckSeconds + (ec ? 0.0 : static_cast<double>(bytes) / kSlowestReadBytes);
    }

    void StepEnded(int step) override
    {
        switch (step) {
        case probe:
            read_needed = Ffmpeg_JudgeOutput(Child().Report(), path, want_video, want_audio, outcome);
            if (!outcome.ok())
                return;
            // A stream the converter's own counts do not show to hold
            // something may hold nothing: a part of the file that nothing
            // could be read from gives a header-only output.
            if (Ffmpeg_UnprovenStreams(outcome, want_video, want_audio, prove_video, prove_audio)) {
                Run(packets, child_run::kind::report, Ffmpeg_PacketsArguments(path, prove_video, prove_audio),
                    ReadSeconds());
                return;
            }
            break;
        case packets:
            Ffmpeg_JudgePackets(Child().Report(), path, prove_video, prove_audio, outcome);
            if (!outcome.ok())
                return;
            break;
        case read_through:
            Ffmpeg_JudgeReadThrough(Child().Position(), outcome);
            return;
        }
        if (read_needed)
            Run(read_through, child_run::kind::read_through, Ffmpeg_MeasureArguments(path), ReadSeconds());
    }

    void StartFailed(int, child_run::start_failure failure, const std::string& why) override
    {
        outcome.error_line = why;
        outcome.failure = failure == child_run::start_failure::not_found ? ffmpeg_failure::no_converter
                                                                         : ffmpeg_failure::unreadable_output;
    }

    // A conversion that was done is not thrown away because its read-back
    // cannot end (a stale network folder) or a stop cuts it short: an output
    // that the converter's report shows whole is kept, told unchecked.
    bool KeepUnread()
    {
        if (!Ffmpeg_KeptUnread(path, want_video, want_audio, outcome))
            return false;
        outcome.failure = ffmpeg_failure::none;
        outcome.unchecked = true;
        return true;
    }

    void TimedOut(int) override
    {
        if (!KeepUnread())
            outcome.failure = ffmpeg_failure::check_timeout;
    }

    void Stopped(int) override
    {
        if (!KeepUnread())
            outcome.failure = ffmpeg_failure::stopped;
    }
};

ffmpeg_output_check::ffmpeg_output_check(const std::string& path, bool want_video, bool want_audio,
                                         const ffmpeg_outcome& run)
    : d_(std::make_unique<impl>())
{
    d_->path = path;
    d_->want_video = want_video;
    d_->want_audio = want_audio;
    d_->outcome = run;
    if (Ffmpeg_OutputHoldsData(path, d_->outcome)) {
        d_->Start();
    } else if (d_->outcome.failure == ffmpeg_failure::no_output) {
        WantedStreams(run, want_video, want_audio);
        BlameNothingRead(d_->outcome, want_video, want_audio);
    }
}

ffmpeg_output_check::~ffmpeg_output_check() = default;

bool ffmpeg_output_check::Finished()
{
    return d_->Finished();
}

bool ffmpeg_output_check::Wait(int ms)
{
    return d_->Wait(ms);
}

const ffmpeg_outcome& ffmpeg_output_check::Wait()
{
    // The window is served meanwhile, but a stop cannot take back a
    // conversion that is done; the time limit ends a check that hangs.
    const ffmpeg_idle_func idle = Ffmpeg_IdleHook;
    while (!Wait(idle ? kIdleWaitMs : kWaitMs))
        if (idle)
            idle();
    return d_->outcome;
}

void ffmpeg_output_check::Stop()
{
    d_->Stop();
}

const ffmpeg_outcome& ffmpeg_output_check::Verdict() const
{
    return d_->outcome;
}
