// Recordings that trouble a converter front end, made with the real
// converter: written to a pipe (no length), high dynamic range (PQ, HLG),
// portrait and cinema-wide pictures for fixed frames, and a variable-rate
// stream without a rate of its own. Each is probed, filled into a job as the
// batch fills one, converted, and read back with ffprobe.
#include "Ffmpeg_Converter.h"
#include "Input_File_List.h"
#include "app/logic_test_utils.h"
#include "batch_fill.h"
#include "engine_fixture.h"
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine_fixture::Job;
using engine_fixture::RowTestName;
using media_fixture::probed_file;
using media_fixture::probed_stream;
using media_fixture::ProbeFile;
using media_fixture::RunTool;

enum class kind {
    webm_pipe, // VP8/Opus WebM written to a pipe, as a browser records
    mkv_pipe,  // H.264/AAC Matroska written to a pipe
    pq,        // 10-bit H.264 with the PQ transfer
    hlg,       // 10-bit H.264 with the HLG transfer
    portrait,  // 1080x1920, as phones film upright
    wide,      // 1920x804, 2.39:1 cinema
    turned,    // stored 640x360 and shown upright by its display matrix, as phones store it
    screen,    // variable rate timed to the millisecond: only "1k tbr"
};

struct kind_def {
    kind k;
    const char* name;
    const char* report_mark; // what the converter's report must show for the case to mean anything
};

const kind_def kKinds[] = {
    {kind::webm_pipe, "WebmPipe", "Duration: N/A"},
    {kind::mkv_pipe, "MkvPipe", "Duration: N/A"},
    {kind::pq, "Pq", "bt2020nc/bt2020/smpte2084"},
    {kind::hlg, "Hlg", "bt2020nc/bt2020/arib-std-b67"},
    {kind::portrait, "Portrait", " 1080x1920 "},
    {kind::wide, "Wide", " 1920x804 "},
    {kind::turned, "Turned", "displaymatrix: rotation of -90.00 degrees"},
    {kind::screen, "Screen", " 1k tbr"},
};

const kind_def& Def(kind k)
{
    for (const kind_def& d : kKinds)
        if (d.k == k)
            return d;
    return kKinds[0];
}

// The HDR clips' SDR original.
const QString kHdrSource = "testsrc=size=320x240:rate=25";
// The length of the recordings written to a pipe.
constexpr double kPipeSeconds = 2;

// Runs the converter with `args` after the common ones, into `name`.
std::string Make(const QTemporaryDir& dir, const QString& name, const QStringList& args)
{
    const QString path = QDir(dir.path()).absoluteFilePath(name);
    const media_fixture::tool_result made =
        RunTool("ffmpeg", QStringList{"-v", "error", "-nostdin", "-y"} << args << path);
    if (!made.ok) {
        ADD_FAILURE() << "could not make " << path.toStdString() << ":\n" << made.err;
        return {};
    }
    return path.toStdString();
}

// A recording of kPipeSeconds written to a pipe, encoded by `codecs`, into
// `name`; "" when it could not be made.
std::string MakePiped(const QTemporaryDir& dir, const QString& name, const QStringList& codecs)
{
    const std::string path = QDir(dir.path()).absoluteFilePath(name).toStdString();
    return logic_test::MakePipedRecording(path, kPipeSeconds, codecs) ? path : std::string();
}

QStringList HdrArgs(const char* transfer)
{
    // The SDR picture in BT.709, taken to the transfer at 100 nits.
    return {"-f", "lavfi", "-i", kHdrSource + ":duration=1", "-vf",
            QString("zscale=tin=bt709:pin=bt709:min=gbr:rin=full:t=%1:p=bt2020:m=bt2020nc:r=tv:npl=100,"
                    "format=yuv420p10le").arg(transfer),
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-color_trc", transfer,
            "-color_primaries", "bt2020", "-colorspace", "bt2020nc"};
}

QStringList ShapeArgs(const char* size)
{
    return {"-f", "lavfi", "-i", QString("testsrc=size=%1:rate=25:duration=1").arg(size), "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
}

std::string MakeKind(const QTemporaryDir& dir, kind k)
{
    switch (k) {
    case kind::webm_pipe:
        return MakePiped(dir, "rec.webm", {"-c:v", "libvpx", "-b:v", "300k", "-c:a", "libopus", "-f", "webm"});
    case kind::mkv_pipe:
        return MakePiped(dir, "rec.mkv", {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "matroska"});
    case kind::pq:
        return Make(dir, "pq.mp4", HdrArgs("smpte2084"));
    case kind::hlg:
        return Make(dir, "hlg.mp4", HdrArgs("arib-std-b67"));
    case kind::portrait:
        return Make(dir, "portrait.mp4", ShapeArgs("1080x1920"));
    case kind::wide:
        return Make(dir, "wide.mp4", ShapeArgs("1920x804"));
    case kind::turned: {
        const std::string stored = Make(dir, "stored.mp4", ShapeArgs("640x360"));
        return stored.empty() ? stored
                              : Make(dir, "turned.mp4", {"-i", QString::fromStdString(stored), "-c", "copy",
                                                         "-metadata:s:v:0", "rotate=270"});
    }
    case kind::screen: {
        // Frames whenever the screen changed, about 30 a second, timed to the
        // millisecond; Matroska then knows no rate of the stream.
        const std::string flv =
            Make(dir, "screen.flv", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=2", "-vf",
                                     "settb=1/1000,setpts='N*33+mod(N*N,17)'", "-fps_mode", "vfr", "-enc_time_base",
                                     "1/1000", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "flv", "-flvflags",
                                     "no_metadata"});
        return flv.empty() ? flv : Make(dir, "screen.mkv", {"-i", QString::fromStdString(flv), "-c", "copy"});
    }
    }
    return {};
}

struct clip {
    std::string path; // empty when it could not be made
    probed_file source;
};

// The clips of one test process, each made the first time a case needs it.
class clip_store {
public:
    const clip& Get(kind k)
    {
        auto it = clips_.find(k);
        if (it != clips_.end())
            return it->second;
        if (!dir_)
            dir_ = std::make_unique<QTemporaryDir>();
        clip made;
        made.path = dir_->isValid() ? MakeKind(*dir_, k) : std::string();
        if (!made.path.empty()) {
            const std::string report = media_fixture::ConverterReport(made.path);
            made.source = ProbeFile(made.path);
            // A stream rate ("fps") would make the screen case an ordinary one.
            const bool own_rate = k == kind::screen && report.find(" fps,") != std::string::npos;
            if (report.find(Def(k).report_mark) == std::string::npos || own_rate) {
                ADD_FAILURE() << "the clip lacks \"" << Def(k).report_mark << "\":\n" << report;
                made.path.clear();
            } else if (!made.source.ok) {
                ADD_FAILURE() << made.source.error;
                made.path.clear();
            }
        }
        return clips_[k] = made;
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::map<kind, clip> clips_;
};

clip_store& Clips()
{
    static clip_store store;
    return store;
}

// Converts `input` with the factory row as the batch does; `tone_map`
// false takes the picture over literally. Fails the test when the
// conversion fails; returns the output's path.
std::string Convert(const QTemporaryDir& out_dir, const std::string& input, const media_info& in, int row_index,
                    ffmpeg_preset& wanted, bool tone_map = true)
{
    ffmpeg_preset row;
    EXPECT_TRUE(Ffmpeg_GetPreset(row, row_index));
    const std::string output = out_dir.filePath("_zrv.tmp").toStdString();
    Job job(Ffmpeg_JobNew());
    batch_fill::FillJob(job.get(), row, in, input, output, wanted);
    if (!tone_map)
        Ffmpeg_SetToneMap(job.get(), false);
    ffmpeg_rec copy = *job;
    SCOPED_TRACE("ffmpeg " + Ffmpeg_BuildArguments(&copy).text);
    ffmpeg_outcome outcome;
    EXPECT_TRUE(Ffmpeg_Convert(job.get(), outcome))
        << "failure " << static_cast<int>(outcome.failure) << ": " << outcome.error_line;
    return output;
}

// ---------------------------------------------------------------------------
// Recordings without a length

class NoLength : public ::testing::TestWithParam<kind> {};

TEST_P(NoLength, IsMeasuredAndListed)
{
    const clip& made = Clips().Get(GetParam());
    ASSERT_FALSE(made.path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(made.path, in));
    EXPECT_TRUE(in.measured);
    EXPECT_NEAR(in.duration, kPipeSeconds, 0.1);
    EXPECT_NEAR(in.audio_duration, kPipeSeconds, 0.1);
    EXPECT_NEAR(static_cast<double>(in.frames), 25 * kPipeSeconds, 3);
    EXPECT_TRUE(in.has_video && in.video_ok);
    EXPECT_TRUE(in.has_audio && in.audio_ok);

    file_list files;
    ASSERT_EQ(files.AddFile(made.path), 0);
    EXPECT_NEAR(files.Item(0)->duration, kPipeSeconds, 0.1);
    EXPECT_DOUBLE_EQ(files.Item(0)->trim_end, files.Item(0)->duration);
    EXPECT_EQ(files.Item(0)->audio_only, 0);
}

struct row_case {
    kind k;
    int row;
};

void PrintTo(const row_case& c, std::ostream* os)
{
    *os << Def(c.k).name << " row " << c.row;
}

// One generated clip, probed as adding probes it, and its conversion
// through one factory row.
class RowOfClip : public ::testing::TestWithParam<row_case> {
protected:
    void SetUp() override
    {
        made = &Clips().Get(GetParam().k);
        ASSERT_FALSE(made->path.empty());
        ASSERT_TRUE(Ffmpeg_Probe(made->path, in));
    }

    // Converts the whole clip into `output`; its length must be the input's.
    probed_file ConvertWhole()
    {
        output = Convert(out_dir, made->path, in, GetParam().row, wanted);
        probed_file out = ProbeFile(output);
        EXPECT_TRUE(out.ok) << out.error;
        if (out.ok) {
            EXPECT_NEAR(out.duration, in.duration, 0.3);
        }
        return out;
    }

    const clip* made = nullptr;
    media_info in;
    QTemporaryDir out_dir;
    ffmpeg_preset wanted;
    std::string output;
};

std::string CaseName(const ::testing::TestParamInfo<row_case>& p)
{
    return std::string(Def(p.param.k).name) + "_Row" + std::to_string(p.param.row) + "_" + RowTestName(p.param.row);
}

class NoLengthConvert : public RowOfClip {};

TEST_P(NoLengthConvert, WholeAndTrimmed)
{
    ffmpeg_preset row;
    ASSERT_TRUE(Ffmpeg_GetPreset(row, GetParam().row));
    probed_file out = ConvertWhole();
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.Count("video"), row.video_codec.empty() ? 0 : 1);
    EXPECT_EQ(out.Count("audio"), 1);

    // A trimmed clip, with the progress the batch's display runs on.
    std::vector<double> positions;
    const auto progress = [&](double position, int64_t) {
        positions.push_back(position);
        return true;
    };
    const std::string trimmed = out_dir.filePath("_zrv_trimmed.tmp").toStdString();
    Job job(Ffmpeg_JobNew());
    ffmpeg_preset trimmed_wanted;
    const double length = batch_fill::FillJob(job.get(), row, in, made->path, trimmed, trimmed_wanted,
                                              batch_fill::trim{0.5, 1.5}, progress);
    ffmpeg_outcome outcome;
    ASSERT_TRUE(Ffmpeg_Convert(job.get(), outcome)) << outcome.error_line;
    ASSERT_FALSE(positions.empty());
    EXPECT_LE(positions.back(), length + Ffmpeg_LengthTolerance(length));
    EXPECT_GT(positions.back(), length - 0.3);
    out = ProbeFile(trimmed);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_NEAR(out.duration, 1.0, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Real, NoLength, ::testing::Values(kind::webm_pipe, kind::mkv_pipe),
                         [](const ::testing::TestParamInfo<kind>& p) { return std::string(Def(p.param).name); });

const row_case kNoLengthCases[] = {
    {kind::webm_pipe, 0}, {kind::webm_pipe, 1}, {kind::webm_pipe, 15}, {kind::webm_pipe, 40},
    {kind::mkv_pipe, 0},  {kind::mkv_pipe, 2},  {kind::mkv_pipe, 17},
};

INSTANTIATE_TEST_SUITE_P(Real, NoLengthConvert, ::testing::ValuesIn(kNoLengthCases), CaseName);

// ---------------------------------------------------------------------------
// High dynamic range to BT.709

class HdrConvert : public RowOfClip {};

TEST_P(HdrConvert, ComesOutInBt709)
{
    ASSERT_TRUE(Ffmpeg_IsHdr(in)) << in.color_transfer;
    const probed_file out = ConvertWhole();
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.Count("video"), 1);
    const probed_stream& v = *out.First("video");
    EXPECT_NE(v.color_transfer, "smpte2084");
    EXPECT_NE(v.color_transfer, "arib-std-b67");
    EXPECT_NE(v.color_primaries, "bt2020");
    // 8-bit 4:2:0 (M-JPEG's full-range kind included).
    EXPECT_EQ(v.pixel_format, wanted.video_codec == "mjpeg" ? "yuvj420p" : "yuv420p");
    // The picture itself, also where the container keeps no tags.
    const std::optional<double> db = media_fixture::PsnrAgainst(output, kHdrSource);
    ASSERT_TRUE(db);
    EXPECT_GE(*db, 20);
    // MP4, Matroska and WebM keep the tags.
    if (wanted.format == "mp4" || wanted.format == "matroska" || wanted.format == "webm") {
        EXPECT_EQ(v.color_transfer, "bt709");
        EXPECT_EQ(v.color_primaries, "bt709");
    }
}

// Each video codec and container once, PQ or HLG.
const row_case kHdrCases[] = {
    {kind::pq, 0},   {kind::pq, 1},   {kind::pq, 2},   {kind::pq, 3},   {kind::pq, 5},  {kind::pq, 7},
    {kind::pq, 9},   {kind::pq, 13},  {kind::pq, 40},  {kind::hlg, 0},  {kind::hlg, 6}, {kind::hlg, 8},
    {kind::hlg, 10}, {kind::hlg, 11}, {kind::hlg, 12}, {kind::hlg, 24}, {kind::hlg, 41},
};

INSTANTIATE_TEST_SUITE_P(Real, HdrConvert, ::testing::ValuesIn(kHdrCases), CaseName);

// The SDR test picture made HDR and converted back is close to the original,
// where the picture taken over literally is far from it.
class HdrPicture : public ::testing::TestWithParam<kind> {};

TEST_P(HdrPicture, IsCloseToTheSdrOriginal)
{
    const clip& made = Clips().Get(GetParam());
    ASSERT_FALSE(made.path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(made.path, in));

    QTemporaryDir mapped_dir, literal_dir;
    ffmpeg_preset wanted;
    const std::string mapped = Convert(mapped_dir, made.path, in, 0, wanted);
    const std::string literal = Convert(literal_dir, made.path, in, 0, wanted, false);
    const std::optional<double> mapped_db = media_fixture::PsnrAgainst(mapped, kHdrSource);
    const std::optional<double> literal_db = media_fixture::PsnrAgainst(literal, kHdrSource);
    ASSERT_TRUE(mapped_db && literal_db);
    std::printf("PSNR of %s against the SDR original: tone-mapped %.2f dB, literal %.2f dB\n", Def(GetParam()).name,
                *mapped_db, *literal_db);
    EXPECT_GE(*mapped_db, 20);
    EXPECT_GT(*mapped_db, *literal_db + 5);
}

INSTANTIATE_TEST_SUITE_P(Real, HdrPicture, ::testing::Values(kind::pq, kind::hlg),
                         [](const ::testing::TestParamInfo<kind>& p) { return std::string(Def(p.param).name); });

// ---------------------------------------------------------------------------
// Shapes a fixed frame does not have

class FixedFrame : public RowOfClip {};

TEST_P(FixedFrame, KeepsTheShape)
{
    const double shape = made->source.First("video")->ShownAspect();
    const probed_file out = ConvertWhole();
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.Count("video"), 1);
    const probed_stream& v = *out.First("video");
    // The format's own frame.
    EXPECT_EQ(v.width, wanted.width);
    EXPECT_EQ(v.height, wanted.height);

    // The picture inside any bars, shown with the frame's pixel shape.
    const media_fixture::region content = media_fixture::ContentRegion(output);
    ASSERT_GT(content.height, 0);
    const double pixel = v.sar_num > 0 && v.sar_den > 0 ? static_cast<double>(v.sar_num) / v.sar_den : 1;
    const double content_shape = content.width * pixel / content.height;
    EXPECT_NEAR(content_shape / shape, 1, 0.03)
        << content.width << "x" << content.height << " [" << v.sar_num << ":" << v.sar_den << "] against " << shape;

    if (wanted.video_codec == "mpeg2video") {
        // 4:3 or 16:9, whichever is nearer; never a reserved code.
        EXPECT_EQ(media_fixture::Mpeg2AspectCode(output), shape < 1.54 ? 2 : 3);
    } else {
        // Other codecs store their pixels' shape: the picture fills the frame.
        EXPECT_EQ(content.width, v.width);
        EXPECT_EQ(content.height, v.height);
    }
}

const row_case kFrameCases[] = {
    {kind::portrait, 40}, {kind::portrait, 41}, {kind::portrait, 24}, {kind::portrait, 25},
    {kind::wide, 40},     {kind::wide, 41},     {kind::wide, 24},     {kind::wide, 25},
    {kind::turned, 40},   {kind::turned, 24},
};

INSTANTIATE_TEST_SUITE_P(Real, FixedFrame, ::testing::ValuesIn(kFrameCases), CaseName);

// ---------------------------------------------------------------------------
// A stream without a rate of its own

class GuessedRate : public ::testing::TestWithParam<int> {};

TEST_P(GuessedRate, ConvertsAtTheAverage)
{
    const clip& made = Clips().Get(kind::screen);
    ASSERT_FALSE(made.path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(made.path, in));
    const int frames = media_fixture::CountVideoFrames(made.path);
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(in.frame_rate_guessed);
    EXPECT_NEAR(in.frame_rate, frames / in.duration, 1.5);

    QTemporaryDir out_dir;
    ffmpeg_preset wanted;
    const std::string output = Convert(out_dir, made.path, in, GetParam(), wanted);
    const probed_file out = ProbeFile(output);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_NEAR(out.duration, in.duration, 0.3);
    const int converted = media_fixture::CountVideoFrames(output);
    EXPECT_NEAR(converted, frames, 0.1 * frames) << "at " << wanted.frame_rate << " frames a second";
}

INSTANTIATE_TEST_SUITE_P(Real, GuessedRate, ::testing::Values(0, 1, 11, 26),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Row" + std::to_string(p.param) + "_" + RowTestName(p.param);
                         });

} // namespace
