#include "Ffmpeg_Converter.h"
#include "Ffmpeg_Internal.h"

#include "Basic.h"
#include "graph_utils.h"
#include "string_utils.h"

#include <algorithm>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

using namespace ffmpeg_internal;

namespace {

constexpr size_t kMaxNameLength = 255;

} // namespace

std::string ffmpeg_internal::Cut(std::string_view text)
{
    return std::string(Utf8Head(text, kMaxNameLength));
}

namespace {

// A row's limit pair, unless the row marks it as not applying (-1).
template <typename T>
T LimitToRow(T value, T lo, T hi)
{
    if (lo != T(-1) && value < lo)
        return lo;
    if (hi != T(-1) && value > hi)
        return hi;
    return value;
}


std::string Int(int64_t value)
{
    return std::to_string(value);
}

// Reals on the command line: two decimals, a point, no grouping.
std::string Real(double value)
{
    return FixedToText(value, 2);
}


int64_t AutoVideoBitrate(const media_info& t, const ffmpeg_preset& row)
{
    long double product = static_cast<long double>(t.width) * row.video_factor * t.height * t.frame_rate;
    int64_t n = RoundHalfEven(product) / 1000;
    return LimitToRow<int64_t>(n, row.video_bitrate_min, row.video_bitrate_max);
}

// Picks the listed sample rate, channel count and bit rate that the row's
// audio table allows and that best match the wanted rate and channels.
// Returns -1 when the table allows nothing.
int64_t AutoAudioChoice(media_info& t, const ffmpeg_preset& row)
{
    int32_t best = 0;
    bool chosen = false;
    int32_t best_rate = 0, best_channels = 0, best_kbps = 0;
    for (int i = 0; i < kFfmpegSampleRateCount; ++i) {
        const int32_t r = Ffmpeg_SampleRates[i];
        for (int n = 1; n <= 2; ++n) {
            const int32_t target =
                static_cast<int32_t>(RoundHalfEven(static_cast<long double>(r) * row.audio_factor * n * 2.0L * 1.05L) / 1000);
            for (int k = 0; k < kFfmpegAudioBitrateCount; ++k) {
                const int32_t b = Ffmpeg_AudioBitrates[k];
                // Only rates the row itself allows: limiting a choice afterwards
                // could land on a rate that the table forbids.
                if ((row.audio_bitrate_min != -1 && b < row.audio_bitrate_min) ||
                    (row.audio_bitrate_max != -1 && b > row.audio_bitrate_max))
                    continue;
                if (!Ffmpeg_AudioTableAllows(row.audio_table, i, n - 1, k))
                    continue;
                const int32_t s = Ffmpeg_AudioScore(r, n, 16, b, t.sample_rate, t.channels, 16, target);
                if (s >= best) {
                    best = s;
                    chosen = true;
                    best_rate = r;
                    best_channels = n;
                    best_kbps = b;
                }
            }
        }
    }
    if (!chosen)
        return -1;
    t.sample_rate = best_rate;
    t.channels = best_channels;
    return best_kbps;
}

// High dynamic range to BT.709: to linear light (1.0 = 100 nits), BT.709
// primaries, a tone curve that keeps what an SDR picture can show and folds
// the highlights in (its peak from the frames' own light-level data, else
// the converter's default), then back to BT.709's transfer and 8-bit 4:2:0.
constexpr char kToneMapFilters[] = "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
                                   "tonemap=mobius:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p";

// Encoder speed options by the job's own codec name.
const char* SpeedOptions(int32_t speed, const std::string& codec)
{
    const bool x264 = codec == "libx264";
    const bool vpx = codec == "libvpx";
    if (!x264 && !vpx)
        return "";
    switch (speed) {
    case 1: return x264 ? " -preset medium" : " -quality good -cpu-used 3";
    case 2: return x264 ? " -preset slower" : " -quality good -cpu-used 0";
    case 4: return x264 ? " -preset faster" : " -quality good -cpu-used 5";
    case 8: return x264 ? " -preset ultrafast" : " -quality realtime -speed 16";
    default: return "";
    }
}

// Codec names as the converter knows them.
std::string VideoCodecForConverter(const std::string& codec, std::string& tag)
{
    std::string lower = AsciiLowerCase(codec);
    if (lower == "xvid" || lower == "divx") {
        tag = lower;
        return "mpeg4";
    }
    return lower;
}

std::string AudioCodecForConverter(const std::string& codec)
{
    std::string lower = AsciiLowerCase(codec);
    if (lower == "libmp3lame_flv")
        return "libmp3lame";
    if (lower == "pcm")
        return "pcm_s16le";
    // The stored name of the formats' AAC encoder; the converter we ship has
    // its own built-in "aac" encoder instead.
    if (lower == "libvo_aacenc")
        return "aac";
    return lower;
}

} // namespace

std::string Ffmpeg_FrameRateText(double frame_rate)
{
    for (const auto& ntsc : kNtscRates)
        if (std::fabs(frame_rate - ntsc.rate) <= 1e-6)
            return ntsc.text;
    return Real(frame_rate);
}

// ---------------------------------------------------------------------------
// Job

ffmpeg_handle Ffmpeg_JobNew()
{
    return new ffmpeg_rec();
}

void Ffmpeg_JobFree(ffmpeg_handle job)
{
    delete job;
}

void Ffmpeg_SetPreset(ffmpeg_handle job, int32_t row) { job->preset_row = row; }
void Ffmpeg_SetProgress(ffmpeg_handle job, ffmpeg_progress_func on_progress) { job->on_progress = std::move(on_progress); }
void Ffmpeg_SetInput(ffmpeg_handle job, const std::string& path) { job->input = path; }
void Ffmpeg_SetOutput(ffmpeg_handle job, const std::string& path) { job->output = path; }
void Ffmpeg_SetStart(ffmpeg_handle job, double seconds) { job->start = seconds; }
void Ffmpeg_SetDuration(ffmpeg_handle job, double seconds) { job->duration = seconds; }
void Ffmpeg_SetFormat(ffmpeg_handle job, const std::string& format) { job->target.format = Cut(format); }
void Ffmpeg_SetVideo(ffmpeg_handle job, bool on) { job->video_on = on; }
void Ffmpeg_SetVideoCodec(ffmpeg_handle job, const std::string& codec) { job->target.video_codec = Cut(codec); }
void Ffmpeg_SetWidth(ffmpeg_handle job, int32_t width) { job->target.width = width; }
void Ffmpeg_SetHeight(ffmpeg_handle job, int32_t height) { job->target.height = height; }
void Ffmpeg_SetFrameRate(ffmpeg_handle job, double frame_rate) { job->target.frame_rate = frame_rate; }
void Ffmpeg_SetVideoBitrate(ffmpeg_handle job, int32_t kbps) { job->target.video_bitrate = kbps; }
void Ffmpeg_SetPixelFormat(ffmpeg_handle job, const std::string& pixel_format)
{
    job->target.pixel_format = Cut(pixel_format);
}
void Ffmpeg_SetSpeed(ffmpeg_handle job, int32_t speed) { job->speed = speed; }
void Ffmpeg_SetAudio(ffmpeg_handle job, bool on) { job->audio_on = on; }
void Ffmpeg_SetAudioCodec(ffmpeg_handle job, const std::string& codec) { job->target.audio_codec = Cut(codec); }
void Ffmpeg_SetSampleRate(ffmpeg_handle job, int32_t hz) { job->target.sample_rate = hz; }

void Ffmpeg_SetChannels(ffmpeg_handle job, int32_t channels)
{
    job->target.channels = std::clamp(channels, 1, 2);
}

void Ffmpeg_SetAudioBitrate(ffmpeg_handle job, int32_t kbps) { job->target.audio_bitrate = kbps; }

void Ffmpeg_SetVolume(ffmpeg_handle job, int32_t percent)
{
    job->volume = static_cast<int32_t>(RoundHalfEven(std::clamp(percent, 0, 400) * 2.56L));
}

void Ffmpeg_SetToneMap(ffmpeg_handle job, bool on) { job->tone_map = on; }
void Ffmpeg_SetFields(ffmpeg_handle job, ffmpeg_fields fields) { job->fields = fields; }
void Ffmpeg_SetAudioLate(ffmpeg_handle job, bool late) { job->audio_late = late; }
void Ffmpeg_SetProgram(ffmpeg_handle job, int32_t program) { job->program = std::max(program, -1); }
void Ffmpeg_SetInputSeekable(ffmpeg_handle job, bool seekable) { job->input_seekable = seekable; }

void Ffmpeg_SetFrameFit(ffmpeg_handle job, const std::string& aspect, int32_t width, int32_t height)
{
    job->aspect = Cut(aspect);
    job->fit_width = std::max(width, 0);
    job->fit_height = std::max(height, 0);
}

namespace {

// The nearest even whole number: 4:2:0 pictures have even sizes.
int32_t Even(long double value)
{
    return static_cast<int32_t>(RoundHalfEven(value / 2) * 2);
}

} // namespace

ffmpeg_frame_fit Ffmpeg_FixedFrameFit(const std::string& video_codec, int32_t frame_width, int32_t frame_height,
                                      int32_t shown_width, int32_t shown_height)
{
    ffmpeg_frame_fit fit;
    if (AsciiLowerCase(video_codec) != "mpeg2video" || frame_width <= 0 || frame_height <= 0 || shown_width <= 0 ||
        shown_height <= 0)
        return fit;
    constexpr double kWide = 16.0 / 9.0, kNarrow = 4.0 / 3.0;
    const double shape = static_cast<double>(shown_width) / shown_height;
    const bool wide = std::fabs(std::log(shape / kWide)) < std::fabs(std::log(shape / kNarrow));
    const double mark = wide ? kWide : kNarrow;
    // Near enough: the converter stretches the pixels to the shape and marks
    // the nearer aspect itself, as it always did.
    if (std::fabs(shape / mark - 1) <= 0.03)
        return fit;
    fit.aspect = wide ? "16:9" : "4:3";
    // Fitted into the frame as it is shown, then taken back to the frame's
    // own (not square) pixels.
    const int32_t shown_frame_width = static_cast<int32_t>(RoundHalfEven(static_cast<long double>(frame_height) * mark));
    bool changed = false;
    int32_t x = 0, y = 0, w = 0, h = 0;
    Fit_Resize_Calc(shown_width, shown_height, shown_frame_width, frame_height, true, changed, x, y, w, h);
    fit.width = std::clamp(Even(static_cast<long double>(w) * frame_width / shown_frame_width), 2, frame_width);
    fit.height = std::clamp(Even(h), 2, frame_height);
    return fit;
}

// ---------------------------------------------------------------------------
// Argument list

void ffmpeg_args::Add(std::string_view piece)
{
    text += piece;
    size_t i = 0;
    while (i < piece.size()) {
        size_t b = piece.find_first_not_of(' ', i);
        if (b == std::string_view::npos)
            break;
        size_t e = piece.find(' ', b);
        if (e == std::string_view::npos)
            e = piece.size();
        args.emplace_back(piece.substr(b, e - b));
        i = e;
    }
}

void ffmpeg_args::AddOpt(std::string_view option, std::string_view value)
{
    Add(option);
    text += value;
    args.emplace_back(value);
}

void ffmpeg_args::AddPath(std::string_view path)
{
    text += '"';
    text += path;
    text += '"';
    args.emplace_back(path);
}

void ffmpeg_args::Append(const ffmpeg_args& other)
{
    text += other.text;
    args.insert(args.end(), other.args.begin(), other.args.end());
}

void Ffmpeg_BuildPieces(ffmpeg_handle job, ffmpeg_args& seek, ffmpeg_args& options)
{
    seek = {};
    options = {};
    media_info& t = job->target;
    ffmpeg_preset row;
    const bool has_row = Ffmpeg_GetPreset(row, job->preset_row);

    // An input without an index or timestamps is read from its start and
    // what comes before the trim is dropped: sought, it would give nothing.
    ffmpeg_args& trim = job->input_seekable ? seek : options;
    if (job->start > 0)
        trim.AddOpt(" -ss ", Real(job->start));
    if (job->duration > 0)
        trim.AddOpt(" -t ", Real(job->duration));

    // Of a capture holding several programs, the picture and the sound of
    // one: the converter's own choice takes the largest picture and the
    // sound with the most channels, of whichever program.
    if (job->program >= 0) {
        if (job->video_on)
            options.AddOpt(" -map ", FirstStreamOf(job->program, "V"));
        if (job->audio_on)
            options.AddOpt(" -map ", FirstStreamOf(job->program, "a"));
    }
    if (!t.format.empty())
        options.AddOpt(" -f ", t.format);

    if (job->video_on) {
        if (has_row) {
            if (t.width > 0)
                t.width = LimitToRow(t.width, row.width_min, row.width_max);
            if (t.height > 0)
                t.height = LimitToRow(t.height, row.height_min, row.height_max);
            if (t.frame_rate > 0)
                t.frame_rate = LimitToRow(t.frame_rate, row.frame_rate_min, row.frame_rate_max);
            if (t.video_bitrate > 0)
                t.video_bitrate = LimitToRow<int64_t>(t.video_bitrate, row.video_bitrate_min, row.video_bitrate_max);
        }
        if (t.width > 0 && t.height > 0)
            options.AddOpt(" -s ", Int(t.width) + "x" + Int(t.height));
        if (t.frame_rate > 0)
            options.AddOpt(" -r ", Ffmpeg_FrameRateText(t.frame_rate));
        if (!t.video_codec.empty()) {
            std::string tag;
            std::string codec = VideoCodecForConverter(t.video_codec, tag);
            if (!tag.empty())
                options.AddOpt(" -vtag ", tag);
            options.AddOpt(" -c:v ", codec);
        }
        if (!t.pixel_format.empty())
            options.AddOpt(" -pix_fmt ", t.pixel_format);
        std::string filters;
        // Fields are made whole first: a scaler would blend them, and an
        // output of the input's size would keep them woven into frames that
        // it marks progressive.
        if (job->fields != ffmpeg_fields::progressive)
            filters = std::string("bwdif=mode=send_frame:parity=") +
                      (job->fields == ffmpeg_fields::top_first ? "tff" : "bff") + ":deint=all";
        if (job->tone_map)
            filters += std::string(filters.empty() ? "" : ",") + kToneMapFilters;
        if (job->fit_width > 0 && job->fit_height > 0 && t.width >= job->fit_width && t.height >= job->fit_height) {
            // Centred, on even offsets for the 4:2:0 colour planes.
            const int32_t x = (t.width - job->fit_width) / 4 * 2;
            const int32_t y = (t.height - job->fit_height) / 4 * 2;
            filters += std::string(filters.empty() ? "" : ",") + "scale=" + Int(job->fit_width) + ":" +
                       Int(job->fit_height) + ",pad=" + Int(t.width) + ":" + Int(t.height) + ":" + Int(x) + ":" +
                       Int(y) + ":black";
        }
        if (!filters.empty())
            options.AddOpt(" -vf ", filters);
        if (!job->aspect.empty())
            options.AddOpt(" -aspect ", job->aspect);
        if (job->tone_map)
            options.Add(" -color_primaries bt709 -color_trc bt709 -colorspace bt709");
        // Without a row there is nothing to work an Auto bit rate out from:
        // the converter then picks its own.
        if (t.video_bitrate == -1 && has_row)
            options.AddOpt(" -b:v ", Int(AutoVideoBitrate(t, row)) + "k");
        else if (t.video_bitrate > 0)
            options.AddOpt(" -b:v ", Int(t.video_bitrate) + "k");
        options.Add(SpeedOptions(job->speed, t.video_codec));
    } else {
        options.Add(" -vn");
    }

    if (job->audio_on) {
        if (!t.audio_codec.empty()) {
            std::string lower = AsciiLowerCase(t.audio_codec);
            if (lower == "pcm" || lower == "flac")
                t.audio_bitrate = -1;
            options.AddOpt(" -c:a ", AudioCodecForConverter(t.audio_codec));
        }
        if (t.audio_bitrate == -1 && has_row) {
            int64_t n = row.audio_bitrate;
            if (n == -1 && row.audio_table != -1 && t.sample_rate > 0 && t.channels > 0)
                n = AutoAudioChoice(t, row);
            if (n != -1) {
                n = LimitToRow<int64_t>(n, row.audio_bitrate_min, row.audio_bitrate_max);
                options.AddOpt(" -b:a ", Int(n) + "k");
            }
        } else if (t.audio_bitrate > 0) {
            options.AddOpt(" -b:a ", Int(t.audio_bitrate) + "k");
        }
        if (t.sample_rate > 0)
            options.AddOpt(" -ar ", Int(t.sample_rate));
        if (t.channels > 0)
            options.AddOpt(" -ac ", Int(t.channels));
        // Silence from the start of the picture up to the first sound, where
        // the container would otherwise play the sound from the start.
        if (job->audio_late && job->video_on && !Ffmpeg_KeepsLateSound(t.format))
            options.AddOpt(" -af ", "aresample=async=1:first_pts=0");
        if (job->volume >= 0)
            options.AddOpt(" -vol ", Int(job->volume));
    } else {
        options.Add(" -an");
    }
}

ffmpeg_args Ffmpeg_JoinArguments(const std::string& output, const ffmpeg_args& options, const std::string& input,
                                 const ffmpeg_args& seek)
{
    ffmpeg_args all;
    all.Add("-y ");
    all.Append(seek);
    all.Add(" -i ");
    all.AddPath(input);
    all.Add(" ");
    all.Append(options);
    all.Add(" ");
    all.AddPath(output);
    return all;
}

ffmpeg_args Ffmpeg_BuildArguments(ffmpeg_handle job)
{
    ffmpeg_args seek, options;
    Ffmpeg_BuildPieces(job, seek, options);
    return Ffmpeg_JoinArguments(job->output, options, job->input, seek);
}

bool Ffmpeg_Convert(ffmpeg_handle job)
{
    ffmpeg_outcome outcome;
    return Ffmpeg_Convert(job, outcome);
}

bool Ffmpeg_Convert(ffmpeg_handle job, ffmpeg_outcome& outcome)
{
    if (Ffmpeg_ConvertUnchecked(job, outcome))
        Ffmpeg_CheckOutput(job->output, job->video_on, job->audio_on, outcome);
    return outcome.ok();
}

bool Ffmpeg_KeepsLateSound(const std::string& format)
{
    // AVI and RealMedia play every stream from the start. ASF keeps the
    // offset, but then states the sound's length from the file's start on,
    // past its end: readers take the file for longer than it is.
    const std::string lower = AsciiLowerCase(format);
    return lower != "avi" && lower != "rm" && lower != "asf";
}

bool Ffmpeg_NeedsAudioStart(const ffmpeg_rec& job)
{
    return job.video_on && job.audio_on && !job.audio_late && !Ffmpeg_KeepsLateSound(job.target.format);
}

namespace {

// How much later than the picture the sound may start and still count as
// starting with it: half of what sync may stray, a little more than
// encoders' own delays.
constexpr double kAudioLateSlack = 0.05;
// The read's length: what it does not find in it starts later than that.
constexpr char kAudioStartWindow[] = "1";

} // namespace

std::vector<std::string> Ffmpeg_AudioStartArguments(const std::string& file, int32_t program)
{
    std::vector<std::string> args{"-hide_banner", "-nostats", "-v", "quiet", "-i", file};
    // Without maps the converter takes the streams it would take to convert.
    if (program >= 0)
        args.insert(args.end(), {"-map", FirstStreamOf(program, "V"), "-map", FirstStreamOf(program, "a")});
    args.insert(args.end(), {"-c", "copy", "-t", kAudioStartWindow, "-f", "framecrc", "-"});
    return args;
}

std::map<int64_t, ffmpeg_internal::packet_stream> ffmpeg_internal::PacketStreams(std::string_view packets)
{
    // "#tb 0: 1/12800", "#media_type 0: video", and a line a packet:
    // "0,      -1024,          0,      512,     3952, 0x50a83e6b".
    std::map<int64_t, packet_stream> streams;
    const auto number = [](std::string_view text, int64_t& value) {
        const std::string trimmed = TrimCtl(text);
        const char* last = trimmed.data() + trimmed.size();
        const auto [end, ec] = std::from_chars(trimmed.data(), last, value);
        return !trimmed.empty() && ec == std::errc() && end == last;
    };
    while (!packets.empty()) {
        const size_t end = std::min(packets.find_first_of("\r\n"), packets.size());
        const std::string_view line = packets.substr(0, end);
        packets.remove_prefix(std::min(end + 1, packets.size()));
        int64_t index = 0;
        if (line.starts_with("#tb ") || line.starts_with("#media_type ")) {
            const size_t space = line.find(' ');
            const size_t colon = line.find(": ");
            if (colon == std::string_view::npos || !number(line.substr(space, colon - space), index))
                continue;
            const std::string_view value = line.substr(colon + 2);
            packet_stream& s = streams[index];
            if (line.starts_with("#tb ")) {
                const size_t slash = value.find('/');
                if (slash == std::string_view::npos || !number(value.substr(0, slash), s.num) ||
                    !number(value.substr(slash + 1), s.den))
                    s.num = s.den = 0;
            } else {
                s.kind = value == "video" ? 'v' : value == "audio" ? 'a' : 0;
            }
            continue;
        }
        array_string fields;
        int64_t dts = 0, pts = 0;
        if (Ffmpeg_SplitFields(fields, ",", line) < 5 || !number(fields[0], index) || !number(fields[1], dts) ||
            !number(fields[2], pts))
            continue;
        auto it = streams.find(index);
        if (it == streams.end())
            continue;
        packet_stream& s = it->second;
        ++s.packets;
        // A packet without a time of its own.
        if (pts == INT64_MIN)
            pts = dts;
        if (pts == INT64_MIN || s.num <= 0 || s.den <= 0)
            continue;
        const long double time = static_cast<long double>(pts) * s.num / s.den;
        if (!s.seen || time < s.first)
            s.first = time;
        s.seen = true;
    }
    return streams;
}

bool Ffmpeg_ParseAudioLate(std::string_view packets)
{
    const packet_stream* video = nullptr;
    const packet_stream* audio = nullptr;
    const std::map<int64_t, packet_stream> streams = PacketStreams(packets);
    for (const auto& [index, s] : streams) {
        if (s.kind == 'v' && s.seen && !video)
            video = &s;
        if (s.kind == 'a' && s.seen && !audio)
            audio = &s;
    }
    if (!video)
        return false;
    return !audio || audio->first - video->first > kAudioLateSlack;
}

bool Ffmpeg_ReadAudioLate(const std::string& file, int32_t program)
{
    std::string packets;
    if (!Ffmpeg_Run(Ffmpeg_ExePath, Ffmpeg_AudioStartArguments(file, program), Ffmpeg_CollectOutput, &packets))
        return false;
    return Ffmpeg_ParseAudioLate(packets);
}

bool Ffmpeg_ConvertUnchecked(ffmpeg_handle job, ffmpeg_outcome& outcome)
{
    if (Ffmpeg_NeedsAudioStart(*job))
        job->audio_late = Ffmpeg_ReadAudioLate(job->input, job->program);
    ffmpeg_args seek, options;
    Ffmpeg_BuildPieces(job, seek, options);
    return Ffmpeg_RunConversion(job->output, options, job->input, seek, job->on_progress, &outcome);
}

bool Ffmpeg_RunConversion(const std::string& output, const ffmpeg_args& options, const std::string& input,
                          const ffmpeg_args& seek, const ffmpeg_progress_func& on_progress, ffmpeg_outcome* outcome)
{
    ffmpeg_args all = Ffmpeg_JoinArguments(output, options, input, seek);
    ffmpeg_progress_state progress;
    progress.on_progress = on_progress;
    progress.names = {{Ffmpeg_PrintedName(input), kFfmpegInputWords}, {Ffmpeg_PrintedName(output), kFfmpegOutputWords}};
    ffmpeg_run_result run;
    const bool ok = Ffmpeg_Run(Ffmpeg_ExePath, all.args, Ffmpeg_ParseProgress, &progress, &run);
    // The converter's last words need no line break to count: a fast
    // conversion may print its only status line last.
    if (!progress.tail.empty()) {
        // A failed run reports no more progress; its last lines still count.
        if (!ok)
            progress.on_progress = nullptr;
        Ffmpeg_ParseProgress("\n", &progress);
    }
    if (!outcome)
        return ok;
    ffmpeg_outcome& o = *outcome;
    o = {};
    o.exit_code = run.crashed ? 0 : run.exit_code;
    o.signal = run.crashed ? run.exit_code : 0;
    o.disk_full = progress.disk_full;
    o.last_position = progress.last_position;
    o.final_size_kB = progress.final_size_kB;
    o.frames = progress.last_frame;
    o.video_kB = progress.summary_video_kB;
    o.audio_kB = progress.summary_audio_kB;
    o.streams_known = progress.output_known;
    o.wrote_video = progress.output_video;
    o.wrote_audio = progress.output_audio;
    o.error_line = progress.error_line;
    if (run.stopped)
        o.failure = ffmpeg_failure::stopped;
    else if (run.crashed)
        o.failure = ffmpeg_failure::signal;
    else if (run.exit_code != 0)
        o.failure = ffmpeg_failure::exit_status;
    else if (!progress.error_line.empty())
        o.failure = ffmpeg_failure::error_report;
    // A failed converter names the cause in its last words.
    if (o.error_line.empty() && !ok)
        o.error_line = progress.last_line;
    return ok && o.ok();
}

int32_t Ffmpeg_AudioScore(int32_t rate, int32_t channels, int32_t bits, int32_t kbps, int32_t want_rate,
                          int32_t want_channels, int32_t want_bits, int32_t want_kbps)
{
    auto diff = [](int32_t a, int32_t b) { return std::fabs(static_cast<long double>(a) - b); };
    int64_t rate_part = 100;
    if (rate != want_rate && want_rate != 0) {
        rate_part = RoundHalfEven(100.0L / (diff(rate, want_rate) / 8000.0L + 1));
        if (rate < want_rate)
            --rate_part;
    }
    int64_t channel_part = 80;
    if (channels != want_channels && want_channels != 0) {
        channel_part = RoundHalfEven(80.0L / (diff(channels, want_channels) + 1));
        if (channels > want_channels)
            --channel_part;
    }
    int64_t bits_part = 75;
    if (bits != want_bits && want_bits != 0) {
        bits_part = RoundHalfEven(600.0L / (diff(bits, want_bits) + 8));
        if (bits > want_bits)
            --bits_part;
    }
    int64_t score = (rate_part + channel_part + bits_part) * 256;
    if (kbps > 0 && want_kbps > 0) {
        double q = kbps > want_kbps ? static_cast<double>(kbps) / want_kbps : static_cast<double>(want_kbps) / kbps;
        score += RoundHalfEven(255.0L / q);
    }
    return static_cast<int32_t>(score);
}

