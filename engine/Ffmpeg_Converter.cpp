#include "Ffmpeg_Converter.h"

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

namespace {

constexpr size_t kMaxNameLength = 255;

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

// At most 255 bytes, never half a UTF-8 character.
std::string Cut(std::string_view text)
{
    return std::string(Utf8Head(text, kMaxNameLength));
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

// The NTSC rates, which two decimals cannot hold: "-r 23.98" would be
// 1199/50 and duplicate a frame every few minutes.
constexpr struct {
    double rate;
    const char* text;
} kNtscRates[] = {
    {24000.0 / 1001.0, "24000/1001"},
    {30000.0 / 1001.0, "30000/1001"},
    {60000.0 / 1001.0, "60000/1001"},
};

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

    if (job->start > 0)
        seek.AddOpt(" -ss ", Real(job->start));
    if (job->duration > 0)
        seek.AddOpt(" -t ", Real(job->duration));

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

std::vector<std::string> Ffmpeg_AudioStartArguments(const std::string& file)
{
    // No maps: the converter takes the streams it would take to convert.
    return {"-hide_banner", "-nostats", "-v", "quiet", "-i", file, "-c", "copy", "-t", kAudioStartWindow,
            "-f", "framecrc", "-"};
}

bool Ffmpeg_ParseAudioLate(std::string_view packets)
{
    // "#tb 0: 1/12800", "#media_type 0: video", and a line a packet:
    // "0,      -1024,          0,      512,     3952, 0x50a83e6b".
    struct stream {
        int64_t num = 0, den = 0;
        char kind = 0; // 'v' or 'a'
        bool seen = false;
        long double first = 0;
    };
    std::map<int64_t, stream> streams;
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
            stream& s = streams[index];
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
        if (it == streams.end() || it->second.num <= 0 || it->second.den <= 0)
            continue;
        stream& s = it->second;
        // A packet without a time of its own.
        if (pts == INT64_MIN)
            pts = dts;
        if (pts == INT64_MIN)
            continue;
        const long double time = static_cast<long double>(pts) * s.num / s.den;
        if (!s.seen || time < s.first)
            s.first = time;
        s.seen = true;
    }
    const stream* video = nullptr;
    const stream* audio = nullptr;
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

bool Ffmpeg_ReadAudioLate(const std::string& file)
{
    std::string packets;
    if (!Ffmpeg_Run(Ffmpeg_ExePath, Ffmpeg_AudioStartArguments(file), Ffmpeg_CollectOutput, &packets))
        return false;
    return Ffmpeg_ParseAudioLate(packets);
}

bool Ffmpeg_ConvertUnchecked(ffmpeg_handle job, ffmpeg_outcome& outcome)
{
    if (Ffmpeg_NeedsAudioStart(*job))
        job->audio_late = Ffmpeg_ReadAudioLate(job->input);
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

bool Ffmpeg_JudgeOutput(std::string_view report, const std::string& path, bool want_video, bool want_audio,
                        ffmpeg_outcome& outcome)
{
    media_info info;
    if (!Ffmpeg_ParseReport(report, path, info)) {
        outcome.failure = ffmpeg_failure::unreadable_output;
        return false;
    }
    // What the converter said it wrote is what the output must hold; a job
    // asks for video and audio even of an input that has only one of them.
    if (outcome.streams_known) {
        want_video = outcome.wrote_video;
        want_audio = outcome.wrote_audio;
    }
    const bool video = info.width > 0 && info.height > 0;
    const bool audio = info.sample_rate > 0;
    if ((want_video && !video) || (want_audio && !audio)) {
        outcome.failure = ffmpeg_failure::missing_stream;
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

// ---------------------------------------------------------------------------
// Probe report

namespace {

int32_t ReadInt(const std::string& text)
{
    return ParseInt32(text).value_or(0);
}

// A number as the converter prints rates: "29.97", "25", or "90k" for
// thousands. 0 when unreadable.
double ReadRate(std::string_view text)
{
    double scale = 1;
    if (!text.empty() && text.back() == 'k') {
        text.remove_suffix(1);
        scale = 1000;
    }
    const double value = Ffmpeg_StrToFloat(text, 0) * scale;
    return std::isfinite(value) ? value : 0;
}

// The converter prints rates with two decimals; 23.98 and its like are the
// NTSC rates.
double NtscExact(double rate)
{
    for (const auto& ntsc : kNtscRates)
        if (std::fabs(rate - ntsc.rate) < 0.005)
            return ntsc.rate;
    return rate;
}

// A channel count the probe takes; others make the report unreadable.
constexpr int64_t kMaxChannels = 255;
constexpr int64_t kBadChannels = -1;

// Channels of a layout name: "5.1(side)" 6, "7.1.4" 12, "quad" 4,
// "3 channels (FL+FR+LFE)" 3; none for anything else. A count that is no
// whole number of 0..255 gives kBadChannels.
std::optional<int64_t> LayoutChannels(std::string_view field)
{
    std::string name = TrimCtl(field);
    name = TrimCtl(name.substr(0, name.find('(')));
    if (name.empty())
        return std::nullopt;

    constexpr std::string_view kCount = " channels";
    if (name.ends_with(kCount)) {
        const std::optional<double> count = ParseReal(name.substr(0, name.size() - kCount.size()));
        if (!count)
            return std::nullopt;
        if (!(*count >= 0 && *count <= kMaxChannels) || *count != std::floor(*count))
            return kBadChannels;
        return static_cast<int64_t>(*count);
    }

    if (name.find('.') != std::string::npos &&
        name.find_first_not_of("0123456789.") == std::string::npos) {
        int64_t sum = 0;
        size_t begin = 0;
        for (;;) {
            const size_t dot = name.find('.', begin);
            const std::string group = name.substr(begin, dot == std::string::npos ? std::string::npos : dot - begin);
            if (group.empty() || group.size() > 3)
                return std::nullopt;
            sum += ReadInt(group);
            if (dot == std::string::npos)
                return sum <= kMaxChannels ? sum : kBadChannels;
            begin = dot + 1;
        }
    }

    static const struct {
        const char* name;
        int32_t count;
    } kNamed[] = {
        {"mono", 1},      {"stereo", 2},    {"downmix", 2}, {"binaural", 2},       {"quad", 4},
        {"hexagonal", 6}, {"octagonal", 8}, {"cube", 8},    {"hexadecagonal", 16},
    };
    for (const auto& named : kNamed)
        if (name == named.name)
            return named.count;
    return std::nullopt;
}

// Channel count of an audio stream line's fields: 0 when none is named,
// kBadChannels when the first count named is out of range.
int64_t ReadChannels(const array_string& fields)
{
    // Field 0 holds the codec.
    for (size_t i = 1; i < fields.size(); ++i)
        if (const std::optional<int64_t> n = LayoutChannels(fields[i]); n && *n != 0)
            return *n;
    return 0;
}

} // namespace

// The part of a stream line ("Stream #0:1[0x2](eng): Audio: aac ...") from
// its kind on ("Audio: aac ..."); empty when the line is no stream line. The
// language between the brackets is a tag of the file and may hold anything,
// also "): Video: ", so the kind follows the last "): " of the line: the
// converter's own description of a stream holds none.
std::string_view Ffmpeg_StreamKind(std::string_view line)
{
    constexpr std::string_view kHead = "Stream #0:";
    if (!line.starts_with(kHead))
        return {};
    size_t i = kHead.size();
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    if (i == digits)
        return {};
    if (line.substr(i).starts_with("[0x")) {
        const size_t close = line.find(']', i);
        if (close == std::string_view::npos)
            return {};
        i = close + 1;
    }
    if (line.substr(i).starts_with(": "))
        return line.substr(i + 2);
    if (line.substr(i).starts_with("(")) {
        const size_t close = line.rfind("): ");
        if (close != std::string_view::npos && close > i)
            return line.substr(close + 3);
    }
    return {};
}

namespace {

// What the probe reads of the converter's lines about its input.
struct input_lines {
    int duration_count = 0;
    std::string_view duration; // "Duration: 00:00:02.00, start: ..."
    // The first video stream that is not a cover picture ("attached pic"),
    // a still image stored beside the audio: "Video: h264 ...".
    std::string_view video;
    std::string_view rotation; // its side data "displaymatrix: rotation of -90.00 degrees"
    std::string_view audio;    // the first audio stream: "Audio: aac ..."
};

// Reads the input's own lines, from `begin` (just below its header line) to
// the first line indented less than two blanks. The converter prints each
// item of the input two blanks in ("  Duration: ...", "  Stream #0:0...",
// "  Metadata:", "  Chapters:", "  Program 1"), and what belongs to an item
// deeper: the file's tags four blanks in, a stream's "    Metadata:" and
// "    Side data:" with their entries six blanks in, a tag value's further
// lines deeper still. So no tag (title, comment, a chapter's name) is ever
// taken for an item.
input_lines ReadInputLines(std::string_view report, size_t begin)
{
    input_lines in;
    bool in_video = false;     // the lines below the video's stream line
    bool in_side_data = false; // and below its "    Side data:"
    size_t pos = begin;
    while (pos < report.size()) {
        const size_t end = std::min(report.find('\n', pos), report.size());
        std::string_view line = report.substr(pos, end - pos);
        pos = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string_view::npos || indent < 2)
            break;
        line.remove_prefix(indent);
        if (indent == 2) {
            in_video = in_side_data = false;
            if (line.starts_with("Duration: ")) {
                if (in.duration_count++ == 0)
                    in.duration = line;
                continue;
            }
            const std::string_view kind = Ffmpeg_StreamKind(line);
            if (kind.starts_with("Video: ") && in.video.empty() &&
                kind.find("(attached pic)") == std::string_view::npos) {
                in.video = kind;
                in_video = true;
            } else if (kind.starts_with("Audio: ") && in.audio.empty()) {
                in.audio = kind;
            }
        } else if (in_video && indent == 4) {
            in_side_data = line == "Side data:";
        } else if (in_side_data && indent == 6 && in.rotation.empty() &&
                   line.starts_with("displaymatrix: rotation of ")) {
            in.rotation = line;
        }
    }
    return in;
}

constexpr std::string_view kInputHeader = "Input #0, ";

// The start of the line after the one that `at` lies on; the text's end
// when it is the last.
size_t NextLine(std::string_view report, size_t at)
{
    const size_t lf = report.find('\n', at);
    return lf == std::string_view::npos ? report.size() : lf + 1;
}

// Where the first line "Input #0, FMT, from 'NAME':" starts; npos without one.
size_t FindHeader(std::string_view report, size_t from = 0)
{
    for (size_t pos = from; pos < report.size(); pos = NextLine(report, pos))
        if (report.substr(pos).starts_with(kInputHeader))
            return pos;
    return std::string_view::npos;
}

} // namespace

// The name as the converter's log prints it: control characters other
// than backspace, tab, line feed, vertical tab, form feed and carriage
// return come out as "?".
std::string Ffmpeg_PrintedName(std::string_view name)
{
    std::string printed(name);
    for (char& c : printed) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x08 || (u > 0x0D && u < 0x20))
            c = '?';
    }
    return printed;
}

namespace {

// Where the input's own lines begin: below its header line. When `file` is
// given, the header is the one that names it, read to the end of the name:
// a name may hold a line break and anything after it, and text before the
// header may look like one. Otherwise, or when the converter printed the
// name some other way and it holds no line break, the first header line.
// npos when the report has none (the converter could not open the file).
// `header` gets where the header line starts.
size_t InputLinesBegin(std::string_view report, const std::string* file, size_t& header)
{
    if (file) {
        const std::string tail = ", from '" + Ffmpeg_PrintedName(*file) + "':";
        for (size_t pos = FindHeader(report); pos != std::string_view::npos;
             pos = FindHeader(report, NextLine(report, pos))) {
            const size_t line_end = std::min(report.find('\n', pos), report.size());
            const size_t from = report.find(", from '", pos + kInputHeader.size());
            if (from > line_end || report.compare(from, tail.size(), tail) != 0)
                continue;
            std::string_view after = report.substr(from + tail.size());
            if (after.starts_with("\r"))
                after.remove_prefix(1);
            header = pos;
            if (after.empty())
                return report.size();
            if (after.front() == '\n')
                return report.size() - after.size() + 1;
        }
        if (file->find('\n') != std::string::npos)
            return std::string_view::npos;
    }
    header = FindHeader(report);
    return header == std::string_view::npos ? header : NextLine(report, header);
}

// The container named by the header line at `header`: "mpegts" of
// "Input #0, mpegts, from 'NAME':".
std::string ContainerName(std::string_view report, size_t header)
{
    const size_t begin = header + kInputHeader.size();
    const size_t end = report.find(", from '", begin);
    const size_t line_end = report.find('\n', begin);
    if (end == std::string_view::npos || end > line_end)
        return {};
    return Cut(report.substr(begin, end - begin));
}

// Degrees 0..359 of "displaymatrix: rotation of -90.00 degrees"; 0 when
// unreadable.
int32_t ReadRotation(std::string_view entry)
{
    const double degrees = Ffmpeg_StrToFloat(Ffmpeg_ValueAfter("rotation of ", entry), 0);
    long double turned = std::fmod(static_cast<long double>(degrees), 360.0L);
    if (turned < 0)
        turned += 360;
    return static_cast<int32_t>(RoundHalfEven(turned) % 360);
}

// The sample aspect ratio of "[SAR 64:45 DAR 16:9]" or "SAR 64:45 DAR 16:9";
// false when there is none or it is unreadable.
bool ReadSampleAspect(std::string_view field, int32_t& num, int32_t& den)
{
    if (field.find("SAR ") == std::string_view::npos)
        return false;
    std::string ratio = Ffmpeg_ValueAfter("SAR ", field);
    while (!ratio.empty() && ratio.back() == ']')
        ratio.pop_back();
    const size_t colon = ratio.find(':');
    if (colon == std::string::npos)
        return false;
    num = ReadInt(ratio.substr(0, colon));
    den = ReadInt(ratio.substr(colon + 1));
    return num > 0 && den > 0;
}

// The colour transfer and primaries in the parentheses of a pixel format:
// "(tv, bt709)" names one for all three properties, "(tv, bt2020nc/bt2020/
// smpte2084, progressive)" the matrix, primaries and transfer.
void ReadColors(std::string_view format, media_info& info)
{
    const size_t open = format.find('(');
    const size_t close = format.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return;
    array_string parts;
    Ffmpeg_SplitFields(parts, ",", format.substr(open + 1, close - open - 1));
    for (const std::string& part : parts) {
        const std::string name = TrimCtl(part);
        array_string names;
        if (Ffmpeg_SplitFields(names, "/", name) == 3) {
            info.color_primaries = Cut(names[1]);
            info.color_transfer = Cut(names[2]);
            return;
        }
    }
    // One name for all three: the field that is neither the range nor the
    // field order.
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string name = TrimCtl(parts[i]);
        if (!name.empty() && name.find(' ') == std::string::npos && name != "progressive") {
            info.color_primaries = info.color_transfer = Cut(name);
            return;
        }
    }
}

// The field order in the parentheses of a pixel format: "(tv, top first)";
// "top coded first (swapped)" shows the bottom field first.
ffmpeg_fields ReadFieldOrder(std::string_view format)
{
    const size_t open = format.find('(');
    const size_t close = format.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return ffmpeg_fields::progressive;
    array_string parts;
    Ffmpeg_SplitStreamFields(parts, ',', format.substr(open + 1, close - open - 1));
    for (const std::string& part : parts) {
        const std::string name = TrimCtl(part);
        if (name == "top first" || name == "bottom coded first (swapped)")
            return ffmpeg_fields::top_first;
        if (name == "bottom first" || name == "top coded first (swapped)")
            return ffmpeg_fields::bottom_first;
    }
    return ffmpeg_fields::progressive;
}

// Samples of the audio at its rate and length; 0 where that is no number.
int64_t SampleCount(const media_info& info)
{
    const long double samples = static_cast<long double>(info.sample_rate) * info.audio_duration;
    return std::isfinite(samples) && std::fabs(samples) < 9e18L ? static_cast<int64_t>(samples) : 0;
}

// Which streams the counts make usable.
void SetStreamFlags(media_info& info)
{
    info.has_video = info.frames > 0 && info.width > 0 && info.height > 0;
    info.video_ok = info.has_video && AsciiLowerCase(info.video_codec) != "none";
    info.has_audio = info.samples > 0;
    info.audio_ok = info.has_audio && AsciiLowerCase(info.audio_codec) != "none";
}

// An unreadable report: nothing known.
bool Unreadable(media_info& info)
{
    info = media_info{};
    return false;
}

bool ParseInput(std::string_view report, size_t header, size_t begin, media_info& info)
{
    info = media_info{};
    if (begin == std::string_view::npos)
        return false;
    const input_lines in = ReadInputLines(report, begin);
    // One input has one duration line; a second one came from a tag that
    // could not be told from the converter's own.
    if (in.duration_count != 1)
        return false;

    array_string fields;
    Ffmpeg_SplitFields(fields, ",", in.duration);
    info.duration = Ffmpeg_ParseClock(Ffmpeg_ValueAfter("Duration:", fields[0]));
    if (!std::isfinite(info.duration) || info.duration < 0)
        return Unreadable(info);
    if (fields.size() > 1) {
        const double start = Ffmpeg_StrToFloat(Ffmpeg_ValueAfter("start:", fields[1]), 0);
        info.start_time = std::isfinite(start) ? start : 0;
    }
    info.container = ContainerName(report, header);

    if (!in.video.empty()) {
        Ffmpeg_SplitStreamFields(fields, ',', in.video);
        auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
        info.video_codec = Ffmpeg_ValueAfter("Video:", fields[0]);
        if (info.video_codec == "mpeg4") {
            std::string lower = AsciiLowerCase(fields[0]);
            if (lower.find("xvid") != std::string::npos)
                info.video_codec = "xvid";
            else if (lower.find("divx") != std::string::npos)
                info.video_codec = "divx";
        }
        info.video_codec = Cut(info.video_codec);
        info.video_codec_text = info.video_codec;

        size_t size_index = 2;
        info.width = ReadInt(Ffmpeg_ValueBefore("x", field(size_index)));
        if (info.width == 0) {
            size_index = 1;
            info.width = ReadInt(Ffmpeg_ValueBefore("x", field(size_index)));
        }
        info.height = ReadInt(Ffmpeg_ValueAfter("x", field(size_index)));
        if (size_index == 2) {
            // "yuv420p10le(tv, bt2020nc/bt2020/smpte2084)" names yuv420p10le.
            std::string format = TrimCtl(field(1));
            ReadColors(format, info);
            info.fields = ReadFieldOrder(format);
            format = format.substr(0, format.find_first_of("( "));
            info.pixel_format = Cut(format);
        }

        // Shown size: the coded width scaled by the sample aspect ratio, so
        // that an output with square pixels keeps the picture's shape.
        int32_t num = 0, den = 0;
        if ((ReadSampleAspect(field(size_index), num, den) || ReadSampleAspect(field(size_index + 1), num, den)) &&
            num != den && info.width > 0) {
            const long double half = static_cast<long double>(info.width) * num / den / 2;
            const int64_t shown = RoundHalfEven(half) * 2;
            if (shown >= 2 && shown <= 1000000)
                info.width = static_cast<int32_t>(shown);
        }
        info.rotation = ReadRotation(in.rotation);
        if (info.rotation == 90 || info.rotation == 270)
            std::swap(info.width, info.height);

        // "fps" is the stream's own rate; a variable-rate recording has none
        // and only the converter's guess "tbr" (often "1k").
        int f = Ffmpeg_FieldContaining(fields, " fps");
        if (f >= 0)
            info.frame_rate = ReadRate(Ffmpeg_ValueBefore(" fps", fields[f]));
        if (info.frame_rate == 0) {
            f = Ffmpeg_FieldContaining(fields, " tbr");
            info.frame_rate = f >= 0 ? ReadRate(Ffmpeg_ValueBefore(" tbr", fields[f])) : 0;
            info.frame_rate_guessed = true;
        }
        if (info.frame_rate < 0)
            return Unreadable(info);
        info.frame_rate = NtscExact(info.frame_rate);
        info.frames = RoundHalfEven(static_cast<long double>(info.frame_rate) * info.duration);
    }

    if (!in.audio.empty()) {
        Ffmpeg_SplitStreamFields(fields, ',', in.audio);
        info.audio_codec = Cut(Ffmpeg_ValueAfter("Audio:", fields[0]));
        info.audio_codec_text = info.audio_codec;
        int f = Ffmpeg_FieldContaining(fields, " Hz");
        if (f >= 0)
            info.sample_rate = ReadInt(Ffmpeg_ValueBefore(" Hz", fields[f]));
        const int64_t channels = ReadChannels(fields);
        if (info.sample_rate < 0 || channels == kBadChannels)
            return Unreadable(info);
        info.channels = static_cast<int32_t>(channels);
        info.audio_duration = info.duration;
        info.samples = SampleCount(info);
    }

    SetStreamFlags(info);
    return true;
}

} // namespace

bool Ffmpeg_IsHdr(const media_info& info)
{
    return info.color_transfer == "smpte2084" || info.color_transfer == "arib-std-b67";
}

double Ffmpeg_LowestTopFrameRate()
{
    static const double lowest = [] {
        double rate = 0;
        ffmpeg_preset row;
        for (int32_t i = 0; Ffmpeg_GetPreset(row, i); ++i)
            if (!row.video_codec.empty() && row.frame_rate_max > 0 && (rate == 0 || row.frame_rate_max < rate))
                rate = row.frame_rate_max;
        return rate;
    }();
    return lowest;
}

bool Ffmpeg_LengthMayCountFromZero(const media_info& info)
{
    // MPEG streams work their length out from the first and last timestamps.
    if (info.container == "mpegts" || info.container == "mpeg")
        return false;
    return info.duration > 0 && info.start_time > Ffmpeg_LengthTolerance(info.duration) &&
           info.duration >= info.start_time;
}

bool Ffmpeg_NeedsMeasure(const media_info& info)
{
    if (info.measured)
        return false;
    const bool video = info.width > 0 && info.height > 0;
    const bool stream = video || info.sample_rate > 0;
    if (stream && (!(info.duration > 0) || Ffmpeg_LengthMayCountFromZero(info)))
        return true;
    return video && info.frame_rate_guessed && info.frame_rate > Ffmpeg_LowestTopFrameRate();
}

bool Ffmpeg_ApplyMeasure(double length, int64_t frames, media_info& info)
{
    if (!(length > 0) || !std::isfinite(length))
        return false;
    const bool replace = !(info.duration > 0) || Ffmpeg_LengthMayCountFromZero(info);
    info.measured = true;
    if (replace) {
        info.duration = length;
        if (info.sample_rate > 0)
            info.audio_duration = length;
    }
    if (info.frame_rate_guessed && frames > 0) {
        info.average_frame_rate = NtscExact(static_cast<double>(frames) / length);
        // A guess of a thousand is the container's time base, not a rate.
        if (info.frame_rate >= 1000 || !(info.frame_rate > 0))
            info.frame_rate = info.average_frame_rate;
    }
    info.frames = RoundHalfEven(static_cast<long double>(info.frame_rate) * info.duration);
    info.samples = SampleCount(info);
    SetStreamFlags(info);
    return true;
}

bool Ffmpeg_ParseReport(std::string_view report, media_info& info)
{
    size_t header = 0;
    const size_t begin = InputLinesBegin(report, nullptr, header);
    return ParseInput(report, header, begin, info);
}

bool Ffmpeg_ParseReport(std::string_view report, const std::string& file, media_info& info)
{
    size_t header = 0;
    const size_t begin = InputLinesBegin(report, &file, header);
    return ParseInput(report, header, begin, info);
}
