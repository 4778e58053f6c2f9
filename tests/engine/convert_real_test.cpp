// Every factory format through the real converter, the job filled the way the
// batch fills one from a probed input, and the result read back with ffprobe.
#include "Ffmpeg_Converter.h"
#include "media_fixture.h"

#include "batch_fill.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using media_fixture::audio_clip;
using media_fixture::MakeClip;
using media_fixture::probed_file;
using media_fixture::probed_stream;
using media_fixture::ProbeFile;
using media_fixture::video_clip;

constexpr double kClipSeconds = 2;
constexpr int32_t kAudioCategory = 2;

using engine_fixture::Job;

// An input clip made once per test process and shared by its cases.
struct shared_input {
    std::unique_ptr<QTemporaryDir> dir;
    std::string path;

    void Make(const QString& name, std::optional<video_clip> video, std::optional<audio_clip> audio)
    {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid()) {
            ADD_FAILURE() << "no temporary folder for the input";
            return;
        }
        path = MakeClip(*dir, name, kClipSeconds, video, audio);
    }
    void Drop()
    {
        dir.reset();
        path.clear();
    }
};

using batch_fill::FillJob;

std::string Lookup(const std::map<std::string, std::string>& names, const std::string& key)
{
    auto it = names.find(key);
    return it == names.end() ? "(unmapped " + key + ")" : it->second;
}

// ffprobe's name for the container a row's -f writes.
std::string ProbedContainer(const std::string& format)
{
    static const std::string mov = "mov,mp4,m4a,3gp,3g2,mj2";
    static const std::map<std::string, std::string> names = {
        {"mp4", mov},     {"mov", mov},   {"3gp", mov},   {"webm", "matroska,webm"}, {"matroska", "matroska,webm"},
        {"vob", "mpeg"},  {"mpeg", "mpeg"}, {"asf", "asf"}, {"avi", "avi"},          {"ogg", "ogg"},
        {"flv", "flv"},   {"rm", "rm"},   {"mp3", "mp3"}, {"mp2", "mp3"},            {"ac3", "ac3"},
        {"flac", "flac"}, {"wav", "wav"},
    };
    return Lookup(names, format);
}

std::string ProbedVideoCodec(const std::string& codec)
{
    static const std::map<std::string, std::string> names = {
        {"libx264", "h264"},   {"libvpx", "vp8"},         {"xvid", "mpeg4"},
        {"divx", "mpeg4"},     {"mpeg4", "mpeg4"},        {"libtheora", "theora"},
        {"wmv1", "wmv1"},      {"mpeg1video", "mpeg1video"}, {"mpeg2video", "mpeg2video"},
        {"flv", "flv1"},       {"rv20", "rv20"},          {"mjpeg", "mjpeg"},
    };
    return Lookup(names, codec);
}

std::string ProbedAudioCodec(const std::string& codec)
{
    static const std::map<std::string, std::string> names = {
        {"libvo_aacenc", "aac"}, {"libvorbis", "vorbis"}, {"libmp3lame", "mp3"}, {"libmp3lame_flv", "mp3"},
        {"wmav2", "wmav2"},      {"mp2", "mp2"},          {"ac3_fixed", "ac3"},  {"pcm", "pcm_s16le"},
        {"flac", "flac"},
    };
    return Lookup(names, codec);
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Whether the row's codec takes the sample rate and channel count at some
// listed bit rate inside the row's own bit-rate limits.
bool RowTakes(const ffmpeg_preset& row, int sample_rate, int channels)
{
    if (row.audio_table == -1)
        return true;
    const int rate = Ffmpeg_SampleRateIndex(sample_rate);
    for (int k = 0; k < kFfmpegAudioBitrateCount; ++k) {
        const int kbps = Ffmpeg_AudioBitrates[k];
        if ((row.audio_bitrate_min == -1 || kbps >= row.audio_bitrate_min) &&
            (row.audio_bitrate_max == -1 || kbps <= row.audio_bitrate_max) &&
            Ffmpeg_AudioTableAllows(row.audio_table, rate, channels - 1, k))
            return true;
    }
    return false;
}

struct progress_log {
    std::vector<std::pair<double, int64_t>> calls;
};

// The converter's whole output for the job's arguments, to show why it failed.
std::string ConverterOutput(const ffmpeg_args& args)
{
    std::string output;
    Ffmpeg_Run(Ffmpeg_ExePath, args.args, Ffmpeg_CollectOutput, &output);
    return output;
}

// Converts `input` with `row` as the batch would, and checks what came out.
void ConvertAndCheck(int row_index, const std::string& input)
{
    ffmpeg_preset row;
    ASSERT_TRUE(Ffmpeg_GetPreset(row, row_index));

    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(input, in)) << input;

    QTemporaryDir out_dir;
    ASSERT_TRUE(out_dir.isValid());
    const std::string output = out_dir.filePath("_zrv.tmp").toStdString();

    Job job(Ffmpeg_JobNew());
    ffmpeg_preset wanted;
    FillJob(job.get(), row, in, input, output, wanted);
    progress_log progress;
    Ffmpeg_SetProgress(job.get(), [&progress](double seconds, int64_t size_kB) {
        progress.calls.emplace_back(seconds, size_kB);
        return true;
    });

    // The arguments as the conversion will build them, from a copy so that the
    // job itself goes into the conversion untouched.
    ffmpeg_rec copy = *job;
    const ffmpeg_args args = Ffmpeg_BuildArguments(&copy);
    SCOPED_TRACE("ffmpeg " + args.text);

    const bool converted = Ffmpeg_Convert(job.get());
    ASSERT_TRUE(converted) << "converter output:\n" << ConverterOutput(args);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(output)));

    const probed_file out = ProbeFile(output);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.format, ProbedContainer(row.format));
    EXPECT_NEAR(out.duration, kClipSeconds, 0.3);

    const bool want_video = in.has_video && !row.video_codec.empty();
    ASSERT_EQ(out.Count("video"), want_video ? 1 : 0);
    if (want_video) {
        const probed_stream& v = *out.First("video");
        EXPECT_EQ(v.codec, ProbedVideoCodec(row.video_codec));
        if (row.video_codec == "xvid" || row.video_codec == "divx") {
            EXPECT_EQ(Upper(v.tag), Upper(row.video_codec));
        }
        // The row's own size when it has one, else the input's, as the
        // codec limits leave it (854 wide becomes 856).
        EXPECT_EQ(v.width, wanted.width);
        EXPECT_EQ(v.height, wanted.height);
        EXPECT_NEAR(v.frame_rate, wanted.frame_rate, 0.05);
    }

    const bool want_audio = in.has_audio && !row.audio_codec.empty();
    ASSERT_EQ(out.Count("audio"), want_audio ? 1 : 0);
    if (want_audio) {
        const probed_stream& a = *out.First("audio");
        EXPECT_EQ(a.codec, ProbedAudioCodec(row.audio_codec));
        // What the engine settled on is what the file holds ...
        EXPECT_EQ(a.sample_rate, job->target.sample_rate);
        EXPECT_EQ(a.channels, job->target.channels);
        // ... and it keeps the wanted rate and channels whenever the codec
        // takes them, else picks a combination the codec takes.
        if (RowTakes(row, wanted.sample_rate, wanted.channels)) {
            EXPECT_EQ(a.sample_rate, wanted.sample_rate);
            EXPECT_EQ(a.channels, wanted.channels);
        } else {
            EXPECT_TRUE(RowTakes(row, a.sample_rate, a.channels))
                << a.sample_rate << " Hz, " << a.channels << " channels";
        }
    }

    // The batch's progress bar runs on these. A short audio output can be
    // written in one go, so only a video output must report, up to its end.
    if (want_video) {
        ASSERT_FALSE(progress.calls.empty());
        EXPECT_NEAR(progress.calls.back().first, kClipSeconds, 0.3);
    }
    double last = 0;
    for (const auto& [seconds, size_kB] : progress.calls) {
        EXPECT_GT(seconds, 0);
        EXPECT_LE(seconds, kClipSeconds + 0.5);
        EXPECT_GE(seconds, last);
        EXPECT_GE(size_kB, 0);
        last = seconds;
    }
}

std::string RowName(const ::testing::TestParamInfo<int>& p)
{
    ffmpeg_preset row;
    Ffmpeg_GetPreset(row, p.param);
    return (p.param < 10 ? "Row0" : "Row") + std::to_string(p.param) + "_" + engine_fixture::RowTestName(p.param) +
           "_" + engine_fixture::TestNamePart(row.format);
}

// The input: H.264 whose stream line reads "yuv420p(tv, bt709, progressive)",
// with stereo AAC at 44100 Hz.
class ConvertRow : public ::testing::TestWithParam<int> {
protected:
    static inline shared_input input;

    static void SetUpTestSuite()
    {
        input.Make("input.mp4", video_clip{}, audio_clip{});
        if (input.path.empty())
            return;
        std::string report;
        Ffmpeg_Run(Ffmpeg_ExePath, Ffmpeg_ProbeArguments(input.path), Ffmpeg_CollectOutput, &report);
        if (report.find("yuv420p(tv, bt709, progressive)") == std::string::npos)
            ADD_FAILURE() << "the input's stream line lacks the parenthesised pixel format:\n" << report;
    }
    static void TearDownTestSuite() { input.Drop(); }
};

TEST_P(ConvertRow, ConvertsVideoAndStereoInput)
{
    ASSERT_FALSE(input.path.empty());
    ConvertAndCheck(GetParam(), input.path);
}

INSTANTIATE_TEST_SUITE_P(Factory, ConvertRow, ::testing::Range(0, Ffmpeg_PresetCount()), RowName);

// The input: 8000 Hz mono PCM, a rate and channel count several audio
// encoders refuse, so the automatic audio choice has to step in.
class ConvertMonoAudio : public ::testing::TestWithParam<int> {
protected:
    static inline shared_input input;

    static void SetUpTestSuite() { input.Make("mono8k.wav", std::nullopt, audio_clip{8000, 1, {"-c:a", "pcm_s16le"}}); }
    static void TearDownTestSuite() { input.Drop(); }
};

TEST_P(ConvertMonoAudio, ConvertsNarrowMonoInput)
{
    ASSERT_FALSE(input.path.empty());
    ConvertAndCheck(GetParam(), input.path);
}

std::vector<int> AudioRows()
{
    std::vector<int> rows;
    ffmpeg_preset row;
    for (int i = 0; Ffmpeg_GetPreset(row, i); ++i)
        if (row.category == kAudioCategory)
            rows.push_back(i);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Factory, ConvertMonoAudio, ::testing::ValuesIn(AudioRows()), RowName);

TEST(ConvertPaths, BlanksQuotesAndColonsInBothPaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("out: \"new\" folder"));
    const std::string input = MakeClip(dir, "in \"take\": 1.mp4", 1, video_clip{}, audio_clip{});
    ASSERT_FALSE(input.empty());
    const std::string output = dir.filePath("out: \"new\" folder/result: \"a b\".tmp").toStdString();

    ffmpeg_preset row;
    ASSERT_TRUE(Ffmpeg_GetPreset(row, 0));
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(input, in));
    Job job(Ffmpeg_JobNew());
    ffmpeg_preset wanted;
    FillJob(job.get(), row, in, input, output, wanted);
    ASSERT_TRUE(Ffmpeg_Convert(job.get())) << ConverterOutput(Ffmpeg_BuildArguments(job.get()));

    const probed_file out = ProbeFile(output);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.Count("video"), 1);
    EXPECT_EQ(out.Count("audio"), 1);
}

} // namespace
