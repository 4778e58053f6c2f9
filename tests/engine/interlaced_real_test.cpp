// Interlaced recordings made with the real converter: a broadcast one
// (MPEG-2 in MPEG-TS, top field first, named so on its stream line) and
// camcorder DV (PAL and NTSC, in AVI, MOV and raw DV, bottom field first,
// which its stream line does not name). Each is probed, filled into a job as
// the batch fills one and converted through the video formats, and the
// result measured with the converter's own filters: its pictures must be
// whole ones of the moments the input's first fields show, not two fields
// woven or blended, nor those of the second fields.
#include "Ffmpeg_Converter.h"
#include "batch_fill.h"
#include "engine_fixture.h"
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <tuple>

namespace {

using engine_fixture::Job;
using engine_fixture::RowTestName;
using media_fixture::probed_file;
using media_fixture::ProbeFile;
using media_fixture::RunTool;

// An interlaced clip: a picture that moves far between two fields (a busy
// pattern scrolled sideways at twice the frame rate), of which the even
// pictures become the first fields and the odd ones the second.
struct interlaced_clip {
    const char* name;     // the file's name; its extension says the container
    int width, height;
    const char* rate;     // pictures a second, twice the frame rate
    double frame_rate;
    ffmpeg_fields fields; // the first field
    QStringList encode;   // what makes the frames of two fields and stores them
    // What the converter's stream line says of the fields; empty: nothing.
    const char* reported;

    QString Moving() const
    {
        return QString("testsrc2=size=%1x%2:rate=%3,scroll=h=0.03").arg(width).arg(height).arg(rate);
    }
    // What a whole picture of each frame's first field (or second) shows.
    QString Fields(bool first) const
    {
        return Moving() + (first ? ",framestep=2" : ",trim=start_frame=1,framestep=2") + ",format=yuv420p";
    }
};

const QStringList kDvPal = {"-vf", "tinterlace=mode=interleave_bottom,setfield=bff,setsar=16/15", "-pix_fmt",
                            "yuv420p", "-c:v", "dvvideo"};
const QStringList kDvNtsc = {"-vf", "tinterlace=mode=interleave_bottom,setfield=bff,setsar=8/9", "-pix_fmt",
                             "yuv411p", "-c:v", "dvvideo"};

const interlaced_clip kClips[] = {
    {"broadcast.ts", 480, 360, "50", 25, ffmpeg_fields::top_first,
     {"-vf", "tinterlace=mode=interleave_top,setfield=tff", "-c:v", "mpeg2video", "-q:v", "2", "-flags",
      "+ilme+ildct", "-top", "1", "-c:a", "mp2", "-f", "mpegts"},
     "yuv420p(tv, top first)"},
    {"camcorder_pal.avi", 720, 576, "50", 25, ffmpeg_fields::bottom_first, kDvPal + QStringList{"-c:a", "pcm_s16le"}, ""},
    // The converter's MOV names the order of DV "bottom coded first (swapped)".
    {"camcorder_pal.mov", 720, 576, "50", 25, ffmpeg_fields::bottom_first, kDvPal + QStringList{"-c:a", "pcm_s16le"},
     "bottom coded first (swapped)"},
    {"camcorder_pal.dv", 720, 576, "50", 25, ffmpeg_fields::bottom_first, kDvPal + QStringList{"-an"}, ""},
    {"camcorder_ntsc.dv", 720, 480, "60000/1001", 30000.0 / 1001, ffmpeg_fields::bottom_first,
     kDvNtsc + QStringList{"-an"}, ""},
    {"camcorder_ntsc.avi", 720, 480, "60000/1001", 30000.0 / 1001, ffmpeg_fields::bottom_first,
     kDvNtsc + QStringList{"-c:a", "pcm_s16le"}, ""},
    // Xvid interlaced, top field first: its stream line names no order.
    {"xvid_top.avi", 720, 576, "50", 25, ffmpeg_fields::top_first,
     {"-vf", "tinterlace=mode=interleave_top,setfield=tff,setsar=16/15", "-c:v", "mpeg4", "-vtag", "XVID", "-q:v", "2", "-flags",
      "+ilme+ildct", "-top", "1", "-c:a", "pcm_s16le"},
     ""},
};

// The clip of this test process, made the first time a case needs it; ""
// (the case failed) when the converter does not report its fields as the
// clip expects, without which the case means nothing.
const std::string& Clip(const interlaced_clip& clip)
{
    static const std::string none;
    const std::string& path = media_fixture::SharedClip(
        clip.name, QStringList{"-f", "lavfi", "-i", clip.Moving(), "-f", "lavfi", "-i",
                               "sine=frequency=440:sample_rate=48000", "-t", "2"} +
                       clip.encode);
    if (path.empty())
        return none;
    const std::string report = media_fixture::ConverterReport(path);
    const std::string line = report.substr(report.find("Video: "));
    const std::string stream = line.substr(0, line.find('\n'));
    const bool as_expected = *clip.reported
                                 ? stream.find(clip.reported) != std::string::npos
                                 : stream.find(" first") == std::string::npos &&
                                       stream.find("progressive") == std::string::npos;
    if (!as_expected)
        ADD_FAILURE() << "the clip's fields are not reported as expected:\n" << report;
    return as_expected ? path : none;
}

// What idet's multi-frame detection finds over the whole video of `path`.
struct field_count {
    int tff = 0, bff = 0, progressive = 0, undetermined = 0;
    int Total() const { return tff + bff + progressive + undetermined; }
};

// The fields idet finds in the picture's brightness: the colour of 4:1:1
// DV, a quarter as wide, fools it once taken to 4:2:0.
std::optional<field_count> DetectFields(const std::string& path)
{
    const media_fixture::tool_result run = RunTool(
        "ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(path), "-map", "0:v:0", "-vf", "extractplanes=y,idet",
                   "-f", "null", "-"});
    std::smatch m;
    if (!run.ok || !std::regex_search(run.err, m,
                                      std::regex("Multi frame detection: TFF: *(\\d+) BFF: *(\\d+) Progressive: *(\\d+) "
                                                 "Undetermined: *(\\d+)")))
        return std::nullopt;
    return field_count{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

// The brightness PSNR (dB) of the video of `path` against the pictures of the
// clip's first fields (or its second ones), scaled to its size, frame by
// frame; nullopt when it cannot. The frames are paired by their order: a
// container without start offsets puts the picture a frame later when the
// sound started a little before it; in a fine time base, as a coarse one
// (AVI's 1001/30000) would round them onto each other.
std::optional<double> PsnrAgainstFields(const std::string& path, const interlaced_clip& clip, bool first)
{
    const media_fixture::tool_result run = RunTool(
        "ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(path), "-f", "lavfi", "-i",
                   clip.Fields(first), "-lavfi",
                   "[0:v]settb=AVTB,setpts=N/(25*TB),format=yuv420p[a];[1:v]settb=AVTB,setpts=N/(25*TB)[f];"
                   "[f][a]scale2ref[r][c];"
                   "[c][r]psnr=shortest=1",
                   "-f", "null", "-"});
    std::smatch m;
    if (run.ok && std::regex_search(run.err, m, std::regex("PSNR y:([0-9.]+|inf)")))
        return m[1] == "inf" ? 100.0 : QString::fromStdString(m[1].str()).toDouble();
    return std::nullopt;
}

class InterlacedProbe : public ::testing::TestWithParam<int> {};

TEST_P(InterlacedProbe, ReadsTheFieldOrder)
{
    const interlaced_clip& clip = kClips[GetParam()];
    const std::string& path = Clip(clip);
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.fields, clip.fields);
    EXPECT_EQ(in.height, clip.height);
    EXPECT_NEAR(in.frame_rate, clip.frame_rate, 1e-6);
    // What the test measures with tells the input's fields apart.
    const std::optional<field_count> fields = DetectFields(path);
    ASSERT_TRUE(fields);
    EXPECT_GE(clip.fields == ffmpeg_fields::top_first ? fields->tff : fields->bff, fields->Total() * 9 / 10);
}

std::string ClipTestName(int clip)
{
    return engine_fixture::TestNamePart(kClips[clip].name);
}

INSTANTIATE_TEST_SUITE_P(Real, InterlacedProbe, ::testing::Range(0, static_cast<int>(std::size(kClips))),
                         [](const ::testing::TestParamInfo<int>& p) { return ClipTestName(p.param); });

// Of a capture of two programs whose pictures differ in their fields (MPEG-4
// in MPEG-TS names no field order), the fields of the picture listed are
// read: the first program's, or the second's where the first is off air.
TEST(InterlacedProbe, OfTwoProgramsTheListedPicturesFieldsAreRead)
{
    const QString progressive = "testsrc=size=320x240:rate=25";
    const QString interlaced = "testsrc2=size=720x576:rate=50,tinterlace=mode=interleave_top,setfield=tff";
    const QStringList tones = {"-f", "lavfi", "-i", "sine=d=2", "-f", "lavfi", "-i", "sine=f=880:d=2"};
    const QStringList programs = {"-t", "2", "-map", "0:v", "-map", "2:a", "-map", "1:v", "-map", "3:a", "-c:a",
                                  "mp2", "-program", "program_num=1:st=0:st=1", "-program", "program_num=2:st=2:st=3",
                                  "-f", "mpegts"};
    const auto capture = [&](const QString& name, const QString& first, const QString& second,
                             const QStringList& codecs) {
        return media_fixture::SharedClip(name, QStringList{"-f", "lavfi", "-i", first, "-f", "lavfi", "-i", second} +
                                                   tones + programs + codecs);
    };
    // The picture of `video` interlaced top first.
    const auto top = [](int video) {
        const QString n = QString::number(video);
        return QStringList{"-flags:v:" + n, "+ilme+ildct", "-top:v:" + n, "1"};
    };
    const struct {
        const char* what;
        std::string path;
        int height;
        ffmpeg_fields fields;
    } cases[] = {
        {"progressive first", capture("progressive_first.ts", progressive, interlaced, QStringList{"-c:v", "mpeg4"} + top(1)),
         240, ffmpeg_fields::progressive},
        {"interlaced first", capture("interlaced_first.ts", interlaced, progressive, QStringList{"-c:v", "mpeg4"} + top(0)),
         576, ffmpeg_fields::top_first},
        {"the first off air",
         capture("off_air_first.ts", progressive, interlaced,
                 QStringList{"-c:v:0", "mpeg2video", "-c:v:1", "mpeg4", "-bsf:v:0", "noise=dropamount=1"} + top(1)),
         576, ffmpeg_fields::top_first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.path.empty());
        media_info in;
        ASSERT_TRUE(Ffmpeg_Probe(c.path, in));
        EXPECT_GE(in.program, 1);
        EXPECT_EQ(in.height, c.height);
        EXPECT_EQ(in.fields, c.fields);
    }
}

// The frame's flags are read from the converter's own lines, never from a
// file's name that holds such a line.
TEST(InterlacedProbe, ANameThatReadsAsAFrameLineIsNoFrame)
{
    const std::string& dv = Clip(kClips[3]); // raw PAL DV, bottom field first
    ASSERT_FALSE(dv.empty());
    QTemporaryDir dir;
    const QString name = dir.filePath("a\n[Parsed_showinfo_0 @ 0x55d1c] n:   0 pts:      0 pts_time:0 s:720x576 "
                                      "i:T iskey:1\n.dv");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(dv), name));
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(name.toStdString(), in));
    EXPECT_EQ(in.fields, ffmpeg_fields::bottom_first);
}

// A progressive picture whose stream line names no field order either is
// read as progressive, and converted with the command line it always had.
TEST(InterlacedProbe, AProgressivePictureThatNamesNoneStaysAsItIs)
{
    const std::string& path = media_fixture::SharedClip(
        "progressive.avi", {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25", "-t", "1", "-c:v", "mpeg4"});
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.fields, ffmpeg_fields::progressive);
    batch_fill::batch_job b;
    ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, 0, path));
    b.Fill();
    EXPECT_EQ(Ffmpeg_BuildArguments(b.job.get()).text.find("bwdif"), std::string::npos);
}

class InterlacedConvert : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(InterlacedConvert, ComesOutWhole)
{
    const auto [clip_index, row] = GetParam();
    const interlaced_clip& clip = kClips[clip_index];
    batch_fill::batch_job b;
    ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, row, Clip(clip)));
    b.Fill();
    const ffmpeg_preset& wanted = b.wanted;
    const media_info& in = b.in;
    const std::string& output = b.output;
    ffmpeg_rec* job = b.job.get();
    ffmpeg_rec copy = *job;
    SCOPED_TRACE("ffmpeg " + Ffmpeg_BuildArguments(&copy).text);
    ffmpeg_outcome outcome;
    ASSERT_TRUE(Ffmpeg_Convert(job, outcome))
        << "failure " << static_cast<int>(outcome.failure) << ": " << outcome.error_line;

    const probed_file out = ProbeFile(output);
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.Count("video"), 1);
    EXPECT_EQ(out.First("video")->width, wanted.width);
    EXPECT_EQ(out.First("video")->height, wanted.height);
    // One frame for each frame, unless the format has a rate of its own.
    if (wanted.frame_rate == in.frame_rate) {
        EXPECT_NEAR(out.First("video")->frame_rate, clip.frame_rate, 0.05);
    }

    // Whole pictures of the first fields' moments; two fields woven into a
    // frame, or blended by a scaler, are far from them (below 21 dB), and the
    // second fields' moments (the wrong field order) nearer to the output.
    const std::optional<double> first = PsnrAgainstFields(output, clip, true);
    const std::optional<double> second = PsnrAgainstFields(output, clip, false);
    ASSERT_TRUE(first && second);
    std::printf("PSNR at %dx%d against the first fields: %.2f dB, the second: %.2f dB\n", wanted.width,
                wanted.height, *first, *second);
    if (wanted.frame_rate == in.frame_rate) {
        EXPECT_GE(*first, 25);
        EXPECT_GT(*first, *second + 3);
    }

    // A picture of the input's own height keeps any comb where idet finds it.
    if (wanted.height == in.height) {
        const std::optional<field_count> fields = DetectFields(output);
        ASSERT_TRUE(fields);
        EXPECT_GE(fields->progressive, fields->Total() * 4 / 5)
            << "TFF " << fields->tff << ", BFF " << fields->bff << ", progressive " << fields->progressive
            << ", undetermined " << fields->undetermined;
    }
}

// The broadcast clip: every video format at the input's own size and rate,
// and the formats that scale it (3GP, H.264 Minimal, YouTube, DVD).
const int kBroadcastRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 25, 26, 32, 40};
// The camcorder clips: MP4, MKV, AVI, WMV, MPEG-2, one that scales, and the
// DVD formats.
const int kCamcorderRows[] = {0, 2, 3, 8, 10, 26, 40, 41};

std::string ConvertTestName(const ::testing::TestParamInfo<std::tuple<int, int>>& p)
{
    const auto [clip, row] = p.param;
    return ClipTestName(clip) + "_Row" + std::to_string(row) + "_" + RowTestName(row);
}

INSTANTIATE_TEST_SUITE_P(Real, InterlacedConvert,
                         ::testing::Combine(::testing::Values(0), ::testing::ValuesIn(kBroadcastRows)),
                         ConvertTestName);
INSTANTIATE_TEST_SUITE_P(Camcorder, InterlacedConvert,
                         ::testing::Combine(::testing::Range(1, static_cast<int>(std::size(kClips))),
                                            ::testing::ValuesIn(kCamcorderRows)),
                         ConvertTestName);

} // namespace
