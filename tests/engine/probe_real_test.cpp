// The media probe against the real converter, on clips made for the test.
#include "Ffmpeg_Converter.h"
#include "batch_fill.h"
#include "engine_fixture.h"
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>
#include <ostream>
#include <string>

namespace {

using media_fixture::audio_clip;
using media_fixture::MakeClip;
using media_fixture::RunTool;
using media_fixture::video_clip;

// Describes one generated clip and what the probe must report for it. An absent video or audio
// part means the clip has no such stream, and the probe should report zeros for it.
struct probe_case {
    const char* name;
    const char* file;
    double seconds;
    std::optional<video_clip> video;
    std::optional<audio_clip> audio;
    double frame_rate; // what the probe should read; 0 without video
    const char* video_codec;
    const char* audio_codec;
};

// Builds an audio clip spec. The codec list is given as converter arguments and defaults to AAC.
audio_clip Audio(int sample_rate, int channels, QStringList codec = {"-c:a", "aac"})
{
    return {sample_rate, channels, std::move(codec)};
}

video_clip Video(int width, int height, const char* rate)
{
    video_clip v;
    v.width = width;
    v.height = height;
    v.rate = rate;
    return v;
}

// The NTSC case gives the rate as the fraction 30000/1001 and expects a reading of about 29.97.
// The two audio-only cases expect an empty video codec and a frame rate of 0.
const probe_case kProbeCases[] = {
    {"H264AacStereo", "av.mp4", 2, Video(320, 240, "25"), Audio(44100, 2), 25, "h264", "aac"},
    {"NtscRateVideoOnly", "ntsc.mp4", 1.5, Video(640, 360, "30000/1001"), std::nullopt, 29.97, "h264", ""},
    {"FiveOneAudioWithVideo", "surround.mp4", 1, Video(176, 144, "12"), Audio(48000, 6), 12, "h264", "aac"},
    {"MonoAacOnly", "mono.m4a", 1.5, std::nullopt, Audio(22050, 1), 0, "", "aac"},
    {"MonoPcmOnly", "mono.wav", 1, std::nullopt, Audio(8000, 1, {"-c:a", "pcm_s16le"}), 0, "", "pcm_s16le"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const probe_case& c, std::ostream* os)
{
    *os << c.name;
}

class ProbeClip : public ::testing::TestWithParam<probe_case> {};

TEST_P(ProbeClip, ReadsWhatTheClipHolds)
{
    const probe_case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The clip is written into the temporary directory, which is removed when `dir` goes out of
    // scope. The test treats an empty path as a failure to make the clip.
    const std::string path = MakeClip(dir, c.file, c.seconds, c.video, c.audio);
    ASSERT_FALSE(path.empty());

    media_info info;
    ASSERT_TRUE(Ffmpeg_Probe(path, info));
    // The tolerances are 0.1 s on duration, 2 frames on rate times seconds (25 fps × 2 s = 50 ±
    // 2), and a tenth of a second's samples (44100 × 2 = 88200 ± 4410).
    EXPECT_NEAR(info.duration, c.seconds, 0.1);

    EXPECT_EQ(info.has_video, c.video.has_value());
    EXPECT_EQ(info.video_ok, c.video.has_value());
    EXPECT_EQ(info.video_codec, c.video_codec);
    EXPECT_EQ(info.width, c.video ? c.video->width : 0);
    EXPECT_EQ(info.height, c.video ? c.video->height : 0);
    EXPECT_NEAR(info.frame_rate, c.frame_rate, 0.01);
    if (c.video) {
        EXPECT_NEAR(static_cast<double>(info.frames), c.frame_rate * c.seconds, 2);
    } else {
        EXPECT_EQ(info.frames, 0);
    }

    EXPECT_EQ(info.has_audio, c.audio.has_value());
    EXPECT_EQ(info.audio_ok, c.audio.has_value());
    EXPECT_EQ(info.audio_codec, c.audio_codec);
    EXPECT_EQ(info.sample_rate, c.audio ? c.audio->sample_rate : 0);
    EXPECT_EQ(info.channels, c.audio ? c.audio->channels : 0);
    if (c.audio) {
        EXPECT_NEAR(static_cast<double>(info.samples), c.audio->sample_rate * c.seconds, c.audio->sample_rate * 0.1);
    }
}

// Each instance is named after its name field, for example Real/ProbeClip.H264AacStereo, so
// filters can select single cases.
INSTANTIATE_TEST_SUITE_P(Real, ProbeClip, ::testing::ValuesIn(kProbeCases),
                         [](const ::testing::TestParamInfo<probe_case>& p) { return std::string(p.param.name); });

// Every field back at its zero value.
void ExpectEmpty(const media_info& info)
{
    // The expected format comes from a default-constructed media_info rather than a literal.
    const media_info zero;
    EXPECT_EQ(info.format, zero.format);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    EXPECT_EQ(info.frames, 0);
    EXPECT_EQ(info.duration, 0);
    EXPECT_EQ(info.frame_rate, 0);
    EXPECT_EQ(info.video_codec, "");
    EXPECT_EQ(info.video_codec_text, "");
    EXPECT_FALSE(info.has_video);
    EXPECT_FALSE(info.video_ok);
    EXPECT_EQ(info.video_bitrate, 0);
    EXPECT_EQ(info.samples, 0);
    EXPECT_EQ(info.audio_duration, 0);
    EXPECT_EQ(info.sample_rate, 0);
    EXPECT_EQ(info.channels, 0);
    EXPECT_EQ(info.audio_codec, "");
    EXPECT_EQ(info.audio_codec_text, "");
    EXPECT_FALSE(info.has_audio);
    EXPECT_FALSE(info.audio_ok);
    EXPECT_EQ(info.audio_bitrate, 0);
}

// What a previous probe might have left behind.
media_info Stale()
{
    // Most fields are given non-zero values, so any field that a failed probe does not reset shows
    // up in ExpectEmpty.
    media_info info;
    info.format = "avi";
    info.width = 640;
    info.height = 480;
    info.frames = 50;
    info.duration = 2;
    info.frame_rate = 25;
    info.video_codec = info.video_codec_text = "mpeg4";
    info.has_video = info.video_ok = true;
    info.samples = 88200;
    info.audio_duration = 2;
    info.sample_rate = 44100;
    info.channels = 2;
    info.audio_codec = info.audio_codec_text = "mp3";
    info.has_audio = info.audio_ok = true;
    return info;
}

TEST(ProbeUnreadable, RandomBytesAndMissingFileGiveNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Covers a file that exists but holds 64 KiB of junk, and a path that is never created. Both
    // must fail.
    const std::string paths[] = {
        media_fixture::MakeJunkFile(dir, "junk.mp4", 64 * 1024),
        dir.filePath("missing.mp4").toStdString(),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        media_info info = Stale();
        // Ffmpeg_Probe must clear the output even when it returns false, rather than leave the
        // caller's earlier values.
        EXPECT_FALSE(Ffmpeg_Probe(path, info));
        ExpectEmpty(info);
    }
}

TEST(ProbeStreamLine, ParenthesisedPixelFormatKeepsTheSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = MakeClip(dir, "bt709.mp4", 1, Video(200, 120, "25"), Audio(44100, 2));
    ASSERT_FALSE(path.empty());

    // The case is only worth something if the report really splits badly on
    // plain commas.
    std::string report;
    // Runs the converter directly with the probe's own arguments and collects its text report.
    // This confirms that the stream line has commas inside parentheses before the size.
    Ffmpeg_Run(Ffmpeg_ExePath, Ffmpeg_ProbeArguments(path), Ffmpeg_CollectOutput, &report);
    ASSERT_NE(report.find("yuv420p(tv, bt709, progressive), 200x120"), std::string::npos) << report;

    media_info info;
    // The probe must still read 200x120, so it cannot split the stream line at every comma.
    ASSERT_TRUE(Ffmpeg_Probe(path, info));
    EXPECT_EQ(info.width, 200);
    EXPECT_EQ(info.height, 120);
    EXPECT_NEAR(info.frame_rate, 25, 0.01);
    EXPECT_TRUE(info.video_ok);
    EXPECT_TRUE(info.audio_ok);
}

TEST(ProbePath, BlanksQuoteAndColonGoAsOneArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name holds blanks, double quotes and a colon. The probe must still find the file, so it
    // must pass the name as one argument, as is.
    const std::string path = MakeClip(dir, "my \"best\" clip: take 2.mp4", 1, Video(160, 96, "25"), Audio(44100, 1));
    ASSERT_FALSE(path.empty());

    media_info info;
    ASSERT_TRUE(Ffmpeg_Probe(path, info));
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 96);
    EXPECT_EQ(info.channels, 1);
    EXPECT_NEAR(info.duration, 1, 0.1);
}

// Files whose name or tags hold lines of the converter's report, as the
// probe reads them: each is what it holds, whatever its name says.
struct spoof_case {
    const char* name;
    QString file;
    std::optional<video_clip> video;
    std::optional<audio_clip> audio;
    // Holds extra converter arguments passed to MakeClip, such as metadata tags.
    QStringList extra;
    const char* shown; // the spoofing text as the report shows it
};

// The name embeds newlines that mimic a duration line and a 1920x1080 video stream line. The clip
// behind it is a mono MP3 with no video.
const QString kBrokenName = "x\n  Duration: 09:59:59.00, start: 0.000000\n"
                            "  Stream #0:5: Video: h264, yuv420p, 1920x1080, 25 fps, 25 tbr\ny.mp3";
const audio_clip kMp3 = Audio(44100, 1, {"-c:a", "libmp3lame"});

// Each case plants a fake duration or video stream line in the file name, a title tag or a
// stream's language tag. The expectations come from what MakeClip actually encodes, so a probe
// that believed the planted lines would report about ten hours, zero seconds or 1920x1080.
const spoof_case kSpoofCases[] = {
    {"DurationInTheName", "x  Duration: 09:59:59.00, y.mp4", Video(160, 96, "25"), Audio(44100, 2), {},
     "x  Duration: 09:59:59.00, y.mp4':"},
    {"DurationInTheTitle", "title.mp4", Video(160, 96, "25"), Audio(44100, 2),
     {"-metadata", "title= Duration: 00:00:00.00"}, ":  Duration: 00:00:00.00\n"},
    {"VideoInAnMp3sTitle", "song.mp3", std::nullopt, kMp3,
     {"-metadata", "title=x: Video: h264, yuv420p, 1920x1080, 25 fps"}, ": x: Video: h264, yuv420p, 1920x1080"},
    {"LineBreaksInTheName", kBrokenName, std::nullopt, kMp3, {}, "\n  Duration: 09:59:59.00, start: 0.000000"},
    {"TitleOverSeveralLines", "lines.mp3", std::nullopt, kMp3,
     {"-metadata", "title=a\n  Duration: 09:59:59.00\n  Stream #0:1: Video: h264, yuv420p, 1920x1080, 25 fps"},
     ":   Stream #0:1: Video: h264"},
    {"VideoInAStreamsLanguage", "language.mkv", std::nullopt, Audio(44100, 1, {"-c:a", "libvorbis"}),
     {"-metadata:s:a:0", "language=x): Video: h264, yuv420p, 1920x1080, 25 fps, 25 tbr, (y"},
     "(x): Video: h264, yuv420p, 1920x1080, 25 fps, 25 tbr, (y): Audio: vorbis"},
};

void PrintTo(const spoof_case& c, std::ostream* os)
{
    *os << c.name;
}

class ProbeSpoof : public ::testing::TestWithParam<spoof_case> {};

TEST_P(ProbeSpoof, ReadsWhatTheFileHolds)
{
    const spoof_case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const double seconds = 2;
    const std::string path = MakeClip(dir, c.file, seconds, c.video, c.audio, c.extra);
    ASSERT_FALSE(path.empty());

    // The case is only worth something if the report really shows the text.
    const std::string report = media_fixture::ConverterReport(path);
    ASSERT_NE(report.find(c.shown), std::string::npos) << report;

    media_info info;
    ASSERT_TRUE(Ffmpeg_Probe(path, info)) << report;
    // The real length is 2 s ± 0.3, well away from the planted 09:59:59 or 00:00:00.
    EXPECT_NEAR(info.duration, seconds, 0.3);
    EXPECT_EQ(info.has_video, c.video.has_value());
    EXPECT_EQ(info.width, c.video ? c.video->width : 0);
    EXPECT_EQ(info.height, c.video ? c.video->height : 0);
    EXPECT_TRUE(info.audio_ok);
    // Every spoof case has audio, so c.audio is dereferenced without a check.
    EXPECT_EQ(info.channels, c.audio->channels);
    EXPECT_NEAR(static_cast<double>(info.samples), c.audio->sample_rate * seconds, c.audio->sample_rate * 0.3);
}

INSTANTIATE_TEST_SUITE_P(Real, ProbeSpoof, ::testing::ValuesIn(kSpoofCases),
                         [](const ::testing::TestParamInfo<spoof_case>& p) { return std::string(p.param.name); });

// A WAV of `channels` silent channels at 1000 Hz, 1 s: no test source of
// the converter has more than 16, but its raw reader takes any number.
std::string MakeManyChannels(const QTemporaryDir& dir, int channels)
{
    // Reads raw signed 16-bit little-endian zeros from /dev/zero at 1000 Hz for one second and
    // copies them unchanged into a WAV container. This relies on /dev/zero existing.
    const QString path = dir.filePath(QString("ch%1.wav").arg(channels));
    const auto made = RunTool("ffmpeg", {"-v", "error", "-nostdin", "-y", "-f", "s16le", "-ar", "1000", "-ac",
                                         QString::number(channels), "-i", "/dev/zero", "-t", "1", "-c:a", "copy",
                                         path});
    // On failure, the tool's error text is recorded as a non-fatal failure and an empty path is
    // returned, which the caller's ASSERT then stops on.
    if (!made.ok) {
        ADD_FAILURE() << made.err;
        return {};
    }
    return path.toStdString();
}

TEST(ProbeChannels, TwoHundredAreReadAndThreeHundredRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const std::string many = MakeManyChannels(dir, 200);
    ASSERT_FALSE(many.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(many, in)) << media_fixture::ConverterReport(many);
    EXPECT_EQ(in.channels, 200);
    EXPECT_EQ(in.sample_rate, 1000);
    EXPECT_TRUE(in.audio_ok);

    // An MP3 of it is stereo, as of any input with more than two channels.
    ffmpeg_preset mp3;
    // Preset 15 is taken as the MP3 preset, and the format assert catches a reordered table.
    // FillJob builds the job from the preset and the probed info.
    ASSERT_TRUE(Ffmpeg_GetPreset(mp3, 15));
    ASSERT_EQ(mp3.format, "mp3");
    engine_fixture::Job job(Ffmpeg_JobNew());
    ffmpeg_preset wanted;
    batch_fill::FillJob(job.get(), mp3, in, many, dir.filePath("out.mp3").toStdString(), wanted);
    EXPECT_EQ(job->target.channels, 2);

    const std::string too_many = MakeManyChannels(dir, 300);
    ASSERT_FALSE(too_many.empty());
    // Confirms the converter itself reports 300 channels, so the refusal below comes from the
    // probe and not from a clip that failed to be made.
    ASSERT_NE(media_fixture::ConverterReport(too_many).find(" 300 channels,"), std::string::npos);
    // Starting from the 200-channel result shows that a refusal clears the earlier channel count
    // and sample rate instead of keeping them.
    media_info refused = in;
    EXPECT_FALSE(Ffmpeg_Probe(too_many, refused));
    EXPECT_EQ(refused.channels, 0);
    EXPECT_EQ(refused.sample_rate, 0);
}

} // namespace
