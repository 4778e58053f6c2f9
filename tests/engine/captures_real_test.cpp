// Files whose report misleads a front end, made with the real converter:
// lengths the converter only estimates from the bit rate (a VBR MP3 without
// its Xing header, raw AAC, an MPEG-1 elementary stream), raw H.264 and HEVC
// streams that cannot be sought, and TV captures that hold two programs.
#include "Ffmpeg_Converter.h"
#include "Input_File_List.h"
#include "batch_fill.h"
#include "engine_fixture.h"
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <optional>
#include <regex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine_fixture::Job;
using media_fixture::probed_file;
using media_fixture::ProbeFile;
using media_fixture::SharedClip;

constexpr char kEstimated[] = "Estimating duration from bitrate, this may be inaccurate";

// 5 s of silence, then 20 s of a tone: the quiet start takes few bits, so a
// length guessed from the first bit rate is far off.
const QStringList kQuietThenTone = {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo:d=5", "-f", "lavfi", "-i",
                                    "sine=f=440:r=44100:d=20", "-filter_complex", "[0][1]concat=n=2:v=0:a=1"};

struct guessed_case {
    const char* name;
    const char* file;
    QStringList args;
    double length; // what a player finds
};

const guessed_case kGuessed[] = {
    {"VbrMp3WithoutXing", "quiet.mp3",
     kQuietThenTone + QStringList{"-c:a", "libmp3lame", "-q:a", "4", "-write_xing", "0"}, 25},
    {"RawAac", "quiet.aac", kQuietThenTone + QStringList{"-c:a", "aac", "-b:a", "128k", "-f", "adts"}, 25},
    {"Mpeg1Elementary", "picture.mpv",
     {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=6", "-c:v", "mpeg1video", "-f", "mpeg1video"},
     6},
};

void PrintTo(const guessed_case& c, std::ostream* os)
{
    *os << c.name;
}

class GuessedLength : public ::testing::TestWithParam<guessed_case> {};

TEST_P(GuessedLength, IsMeasuredAndFollowedByTheListTheTrimAndTheProgress)
{
    const guessed_case& c = GetParam();
    const std::string path = SharedClip(c.file, c.args);
    ASSERT_FALSE(path.empty());
    // Without the converter's estimate the case would mean nothing.
    ASSERT_NE(media_fixture::ConverterReport(path).find(kEstimated), std::string::npos);

    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_TRUE(in.measured);
    const double length = std::max(in.duration, in.audio_duration);
    EXPECT_NEAR(length, c.length, 0.02 * c.length);

    file_list files;
    ASSERT_EQ(files.AddFile(path), 0);
    const file_rec& row = *files.Item(0);
    EXPECT_NEAR(row.duration, c.length, 0.02 * c.length);
    EXPECT_DOUBLE_EQ(row.trim_end, row.duration);

    // Converted whole, with the progress the batch's display runs on: it
    // ends at the measured length.
    ffmpeg_preset preset;
    ASSERT_TRUE(Ffmpeg_GetPreset(preset, in.has_video ? 0 : 26));
    QTemporaryDir out_dir;
    const std::string output = out_dir.filePath("_zrv.tmp").toStdString();
    double last = 0;
    ffmpeg_preset wanted;
    Job job(Ffmpeg_JobNew());
    const double converted = batch_fill::FillJob(job.get(), preset, in, path, output, wanted, std::nullopt,
                                                 [&](double position, int64_t) {
                                                     last = position;
                                                     return true;
                                                 });
    EXPECT_NEAR(converted, c.length, 0.02 * c.length);
    ffmpeg_outcome outcome;
    ASSERT_TRUE(Ffmpeg_Convert(job.get(), outcome)) << outcome.error_line;
    EXPECT_NEAR(last, c.length, 0.02 * c.length + 0.1);
    const probed_file out = ProbeFile(output);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_NEAR(out.duration, c.length, 0.02 * c.length + 0.1);
}

INSTANTIATE_TEST_SUITE_P(Real, GuessedLength, ::testing::ValuesIn(kGuessed),
                         [](const ::testing::TestParamInfo<guessed_case>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Raw streams as cameras and recorders write them

struct raw_case {
    const char* name;
    const char* file;
    QStringList codec;
};

const raw_case kRaw[] = {
    {"H264", "camera.h264", {"-c:v", "libx264", "-f", "h264"}},
    {"Hevc", "camera.hevc", {"-c:v", "libx265", "-x265-params", "log-level=error", "-f", "hevc"}},
};

void PrintTo(const raw_case& c, std::ostream* os)
{
    *os << c.name;
}

const QString kRawPicture = "testsrc2=size=320x240:rate=25";

class RawStream : public ::testing::TestWithParam<raw_case> {};

// Trimmed to 5-15 s, the output holds those 10 s, from within a frame of 5 s,
// in the formats that took it before as in those that came out empty.
TEST_P(RawStream, ATrimStartsAtTheAskedTime)
{
    const raw_case& c = GetParam();
    const std::string& path =
        SharedClip(c.file, QStringList{"-f", "lavfi", "-i", kRawPicture + ":duration=20"} + c.codec);
    ASSERT_FALSE(path.empty());
    for (const int row_index : {0, 3, 8, 12}) {
        batch_fill::batch_job b;
        ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, row_index, path));
        SCOPED_TRACE(b.row.name);
        EXPECT_FALSE(b.in.seekable);
        EXPECT_NEAR(b.in.duration, 20, 0.4);
        b.Fill(batch_fill::trim{5, 15});
        ffmpeg_rec copy = *b.job;
        SCOPED_TRACE("ffmpeg " + Ffmpeg_BuildArguments(&copy).text);
        ffmpeg_outcome outcome;
        ASSERT_TRUE(Ffmpeg_Convert(b.job.get(), outcome)) << static_cast<int>(outcome.failure);
        EXPECT_NEAR(ProbeFile(b.output).duration, 10, 0.2);
        // The source's frame at 5 s is frame 125: the output's first frame
        // must be nearest to it, give or take one frame.
        int nearest = -1;
        double best = 0;
        for (int frame = 122; frame <= 128; ++frame) {
            const std::string& picture =
                SharedClip(QString("frame_%1.png").arg(frame),
                           {"-f", "lavfi", "-i", kRawPicture + ":duration=6", "-vf",
                            QString("select=eq(n\\,%1)").arg(frame), "-frames:v", "1"});
            const std::optional<double> psnr = media_fixture::PsnrAgainstPicture(b.output, picture);
            ASSERT_TRUE(psnr);
            if (*psnr > best) {
                best = *psnr;
                nearest = frame;
            }
        }
        EXPECT_NEAR(nearest, 125, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Real, RawStream, ::testing::ValuesIn(kRaw),
                         [](const ::testing::TestParamInfo<raw_case>& p) { return std::string(p.param.name); });

// An input that can be sought keeps the trim before it, as fast as ever.
TEST(RawStream, AFileThatCanBeSoughtIsSoughtBeforeItIsRead)
{
    const std::string& path = SharedClip(
        "seekable.mp4", {"-f", "lavfi", "-i", kRawPicture + ":duration=2", "-c:v", "libx264", "-f", "mp4"});
    ASSERT_FALSE(path.empty());
    batch_fill::batch_job b;
    ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, 0, path));
    EXPECT_TRUE(b.in.seekable);
    b.Fill(batch_fill::trim{0.5, 1.5});
    ffmpeg_rec copy = *b.job;
    EXPECT_EQ(Ffmpeg_BuildArguments(&copy).text.rfind("-y  -ss 0.50 -t 1.00 -i ", 0), 0u);
}

// ---------------------------------------------------------------------------
// A capture of two programs

// Program 1: a small picture with a mono tone; program 2: a larger,
// other picture with 5.1 silence, which the converter's own choice of
// streams prefers.
const QString kProgramOnePicture = "testsrc=size=320x240:rate=25";

const std::string& TwoPrograms()
{
    return SharedClip("two_programs.ts",
                      {"-f", "lavfi", "-i", kProgramOnePicture + ":duration=3", "-f", "lavfi", "-i",
                       "sine=f=440:r=48000:d=3", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25:duration=3",
                       "-f", "lavfi", "-t", "3", "-i", "anullsrc=r=48000:cl=5.1", "-map", "0:v",
                       "-map", "1:a", "-map", "2:v", "-map", "3:a", "-c:v", "mpeg2video", "-c:a:0", "mp2", "-ac:a:0",
                       "1", "-c:a:1", "ac3", "-program", "title=One:st=0:st=1", "-program", "title=Two:st=2:st=3",
                       "-f", "mpegts"});
}

// The mean volume of the sound of `path`, dB; -999 when it cannot be read.
double MeanVolume(const std::string& path)
{
    const media_fixture::tool_result run = media_fixture::RunTool(
        "ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(path), "-map", "0:a:0", "-af",
                   "volumedetect", "-f", "null", "-"});
    std::smatch m;
    if (!run.ok || !std::regex_search(run.err, m, std::regex("mean_volume: (-?[0-9.]+|-inf) dB")))
        return -999;
    return m[1] == "-inf" ? -999 : QString::fromStdString(m[1].str()).toDouble();
}

// The output of a factory row's conversion of a capture, in a folder of its
// own, as the probe reads it.
struct row_output {
    QTemporaryDir dir;
    std::string path = dir.filePath("_zrv.tmp").toStdString();
    probed_file probed;
};

// Converts `path` (probed as `in`) with the factory row `row_index` into
// `out`; fails the test when it does not convert or its output cannot be
// read.
void ConvertRow(int row_index, const media_info& in, const std::string& path, row_output& out)
{
    ffmpeg_preset row, wanted;
    ASSERT_TRUE(Ffmpeg_GetPreset(row, row_index));
    Job job(Ffmpeg_JobNew());
    batch_fill::FillJob(job.get(), row, in, path, out.path, wanted);
    ffmpeg_rec copy = *job;
    SCOPED_TRACE("ffmpeg " + Ffmpeg_BuildArguments(&copy).text);
    ffmpeg_outcome outcome;
    ASSERT_TRUE(Ffmpeg_Convert(job.get(), outcome)) << static_cast<int>(outcome.failure) << " " << outcome.error_line;
    out.probed = ProbeFile(out.path);
    ASSERT_TRUE(out.probed.ok) << out.probed.error;
}

TEST(TwoPrograms, TheOutputHoldsThePictureAndTheSoundOfTheListedProgram)
{
    const std::string& path = TwoPrograms();
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    // The list shows the first program's picture and its sound.
    EXPECT_EQ(in.width, 320);
    EXPECT_EQ(in.height, 240);
    EXPECT_EQ(in.channels, 1);
    EXPECT_GE(in.program, 0);

    // Rows that take the picture's size and the sound's channels from the
    // input, and one of sound alone: what they resolve to is program 1's.
    for (const int row_index : {0, 2, 15}) {
        SCOPED_TRACE(row_index);
        ffmpeg_preset row;
        ASSERT_TRUE(Ffmpeg_GetPreset(row, row_index));
        row_output out;
        ASSERT_NO_FATAL_FAILURE(ConvertRow(row_index, in, path, out));
        ASSERT_EQ(out.probed.Count("video"), row.video_codec.empty() ? 0 : 1);
        // The size and channels follow the listed streams whichever are
        // converted: what the picture and the sound hold tells them apart.
        if (!row.video_codec.empty()) {
            EXPECT_EQ(out.probed.First("video")->width, 320);
            EXPECT_EQ(out.probed.First("video")->height, 240);
            const std::optional<double> psnr = media_fixture::PsnrAgainst(out.path, kProgramOnePicture);
            ASSERT_TRUE(psnr);
            // The other program's picture stands near 7 dB.
            EXPECT_GT(*psnr, 18);
        }
        ASSERT_EQ(out.probed.Count("audio"), 1);
        EXPECT_EQ(out.probed.First("audio")->channels, 1);
        EXPECT_GT(MeanVolume(out.path), -40) << "the sound is program 2's silence";
    }
}

// A capture of a whole multiplex whose first program's picture is off air
// (its packets never come): the second program, with picture and sound, is
// the one listed and converted.
TEST(TwoPrograms, AProgramOffAirGivesWayToOneWithAPicture)
{
    const std::string& path = SharedClip(
        "off_air.ts", {"-f", "lavfi", "-i", kProgramOnePicture + ":duration=3", "-f", "lavfi", "-t", "3", "-i",
                       "anullsrc=r=48000:cl=mono", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25:duration=3",
                       "-f", "lavfi", "-i", "sine=f=880:r=48000:d=3", "-map", "0:v", "-map", "1:a", "-map", "2:v",
                       "-map", "3:a", "-c:v", "mpeg2video", "-c:a", "mp2", "-bsf:v:0", "noise=dropamount=1",
                       "-program", "program_num=1:st=0:st=1", "-program", "program_num=2:st=2:st=3", "-f",
                       "mpegts"});
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_TRUE(in.has_video);
    EXPECT_EQ(in.width, 640);
    EXPECT_EQ(in.program, 2);
    EXPECT_EQ(in.audio_program, 2);
    for (const int row_index : {0, 15}) {
        SCOPED_TRACE(row_index);
        row_output out;
        ASSERT_NO_FATAL_FAILURE(ConvertRow(row_index, in, path, out));
        if (row_index == 0) {
            ASSERT_EQ(out.probed.Count("video"), 1);
            const std::string& first = SharedClip(
                "program_two.png", {"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25", "-frames:v", "1"});
            const std::optional<double> psnr = media_fixture::PsnrAgainstPicture(out.path, first);
            ASSERT_TRUE(psnr);
            EXPECT_GT(*psnr, 18);
        }
        ASSERT_EQ(out.probed.Count("audio"), 1);
        EXPECT_GT(MeanVolume(out.path), -40) << "the sound is program 1's silence";
    }
}

// A TV service's picture beside a radio service's sound: the picture is
// converted alone, the sound alone comes from the radio service.
TEST(TwoPrograms, ASoundOfAnotherProgramConvertsAlone)
{
    const std::string& path = SharedClip(
        "radio_beside_tv.ts", {"-f", "lavfi", "-i", kProgramOnePicture + ":duration=3", "-f", "lavfi", "-i",
                               "sine=f=440:r=48000:d=3", "-map", "0:v", "-map", "1:a", "-c:v", "mpeg2video", "-c:a",
                               "mp2", "-program", "program_num=1:st=0", "-program", "program_num=2:st=1", "-f",
                               "mpegts"});
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.program, 1);
    EXPECT_EQ(in.audio_program, 2);
    EXPECT_TRUE(in.has_audio);
    for (const int row_index : {0, 15}) {
        SCOPED_TRACE(row_index);
        row_output out;
        ASSERT_NO_FATAL_FAILURE(ConvertRow(row_index, in, path, out));
        EXPECT_EQ(out.probed.Count("video"), row_index == 0 ? 1 : 0);
        EXPECT_EQ(out.probed.Count("audio"), row_index == 0 ? 0 : 1);
        if (row_index == 15) {
            EXPECT_GT(MeanVolume(out.path), -40);
        }
    }
}

// Two radio services: the sound of the first is listed and converted, not
// the one the converter's own choice prefers (more channels).
TEST(TwoPrograms, OfTwoRadioServicesTheListedSoundConverts)
{
    const std::string& path = SharedClip(
        "two_radios.ts", {"-f", "lavfi", "-i", "sine=f=440:r=48000:d=3", "-f", "lavfi", "-t", "3", "-i",
                          "anullsrc=r=48000:cl=5.1", "-map", "0:a", "-map", "1:a", "-c:a:0", "mp2", "-c:a:1", "ac3",
                          "-program", "program_num=1:st=0", "-program", "program_num=2:st=1", "-f", "mpegts"});
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.program, 1);
    EXPECT_EQ(in.channels, 1);
    row_output out;
    ASSERT_NO_FATAL_FAILURE(ConvertRow(15, in, path, out));
    EXPECT_GT(MeanVolume(out.path), -40) << "the sound is program 2's silence";
}

// An ordinary capture of one program keeps the command line it had.
TEST(TwoPrograms, OneProgramAddsNoMap)
{
    const std::string& path = SharedClip(
        "one_program.ts", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i",
                           "sine=f=440:r=48000:d=1", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"});
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.program, -1);
    ffmpeg_preset row, wanted;
    ASSERT_TRUE(Ffmpeg_GetPreset(row, 0));
    Job job(Ffmpeg_JobNew());
    batch_fill::FillJob(job.get(), row, in, path, "/tmp/_zrv.tmp", wanted);
    ffmpeg_rec copy = *job;
    EXPECT_EQ(Ffmpeg_BuildArguments(&copy).text.find("-map"), std::string::npos);
}

} // namespace
