// What the engine decides from a probed input before it converts: whether a
// recording is read through for its length and rate, whether its picture is
// high dynamic range, how a picture goes into a fixed MPEG-2 frame, and the
// options that follow from it.
#include "Ffmpeg_Converter.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using engine_fixture::Job;
using engine_fixture::ValueOf;

// ---------------------------------------------------------------------------
// A fixed MPEG-2 frame

struct fit_case {
    const char* what;
    const char* codec;
    int32_t frame_w, frame_h; // the format's frame
    int32_t shown_w, shown_h; // the input as shown
    const char* aspect;       // "" when nothing is done
    int32_t fit_w, fit_h;     // the picture inside the frame
};

const fit_case kFitCases[] = {
    // Shapes MPEG-2 marks: the converter stretches and marks them itself.
    {"4:3 into PAL", "mpeg2video", 720, 576, 640, 480, "", 0, 0},
    {"16:9 into PAL", "mpeg2video", 720, 576, 1920, 1080, "", 0, 0},
    {"16:9 into NTSC", "mpeg2video", 720, 480, 1280, 720, "", 0, 0},
    {"2 % wider than 4:3", "mpeg2video", 720, 576, 680, 500, "", 0, 0},
    {"2.5 % narrower than 16:9", "mpeg2video", 720, 576, 1280, 738, "", 0, 0},
    // Anamorphic PAL 720x576 with 64:45 pixels is shown 1024x576.
    {"anamorphic 16:9", "mpeg2video", 720, 576, 1024, 576, "", 0, 0},
    {"upper case codec name, 4:3", "MPEG2VIDEO", 720, 576, 640, 480, "", 0, 0},
    // Other shapes: the nearer mark, the picture in bars.
    {"portrait phone into PAL", "mpeg2video", 720, 576, 1080, 1920, "4:3", 304, 576},
    {"portrait phone into NTSC", "mpeg2video", 720, 480, 1080, 1920, "4:3", 304, 480},
    {"2.39:1 into PAL", "mpeg2video", 720, 576, 1920, 804, "16:9", 720, 428},
    {"2.39:1 into NTSC", "mpeg2video", 720, 480, 1920, 804, "16:9", 720, 356},
    {"1.85:1 into PAL", "mpeg2video", 720, 576, 1998, 1080, "16:9", 720, 554},
    {"square into PAL", "mpeg2video", 720, 576, 1080, 1080, "4:3", 540, 576},
    {"3:2 into PAL", "mpeg2video", 720, 576, 1080, 720, "4:3", 720, 512},
    {"upper case codec name, portrait", "MPEG2VIDEO", 720, 576, 1080, 1920, "4:3", 304, 576},
    // Codecs that store any pixel shape keep it; nothing to go on: nothing done.
    {"3GP portrait", "mpeg4", 128, 96, 1080, 1920, "", 0, 0},
    {"H.264 portrait", "libx264", 720, 576, 1080, 1920, "", 0, 0},
    {"unknown input size", "mpeg2video", 720, 576, 0, 0, "", 0, 0},
    {"no frame", "mpeg2video", 0, 0, 1080, 1920, "", 0, 0},
};

TEST(FixedFrameFit, MarkAndPictureByShape)
{
    for (const fit_case& c : kFitCases) {
        const ffmpeg_frame_fit fit = Ffmpeg_FixedFrameFit(c.codec, c.frame_w, c.frame_h, c.shown_w, c.shown_h);
        EXPECT_EQ(fit.aspect, c.aspect) << c.what;
        EXPECT_EQ(fit.width, c.fit_w) << c.what;
        EXPECT_EQ(fit.height, c.fit_h) << c.what;
    }
}

// Whatever the shape, a picture in bars fills the frame one way, has even
// sides, and is shown (at the marked aspect) as the input was.
TEST(FixedFrameFit, BarsKeepTheShape)
{
    for (int32_t frame_h : {576, 480}) {
        for (double shape : {0.3, 0.5625, 0.75, 1.0, 1.25, 1.29, 1.38, 1.5, 1.72, 1.84, 2.0, 2.39, 2.76, 4.0}) {
            const int32_t shown_h = 1000;
            const auto shown_w = static_cast<int32_t>(std::lround(shape * shown_h));
            const ffmpeg_frame_fit fit = Ffmpeg_FixedFrameFit("mpeg2video", 720, frame_h, shown_w, shown_h);
            const double mark = fit.aspect == "16:9" ? 16.0 / 9.0 : 4.0 / 3.0;
            const double off = std::fabs(shape / (shape > 1.55 ? 16.0 / 9.0 : 4.0 / 3.0) - 1);
            SCOPED_TRACE(std::to_string(shape) + " into 720x" + std::to_string(frame_h));
            if (off <= 0.029) {
                EXPECT_EQ(fit.aspect, "");
                continue;
            }
            ASSERT_NE(fit.aspect, "");
            EXPECT_EQ(fit.aspect, shape > 1.55 ? "16:9" : "4:3");
            EXPECT_EQ(fit.width % 2, 0);
            EXPECT_EQ(fit.height % 2, 0);
            EXPECT_LE(fit.width, 720);
            EXPECT_LE(fit.height, frame_h);
            EXPECT_TRUE(fit.width == 720 || fit.height == frame_h);
            // The frame's pixels are shown mark x frame_h / 720 wide.
            const double shown = static_cast<double>(fit.width) / fit.height * mark * frame_h / 720;
            EXPECT_NEAR(shown / shape, 1, 0.01) << fit.width << "x" << fit.height;
        }
    }
}

// ---------------------------------------------------------------------------
// Reading a recording through

media_info Probed(double duration, int32_t width, double rate, bool guessed, int32_t sample_rate)
{
    media_info m;
    m.duration = duration;
    m.width = width;
    m.height = width > 0 ? width * 3 / 4 : 0;
    m.frame_rate = rate;
    m.frame_rate_guessed = guessed;
    m.sample_rate = sample_rate;
    return m;
}

TEST(NeedsMeasure, NoLengthOrARateThatIsOnlyAGuess)
{
    // Every video format takes 30 frames a second; some no more.
    EXPECT_DOUBLE_EQ(Ffmpeg_LowestTopFrameRate(), 30);
    const struct {
        const char* what;
        media_info info;
        bool needed;
    } cases[] = {
        {"ordinary video and audio", Probed(10, 320, 25, false, 44100), false},
        {"ordinary audio", Probed(10, 0, 0, false, 44100), false},
        {"video without a length", Probed(0, 320, 25, false, 48000), true},
        {"video alone without a length", Probed(0, 320, 25, false, 0), true},
        {"audio without a length", Probed(0, 0, 0, false, 48000), true},
        {"nothing to measure", Probed(0, 0, 0, false, 0), false},
        {"a time base for a rate", Probed(10, 320, 1000, true, 0), true},
        {"a guess above what some formats take", Probed(10, 320, 30.5, true, 0), true},
        {"a guess every format takes", Probed(10, 320, 30, true, 0), false},
        {"a guess of a common rate", Probed(10, 320, 25, true, 0), false},
        {"a high rate of its own", Probed(10, 320, 1000, false, 0), false},
        {"a guess without a picture size", Probed(10, 0, 1000, true, 44100), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ffmpeg_NeedsMeasure(c.info), c.needed) << c.what;
}

TEST(ApplyMeasure, ALengthForARecordingWithoutOne)
{
    media_info m = Probed(0, 320, 25, false, 48000);
    m.video_codec = "vp8";
    m.audio_codec = "opus";
    ASSERT_TRUE(Ffmpeg_ApplyMeasure(3.04, 76, m));
    EXPECT_TRUE(m.measured);
    EXPECT_DOUBLE_EQ(m.duration, 3.04);
    EXPECT_DOUBLE_EQ(m.audio_duration, 3.04);
    // The stream's own rate stands.
    EXPECT_DOUBLE_EQ(m.frame_rate, 25);
    EXPECT_EQ(m.average_frame_rate, 0);
    EXPECT_EQ(m.frames, 76);
    EXPECT_EQ(m.samples, 145920);
    EXPECT_TRUE(m.has_video && m.video_ok);
    EXPECT_TRUE(m.has_audio && m.audio_ok);

    // A video alone gets no audio from it.
    media_info v = Probed(0, 320, 25, false, 0);
    v.video_codec = "h264";
    ASSERT_TRUE(Ffmpeg_ApplyMeasure(2, 50, v));
    EXPECT_TRUE(v.has_video);
    EXPECT_FALSE(v.has_audio);
    EXPECT_EQ(v.audio_duration, 0);
}

TEST(ApplyMeasure, TheAverageStandsForAGuessedRate)
{
    // "1k tbr": the average takes the guess's place; a known length stays.
    media_info m = Probed(1.96, 320, 1000, true, 0);
    m.video_codec = "h264";
    ASSERT_TRUE(Ffmpeg_ApplyMeasure(2.0, 60, m));
    EXPECT_DOUBLE_EQ(m.duration, 1.96);
    EXPECT_DOUBLE_EQ(m.average_frame_rate, 30);
    EXPECT_DOUBLE_EQ(m.frame_rate, 30);
    EXPECT_EQ(m.frames, 59); // 30 x 1.96 = 58.8
    EXPECT_TRUE(m.has_video);

    // NTSC averages come back as their exact fractions.
    m = Probed(10, 320, 1000, true, 0);
    ASSERT_TRUE(Ffmpeg_ApplyMeasure(10.01, 300, m));
    EXPECT_EQ(m.frame_rate, 30000.0 / 1001.0);

    // A guess below a thousand may be a rate: kept, with the average beside it.
    m = Probed(10, 320, 90, true, 0);
    ASSERT_TRUE(Ffmpeg_ApplyMeasure(10, 250, m));
    EXPECT_DOUBLE_EQ(m.frame_rate, 90);
    EXPECT_DOUBLE_EQ(m.average_frame_rate, 25);

    // Without a frame count the guess stays.
    m = Probed(10, 320, 1000, true, 0);
    ASSERT_TRUE(Ffmpeg_ApplyMeasure(10, 0, m));
    EXPECT_DOUBLE_EQ(m.frame_rate, 1000);
    EXPECT_EQ(m.average_frame_rate, 0);
}

TEST(ApplyMeasure, AReadWithoutALengthChangesNothing)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (double length : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()}) {
        media_info m = Probed(0, 320, 25, false, 48000);
        EXPECT_FALSE(Ffmpeg_ApplyMeasure(length, 50, m)) << length;
        EXPECT_FALSE(m.measured);
        EXPECT_EQ(m.duration, 0);
        EXPECT_FALSE(m.has_video);
    }
}

// The read's status line gives both figures, also where the output size is
// "N/A" and the last line has no line break.
TEST(Measure, StatusLinesOfAReadWithoutDecoding)
{
    ffmpeg_progress_state read;
    const std::string lines =
        "Input #0, matroska,webm, from 'rec.webm':\n  Duration: N/A, start: -0.007000, bitrate: N/A\n"
        "Press [q] to stop, [?] for help\n"
        "frame=    0 fps=0.0 q=-1.0 size=N/A time=00:00:00.00 bitrate=N/A speed=N/A    \r"
        "frame=  751 fps=0.0 q=-1.0 size=N/A time=00:00:30.03 bitrate=N/A speed= 600x    \r"
        "frame= 1500 fps=0.0 q=-1.0 Lsize=N/A time=00:01:00.01 bitrate=N/A speed=1.2e+03x    ";
    ASSERT_TRUE(Ffmpeg_ParseProgress(lines, &read));
    ASSERT_TRUE(Ffmpeg_ParseProgress("\n", &read));
    EXPECT_DOUBLE_EQ(read.last_position, 60.01);
    EXPECT_EQ(read.last_frame, 1500);
    // Packets are copied to nowhere, never decoded.
    const std::vector<std::string> args = Ffmpeg_MeasureArguments("/in/rec.webm");
    EXPECT_EQ(args, std::vector<std::string>({"-hide_banner", "-i", "/in/rec.webm", "-map", "0", "-c", "copy", "-f",
                                              "null", "-"}));
}

// ---------------------------------------------------------------------------
// High dynamic range

TEST(IsHdr, PqAndHlgOnly)
{
    const struct {
        const char* transfer;
        bool hdr;
    } cases[] = {
        {"smpte2084", true}, {"arib-std-b67", true}, {"bt709", false},   {"bt2020-10", false},
        {"smpte170m", false}, {"unknown", false},    {"", false},        {"SMPTE2084", false},
    };
    for (const auto& c : cases) {
        media_info m;
        m.color_transfer = c.transfer;
        m.color_primaries = "bt2020";
        EXPECT_EQ(Ffmpeg_IsHdr(m), c.hdr) << c.transfer;
    }
}

// ---------------------------------------------------------------------------
// The options that follow

Job VideoJob(int32_t width, int32_t height)
{
    Job job(Ffmpeg_JobNew());
    Ffmpeg_SetInput(job.get(), "/in/a.mp4");
    Ffmpeg_SetOutput(job.get(), "/out/_zrv.tmp");
    Ffmpeg_SetPreset(job.get(), 40);
    Ffmpeg_SetFormat(job.get(), "vob");
    Ffmpeg_SetVideoCodec(job.get(), "mpeg2video");
    Ffmpeg_SetWidth(job.get(), width);
    Ffmpeg_SetHeight(job.get(), height);
    Ffmpeg_SetFrameRate(job.get(), 25);
    Ffmpeg_SetAudio(job.get(), false);
    return job;
}

TEST(BuildArguments, ToneMapToBt709)
{
    Job job = VideoJob(720, 576);
    Ffmpeg_SetToneMap(job.get(), true);
    const ffmpeg_args a = Ffmpeg_BuildArguments(job.get());
    const std::string vf = ValueOf(a.args, "-vf");
    // To linear light, tone-mapped, back to BT.709 in 8-bit 4:2:0.
    EXPECT_EQ(vf.rfind("zscale=t=linear", 0), 0u) << vf;
    EXPECT_NE(vf.find(",tonemap="), std::string::npos) << vf;
    EXPECT_NE(vf.find("zscale=t=bt709:m=bt709:r=tv,format=yuv420p"), std::string::npos) << vf;
    EXPECT_EQ(ValueOf(a.args, "-color_primaries"), "bt709");
    EXPECT_EQ(ValueOf(a.args, "-color_trc"), "bt709");
    EXPECT_EQ(ValueOf(a.args, "-colorspace"), "bt709");
    EXPECT_EQ(ValueOf(a.args, "-aspect"), "(none)");
    // Options come before the output, never after it.
    EXPECT_EQ(a.args.back(), "/out/_zrv.tmp");
}

TEST(BuildArguments, APictureInBars)
{
    Job job = VideoJob(720, 576);
    Ffmpeg_SetFrameFit(job.get(), "4:3", 304, 576);
    ffmpeg_args a = Ffmpeg_BuildArguments(job.get());
    EXPECT_EQ(ValueOf(a.args, "-vf"), "scale=304:576,pad=720:576:208:0:black");
    EXPECT_EQ(ValueOf(a.args, "-aspect"), "4:3");
    EXPECT_EQ(ValueOf(a.args, "-s"), "720x576");
    EXPECT_EQ(ValueOf(a.args, "-color_trc"), "(none)");

    // Bars above and below on even lines; tone-mapped first, then fitted.
    job = VideoJob(720, 576);
    Ffmpeg_SetFrameFit(job.get(), "16:9", 720, 428);
    Ffmpeg_SetToneMap(job.get(), true);
    a = Ffmpeg_BuildArguments(job.get());
    const std::string vf = ValueOf(a.args, "-vf");
    EXPECT_NE(vf.find(",format=yuv420p,scale=720:428,pad=720:576:0:74:black"), std::string::npos) << vf;
    EXPECT_EQ(ValueOf(a.args, "-aspect"), "16:9");

    // A picture larger than the frame is never padded.
    job = VideoJob(720, 576);
    Ffmpeg_SetFrameFit(job.get(), "4:3", 800, 576);
    EXPECT_EQ(ValueOf(Ffmpeg_BuildArguments(job.get()).args, "-vf"), "(none)");
}

} // namespace
