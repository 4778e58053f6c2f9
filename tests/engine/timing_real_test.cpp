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

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine_fixture::Job;
using engine_fixture::RowTestName;
using media_fixture::audio_spec;
using media_fixture::MakeClip;
using media_fixture::probed_file;
using media_fixture::ProbeFile;
using media_fixture::video_spec;

video_spec SmallVideo()
{
    video_spec v;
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
    const std::string path = MakeClip(dir, c.file, kOffsetSeconds, SmallVideo(), audio_spec{}, c.options);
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
    ffmpeg_preset row;
    ASSERT_TRUE(Ffmpeg_GetPreset(row, 0));
    std::vector<double> positions;
    const auto progress = [&](double position, int64_t) {
        positions.push_back(position);
        return true;
    };
    const std::string output = dir.filePath("_zrv.tmp").toStdString();
    Job job(Ffmpeg_JobNew());
    ffmpeg_preset wanted;
    const double length =
        batch_fill::FillJob(job.get(), row, in, path, output, wanted, batch_fill::trim{1, 2.5}, progress);
    EXPECT_DOUBLE_EQ(length, 1.5);
    ffmpeg_outcome outcome;
    ASSERT_TRUE(Ffmpeg_Convert(job.get(), outcome))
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

} // namespace
