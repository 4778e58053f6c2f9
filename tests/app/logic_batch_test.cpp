#include "Main_Form_Batch_Rules.h"
#include "Main_Form_Settings.h"
#include "foundation/desktop_recorder.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

namespace fs = std::filesystem;
using namespace logic_test;

namespace {

// ---------------------------------------------------------------------------
// Output names on a real folder

enum existing_kind { NOTHING, A_FILE, A_FOLDER, DANGLING_LINK, THE_INPUT, LINK_TO_INPUT };

const char* KindName(existing_kind k)
{
    switch (k) {
    case NOTHING: return "nothing";
    case A_FILE: return "a file";
    case A_FOLDER: return "a folder";
    case DANGLING_LINK: return "a dangling link";
    case THE_INPUT: return "the input";
    case LINK_TO_INPUT: return "a link to the input";
    }
    return "?";
}

struct naming_case {
    existing_kind existing;
    int32_t policy;
    const char* expected; // name in the output folder; "" for skip
};

class MakeOutputNameTest : public ::testing::TestWithParam<naming_case> {};

TEST_P(MakeOutputNameTest, UnderEachPolicy)
{
    const naming_case& c = GetParam();
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string out = root + "/out/";
    fs::create_directories(out);
    std::string input = root + "/in/a.avi";
    WriteFile(input, "input");
    switch (c.existing) {
    case NOTHING: break;
    case A_FILE: WriteFile(out + "a.mp4", "old"); break;
    case A_FOLDER: fs::create_directory(out + "a.mp4"); break;
    case DANGLING_LINK: fs::create_symlink(root + "/gone.mp4", out + "a.mp4"); break;
    case THE_INPUT:
        // An MP4 converted to MP4 into its own folder.
        input = out + "a.mp4";
        WriteFile(input, "input");
        break;
    case LINK_TO_INPUT: fs::create_symlink(input, out + "a.mp4"); break;
    }
    const std::string expected = *c.expected ? out + c.expected : std::string();
    EXPECT_EQ(MakeOutputName(out, input, "mp4", c.policy), expected)
        << KindName(c.existing) << ", policy " << c.policy;
    // Only a name is made; nothing is created or touched.
    EXPECT_FALSE(Exists(out + "a_2.mp4"));
    EXPECT_EQ(ReadFile(input), "input");
}

INSTANTIATE_TEST_SUITE_P(
    Table, MakeOutputNameTest,
    ::testing::Values(naming_case{NOTHING, NAMING_RENAME, "a.mp4"}, naming_case{NOTHING, NAMING_OVERWRITE, "a.mp4"},
                      naming_case{NOTHING, NAMING_SKIP, "a.mp4"},
                      naming_case{A_FILE, NAMING_RENAME, "a_2.mp4"}, naming_case{A_FILE, NAMING_OVERWRITE, "a.mp4"},
                      naming_case{A_FILE, NAMING_SKIP, ""},
                      // A folder is never replaced by a file.
                      naming_case{A_FOLDER, NAMING_RENAME, "a_2.mp4"},
                      naming_case{A_FOLDER, NAMING_OVERWRITE, "a_2.mp4"}, naming_case{A_FOLDER, NAMING_SKIP, ""},
                      naming_case{DANGLING_LINK, NAMING_RENAME, "a_2.mp4"},
                      naming_case{DANGLING_LINK, NAMING_OVERWRITE, "a.mp4"},
                      naming_case{DANGLING_LINK, NAMING_SKIP, ""},
                      // The input is never converted into itself.
                      naming_case{THE_INPUT, NAMING_RENAME, "a_2.mp4"},
                      naming_case{THE_INPUT, NAMING_OVERWRITE, "a_2.mp4"}, naming_case{THE_INPUT, NAMING_SKIP, ""},
                      naming_case{LINK_TO_INPUT, NAMING_RENAME, "a_2.mp4"},
                      naming_case{LINK_TO_INPUT, NAMING_OVERWRITE, "a_2.mp4"},
                      naming_case{LINK_TO_INPUT, NAMING_SKIP, ""},
                      // A policy outside the three keeps the name.
                      naming_case{A_FILE, 7, "a.mp4"}));

TEST(MakeOutputName, TwoInputsOfTheSameNameUnderRename)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/";
    const std::string first = MakeOutputName(out, "/v/a.avi", "mp4", NAMING_RENAME);
    EXPECT_EQ(first, out + "a.mp4");
    WriteFile(first, "converted");
    EXPECT_EQ(MakeOutputName(out, "/v/a.mkv", "mp4", NAMING_RENAME), out + "a_2.mp4");
}

TEST(MakeOutputName, OnlyTheLastPointStartsTheExtension)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/";
    EXPECT_EQ(MakeOutputName(out, "/v.x/my.clip.avi", "mp3", NAMING_RENAME), out + "my.clip.mp3");
    EXPECT_EQ(MakeOutputName(out, "/v/noext", ".mp3", NAMING_RENAME), out + "noext.mp3");
}

TEST(MakeTempName, AFreeNameInTheOutputFolder)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString();
    EXPECT_EQ(MakeTempName(out + "/"), out + "/_zrv.tmp");
    EXPECT_EQ(MakeTempName(out), out + "/_zrv.tmp");
    WriteFile(out + "/_zrv.tmp", "other batch");
    EXPECT_EQ(MakeTempName(out + "/"), out + "/_zrv_2.tmp");
}

// ---------------------------------------------------------------------------
// Auto values

profile_rec Profile(int32_t row)
{
    profile_list list;
    return list.GetItem(row)->rec;
}

media_info Input(int32_t w, int32_t h, double rate)
{
    media_info m;
    m.has_video = m.video_ok = true;
    m.width = w;
    m.height = h;
    m.frame_rate = rate;
    m.has_audio = m.audio_ok = true;
    m.sample_rate = 48000;
    m.channels = 6;
    return m;
}

TEST(ResolveAutoVideo, Table)
{
    const struct {
        int32_t w, h, mode; // the profile's size and resize mode
        int32_t in_w, in_h; // the input's size
        int32_t out_w, out_h;
    } cases[] = {
        {-1, -1, 2, 1280, 720, 1280, 720},
        {640, -1, 2, 1280, 720, 640, 360},
        {-1, 480, 2, 1280, 720, 856, 480}, // 853, rounded up to a multiple of 4
        {640, 480, 1, 1280, 720, 640, 480}, // fixed size
        {640, 480, 2, 1280, 720, 640, 360}, // fitted
        {640, 480, 2, 320, 240, 320, 240},  // never enlarged
        {640, 480, 3, 320, 240, 640, 480},  // enlarged
        {1280, 720, 3, 1920, 1080, 1280, 720},
        {640, 480, 2, 640, 480, 640, 480},
        // Without a known input size the Auto values stay.
        {-1, -1, 2, 0, 0, -1, -1},
        {640, -1, 2, 0, 720, 640, -1},
    };
    for (const auto& c : cases) {
        profile_rec p = Profile(0); // libx264
        p.preset.width = c.w;
        p.preset.height = c.h;
        p.preset.resize_mode = c.mode;
        ResolveAutoVideo(Input(c.in_w, c.in_h, 25), p);
        EXPECT_EQ(p.preset.width, c.out_w) << c.w << "x" << c.h << " mode " << c.mode << " on " << c.in_w << "x"
                                           << c.in_h;
        EXPECT_EQ(p.preset.height, c.out_h) << c.w << "x" << c.h << " mode " << c.mode << " on " << c.in_w << "x"
                                            << c.in_h;
    }
}

// A size that follows the input's shape is shrunk as a whole into the
// format's largest size; each side limited on its own would squeeze it.
TEST(ResolveAutoVideo, ShapeKeptWithinTheLargestSize)
{
    const struct {
        const char* what;
        int32_t row;        // factory row, Auto size unless given
        int32_t w, h;       // the profile's own size, -1 Auto
        int32_t in_w, in_h; // the input's shown size
        int32_t out_w, out_h;
    } cases[] = {
        {"RealMedia, Full HD", 12, -1, -1, 1920, 1080, 1280, 720},
        {"RealMedia, portrait phone", 12, -1, -1, 1080, 1920, 408, 720}, // 405, up to a multiple of 4
        {"RealMedia, 4:3 HD", 12, -1, -1, 1440, 1080, 960, 720},
        {"RealMedia, 720p", 12, -1, -1, 1280, 720, 1280, 720},
        {"RealMedia, small", 12, -1, -1, 640, 480, 640, 480},
        {"RealMedia, width given", 12, 1280, -1, 1080, 1920, 408, 720},
        {"MPEG-4, 8K", 0, -1, -1, 7680, 4320, 4096, 2304},
        {"MPEG-4, tall 8K", 0, -1, -1, 4320, 7680, 2304, 4096},
        {"MPEG-1, 4096 wide", 9, -1, -1, 4096, 2160, 4092, 2160},
        {"MPEG-2, 4096 square", 10, -1, -1, 4096, 4096, 4092, 4092},
        // An exact size is the user's: left as it is.
        {"DVD PAL", 40, 720, 576, 1080, 1920, 720, 576},
    };
    for (const auto& c : cases) {
        profile_rec p = Profile(c.row);
        if (c.w != -1 || c.h != -1) {
            p.preset.width = c.w;
            p.preset.height = c.h;
        }
        ResolveAutoVideo(Input(c.in_w, c.in_h, 25), p);
        EXPECT_EQ(p.preset.width, c.out_w) << c.what;
        EXPECT_EQ(p.preset.height, c.out_h) << c.what;
    }
}

TEST(ResolveAutoVideo, FrameRateWithinAMillionth)
{
    profile_rec p = Profile(0);
    p.preset.frame_rate = -1.0000005;
    ResolveAutoVideo(Input(640, 480, 29.97), p);
    EXPECT_DOUBLE_EQ(p.preset.frame_rate, 29.97);

    p = Profile(0);
    p.preset.frame_rate = 24;
    ResolveAutoVideo(Input(640, 480, 29.97), p);
    EXPECT_DOUBLE_EQ(p.preset.frame_rate, 24);

    // The codec's limits apply to what the input brings.
    p = Profile(0);
    ResolveAutoVideo(Input(640, 480, 120), p);
    EXPECT_DOUBLE_EQ(p.preset.frame_rate, 60);

    p = Profile(0);
    ResolveAutoVideo(Input(640, 480, 0), p);
    EXPECT_DOUBLE_EQ(p.preset.frame_rate, -1);
}

TEST(ResolveAutoAudio, SampleRateAndChannelsFromTheInput)
{
    profile_rec p = Profile(0);
    ResolveAutoAudio(Input(1, 1, 1), p);
    EXPECT_EQ(p.preset.sample_rate, 48000);
    EXPECT_EQ(p.preset.channels, 6);
    EXPECT_EQ(p.preset.audio_bitrate, -1);

    p.preset.sample_rate = 22050;
    p.preset.channels = 1;
    ResolveAutoAudio(Input(1, 1, 1), p);
    EXPECT_EQ(p.preset.sample_rate, 22050);
    EXPECT_EQ(p.preset.channels, 1);

    p = Profile(0);
    media_info unknown;
    ResolveAutoAudio(unknown, p);
    EXPECT_EQ(p.preset.sample_rate, -1);
    EXPECT_EQ(p.preset.channels, -1);
}

// ---------------------------------------------------------------------------
// The job of one file

int32_t RowOf(const profile_list& list, const char* name)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->rec.preset.name == name)
            return i;
    return -1;
}

file_rec VideoFile(double duration)
{
    file_rec f;
    f.input_path = "/v/clip.avi";
    f.cmd_path = "/v/clip.avi";
    f.duration = duration;
    f.trim_end = duration;
    f.media = Input(1280, 720, 25);
    return f;
}

std::vector<std::string> Arguments(const file_rec& f, const profile_rec& p)
{
    Job job(Ffmpeg_JobNew());
    FillJob(job.get(), f, p, "/out/_zrv.tmp", nullptr);
    return Ffmpeg_BuildArguments(job.get()).args;
}

TEST(FillJob, AWholeFileWithoutVolumeChange)
{
    const std::vector<std::string> args = Arguments(VideoFile(60), Profile(0));
    EXPECT_FALSE(Has(args, "-ss"));
    EXPECT_FALSE(Has(args, "-t"));
    EXPECT_FALSE(Has(args, "-vol"));
    EXPECT_FALSE(Has(args, "-vn"));
    EXPECT_FALSE(Has(args, "-an"));
    EXPECT_EQ(ValueOf(args, "-i"), "/v/clip.avi");
    EXPECT_EQ(args.back(), "/out/_zrv.tmp");
    // Auto size and rates from the input.
    EXPECT_EQ(ValueOf(args, "-s"), "1280x720");
    EXPECT_EQ(ValueOf(args, "-r"), "25.00");
    EXPECT_EQ(ValueOf(args, "-ar"), "48000");
}

TEST(FillJob, TrimAndVolumeOfTheFile)
{
    file_rec f = VideoFile(300);
    f.trim_start = 10;
    f.trim_end = 70;
    f.volume = 250;
    const std::vector<std::string> args = Arguments(f, Profile(0));
    EXPECT_EQ(ValueOf(args, "-ss"), "10.00");
    EXPECT_EQ(ValueOf(args, "-t"), "60.00");
    EXPECT_EQ(ValueOf(args, "-vol"), "640");
}

TEST(FillJob, TrimmedOnlyAtTheStartRunsToTheEnd)
{
    file_rec f = VideoFile(300);
    f.trim_start = 10;
    const std::vector<std::string> args = Arguments(f, Profile(0));
    EXPECT_EQ(ValueOf(args, "-ss"), "10.00");
    EXPECT_FALSE(Has(args, "-t"));
}

TEST(FillJob, AnAudioFormatNeverGetsVideo)
{
    profile_list list;
    const int32_t mp3 = RowOf(list, "MP3");
    ASSERT_GE(mp3, 0);
    const std::vector<std::string> args = Arguments(VideoFile(60), list.GetItem(mp3)->rec);
    EXPECT_TRUE(Has(args, "-vn"));
    EXPECT_FALSE(Has(args, "-s"));
    EXPECT_FALSE(Has(args, "-an"));
}

TEST(FillJob, UndecodableStreamsAreLeftOut)
{
    file_rec f = VideoFile(60);
    f.media.video_ok = false;
    std::vector<std::string> args = Arguments(f, Profile(0));
    EXPECT_TRUE(Has(args, "-vn"));
    EXPECT_FALSE(Has(args, "-an"));

    f = VideoFile(60);
    f.media.audio_ok = false;
    f.volume = 50;
    args = Arguments(f, Profile(0));
    EXPECT_FALSE(Has(args, "-vn"));
    EXPECT_TRUE(Has(args, "-an"));
    EXPECT_FALSE(Has(args, "-vol"));
}

TEST(FillJob, AnAudioOnlyFileTrimmed)
{
    file_rec f = VideoFile(300);
    f.audio_only = 1;
    f.media.has_video = f.media.video_ok = false;
    f.trim_start = 10;
    f.trim_end = 70;
    const std::vector<std::string> args = Arguments(f, Profile(0));
    EXPECT_TRUE(Has(args, "-vn"));
    EXPECT_EQ(ValueOf(args, "-ss"), "10.00");
    EXPECT_EQ(ValueOf(args, "-t"), "60.00");
}

// Outputs for phones and DVD players get 8-bit 4:2:0 pictures, whatever the
// input has; M-JPEG and inputs of that format are left as they are.
TEST(FillJob, PixelFormatOfTheOutput)
{
    profile_list list;
    const struct {
        const char* input_format;
        const char* row_name;
        const char* option; // the value of -pix_fmt, "(none)" without
    } cases[] = {
        {"yuv420p10le", "MPEG-4", "yuv420p"},
        {"yuv422p", "H.264 Classic", "yuv420p"},
        {"yuv422p", "DVD PAL", "yuv420p"},
        {"yuv444p", "WebM", "yuv420p"},
        {"yuv420p", "MPEG-4", "(none)"},
        {"yuvj420p", "MPEG-4", "(none)"},
        {"", "MPEG-4", "(none)"},
        {"yuv422p", "MP3", "(none)"},
    };
    for (const auto& c : cases) {
        const int32_t row = RowOf(list, c.row_name);
        ASSERT_GE(row, 0) << c.row_name;
        file_rec f = VideoFile(60);
        f.media.pixel_format = c.input_format;
        const std::vector<std::string> args = Arguments(f, list.GetItem(row)->rec);
        EXPECT_EQ(ValueOf(args, "-pix_fmt"), c.option) << c.input_format << " into " << c.row_name;
    }
    // Both M-JPEG rows.
    for (int32_t i = 0; i < list.Count(); ++i) {
        const profile_rec& p = list.GetItem(i)->rec;
        if (p.preset.video_codec != "mjpeg")
            continue;
        file_rec f = VideoFile(60);
        f.media.pixel_format = "yuv422p10le";
        EXPECT_FALSE(Has(Arguments(f, p), "-pix_fmt")) << i;
    }
}

TEST(FillJob, TheProfileCopyIsNotChanged)
{
    profile_list list;
    FillJob(Job(Ffmpeg_JobNew()).get(), VideoFile(60), list.GetItem(0)->rec, "/out/_zrv.tmp", nullptr);
    EXPECT_EQ(list.GetItem(0)->rec.preset.width, -1);
    EXPECT_EQ(list.GetItem(0)->rec.preset.sample_rate, -1);
}

TEST(FillJob, TheProgressCallbackReachesTheJob)
{
    int calls = 0;
    Job job(Ffmpeg_JobNew());
    FillJob(job.get(), VideoFile(60), Profile(0), "/out/_zrv.tmp", [&](double, int64_t) {
        ++calls;
        return true;
    });
    ASSERT_TRUE(job->on_progress);
    job->on_progress(1, 1);
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------
// Before and after the converter

TEST(PlanFile, ConvertSkipOrTooShort)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/";

    file_rec f = VideoFile(10);
    f.status = FILE_CONVERTING;
    EXPECT_EQ(PlanFile(f, out, "mp4", NAMING_SKIP), file_plan::convert);
    EXPECT_EQ(f.output_path, out + "clip.mp4");
    EXPECT_EQ(f.temp_path, out + "_zrv.tmp");
    EXPECT_EQ(f.status, FILE_CONVERTING);

    WriteFile(out + "clip.mp4", "old");
    EXPECT_EQ(PlanFile(f, out, "mp4", NAMING_SKIP), file_plan::skip);
    EXPECT_EQ(f.status, FILE_SKIPPED);
    EXPECT_EQ(f.output_path, "");

    // A clip of no length would convert the whole rest of the file.
    for (double end : {2.0, 2.009}) {
        file_rec g = VideoFile(10);
        g.trim_start = 2;
        g.trim_end = end;
        g.output_path = "/stale.mp4";
        EXPECT_EQ(PlanFile(g, out, "mp4", NAMING_RENAME), file_plan::too_short) << end;
        EXPECT_EQ(g.status, FILE_ERROR);
        EXPECT_EQ(g.output_path, "");
    }
    file_rec h = VideoFile(10);
    h.trim_start = 2;
    h.trim_end = 2.01;
    EXPECT_EQ(PlanFile(h, out, "mp4", NAMING_RENAME), file_plan::convert);
}

// A converted temporary file in a fresh output folder.
struct finished_file {
    QTemporaryDir dir;
    std::string out = dir.path().toStdString() + "/";
    file_rec file = VideoFile(10);

    finished_file()
    {
        file.status = FILE_CONVERTING;
        file.output_path = out + "clip.mp4";
        file.temp_path = out + "_zrv.tmp";
        WriteFile(file.temp_path, "new data");
    }
};

TEST(FinishFile, ConvertedIsRenamed)
{
    DesktopRecorder desktop;
    finished_file t;
    const file_outcome r = FinishFile(t.file, true, 0, NAMING_RENAME);
    EXPECT_TRUE(r.converted);
    EXPECT_FALSE(r.listed);
    EXPECT_EQ(t.file.status, FILE_CONVERTED);
    EXPECT_EQ(ReadFile(t.out + "clip.mp4"), "new data");
    EXPECT_FALSE(Exists(t.file.temp_path));
    EXPECT_TRUE(desktop.actions.empty());
}

TEST(FinishFile, OverwriteReplacesAFile)
{
    finished_file t;
    WriteFile(t.file.output_path, "old");
    EXPECT_TRUE(FinishFile(t.file, true, 0, NAMING_OVERWRITE).converted);
    EXPECT_EQ(ReadFile(t.file.output_path), "new data");
}

TEST(FinishFile, AFailedRenameKeepsTheData)
{
    struct {
        int32_t policy;
        bool folder; // a folder appeared under the name, else a file
    } cases[] = {{NAMING_RENAME, true}, {NAMING_OVERWRITE, true}, {NAMING_RENAME, false}, {NAMING_SKIP, false}};
    for (const auto& c : cases) {
        DesktopRecorder desktop;
        finished_file t;
        const std::string output = t.file.output_path;
        if (c.folder)
            fs::create_directory(output);
        else
            WriteFile(output, "someone else's");
        const file_outcome r = FinishFile(t.file, true, 0, c.policy);
        EXPECT_FALSE(r.converted) << c.policy << " " << c.folder;
        EXPECT_TRUE(r.listed);
        EXPECT_EQ(t.file.status, FILE_ERROR);
        EXPECT_EQ(t.file.output_path, "");
        EXPECT_EQ(ReadFile(t.file.temp_path), "new data");
        EXPECT_TRUE(desktop.actions.empty());
        if (!c.folder) {
            EXPECT_EQ(ReadFile(output), "someone else's");
        }
    }
}

TEST(FinishFile, FailedOrStopped)
{
    const struct {
        int32_t abort_request;
        int32_t status;
        bool listed;
    } cases[] = {{0, FILE_ERROR, true}, {1, FILE_INTERRUPTED, false}, {2, FILE_INTERRUPTED, false}};
    for (const auto& c : cases) {
        DesktopRecorder desktop;
        finished_file t;
        const file_outcome r = FinishFile(t.file, false, c.abort_request, NAMING_RENAME);
        EXPECT_FALSE(r.converted);
        EXPECT_EQ(r.listed, c.listed) << c.abort_request;
        EXPECT_EQ(t.file.status, c.status);
        EXPECT_EQ(t.file.output_path, "");
        // The temporary file is deleted for good, through the desktop.
        ASSERT_EQ(desktop.actions.size(), 1u);
        EXPECT_EQ(desktop.actions[0].verb, desktop_verb::remove);
        EXPECT_EQ(desktop.actions[0].target, t.file.temp_path);
    }
}

TEST(FinishFile, TheTemporaryFileIsReallyGone)
{
    finished_file t;
    FinishFile(t.file, false, 0, NAMING_RENAME);
    EXPECT_FALSE(Exists(t.file.temp_path));
}

TEST(FailFileAfterError, FailedWithoutItsTemporaryFile)
{
    DesktopRecorder desktop;
    finished_file t;
    FailFileAfterError(t.file);
    EXPECT_EQ(t.file.status, FILE_ERROR);
    EXPECT_EQ(t.file.output_path, "");
    ASSERT_EQ(desktop.actions.size(), 1u);
    EXPECT_EQ(desktop.actions[0].verb, desktop_verb::remove);
    EXPECT_EQ(desktop.actions[0].target, t.file.temp_path);
}

// ---------------------------------------------------------------------------
// The list of a batch

class QueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"})
            ASSERT_GE(files.AddFile(std::string("/v/") + name), 0);
        // Converted, failed, new, converted.
        const int32_t statuses[] = {FILE_CONVERTED, FILE_ERROR, FILE_QUEUED, FILE_CONVERTED};
        for (int32_t i = 0; i < 4; ++i) {
            files.Item(i)->status = statuses[i];
            files.Item(i)->output_path = "/out/" + std::to_string(i) + ".mp4";
        }
        files.Item(1)->trim_start = 4; // a clip of 6 s
    }

    StubConverter stub;
    file_list files;
};

TEST_F(QueueTest, ConvertedFilesStayUnlessReconverted)
{
    EXPECT_TRUE(AnyConverted(files));
    QueueFiles(files, false);
    EXPECT_EQ(files.Item(0)->status, FILE_CONVERTED);
    EXPECT_EQ(files.Item(0)->output_path, "/out/0.mp4");
    EXPECT_EQ(files.Item(1)->status, FILE_QUEUED);
    EXPECT_EQ(files.Item(1)->output_path, "");
    EXPECT_EQ(CountQueued(files), 2);
    EXPECT_DOUBLE_EQ(QueuedLength(files), 16);

    QueueFiles(files, true);
    EXPECT_EQ(CountQueued(files), 4);
    EXPECT_FALSE(AnyConverted(files));
    EXPECT_DOUBLE_EQ(QueuedLength(files), 36);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(files.Item(i)->output_path, "");
}

TEST_F(QueueTest, AQueuedFileForgetsAnEarlierTemporaryFile)
{
    // A failed rename kept its data there: an error in the next batch before
    // the file gets a new temporary name must not delete it.
    files.Item(1)->temp_path = "/out/_zrv.tmp";
    QueueFiles(files, false);
    EXPECT_EQ(files.Item(1)->temp_path, "");
    DesktopRecorder desktop;
    FailFileAfterError(*files.Item(1));
    EXPECT_TRUE(desktop.actions.empty());
}

TEST(FindStartProfile, LastUsedElseFirstStandardVideo)
{
    profile_list list;
    const int32_t first_video = list.IndexOfCategory(1, 0);
    ASSERT_GE(first_video, 0);
    EXPECT_EQ(FindStartProfile(list, -1, ""), first_video);
    EXPECT_EQ(FindStartProfile(list, 9999, ""), first_video);

    auto custom = std::make_unique<profile_item>();
    custom->rec = list.GetItem(list.FindFactory(5))->rec;
    custom->rec.read_only = false;
    custom->rec.preset.category = kCustomCategory;
    custom->rec.preset.desc = "Mine";
    const int32_t mine = list.AddCustom(custom);
    ASSERT_GE(mine, 0);
    EXPECT_EQ(FindStartProfile(list, 5, "mine"), mine);
    // A description that no longer exists: the first profile of the id.
    EXPECT_EQ(FindStartProfile(list, 5, "Gone"), list.IndexOfProfile(5, "", false));
}

TEST(BatchTexts, StatusLineAndFolderWarning)
{
    profile_list list;
    const profile_rec& p = list.GetItem(list.FindFactory(0))->rec;
    EXPECT_EQ(CurrentFileStatusText(p, NAMING_RENAME),
              "MPEG-4   (H.264 AVC video, AAC audio)  -  automatically renaming duplicate files");
    EXPECT_EQ(CurrentFileStatusText(p, NAMING_OVERWRITE),
              "MPEG-4   (H.264 AVC video, AAC audio)  -  overwriting duplicate files");
    EXPECT_EQ(CurrentFileStatusText(p, NAMING_SKIP),
              "MPEG-4   (H.264 AVC video, AAC audio)  -  skipping duplicate files");
    EXPECT_EQ(CurrentFileStatusText(p, 9), "MPEG-4   (H.264 AVC video, AAC audio)");
    EXPECT_EQ(OutputFolderWarning("/media/gone/"),
              "Output folder \"/media/gone/\" cannot be created. Please choose another folder to save converted "
              "files.");
}

} // namespace
