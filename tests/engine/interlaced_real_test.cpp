// An interlaced broadcast recording (MPEG-2 in MPEG-TS, top field first)
// made with the real converter, probed, filled into a job as the batch fills
// one and converted through the video formats, and the result measured with
// the converter's own filters: its pictures must be whole ones of the
// moments the input's first fields show, not two fields woven or blended.
#include "Ffmpeg_Converter.h"
#include "batch_fill.h"
#include "engine_fixture.h"
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>

namespace {

using engine_fixture::Job;
using engine_fixture::RowTestName;
using media_fixture::probed_file;
using media_fixture::ProbeFile;
using media_fixture::RunTool;

// A picture that moves far between two fields: a busy pattern scrolled
// sideways, 50 pictures a second, of which the even ones become the top
// fields and the odd ones the bottom fields of 25 frames a second.
const QString kMoving = "testsrc2=size=480x360:rate=50,scroll=h=0.03";
// What a whole picture of each frame's first field should show: the even
// pictures.
const QString kFirstFields = kMoving + ",framestep=2,format=yuv420p";

// The clip of this test process, made the first time a case needs it; ""
// (the case failed) when the converter does not report its fields, without
// which the case means nothing.
const std::string& Clip()
{
    static const std::string none;
    const std::string& path = media_fixture::SharedClip(
        "broadcast.ts", {"-f", "lavfi", "-i", kMoving, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                         "-t", "2", "-vf", "tinterlace=mode=interleave_top,setfield=tff", "-c:v", "mpeg2video",
                         "-q:v", "2", "-flags", "+ilme+ildct", "-top", "1", "-c:a", "mp2", "-f", "mpegts"});
    static const bool reported = [&] {
        const std::string report = media_fixture::ConverterReport(path);
        const bool found = report.find("yuv420p(tv, top first)") != std::string::npos;
        if (!found)
            ADD_FAILURE() << "the clip is not reported top field first:\n" << report;
        return found;
    }();
    return reported ? path : none;
}

// What idet's multi-frame detection finds over the whole video of `path`.
struct field_count {
    int tff = 0, bff = 0, progressive = 0, undetermined = 0;
    int Total() const { return tff + bff + progressive + undetermined; }
};

std::optional<field_count> DetectFields(const std::string& path)
{
    const media_fixture::tool_result run = RunTool(
        "ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(path), "-map", "0:v:0", "-vf", "idet",
                   "-f", "null", "-"});
    std::smatch m;
    if (!run.ok || !std::regex_search(run.err, m,
                                      std::regex("Multi frame detection: TFF: *(\\d+) BFF: *(\\d+) Progressive: *(\\d+) "
                                                 "Undetermined: *(\\d+)")))
        return std::nullopt;
    return field_count{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

// The average PSNR (dB) of the video of `path` against the first fields'
// pictures, scaled to its size, frame by frame; nullopt when it cannot. The
// frames are paired by their order: a container without start offsets puts
// the picture a frame later when the sound started a little before it.
std::optional<double> PsnrAgainstFirstFields(const std::string& path)
{
    const media_fixture::tool_result run =
        RunTool("ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(path), "-f", "lavfi", "-i",
                           kFirstFields, "-lavfi", "[0:v]setpts=N/(25*TB),format=yuv420p[a];[1:v][a]scale2ref[r][c];[c][r]psnr=shortest=1",
                           "-f", "null", "-"});
    std::smatch m;
    if (run.ok && std::regex_search(run.err, m, std::regex("PSNR .*average:([0-9.]+|inf)")))
        return m[1] == "inf" ? 100.0 : QString::fromStdString(m[1].str()).toDouble();
    return std::nullopt;
}

TEST(InterlacedProbe, ReadsTheFieldOrder)
{
    const std::string& path = Clip();
    ASSERT_FALSE(path.empty());
    media_info in;
    ASSERT_TRUE(Ffmpeg_Probe(path, in));
    EXPECT_EQ(in.fields, ffmpeg_fields::top_first);
    EXPECT_EQ(in.width, 480);
    EXPECT_EQ(in.height, 360);
    EXPECT_EQ(in.frame_rate, 25);
    // What the test measures with tells the input's fields apart.
    const std::optional<field_count> fields = DetectFields(path);
    ASSERT_TRUE(fields);
    EXPECT_GE(fields->tff, fields->Total() * 9 / 10);
}

class InterlacedConvert : public ::testing::TestWithParam<int> {};

TEST_P(InterlacedConvert, ComesOutWhole)
{
    batch_fill::batch_job b;
    ASSERT_NO_FATAL_FAILURE(batch_fill::Prepare(b, GetParam(), Clip()));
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
    // One frame for each frame.
    EXPECT_NEAR(out.First("video")->frame_rate, 25, 0.05);

    // Whole pictures of the first fields' moments; two fields woven into a
    // frame, or blended by a scaler, are far from them (below 21 dB).
    const std::optional<double> db = PsnrAgainstFirstFields(output);
    ASSERT_TRUE(db);
    std::printf("PSNR against the first fields at %dx%d: %.2f dB\n", wanted.width, wanted.height, *db);
    EXPECT_GE(*db, 25);

    // A picture of the input's own height keeps any comb where idet finds it.
    if (wanted.height == in.height) {
        const std::optional<field_count> fields = DetectFields(output);
        ASSERT_TRUE(fields);
        EXPECT_GE(fields->progressive, fields->Total() * 4 / 5)
            << "TFF " << fields->tff << ", BFF " << fields->bff << ", progressive " << fields->progressive
            << ", undetermined " << fields->undetermined;
    }
}

// Every video format at the input's own size and rate, and the formats that
// scale it (3GP, H.264 Minimal, YouTube, DVD).
const int kRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 25, 26, 32, 40};

INSTANTIATE_TEST_SUITE_P(Real, InterlacedConvert, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Row" + std::to_string(p.param) + "_" + RowTestName(p.param);
                         });

} // namespace
