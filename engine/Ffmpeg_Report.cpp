// The converter's report on a file, read: the probe's view of an input (its
// length, its first video and audio stream) and the decision whether the
// file has to be read through for what the report lacks.
#include "Ffmpeg_Converter.h"
#include "Ffmpeg_Internal.h"

#include "Basic.h"
#include "string_utils.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ffmpeg_internal;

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

// A video stream of the input: its line from the kind on ("Video: h264
// ..."), its number, its program (-1 none) and its rotation side data
// ("displaymatrix: rotation of -90.00 degrees").
struct video_line {
    std::string_view kind;
    int32_t index = -1;
    int32_t program = -1;
    std::string_view rotation;
};

// What the probe reads of the converter's lines about its input.
struct input_lines {
    int duration_count = 0;
    std::string_view duration; // "Duration: 00:00:02.00, start: ..."
    // The first video stream that is no cover picture ("attached pic", a
    // still image stored beside the audio) and has a size: a picture of a
    // program that is off air carries no packets and names none.
    video_line video;
    // The first stream of those that is no cover picture.
    int32_t first_video = -1;
    // The first audio stream of the video's program when the file holds
    // several, else of any: "Audio: aac ...".
    std::string_view audio;
    // The programs the file holds, the one that the video (else the audio)
    // is listed under and the audio's own; -1 for none.
    int32_t programs = 0;
    int32_t program = -1;
    int32_t audio_program = -1;
};

// The number of a stream line ("Stream #0:3[0x1e1]: ..." is 3); -1 for
// another line.
int32_t StreamIndex(std::string_view line)
{
    constexpr std::string_view kHead = "Stream #0:";
    if (!line.starts_with(kHead))
        return -1;
    line.remove_prefix(kHead.size());
    const std::optional<int32_t> n = ParseInt32(line.substr(0, line.find_first_not_of("0123456789")));
    return n && *n >= 0 ? *n : -1;
}

// The field of a stream line's fields that holds the picture's size
// ("720x576"), -1 for none: the third after a pixel format, else the
// second.
int SizeField(const array_string& fields)
{
    for (const size_t i : {size_t{2}, size_t{1}})
        if (i < fields.size() && ReadInt(Ffmpeg_ValueBefore("x", fields[i])) > 0)
            return static_cast<int>(i);
    return -1;
}

// The number of a program's line ("Program 2 "); -1 for another line.
int32_t ProgramNumber(std::string_view line)
{
    constexpr std::string_view kProgram = "Program ";
    if (!line.starts_with(kProgram))
        return -1;
    const std::string number = TrimCtl(line.substr(kProgram.size()));
    const std::optional<int32_t> n = ParseInt32(number);
    return n && *n >= 0 ? *n : -1;
}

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
    bool in_video = false;     // the lines below a video's stream line
    bool in_side_data = false; // and below its "    Side data:"
    // A stream of several programs is listed under each; streams of none
    // follow "No Program".
    int32_t program = -1;
    std::vector<video_line> videos;
    std::vector<std::pair<std::string_view, int32_t>> audio; // each audio stream line, with its program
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
            if (const int32_t number = ProgramNumber(line); number >= 0) {
                program = number;
                ++in.programs;
                continue;
            }
            if (line.starts_with("No Program")) {
                program = -1;
                continue;
            }
            const std::string_view kind = Ffmpeg_StreamKind(line);
            if (kind.starts_with("Video: ") && kind.find("(attached pic)") == std::string_view::npos) {
                videos.push_back({kind, StreamIndex(line), program, {}});
                in_video = true;
            } else if (kind.starts_with("Audio: ")) {
                audio.emplace_back(kind, program);
            }
        } else if (in_video && indent == 4) {
            in_side_data = line == "Side data:";
        } else if (in_side_data && indent == 6 && videos.back().rotation.empty() &&
                   line.starts_with("displaymatrix: rotation of ")) {
            videos.back().rotation = line;
        }
    }
    if (!videos.empty())
        in.first_video = videos.front().index;
    for (const video_line& video : videos) {
        array_string fields;
        Ffmpeg_SplitStreamFields(fields, ',', video.kind);
        if (SizeField(fields) >= 0) {
            in.video = video;
            in.program = video.program;
            break;
        }
    }
    // One program's picture with another's sound would not belong together:
    // the sound of the picture's program is listed, and where it has none,
    // the first of another (a radio service beside a TV one), for a
    // conversion of the sound alone.
    const bool by_program = in.programs >= 2 && !in.video.kind.empty();
    const auto listed = [&](bool own) {
        for (const auto& [line, of] : audio)
            if (!own || of == in.program) {
                in.audio = line;
                in.audio_program = of;
                return true;
            }
        return false;
    };
    if (!listed(by_program) && by_program)
        listed(false);
    if (in.video.kind.empty())
        in.program = in.audio_program;
    if (in.programs < 2)
        in.program = in.audio_program = -1;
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

// The field order in the parentheses of a pixel format: "(tv, top first)".
// Empty when the format names none ("progressive" is one) or names it
// "coded first (swapped)", which writers use for either order (the
// converter writes "bottom coded first" for bottom-first frames, as DV in
// MOV comes): the decoded frames tell then.
std::optional<ffmpeg_fields> ReadFieldOrder(std::string_view format)
{
    const size_t open = format.find('(');
    const size_t close = format.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    array_string parts;
    Ffmpeg_SplitStreamFields(parts, ',', format.substr(open + 1, close - open - 1));
    for (const std::string& part : parts) {
        const std::string name = TrimCtl(part);
        if (name == "progressive")
            return ffmpeg_fields::progressive;
        if (name == "top first")
            return ffmpeg_fields::top_first;
        if (name == "bottom first")
            return ffmpeg_fields::bottom_first;
    }
    return std::nullopt;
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

// The first line of `text` for which `wanted` is true, a line ending at a
// line feed or a carriage return; empty when there is none.
template <typename Wanted>
std::string_view FindLine(std::string_view text, Wanted wanted)
{
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (wanted(line))
            return line;
    }
    return {};
}

// The words of a line of a reader of the converter's own ("[mp3 @
// 0x55d1c] Skipping 0 bytes") after its name; empty for another line.
std::string_view ReaderWords(std::string_view line)
{
    const size_t close = line.find("] ");
    if (!line.starts_with("[") || close == std::string_view::npos || line.find(" @ ") > close)
        return {};
    return line.substr(close + 2);
}

// The readers of raw elementary streams: no index and no timestamps, so
// the converter, asked to seek before it reads, finds no frame at all.
bool Seekable(std::string_view container)
{
    static constexpr std::string_view kRawStreams[] = {
        "h264", "hevc", "vvc", "mjpeg", "jpeg_pipe", "mjpeg_2000", "ingenient", "dirac", "cavsvideo", "avs2", "avs3",
        "vc1",
    };
    return std::find(std::begin(kRawStreams), std::end(kRawStreams), container) == std::end(kRawStreams);
}

// Whether a reader said, before the header at `header`, that it estimated
// the input's length from its bit rate. The converter prints no name before
// the header, so no name can pass for this line.
bool LengthEstimated(std::string_view report, size_t header)
{
    constexpr std::string_view kEstimated = "Estimating duration from bitrate, this may be inaccurate";
    const auto estimated = [&](std::string_view line) { return ReaderWords(line) == kEstimated; };
    return !FindLine(report.substr(0, header), estimated).empty();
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
    info.seekable = Seekable(info.container);
    info.duration_estimated = LengthEstimated(report, header);
    info.program = in.program;
    info.audio_program = in.audio_program;

    if (!in.video.kind.empty()) {
        Ffmpeg_SplitStreamFields(fields, ',', in.video.kind);
        info.video_stream = in.video.index;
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

        const size_t size_index = static_cast<size_t>(SizeField(fields));
        info.width = ReadInt(Ffmpeg_ValueBefore("x", field(size_index)));
        info.height = ReadInt(Ffmpeg_ValueAfter("x", field(size_index)));
        if (size_index == 2) {
            // "yuv420p10le(tv, bt2020nc/bt2020/smpte2084)" names yuv420p10le.
            std::string format = TrimCtl(field(1));
            ReadColors(format, info);
            const std::optional<ffmpeg_fields> fields = ReadFieldOrder(format);
            info.fields = fields.value_or(ffmpeg_fields::progressive);
            info.fields_known = fields.has_value();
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
        info.rotation = ReadRotation(in.video.rotation);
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

namespace {

// Whether the report's length is not to be trusted as it stands.
bool LengthInDoubt(const media_info& info)
{
    return !(info.duration > 0) || info.duration_estimated || Ffmpeg_LengthMayCountFromZero(info);
}

} // namespace

bool Ffmpeg_NeedsMeasure(const media_info& info)
{
    if (info.measured)
        return false;
    const bool video = info.width > 0 && info.height > 0;
    const bool stream = video || info.sample_rate > 0;
    if (stream && LengthInDoubt(info))
        return true;
    return video && info.frame_rate_guessed && info.frame_rate > Ffmpeg_LowestTopFrameRate();
}

bool Ffmpeg_ApplyMeasure(double length, int64_t frames, media_info& info)
{
    if (!(length > 0) || !std::isfinite(length))
        return false;
    const bool replace = LengthInDoubt(info);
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

bool ffmpeg_internal::InputLinesComplete(std::string_view report, const std::string& file)
{
    size_t header = 0;
    size_t pos = InputLinesBegin(report, &file, header);
    if (pos == std::string_view::npos)
        return false;
    // Complete lines only: the last may still be coming.
    for (size_t end; (end = report.find('\n', pos)) != std::string_view::npos; pos = end + 1) {
        const size_t indent = report.substr(pos, end - pos).find_first_not_of(" \r");
        if (indent == std::string_view::npos || indent < 2)
            return true;
    }
    return false;
}

int32_t ffmpeg_internal::FirstPictureStream(std::string_view report, const std::string& file)
{
    size_t header = 0;
    const size_t begin = InputLinesBegin(report, &file, header);
    return begin == std::string_view::npos ? -1 : ReadInputLines(report, begin).first_video;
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

bool Ffmpeg_NeedsFieldsRead(const media_info& info)
{
    // Codecs without interlaced pictures, whose stream lines name no field
    // order either: many everyday files, each spared a decode.
    static const char* const kProgressiveOnly[] = {
        "mpeg1video", "flv1", "h261", "h263", "h263p", "theora", "vp6", "vp6f", "vp6a", "vp8", "vp9", "av1",
        "wmv1", "wmv2", "msmpeg4v1", "msmpeg4v2", "msmpeg4v3", "gif", "png", "apng", "webp", "bmp", "rv10", "rv20",
        "rv30", "rv40", "cinepak", "svq1", "svq3", "indeo3", "msvideo1",
    };
    if (!(info.width > 0 && info.height > 0) || info.fields_known)
        return false;
    const std::string codec = AsciiLowerCase(info.video_codec);
    return std::none_of(std::begin(kProgressiveOnly), std::end(kProgressiveOnly),
                        [&](const char* name) { return codec == name; });
}

namespace {

// The decode of the first frame of the picture that `map` selects, its
// flags shown. One decoding thread and one filter thread: a pool of threads
// for one frame costs more than it saves, and the filter graph's pool (one
// thread a core) would make a probe dearer than a bare report. An optional
// map that selects nothing would let the converter choose streams itself:
// nothing else is decoded in its place.
std::vector<std::string> FirstFrameArguments(const std::string& file, const std::string& map)
{
    return {"-hide_banner", "-nostats", "-threads", "1", "-filter_threads", "1", "-i", file, "-map", map,
            "-an", "-sn", "-dn", "-frames:v", "1", "-vf", "showinfo", "-f", "null", "-"};
}

} // namespace

std::vector<std::string> Ffmpeg_FieldsReadArguments(const std::string& file, int32_t stream)
{
    return FirstFrameArguments(file, "0:" + std::to_string(stream));
}

std::vector<std::string> Ffmpeg_InputProbeArguments(const std::string& file)
{
    return FirstFrameArguments(file, "0:V:0?");
}

ffmpeg_fields Ffmpeg_ParseFieldsRead(std::string_view report, const std::string& file)
{
    // "[Parsed_showinfo_0 @ 0x55d1c] n:   0 pts: ... s:720x576 i:B iskey:1 ...";
    // the name is taken out first, since it may hold anything.
    const std::string text = WithoutNames(std::string(report), {{Ffmpeg_PrintedName(file), "the file"}});
    // The first frame's line, with its flag after " i:".
    const std::string_view frame = FindLine(text, [](std::string_view line) {
        const size_t at = line.find(" i:");
        return line.starts_with("[Parsed_showinfo_") && ReaderWords(line).starts_with("n:") &&
               at != std::string_view::npos && at + 3 < line.size();
    });
    if (frame.empty())
        return ffmpeg_fields::progressive;
    switch (frame[frame.find(" i:") + 3]) {
    case 'T': return ffmpeg_fields::top_first;
    case 'B': return ffmpeg_fields::bottom_first;
    default: return ffmpeg_fields::progressive;
    }
}

std::string Ffmpeg_ProbeErrorLine(std::string_view report, const std::string& file)
{
    constexpr std::string_view kFileWords = "the file";
    const std::string text = WithoutNames(std::string(report), {{Ffmpeg_PrintedName(file), std::string(kFileWords)}});
    std::vector<std::string> lines;
    bool guessed = false;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        std::string line = TrimCtl(text.substr(pos, end - pos));
        pos = end + 1;
        guessed = guessed || line.find("misdetection possible") != std::string::npos;
        if (!line.empty())
            lines.push_back(std::move(line));
    }
    if (lines.empty())
        return {};
    // "NAME: Invalid data found when processing input": the name stands
    // before the row of the error.
    const auto without_name = [&](const std::string& line) {
        const std::string prefix = std::string(kFileWords) + ": ";
        return line.starts_with(prefix) ? line.substr(prefix.size()) : line;
    };
    const std::string last = without_name(lines.back());
    if (last == "Invalid data found when processing input" && !guessed && lines.size() >= 2) {
        // "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1c] moov atom not found"
        if (const std::string_view words = ReaderWords(lines[lines.size() - 2]); !words.empty())
            return std::string(words);
    }
    return last;
}
