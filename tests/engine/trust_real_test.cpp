// The check of each output against the real converter: every valid output of
// the shapes people have is kept (a job that asks for a stream the input
// lacks, sound that starts late, slideshows, a still picture), and an output
// that lost its end is refused.
#include "Ffmpeg_Converter.h"
#include "media_fixture.h"

#include "batch_fill.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine_fixture::Job;
using media_fixture::audio_clip;
using media_fixture::MakeClip;
using media_fixture::video_clip;

// The inputs, each made once per test process when first asked for.
namespace inputs {

const std::string& MonoMp3()
{
    return media_fixture::SharedClip("mono.mp3", {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-ac", "1",
                                                  "-c:a", "libmp3lame"});
}

const std::string& VideoOnlyAvi()
{
    return media_fixture::SharedClip("picture.avi",
                                     {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=0.5", "-c:v", "mpeg4"});
}

// Sound 1.5 s after the picture, as phone and screen recordings and cut
// files have it.
const std::string& LateSound()
{
    return media_fixture::SharedClip("late_sound.mp4",
                                     {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=4", "-itsoffset",
                                      "1.5", "-f", "lavfi", "-i", "sine=frequency=440:duration=2.5", "-c:v", "libx264",
                                      "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

const std::string& Slideshow(const QString& rate)
{
    return media_fixture::SharedClip("slideshow_" + rate + ".mp4",
                                     {"-f", "lavfi", "-i", QString("testsrc=size=160x120:rate=%1:duration=6").arg(rate),
                                      "-c:v", "libx264", "-pix_fmt", "yuv420p"});
}

const std::string& Still()
{
    return media_fixture::SharedClip("still.png", {"-f", "lavfi", "-i", "testsrc=size=160x120", "-frames:v", "1"});
}

// A partial download: a faststart MP4 of 60 s cut at 30 % of its bytes. Its
// header still says 60 s; about 18 s can be decoded.
const std::string& PartialDownload()
{
    static const std::string path = [] {
        const std::string& whole = media_fixture::SharedClip(
            "download.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=60", "-f", "lavfi", "-i",
                             "sine=frequency=440:duration=60", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                             "aac", "-movflags", "+faststart"});
        if (whole.empty())
            return std::string();
        QFile in(QString::fromStdString(whole));
        const QString cut = QString::fromStdString(whole).replace("download.mp4", "partial.mp4");
        QFile out(cut);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
            out.write(in.read(in.size() * 3 / 10)) <= 0)
            return std::string();
        return cut.toStdString();
    }();
    return path;
}

// One frame and a tenth of a second of sound.
const std::string& VeryShort()
{
    return media_fixture::SharedClip("very_short.mkv",
                                     {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi", "-i",
                                      "sine=frequency=440:duration=0.1", "-t", "0.1", "-c:v", "libx264", "-c:a", "flac"});
}

} // namespace inputs

std::string RowName(const ::testing::TestParamInfo<int>& p)
{
    return (p.param < 10 ? "Row0" : "Row") + std::to_string(p.param) + "_" + engine_fixture::RowTestName(p.param);
}

std::vector<int> Rows(bool (*take)(const ffmpeg_preset&))
{
    std::vector<int> rows;
    ffmpeg_preset row;
    for (int i = 0; Ffmpeg_GetPreset(row, i); ++i)
        if (take(row))
            rows.push_back(i);
    return rows;
}

bool AnyRow(const ffmpeg_preset&)
{
    return true;
}
// A row that keeps the input's picture size, so converting a small clip is
// quick: the standard video and audio rows.
bool OwnSizeRow(const ffmpeg_preset& row)
{
    return row.width == -1 && row.height == -1;
}
bool VideoRow(const ffmpeg_preset& row)
{
    return !row.video_codec.empty();
}
bool AviRow(const ffmpeg_preset& row)
{
    return row.format == "avi";
}
bool Mpeg2Row(const ffmpeg_preset& row)
{
    return row.video_codec == "mpeg2video";
}

// Converts `input` with `row` through Ffmpeg_Convert; the output must pass its
// check and stay.
void ConvertKept(ffmpeg_handle job, const std::string& output)
{
    ffmpeg_rec copy = *job;
    const ffmpeg_args args = Ffmpeg_BuildArguments(&copy);
    SCOPED_TRACE("ffmpeg " + args.text);
    ffmpeg_outcome outcome;
    EXPECT_TRUE(Ffmpeg_Convert(job, outcome)) << "failure " << static_cast<int>(outcome.failure) << ", length "
                                             << outcome.output_length << " of " << outcome.last_position;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(output)));
}

// A fresh job filled as the batch's steps give it: the video values only for
// an input with video, the audio values only for one with audio; the other
// switch stays as a new job has it (on).
void FillFreshJob(ffmpeg_handle job, const ffmpeg_preset& row, const media_info& in, const std::string& input,
                  const std::string& output)
{
    profile_rec profile;
    profile.preset = row;
    profile.has_video = !row.video_codec.empty();
    profile.has_audio = !row.audio_codec.empty();
    Ffmpeg_SetInput(job, input);
    Ffmpeg_SetOutput(job, output);
    Ffmpeg_SetPreset(job, row.id);
    Ffmpeg_SetFormat(job, row.format);
    if (in.has_video) {
        ResolveAutoVideo(in, profile);
        const ffmpeg_preset& p = profile.preset;
        Ffmpeg_SetVideo(job, profile.has_video);
        Ffmpeg_SetVideoCodec(job, p.video_codec);
        Ffmpeg_SetVideoBitrate(job, p.video_bitrate);
        Ffmpeg_SetWidth(job, p.width);
        Ffmpeg_SetHeight(job, p.height);
        Ffmpeg_SetFrameRate(job, p.frame_rate);
        Ffmpeg_SetSpeed(job, p.speed);
    }
    if (in.has_audio) {
        ResolveAutoAudio(in, profile);
        const ffmpeg_preset& p = profile.preset;
        Ffmpeg_SetAudio(job, profile.has_audio);
        Ffmpeg_SetAudioCodec(job, p.audio_codec);
        Ffmpeg_SetSampleRate(job, p.sample_rate);
        Ffmpeg_SetChannels(job, p.channels);
        Ffmpeg_SetAudioBitrate(job, p.audio_bitrate);
    }
}

enum class fill { fresh, batch };

// Converts the shared `input` with the row `row_index`, the job filled `how`.
void ConvertInput(int row_index, const std::string& input, fill how)
{
    batch_fill::batch_job b;
    ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, row_index, input));
    if (how == fill::fresh)
        FillFreshJob(b.job.get(), b.row, b.in, b.input, b.output);
    else
        b.Fill();
    ConvertKept(b.job.get(), b.output);
}

class FreshJobOfAMonoMp3 : public ::testing::TestWithParam<int> {};
TEST_P(FreshJobOfAMonoMp3, IsKept)
{
    ConvertInput(GetParam(), inputs::MonoMp3(), fill::fresh);
}
INSTANTIATE_TEST_SUITE_P(Rows, FreshJobOfAMonoMp3, ::testing::ValuesIn(Rows(AnyRow)), RowName);

class FreshJobOfAVideoOnlyAvi : public ::testing::TestWithParam<int> {};
TEST_P(FreshJobOfAVideoOnlyAvi, IsKept)
{
    ConvertInput(GetParam(), inputs::VideoOnlyAvi(), fill::fresh);
}
INSTANTIATE_TEST_SUITE_P(Rows, FreshJobOfAVideoOnlyAvi, ::testing::ValuesIn(Rows(VideoRow)), RowName);

class SoundThatStartsLate : public ::testing::TestWithParam<int> {};
TEST_P(SoundThatStartsLate, IsKept)
{
    ConvertInput(GetParam(), inputs::LateSound(), fill::batch);
}
INSTANTIATE_TEST_SUITE_P(Rows, SoundThatStartsLate, ::testing::ValuesIn(Rows(OwnSizeRow)), RowName);

class Slideshow : public ::testing::TestWithParam<int> {};
TEST_P(Slideshow, AtOneAndHalfAFrameASecondIsKept)
{
    for (const QString& rate : {QString("1"), QString("0.5")}) {
        const std::string& input = inputs::Slideshow(rate);
        SCOPED_TRACE(rate.toStdString());
        ConvertInput(GetParam(), input, fill::batch);
    }
}
INSTANTIATE_TEST_SUITE_P(Rows, Slideshow, ::testing::ValuesIn(Rows(AviRow)), RowName);

class StillPicture : public ::testing::TestWithParam<int> {};
TEST_P(StillPicture, IsKept)
{
    ConvertInput(GetParam(), inputs::Still(), fill::batch);
}
INSTANTIATE_TEST_SUITE_P(Rows, StillPicture, ::testing::ValuesIn(Rows(Mpeg2Row)), RowName);

// A part of the file past what it holds gives no frame and no sample, and
// the converter ends well: the output holds nothing (some containers still
// write their header) and is never kept.
class NothingInThePart : public ::testing::TestWithParam<int> {};
TEST_P(NothingInThePart, IsNeverKept)
{
    batch_fill::batch_job b;
    ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, GetParam(), inputs::PartialDownload()));
    ASSERT_NEAR(b.in.duration, 60, 0.5) << "the header no longer promises more than the file holds";
    b.Fill(batch_fill::trim{40, 50});
    ffmpeg_rec copy = *b.job;
    SCOPED_TRACE("ffmpeg " + Ffmpeg_BuildArguments(&copy).text);
    ffmpeg_outcome outcome;
    EXPECT_FALSE(Ffmpeg_Convert(b.job.get(), outcome));
    EXPECT_EQ(outcome.failure, ffmpeg_failure::nothing_read) << outcome.error_line;
    EXPECT_EQ(outcome.empty_video, !b.row.video_codec.empty());
    EXPECT_TRUE(outcome.empty_audio);
}
INSTANTIATE_TEST_SUITE_P(Rows, NothingInThePart, ::testing::ValuesIn(Rows(AnyRow)), RowName);

class VeryShortInput : public ::testing::TestWithParam<int> {};
TEST_P(VeryShortInput, IsKept)
{
    ConvertInput(GetParam(), inputs::VeryShort(), fill::batch);
}
INSTANTIATE_TEST_SUITE_P(Rows, VeryShortInput, ::testing::ValuesIn(Rows(AnyRow)), RowName);

// A converter that loses the end of its output on the way to the disk (the
// real one, its output cut afterwards); one writing into a pipe instead, so
// that its output tells no length and its last status line no size, as a
// file cut mid-write.
TEST(OutputCut, IsRefusedAndAWholeOneKept)
{
    const std::string real = Ffmpeg_DefaultExePath();
    const struct {
        const char* what;
        std::string script;
        bool kept;
    } cases[] = {
        {"cut after the converter ended",
         "\"" + real + "\" \"$@\"; status=$?\n"
         "case \"$1\" in -y) size=$(stat -c %s \"$out\"); truncate -s $((size / 2)) \"$out\" ;; esac\n"
         "exit $status\n",
         false},
        {"written into a pipe and cut",
         "case \"$1\" in -y) ;; *) exec \"" + real + "\" \"$@\" ;; esac\n"
         "n=$#; i=0\n"
         "for a; do i=$((i + 1)); [ $i -lt $n ] && set -- \"$@\" \"$a\"; done\n"
         "shift $n\n"
         "\"" + real + "\" \"$@\" pipe:1 > \"$out.part\" 2> \"$out.log\"; status=$?\n"
         "size=$(stat -c %s \"$out.part\"); head -c $((size / 2)) \"$out.part\" > \"$out\"\n"
         "sed 's/Lsize=/ size=/' \"$out.log\" >&2; rm -f \"$out.part\" \"$out.log\"\n"
         "exit $status\n",
         false},
        {"written into a pipe, whole",
         "case \"$1\" in -y) ;; *) exec \"" + real + "\" \"$@\" ;; esac\n"
         "n=$#; i=0\n"
         "for a; do i=$((i + 1)); [ $i -lt $n ] && set -- \"$@\" \"$a\"; done\n"
         "shift $n\n"
         "\"" + real + "\" \"$@\" pipe:1 > \"$out\" 2> \"$out.log\"; status=$?\n"
         "sed 's/Lsize=/ size=/' \"$out.log\" >&2; rm -f \"$out.log\"\n"
         "exit $status\n",
         true},
    };
    QTemporaryDir dir;
    const std::string input = MakeClip(dir, "input.mp4", 4, video_clip{}, audio_clip{});
    ASSERT_FALSE(input.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(input, in));
    ffmpeg_preset row;
    ASSERT_TRUE(Ffmpeg_GetPreset(row, 2)); // MKV
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine_fixture::ScriptConverter converter;
        converter.Write("for a; do out=$a; done\n" + c.script);
        const std::string output = dir.filePath("_zrv.x.1.tmp").toStdString();
        QFile::remove(QString::fromStdString(output));
        Job job(Ffmpeg_JobNew());
        ffmpeg_preset wanted;
        batch_fill::FillJob(job.get(), row, in, input, output, wanted);
        ffmpeg_outcome outcome;
        EXPECT_EQ(Ffmpeg_Convert(job.get(), outcome), c.kept);
        EXPECT_EQ(outcome.failure, c.kept ? ffmpeg_failure::none : ffmpeg_failure::wrong_length);
    }
}

// The converter prints names as they are: an input whose name holds a line
// break and the converter's own words converts as any other.
TEST(NamesThatReadAsTheConvertersWords, ConvertWell)
{
    QTemporaryDir dir;
    for (const QString& name : {QString("n\nNo space left on device.mp4"), QString("a\nError writing trailer.mp4"),
                                QString("c\r\nConversion failed!\n  Stream #0:0: Video: x.mp4")}) {
        SCOPED_TRACE(name.toStdString());
        batch_fill::batch_job b;
        ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, 0, MakeClip(dir, name, 1, video_clip{}, audio_clip{})));
        b.output = dir.filePath("out\nNo space left on device/_zrv.x.1.tmp").toStdString();
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out\nNo space left on device")));
        b.Fill();
        Job& job = b.job;
        ffmpeg_outcome outcome;
        EXPECT_TRUE(Ffmpeg_Convert(job.get(), outcome));
        EXPECT_FALSE(outcome.disk_full);
        EXPECT_EQ(outcome.error_line, "");
        EXPECT_TRUE(outcome.streams_known);
    }
}

} // namespace
