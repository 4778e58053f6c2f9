// Inputs whose timestamps trouble a converter front end, made with the real
// converter: timestamps that start far from 0, and sound that starts after
// the picture. Each is probed as adding probes it, filled into a job as the
// batch fills one, converted, and the result measured with ffprobe and the
// converter's own filters.
#include "Ffmpeg_Converter.h"
#include "Input_File_List.h"
#include "batch_fill.h"
#include "engine_fixture.h"
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using engine_fixture::RowTestName;
using media_fixture::audio_clip;
using media_fixture::MakeClip;
using media_fixture::probed_file;
using media_fixture::ProbeFile;
using media_fixture::video_clip;

video_clip SmallVideo()
{
    video_clip v;
    v.width = 160;
    v.height = 120;
    // A key frame twice a second, as broadcasts have them: a trim of MPEG-TS
    // starts at the one before it.
    v.codec = {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-g", "12"};
    return v;
}

// ---------------------------------------------------------------------------
// Timestamps that start far from 0

constexpr double kOffsetSeconds = 3;

struct offset_case {
    const char* name;
    const char* file;
    QStringList options; // the container's, before the output path
    const char* report_mark; // what the converter's report must show for the case to mean anything
    bool measured;           // whether the probe has to read the file through
};

void PrintTo(const offset_case& c, std::ostream* os)
{
    *os << c.name;
}

const offset_case kOffsetCases[] = {
    // The length counts from 0: "Duration: 00:16:43.00, start: 999.98".
    {"Matroska", "late.mkv", {"-output_ts_offset", "1000"}, "Duration: 00:16:43", true},
    {"Mp4", "late.mp4", {"-output_ts_offset", "1000"}, "Duration: 00:16:43", true},
    // The span itself, with its large start.
    {"MpegTs", "late.ts", {"-output_ts_offset", "1000", "-f", "mpegts"}, "Duration: 00:00:03", false},
};

class LateTimestamps : public ::testing::TestWithParam<offset_case> {};

TEST_P(LateTimestamps, ListedTrimmedAndConvertedAtTheirOwnLength)
{
    const offset_case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = MakeClip(dir, c.file, kOffsetSeconds, SmallVideo(), audio_clip{}, c.options);
    ASSERT_FALSE(path.empty());
    const std::string report = media_fixture::ConverterReport(path);
    ASSERT_NE(report.find(c.report_mark), std::string::npos) << report;

    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_GT(in.start_time, 999);
    EXPECT_NEAR(in.duration, kOffsetSeconds, 0.1);
    EXPECT_EQ(in.measured, c.measured);
    EXPECT_NEAR(static_cast<double>(in.frames), 25 * kOffsetSeconds, 3);
    EXPECT_TRUE(in.has_video && in.has_audio);

    // The probe that adding runs beside the window finds the same.
    ffmpeg_probe beside(path);
    while (!beside.Finished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    media_info in_beside;
    ASSERT_TRUE(beside.Result(in_beside));
    EXPECT_DOUBLE_EQ(in_beside.duration, in.duration);

    // The list offers that length to trim.
    file_list files;
    ASSERT_EQ(files.AddFile(path), 0);
    EXPECT_NEAR(files.Item(0)->duration, kOffsetSeconds, 0.1);
    EXPECT_DOUBLE_EQ(files.Item(0)->trim_end, files.Item(0)->duration);

    // A trim inside it converts that part, with progress up to its length.
    std::vector<double> positions;
    const auto progress = [&](double position, int64_t) {
        positions.push_back(position);
        return true;
    };
    batch_fill::batch_job b;
    ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, 0, path));
    const std::string& output = b.output;
    const double length = b.Fill(batch_fill::trim{1, 2.5}, progress);
    EXPECT_DOUBLE_EQ(length, 1.5);
    ffmpeg_outcome outcome;
    ASSERT_TRUE(Ffmpeg_Convert(b.job.get(), outcome))
        << "failure " << static_cast<int>(outcome.failure) << ": " << outcome.error_line;
    ASSERT_FALSE(positions.empty());
    EXPECT_LE(positions.back(), length + Ffmpeg_LengthTolerance(length));
    const probed_file out = ProbeFile(output);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_NEAR(out.duration, length, 0.2);
    EXPECT_EQ(out.Count("video"), 1);
    EXPECT_EQ(out.Count("audio"), 1);
}

INSTANTIATE_TEST_SUITE_P(Real, LateTimestamps, ::testing::ValuesIn(kOffsetCases),
                         [](const ::testing::TestParamInfo<offset_case>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Sound that starts after the picture

constexpr double kSoundSeconds = 3;
// Where the sound starts; MP4 puts it at 1.476 s.
constexpr double kSoundOffset = 1.5;
// How far sync may stray.
constexpr double kSyncTolerance = 0.1;

// An MP4 whose picture starts at 0 and whose sound starts 1.5 s later, made
// the first time a case needs it.
const std::string& LateSoundClip()
{
    return media_fixture::SharedClip(
        "late_sound.mp4", {"-f", "lavfi", "-i", QString("testsrc=size=160x120:rate=25:duration=%1").arg(kSoundSeconds),
                           "-itsoffset", QString::number(kSoundOffset), "-f", "lavfi", "-i",
                           QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(kSoundSeconds - kSoundOffset),
                           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "12", "-c:a", "aac"});
}

// Where the sound of `path` starts against its picture, in seconds: the
// audio's start time plus the silence it begins with, less the video's
// start time. nullopt when it cannot be measured.
std::optional<double> SoundAgainstPicture(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    const media_fixture::tool_result starts = media_fixture::RunTool(
        "ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,start_time", "-of", "csv=p=0", file});
    std::optional<double> video, audio;
    for (const QString& line : QString::fromStdString(starts.out).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.trimmed().split(',');
        bool ok = false;
        const double start = parts.value(1).toDouble(&ok);
        if (ok && parts[0] == "video" && !video)
            video = start;
        if (ok && parts[0] == "audio" && !audio)
            audio = start;
    }
    if (!starts.ok || !video || !audio)
        return std::nullopt;
    const media_fixture::tool_result silence =
        media_fixture::RunTool("ffmpeg", {"-hide_banner", "-nostats", "-i", file, "-map", "0:a:0", "-af",
                                          "silencedetect=n=-50dB:d=0.3", "-f", "null", "-"});
    if (!silence.ok)
        return std::nullopt;
    double sound = *audio;
    std::smatch m;
    // Only a silence from the audio's start on comes before the sound; a
    // decoder may leave out its first frame (WMA: 93 ms).
    if (std::regex_search(silence.err, m, std::regex("silence_start: (-?[0-9.]+)[^]*?silence_end: (-?[0-9.]+)")) &&
        QString::fromStdString(m[1]).toDouble() <= *audio + 0.15)
        sound = QString::fromStdString(m[2]).toDouble();
    return sound - *video;
}

struct sound_case {
    int row;
    double trim_start; // 0: the whole clip
};

void PrintTo(const sound_case& c, std::ostream* os)
{
    *os << "row " << c.row << " from " << c.trim_start << " s";
}

class LateSound : public ::testing::TestWithParam<sound_case> {};

TEST_P(LateSound, StaysWhereItWasAgainstThePicture)
{
    const sound_case& c = GetParam();
    const std::string& input = LateSoundClip();
    ASSERT_FALSE(input.empty());
    const std::optional<double> source = SoundAgainstPicture(input);
    ASSERT_TRUE(source);
    ASSERT_NEAR(*source, kSoundOffset, 0.1) << "the clip's sound does not start late";

    batch_fill::batch_job b;
    ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, c.row, input));
    std::optional<batch_fill::trim> part;
    if (c.trim_start > 0)
        part = batch_fill::trim{c.trim_start, b.in.duration};
    b.Fill(part);
    ffmpeg_outcome outcome;
    ASSERT_TRUE(Ffmpeg_Convert(b.job.get(), outcome))
        << "failure " << static_cast<int>(outcome.failure) << ": " << outcome.error_line;
    ffmpeg_rec copy = *b.job;
    SCOPED_TRACE("ffmpeg " + Ffmpeg_BuildArguments(&copy).text);
    // Learnt only where the container needs it.
    EXPECT_EQ(b.job->audio_late, !Ffmpeg_KeepsLateSound(b.row.format));

    const std::optional<double> sound = SoundAgainstPicture(b.output);
    ASSERT_TRUE(sound);
    // A trim past the gap starts with the sound.
    EXPECT_NEAR(*sound, std::max(0.0, *source - c.trim_start), kSyncTolerance);
}

// Every container and audio encoder of the video formats; AVI, RealMedia
// and ASF get silence before the sound. Trims into and past the gap.
const sound_case kSoundCases[] = {
    {0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},
    {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0},  {24, 0},  {26, 0},  {40, 0},  {0, 1.0}, {3, 1.0},
    {8, 1.0}, {12, 1.0}, {13, 1.0}, {3, 2.0}, {12, 2.0},
};

INSTANTIATE_TEST_SUITE_P(Real, LateSound, ::testing::ValuesIn(kSoundCases),
                         [](const ::testing::TestParamInfo<sound_case>& p) {
                             return "Row" + std::to_string(p.param.row) + "_" + RowTestName(p.param.row) +
                                    (p.param.trim_start > 0
                                         ? "_From" + std::to_string(static_cast<int>(p.param.trim_start * 10)) + "ds"
                                         : std::string());
                         });

} // namespace
