// Inputs of the shapes people have (phone recordings, music with cover art,
// camera, TV and screen recordings) probed, filled into a job as the batch
// fills one, converted with the real converter through the formats they
// trouble, and the result read back with ffprobe.
#include "Ffmpeg_Converter.h"
#include "Input_File_List.h"
#include "batch_fill.h"
#include "engine_fixture.h"
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

using engine_fixture::Job;
using media_fixture::audio_clip;
using media_fixture::MakeClip;
using media_fixture::probed_file;
using media_fixture::probed_stream;
using media_fixture::ProbeFile;
using media_fixture::RunTool;
using media_fixture::video_clip;

enum class shape {
    phone,       // portrait phone recording: stored 320x240, shown turned by the display matrix
    anamorphic,  // 16:9 PAL: 720x576 with 64:45 pixels
    cover,       // MP3 with its cover picture as a stream
    ten_bit,     // H.264 High 10
    four_two_two, // H.264 4:2:2, as cameras record
    surround,    // AAC in a 2.1 layout
    screen,      // variable-rate screen recording without audio: no "fps", "1k tbr"
    film,        // 23.976 frames per second
    hd,          // busy 1280x720 at 30 frames per second
};

struct shape_def {
    shape kind;
    const char* name;
    const char* report_mark; // what the converter's report must show for the case to mean anything
};

const shape_def kShapes[] = {
    {shape::phone, "Phone", "displaymatrix: rotation of -90.00 degrees"},
    {shape::anamorphic, "Anamorphic", "720x576 [SAR 64:45 DAR 16:9]"},
    {shape::cover, "Cover", "(attached pic)"},
    {shape::ten_bit, "TenBit", "yuv420p10le"},
    {shape::four_two_two, "FourTwoTwo", "yuv422p("},
    {shape::surround, "Surround", " 2.1,"},
    {shape::screen, "Screen", " 1k tbr"},
    {shape::film, "Film", " 23.98 fps"},
    {shape::hd, "Hd", "1280x720"},
};

const shape_def& Def(shape kind)
{
    for (const shape_def& d : kShapes)
        if (d.kind == kind)
            return d;
    return kShapes[0];
}

video_clip Video(int width, int height, const char* rate, QStringList codec = {"-c:v", "libx264", "-pix_fmt", "yuv420p"})
{
    video_clip v;
    v.width = width;
    v.height = height;
    v.rate = rate;
    v.codec = std::move(codec);
    return v;
}

std::string Remux(const QTemporaryDir& dir, const std::string& from, const QString& name, const QStringList& options)
{
    const QString path = QDir(dir.path()).absoluteFilePath(name);
    const media_fixture::tool_result made =
        RunTool("ffmpeg", QStringList{"-v", "error", "-nostdin", "-y", "-i", QString::fromStdString(from), "-c", "copy"}
                              << options << path);
    if (!made.ok) {
        ADD_FAILURE() << "could not remux into " << path.toStdString() << ":\n" << made.err;
        return {};
    }
    return path.toStdString();
}

std::string MakeCoverSong(const QTemporaryDir& dir)
{
    const QString path = QDir(dir.path()).absoluteFilePath("song.mp3");
    const media_fixture::tool_result made =
        RunTool("ffmpeg", {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                           "-f", "lavfi", "-i", "testsrc=size=300x300:rate=1", "-t", "1", "-map", "0:a", "-map", "1:v",
                           "-frames:v", "1", "-c:a", "libmp3lame", "-ac", "2", "-c:v", "mjpeg", "-disposition:v",
                           "attached_pic", "-id3v2_version", "3", path});
    if (!made.ok) {
        ADD_FAILURE() << "could not make the song:\n" << made.err;
        return {};
    }
    return path.toStdString();
}

std::string MakeShape(const QTemporaryDir& dir, shape kind)
{
    const audio_clip stereo{48000, 2, {"-c:a", "aac"}};
    switch (kind) {
    case shape::phone: {
        const std::string raw = MakeClip(dir, "phone_raw.mp4", 1, Video(320, 240, "30"), stereo);
        // Phones store the picture as the sensor sees it and say how to turn it.
        return raw.empty() ? raw : Remux(dir, raw, "phone.mp4", {"-metadata:s:v:0", "rotate=270"});
    }
    case shape::anamorphic:
        return MakeClip(dir, "pal.mpg", 1, Video(720, 576, "25", {"-c:v", "mpeg2video", "-b:v", "4000k"}),
                        audio_clip{48000, 2, {"-c:a", "mp2"}}, {"-vf", "setsar=64/45"});
    case shape::cover:
        return MakeCoverSong(dir);
    case shape::ten_bit:
        return MakeClip(dir, "hdr.mp4", 1, Video(320, 240, "30", {"-c:v", "libx264", "-pix_fmt", "yuv420p10le"}),
                        stereo);
    case shape::four_two_two:
        return MakeClip(dir, "camera.mp4", 1, Video(320, 240, "25", {"-c:v", "libx264", "-pix_fmt", "yuv422p"}),
                        stereo);
    case shape::surround:
        return MakeClip(dir, "surround.m4a", 1, std::nullopt, audio_clip{44100, 3, {"-c:a", "aac"}},
                        {"-af", "aformat=channel_layouts=2.1"});
    case shape::screen:
        // Frames whenever the screen changed, timed to the millisecond, and a
        // container that states no rate: the report has no "fps".
        return MakeClip(dir, "screen.flv", 1, Video(160, 120, "30"), std::nullopt,
                        {"-vf", "settb=1/1000,setpts='N*33+mod(N*N,17)'", "-fps_mode", "vfr", "-enc_time_base",
                         "1/1000", "-f", "flv", "-flvflags", "no_metadata"});
    case shape::film:
        return MakeClip(dir, "film.mp4", 1, Video(160, 120, "24000/1001"), std::nullopt);
    case shape::hd: {
        video_clip v = Video(1280, 720, "30");
        v.source = "testsrc2";
        return MakeClip(dir, "hd.mp4", 1, v, stereo);
    }
    }
    return {};
}

struct clip {
    std::string path;    // empty when it could not be made
    probed_file source;  // what ffprobe reads from it
};

// The clips of one test process, each made the first time a case needs it.
class clip_store {
public:
    const clip& Get(shape kind)
    {
        auto it = clips_.find(kind);
        if (it != clips_.end())
            return it->second;
        if (!dir_)
            dir_ = std::make_unique<QTemporaryDir>();
        clip made;
        made.path = dir_->isValid() ? MakeShape(*dir_, kind) : std::string();
        if (!made.path.empty()) {
            const std::string report = media_fixture::ConverterReport(made.path);
            made.source = ProbeFile(made.path);
            if (report.find(Def(kind).report_mark) == std::string::npos) {
                ADD_FAILURE() << "the clip lacks \"" << Def(kind).report_mark << "\":\n" << report;
                made.path.clear();
            } else if (!made.source.ok) {
                ADD_FAILURE() << made.source.error;
                made.path.clear();
            }
        }
        return clips_[kind] = made;
    }
    const std::string& Path(shape kind) { return Get(kind).path; }
    void Drop()
    {
        clips_.clear();
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::map<shape, clip> clips_;
};

clip_store& Clips()
{
    static clip_store store;
    return store;
}

// ---------------------------------------------------------------------------
// What the engine's probe makes of each shape

TEST(ProbeShapes, PhoneRecordingIsShownUpright)
{
    const std::string& path = Clips().Path(shape::phone);
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.width, 240);
    EXPECT_EQ(in.height, 320);
    EXPECT_EQ(in.rotation, 270);
    EXPECT_TRUE(in.video_ok);
}

TEST(ProbeShapes, AnamorphicPalIsShownWide)
{
    const std::string& path = Clips().Path(shape::anamorphic);
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.width, 1024);
    EXPECT_EQ(in.height, 576);
}

TEST(ProbeShapes, CoverPictureIsNoVideo)
{
    const std::string& path = Clips().Path(shape::cover);
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_FALSE(in.has_video);
    EXPECT_EQ(in.width, 0);
    EXPECT_TRUE(in.audio_ok);
    EXPECT_EQ(in.channels, 2);
}

TEST(ProbeShapes, PixelFormatsAreKept)
{
    for (const auto& [kind, format] : {std::pair{shape::ten_bit, "yuv420p10le"}, std::pair{shape::four_two_two, "yuv422p"},
                                       std::pair{shape::film, "yuv420p"}}) {
        const std::string& path = Clips().Path(kind);
        ASSERT_FALSE(path.empty()) << Def(kind).name;
        media_info in;
        ASSERT_TRUE(Ffmpeg_Probe(path, in));
        EXPECT_EQ(in.pixel_format, format) << Def(kind).name;
    }
}

TEST(ProbeShapes, SurroundLayoutCountsItsChannels)
{
    const std::string& path = Clips().Path(shape::surround);
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.channels, 3);
    EXPECT_TRUE(in.audio_ok);
}

TEST(ProbeShapes, FilmRateIsTheExactFraction)
{
    const std::string& path = Clips().Path(shape::film);
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.frame_rate, 24000.0 / 1001.0);
}

// Without audio, a recording whose rate the probe could not read used to be
// refused by the list.
TEST(ProbeShapes, ScreenRecordingWithoutAudioIsListedAsVideo)
{
    const std::string& path = Clips().Path(shape::screen);
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_GT(in.frame_rate, 0);
    EXPECT_TRUE(in.has_video);
    EXPECT_FALSE(in.has_audio);

    file_list files;
    ASSERT_EQ(files.AddFile(path), 0);
    EXPECT_EQ(files.Item(0)->audio_only, 0);
}

// ---------------------------------------------------------------------------
// Each shape through the formats it troubles

struct convert_case {
    shape kind;
    int row;
};

void PrintTo(const convert_case& c, std::ostream* os)
{
    *os << Def(c.kind).name << " row " << c.row;
}

const convert_case kConvertCases[] = {
    // Turned and not squeezed, also where the container cannot store a
    // pixel ratio (FLV, MPEG-1).
    {shape::phone, 0},
    {shape::phone, 9},
    {shape::phone, 11},
    {shape::phone, 27},
    // Square pixels at the shown width; DVD keeps its own size and says 16:9.
    {shape::anamorphic, 0},
    {shape::anamorphic, 9},
    {shape::anamorphic, 11},
    {shape::anamorphic, 40},
    // The cover never becomes a video track, nor fails the conversion.
    {shape::cover, 0},
    {shape::cover, 1},
    {shape::cover, 6},
    {shape::cover, 16},
    {shape::cover, 17},
    {shape::cover, 18},
    {shape::cover, 40},
    // 8-bit 4:2:0 for the players these formats are for; M-JPEG as it was.
    {shape::ten_bit, 0},
    {shape::ten_bit, 2},
    {shape::ten_bit, 27},
    {shape::ten_bit, 13},
    {shape::four_two_two, 0},
    {shape::four_two_two, 26},
    {shape::four_two_two, 10},
    {shape::four_two_two, 40},
    // Two channels from 2.1, not one.
    {shape::surround, 0},
    {shape::surround, 15},
    {shape::surround, 17},
    {shape::surround, 20},
    {shape::screen, 0},
    {shape::screen, 11},
    {shape::screen, 26},
    {shape::film, 0},
    {shape::film, 9},
    {shape::film, 1},
    // RealMedia refuses packets over 64 kB.
    {shape::hd, 12},
};

std::string CaseName(const ::testing::TestParamInfo<convert_case>& p)
{
    return std::string(Def(p.param.kind).name) + "_Row" + std::to_string(p.param.row) + "_" +
           engine_fixture::RowTestName(p.param.row);
}

class ConvertShape : public ::testing::TestWithParam<convert_case> {
protected:
    static void TearDownTestSuite() { Clips().Drop(); }
};

TEST_P(ConvertShape, KeepsWhatTheInputShows)
{
    const convert_case& c = GetParam();
    const clip& made = Clips().Get(c.kind);
    const std::string& input = made.path;
    const probed_file& source = made.source;
    ASSERT_FALSE(input.empty());
    ffmpeg_preset row;
    ASSERT_TRUE(Ffmpeg_GetPreset(row, c.row));

    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(input, in));

    QTemporaryDir out_dir;
    ASSERT_TRUE(out_dir.isValid());
    const std::string output = out_dir.filePath("_zrv.tmp").toStdString();
    Job job(Ffmpeg_JobNew());
    ffmpeg_preset wanted;
    batch_fill::FillJob(job.get(), row, in, input, output, wanted);
    ffmpeg_rec copy = *job;
    const ffmpeg_args args = Ffmpeg_BuildArguments(&copy);
    SCOPED_TRACE("ffmpeg " + args.text);

    std::string converter_output;
    const bool converted = Ffmpeg_Run(Ffmpeg_ExePath, args.args, Ffmpeg_CollectOutput, &converter_output);
    ASSERT_TRUE(converted) << converter_output;

    const probed_file out = ProbeFile(output);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_NEAR(out.duration, in.duration, 0.3);

    // A cover picture is not the input's video.
    bool source_video = false;
    for (const probed_stream& s : source.streams)
        source_video = source_video || (s.type == "video" && !s.attached_pic);
    const bool want_video = !row.video_codec.empty() && source_video;
    ASSERT_EQ(out.Count("video"), want_video ? 1 : 0);
    const bool want_audio = !row.audio_codec.empty() && source.Count("audio") > 0;
    ASSERT_EQ(out.Count("audio"), want_audio ? 1 : 0);

    if (want_video) {
        const probed_stream& v = *out.First("video");
        EXPECT_EQ(v.width, wanted.width);
        EXPECT_EQ(v.height, wanted.height);
        // Stored upright, shaped as the input is shown.
        EXPECT_EQ(v.rotation, 0);
        const probed_stream& shown = *source.First("video");
        EXPECT_NEAR(v.ShownAspect() / shown.ShownAspect(), 1, 0.02)
            << v.width << "x" << v.height << " [" << v.sar_num << ":" << v.sar_den << "] against " << shown.width
            << "x" << shown.height << " [" << shown.sar_num << ":" << shown.sar_den << "] turned " << shown.rotation;
        // Only an exact size stored by the format (DVD) needs other pixels.
        if (row.resize_mode != 1) {
            EXPECT_TRUE(v.SquarePixels()) << v.sar_num << ":" << v.sar_den;
        }
        if (row.video_codec != "mjpeg") {
            EXPECT_EQ(v.pixel_format, "yuv420p");
        }
        if (c.kind == shape::film) {
            EXPECT_EQ(v.r_frame_rate, "24000/1001");
        }
        if (c.kind == shape::screen) {
            EXPECT_GT(v.frame_rate, 0);
            EXPECT_LE(v.frame_rate, row.frame_rate_max + 0.01);
        }
    }
    if (want_audio) {
        const probed_stream& a = *out.First("audio");
        if (c.kind == shape::surround) {
            EXPECT_EQ(a.channels, 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Real, ConvertShape, ::testing::ValuesIn(kConvertCases), CaseName);

} // namespace
