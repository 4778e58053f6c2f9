/*
 * Checks how a converter job turns its settings into an ffmpeg command line. Jobs come from
 * Ffmpeg_JobNew, are filled through the Ffmpeg_Set* setters, either by hand or from a preset row
 * by RowJob, and are then turned into text and an argument list by Ffmpeg_BuildArguments or
 * Ffmpeg_BuildPieces. Building can write back what it decides, such as sizes and bit rates clamped
 * to a row's limits or a chosen sample rate, so tests often read the job's fields after building.
 * Helper functions (Ffmpeg_FrameRateText, Ffmpeg_OutputPixelFormat, Ffmpeg_AudioScore,
 * Ffmpeg_KeepsLateSound) are also tested directly.
 */
#include "Ffmpeg_Converter.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using engine_fixture::Job;
using engine_fixture::Repeat;

// Makes a job with only input and output set; the default names match the quoted paths expected in
// the command-line strings below.
Job NewJob(const std::string& input = "in.avi", const std::string& output = "out.tmp")
{
    Job job(Ffmpeg_JobNew());
    Ffmpeg_SetInput(job.get(), input);
    Ffmpeg_SetOutput(job.get(), output);
    return job;
}

// An audio-and-video job filled the way the batch fills one from a row.
Job RowJob(int row_index, int width, int height, double frame_rate, int sample_rate, int channels)
{
    // Fills the job from preset row row_index; the row's codecs, bit rates, format and speed come
    // from the table, while picture size, frame rate, sample rate and channels are what the caller
    // asks for.
    ffmpeg_preset row;
    EXPECT_TRUE(Ffmpeg_GetPreset(row, row_index));
    Job job = NewJob();
    ffmpeg_handle j = job.get();
    Ffmpeg_SetPreset(j, row.id);
    Ffmpeg_SetFormat(j, row.format);
    // Video is on only when the row names a video codec, so audio-only rows build with -vn; audio
    // is always switched on.
    Ffmpeg_SetVideo(j, !row.video_codec.empty());
    Ffmpeg_SetVideoCodec(j, row.video_codec);
    Ffmpeg_SetVideoBitrate(j, row.video_bitrate);
    Ffmpeg_SetWidth(j, width);
    Ffmpeg_SetHeight(j, height);
    Ffmpeg_SetFrameRate(j, frame_rate);
    Ffmpeg_SetSpeed(j, row.speed);
    Ffmpeg_SetAudio(j, true);
    Ffmpeg_SetAudioCodec(j, row.audio_codec);
    Ffmpeg_SetSampleRate(j, sample_rate);
    Ffmpeg_SetChannels(j, channels);
    Ffmpeg_SetAudioBitrate(j, row.audio_bitrate);
    return job;
}

// Returns only the option piece (everything after the input), dropping the seek piece, so tests
// can compare the format, codec and filter options by themselves.
std::string Options(ffmpeg_handle job)
{
    ffmpeg_args seek, options;
    Ffmpeg_BuildPieces(job, seek, options);
    return options.text;
}

TEST(Job, FreshJobDefaults)
{
    Job job(Ffmpeg_JobNew());
    // A preset_row of -1 means no row, so no row limits apply; a volume of -1 means no -vol option
    // is written.
    EXPECT_EQ(job->preset_row, -1);
    EXPECT_TRUE(job->video_on);
    EXPECT_TRUE(job->audio_on);
    EXPECT_EQ(job->volume, -1);
    EXPECT_EQ(job->start, 0);
    EXPECT_EQ(job->duration, 0);
    EXPECT_EQ(job->speed, 0);
    EXPECT_TRUE(job->input.empty());
    EXPECT_TRUE(job->target.format.empty());
    EXPECT_EQ(job->target.width, 0);
    EXPECT_EQ(job->target.video_bitrate, 0);
    EXPECT_EQ(job->target.channels, 0);
    EXPECT_FALSE(job->on_progress);
    // A fresh job builds a bare command line.
    EXPECT_EQ(Ffmpeg_BuildArguments(job.get()).text, "-y  -i \"\"  \"\"");
}

TEST(Job, SettersLimitAndConvert)
{
    Job job(Ffmpeg_JobNew());
    const struct {
        int percent;
        int stored;
    } volumes[] = {{100, 256}, {1, 3}, {150, 384}, {-5, 0}, {1000, 1024}, {400, 1024}, {0, 0}};
    for (const auto& v : volumes) {
        Ffmpeg_SetVolume(job.get(), v.percent);
        EXPECT_EQ(job->volume, v.stored) << v.percent;
    }
    const struct {
        int given, stored;
    } channels[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {6, 2}};
    for (const auto& c : channels) {
        Ffmpeg_SetChannels(job.get(), c.given);
        EXPECT_EQ(job->target.channels, c.stored) << c.given;
    }
    // 300 bytes of plain ASCII are cut to the 255-byte limit.
    const std::string long_text(300, 'c');
    Ffmpeg_SetFormat(job.get(), long_text);
    Ffmpeg_SetVideoCodec(job.get(), long_text);
    Ffmpeg_SetAudioCodec(job.get(), long_text);
    EXPECT_EQ(job->target.format, std::string(255, 'c'));
    EXPECT_EQ(job->target.video_codec, std::string(255, 'c'));
    EXPECT_EQ(job->target.audio_codec, std::string(255, 'c'));
    // Bit rates are stored as given with no clamping; -1 is the Auto value that the row-based
    // build replaces with a computed rate.
    Ffmpeg_SetVideoBitrate(job.get(), -1);
    EXPECT_EQ(job->target.video_bitrate, -1);
    Ffmpeg_SetAudioBitrate(job.get(), 0);
    EXPECT_EQ(job->target.audio_bitrate, 0);
}

// Texts are cut to 255 bytes, but never inside a UTF-8 character.
TEST(Job, TextSettersKeepWholeCharacters)
{
    // Each kept count is the largest whole-character prefix within 255 bytes: 150 two-byte
    // characters are 300 bytes, and 255 would end halfway through the 128th, so 254 are kept; with
    // a leading x, 1 + 254 = 255 fits exactly; three-byte characters end evenly at 85 × 3 = 255,
    // but after one ASCII byte only 1 + 84 × 3 = 253 fit.
    const struct {
        std::string text;
        size_t kept;
    } cases[] = {
        {Repeat("\u00e9", 150), 254},          // two bytes each: 255 would split one
        {"x" + Repeat("\u00e9", 150), 255},
        {Repeat("\u20ac", 100), 255},          // three bytes each: ends on a whole one
        {"x" + Repeat("\u20ac", 100), 253},
        {"xy" + Repeat("\u20ac", 100), 254},
        {Repeat("\U0001F3B5", 75), 252},       // four bytes each
        {"xyz" + Repeat("\U0001F3B5", 75), 255},
        {Repeat("\u00e9", 127), 254},          // short enough: all of it
    };
    using setter = void (*)(ffmpeg_handle, const std::string&);
    // A pointer to a media_info member lets one loop check each setter against the field it writes
    // in job->target.
    const struct {
        setter set;
        std::string media_info::*field;
    } setters[] = {
        {Ffmpeg_SetFormat, &media_info::format},
        {Ffmpeg_SetVideoCodec, &media_info::video_codec},
        {Ffmpeg_SetAudioCodec, &media_info::audio_codec},
        {Ffmpeg_SetPixelFormat, &media_info::pixel_format},
    };
    Job job(Ffmpeg_JobNew());
    for (const auto& c : cases)
        for (const auto& s : setters) {
            s.set(job.get(), c.text);
            // Every case runs through all four setters on the same job, so each call must replace
            // the previous text, not append to it.
            EXPECT_EQ(job->target.*s.field, c.text.substr(0, c.kept)) << c.text.size() << " bytes";
        }
}

TEST(CommandLine, WorkedExample)
{
    // Row 36 gives an mp4 job whose Auto video bit rate works out to 555k: 640 × 360 × 25 ×
    // 125/1296 is about 555,555 bit/s, the same factor the row 39 case names below.
    Job job = RowJob(36, 640, 360, 25, 44100, 2);
    Ffmpeg_SetVideoCodec(job.get(), "libx264");
    ffmpeg_args all = Ffmpeg_BuildArguments(job.get());
    // The text form puts two spaces around the input group and quotes both paths; the audio codec
    // in the command is aac even though the job holds another name.
    EXPECT_EQ(all.text, "-y  -i \"in.avi\"  -f mp4 -s 640x360 -r 25.00 -c:v libx264 -b:v 555k -preset medium "
                        "-c:a aac -b:a 80k -ar 44100 -ac 2 \"out.tmp\"");
    const std::vector<std::string> want = {"-y",  "-i",       "in.avi", "-f",     "mp4",     "-s",   "640x360",
                                           "-r",  "25.00",    "-c:v",   "libx264", "-b:v",   "555k", "-preset",
                                           "medium", "-c:a",  "aac",    "-b:a",   "80k",     "-ar",  "44100",
                                           "-ac", "2",        "out.tmp"};
    // The argument list holds the same tokens as the text, but with no quotes and no empty entries
    // for the double spaces.
    EXPECT_EQ(all.args, want);
    // The job keeps its own codec names and its Auto bit rate.
    EXPECT_EQ(job->target.audio_codec, "libvo_aacenc");
    EXPECT_EQ(job->target.video_bitrate, -1);
}

TEST(CommandLine, SeekPiece)
{
    Job job = NewJob();
    Ffmpeg_SetStart(job.get(), 10.5);
    Ffmpeg_SetDuration(job.get(), 60);
    ffmpeg_args all = Ffmpeg_BuildArguments(job.get());
    // For a seekable input the start and length go before -i, each with two decimals, so ffmpeg
    // seeks in the input rather than decoding up to the start.
    EXPECT_EQ(all.text.rfind("-y  -ss 10.50 -t 60.00 -i \"in.avi\"", 0), 0u) << all.text;
    EXPECT_EQ(std::vector<std::string>(all.args.begin(), all.args.begin() + 7),
              (std::vector<std::string>{"-y", "-ss", "10.50", "-t", "60.00", "-i", "in.avi"}));

    Ffmpeg_SetStart(job.get(), 0);
    // 30000/1001 is 29.97002..., written to two decimals as 29.97; a start of 0 writes no -ss.
    Ffmpeg_SetDuration(job.get(), 30000.0 / 1001.0);
    EXPECT_EQ(Ffmpeg_BuildArguments(job.get()).text.rfind("-y  -t 29.97 -i", 0), 0u);
    // A negative duration writes no -t at all.
    Ffmpeg_SetDuration(job.get(), -1);
    EXPECT_EQ(Ffmpeg_BuildArguments(job.get()).text.rfind("-y  -i", 0), 0u);
}

// An input that cannot be sought is read from its start, the trim applied
// to what comes out.
TEST(CommandLine, TheTrimOfAnInputThatCannotBeSoughtFollowsIt)
{
    Job job = NewJob();
    // With seeking off the same -ss and -t move after the input, so they trim the decoded output.
    Ffmpeg_SetInputSeekable(job.get(), false);
    Ffmpeg_SetStart(job.get(), 5);
    Ffmpeg_SetDuration(job.get(), 10);
    const ffmpeg_args all = Ffmpeg_BuildArguments(job.get());
    EXPECT_EQ(all.text.rfind("-y  -i \"in.avi\"  -ss 5.00 -t 10.00 ", 0), 0u) << all.text;
    EXPECT_EQ(std::vector<std::string>(all.args.begin(), all.args.begin() + 7),
              (std::vector<std::string>{"-y", "-i", "in.avi", "-ss", "5.00", "-t", "10.00"}));
}

// Paths go to the converter as single arguments whatever they hold.
TEST(CommandLine, PathsAreSingleArguments)
{
    const std::string input = "/tmp/my \"best\" clip: part 1.avi";
    // The output name holds " -y" to show it cannot become a second option; each path stays one
    // element of args.
    const std::string output = "/tmp/out -y.tmp";
    Job job = NewJob(input, output);
    ffmpeg_args all = Ffmpeg_BuildArguments(job.get());
    ASSERT_EQ(all.args.size(), 4u);
    EXPECT_EQ(all.args[2], input);
    EXPECT_EQ(all.args[3], output);
    // The text form puts paths between quotes as they are, without escaping the embedded quotes,
    // so only args keeps these paths intact.
    EXPECT_EQ(all.text, "-y  -i \"" + input + "\"  \"" + output + "\"");
}

// One automatic audio case: the row, the rate and channels asked for, the expected audio tail of
// the options, and the rate and channels the build writes back to the job.
struct AudioChoiceCase {
    const char* name;
    int row;
    int want_rate, want_channels;
    const char* options; // the audio part of the option piece
    int chosen_rate, chosen_channels;
};

TEST(CommandLine, AutomaticAudioChoice)
{
    const AudioChoiceCase cases[] = {
        {"aac 48 kHz stereo", 0, 48000, 2, " -c:a aac -b:a 128k -ar 48000 -ac 2", 48000, 2},
        {"mp2 refuses 11025 Hz", 9, 11025, 1, " -c:a mp2 -b:a 32k -ar 16000 -ac 1", 16000, 1},
        {"flv mp3 takes 22050 Hz", 11, 32000, 2, " -c:a libmp3lame -b:a 80k -ar 22050 -ac 2", 22050, 2},
        // Vorbis at 8000 Hz mono allows only rates below the row's lowest.
        {"vorbis 8 kHz mono", 16, 8000, 1, " -c:a libvorbis -b:a 48k -ar 11025 -ac 1", 11025, 1},
        // The AC-3 encoder takes 32, 44.1 and 48 kHz only.
        {"ac3 22050 Hz", 20, 22050, 2, " -c:a ac3_fixed -b:a 128k -ar 32000 -ac 2", 32000, 2},
        {"ac3 8000 Hz mono", 20, 8000, 1, " -c:a ac3_fixed -b:a 64k -ar 32000 -ac 1", 32000, 1},
        {"wav", 23, 8000, 1, " -c:a pcm_s16le -ar 8000 -ac 1", 8000, 1},
        {"flac", 22, 96000, 2, " -c:a flac -ar 96000 -ac 2", 96000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job = RowJob(c.row, 0, 0, 0, c.want_rate, c.want_channels);
        std::string options = Options(job.get());
        // Everything from the first " -c:a " to the end is compared, so the audio options must be
        // the last ones in the piece.
        size_t audio = options.find(" -c:a ");
        ASSERT_NE(audio, std::string::npos) << options;
        EXPECT_EQ(options.substr(audio), c.options);
        EXPECT_EQ(job->target.sample_rate, c.chosen_rate);
        EXPECT_EQ(job->target.channels, c.chosen_channels);
    }
}

TEST(CommandLine, AutomaticAudioNeedsWantedRateAndChannels)
{
    // A wanted sample rate of 0 turns off the automatic choice: no -ar is written and no automatic
    // -b:a either.
    Job job = RowJob(0, 0, 0, 0, 0, 2);
    EXPECT_EQ(Options(job.get()).find(" -b:a"), std::string::npos);
    EXPECT_EQ(Options(job.get()).find(" -ar"), std::string::npos);
}

TEST(CommandLine, LosslessAudioDropsItsBitRate)
{
    Job job = RowJob(13, 320, 240, 25, 44100, 2);
    // An explicit 320 kbit/s is set on a lossless row to check it is discarded, not just left out.
    Ffmpeg_SetAudioBitrate(job.get(), 320);
    std::string options = Options(job.get());
    EXPECT_NE(options.find(" -c:a pcm_s16le -ar 44100 -ac 2"), std::string::npos) << options;
    EXPECT_EQ(options.find(" -b:a"), std::string::npos);
    // The build writes -1 back as the bit rate and keeps the row's short codec name, pcm, while
    // writing pcm_s16le.
    EXPECT_EQ(job->target.audio_bitrate, -1);
    EXPECT_EQ(job->target.audio_codec, "pcm");
}

TEST(CommandLine, VideoCodecRenames)
{
    const struct {
        const char* codec;
        const char* options;
    } cases[] = {
        {"XVID", " -vtag xvid -c:v mpeg4"},
        {"xvid", " -vtag xvid -c:v mpeg4"},
        {"DivX", " -vtag divx -c:v mpeg4"},
        {"LibX264", " -c:v libx264"},
        {"mpeg4", " -c:v mpeg4"},
    };
    for (const auto& c : cases) {
        Job job = NewJob();
        Ffmpeg_SetVideoCodec(job.get(), c.codec);
        Ffmpeg_SetAudio(job.get(), false);
        // With audio off the piece ends in -an; without a row there is no -f, size, rate or bit
        // rate.
        EXPECT_EQ(Options(job.get()), std::string(c.options) + " -an") << c.codec;
        EXPECT_EQ(job->target.video_codec, c.codec);
    }
}

TEST(CommandLine, StreamsOff)
{
    Job job = RowJob(0, 640, 360, 25, 44100, 2);
    Ffmpeg_SetVideo(job.get(), false);
    Ffmpeg_SetAudio(job.get(), false);
    // Volume 50 percent is set to show that -vol is dropped once audio is off.
    Ffmpeg_SetVolume(job.get(), 50);
    // Only the row's format survives with both streams off; no codec, size or bit-rate options
    // follow.
    EXPECT_EQ(Options(job.get()), " -f mp4 -vn -an");
}

TEST(CommandLine, NoRowAppliesNoLimitsAndNoAutoBitRates)
{
    Job job = NewJob();
    Ffmpeg_SetVideoCodec(job.get(), "libx264");
    // Sizes and a frame rate beyond what any row allows are written unchanged when the job has no
    // row.
    Ffmpeg_SetWidth(job.get(), 9000);
    Ffmpeg_SetHeight(job.get(), 10);
    Ffmpeg_SetFrameRate(job.get(), 240);
    Ffmpeg_SetVideoBitrate(job.get(), -1);
    Ffmpeg_SetAudioCodec(job.get(), "libmp3lame");
    Ffmpeg_SetAudioBitrate(job.get(), -1);
    Ffmpeg_SetSampleRate(job.get(), 44100);
    Ffmpeg_SetChannels(job.get(), 2);
    // The Auto (-1) bit rates produce no -b:v or -b:a without a row to compute them from.
    EXPECT_EQ(Options(job.get()), " -s 9000x10 -r 240.00 -c:v libx264 -c:a libmp3lame -ar 44100 -ac 2");
    // Row 42 does not exist, so the job behaves as if it had no row and builds the same options.
    Ffmpeg_SetPreset(job.get(), 42); // out of range: no row either
    EXPECT_EQ(Options(job.get()), " -s 9000x10 -r 240.00 -c:v libx264 -c:a libmp3lame -ar 44100 -ac 2");
}

TEST(CommandLine, RowLimitsAreWrittenBack)
{
    // Row 36 limits width to 4096, height to at least 64, frame rate to 30 and video bit rate to
    // 1500 kbit/s; the asked-for 5000 × 20 at 100 fps and 99999 kbit/s are all clamped.
    Job job = RowJob(36, 5000, 20, 100, 44100, 2);
    Ffmpeg_SetVideoBitrate(job.get(), 99999);
    std::string options = Options(job.get());
    EXPECT_NE(options.find(" -s 4096x64 -r 30.00 -c:v libx264 -b:v 1500k"), std::string::npos) << options;
    // The clamped values are stored back in the job, so a second build starts from them.
    EXPECT_EQ(job->target.width, 4096);
    EXPECT_EQ(job->target.height, 64);
    EXPECT_EQ(job->target.frame_rate, 30);
    EXPECT_EQ(job->target.video_bitrate, 1500);

    Ffmpeg_SetVideoBitrate(job.get(), 1);
    Ffmpeg_SetAudioBitrate(job.get(), 999);
    options = Options(job.get());
    // An explicit rate of 1 kbit/s is raised to the row's lowest, 256.
    EXPECT_NE(options.find(" -b:v 256k"), std::string::npos) << options;
    EXPECT_NE(options.find(" -b:a 999k"), std::string::npos) << "an explicit audio bit rate is not limited";
}

TEST(CommandLine, AutomaticVideoBitRate)
{
    const struct {
        int row, width, height;
        double fr;
        const char* bitrate;
    } cases[] = {
        {36, 640, 360, 25, " -b:v 555k"},                   // worked example
        {36, 64, 64, 1, " -b:v 256k"},                      // raised to the row's lowest
        {39, 1920, 1080, 30, " -b:v 6000k"},                // 1920 x 1080 x 30 x 125/1296 = 6000000 bit/s
        {0, 4096, 4096, 60, " -b:v 40000k"},               // capped at the row's highest
        {13, 320, 240, 25, " -b:v 3703k"},                 // M-JPEG factor 625/324
        {41, 720, 480, 30000.0 / 1001.0, " -b:v 6000k"},   // DVD rows have their own fixed rate
    };
    for (const auto& c : cases) {
        Job job = RowJob(c.row, c.width, c.height, c.fr, 44100, 2);
        std::string options = Options(job.get());
        EXPECT_NE(options.find(c.bitrate), std::string::npos) << c.row << ": " << options;
    }
}

TEST(CommandLine, EncoderSpeedOptions)
{
    const struct {
        const char* codec;
        int speed;
        const char* options;
    } cases[] = {
        {"libx264", 1, " -preset medium"},
        {"libx264", 2, " -preset slower"},
        {"libx264", 4, " -preset faster"},
        {"libx264", 8, " -preset ultrafast"},
        {"libvpx", 1, " -quality good -cpu-used 3"},
        {"libvpx", 2, " -quality good -cpu-used 0"},
        {"libvpx", 4, " -quality good -cpu-used 5"},
        {"libvpx", 8, " -quality realtime -speed 16"},
        {"libx264", 3, ""},
        {"LIBX264", 1, ""}, // compared exactly, before the lower-casing
        {"mpeg4", 1, ""},
    };
    for (const auto& c : cases) {
        Job job = NewJob();
        Ffmpeg_SetVideoCodec(job.get(), c.codec);
        Ffmpeg_SetSpeed(job.get(), c.speed);
        Ffmpeg_SetAudio(job.get(), false);
        std::string lower = c.codec;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The expected codec is lower-cased here because the build lower-cases the name it writes,
        // even when it adds no speed options.
        EXPECT_EQ(Options(job.get()), " -c:v " + lower + c.options + " -an") << c.codec << " " << c.speed;
    }
}

TEST(CommandLine, VolumeOption)
{
    Job job = NewJob();
    Ffmpeg_SetVideo(job.get(), false);
    Ffmpeg_SetVolume(job.get(), 0);
    // The -vol value is the stored 0..1024 volume, so 200 percent writes 512 and 0 percent writes
    // -vol 0.
    EXPECT_EQ(Options(job.get()), " -vn -vol 0");
    Ffmpeg_SetVolume(job.get(), 200);
    EXPECT_EQ(Options(job.get()), " -vn -vol 512");
    // The field is set directly because the setter clamps negatives to 0; only -1 removes -vol.
    job->volume = -1;
    EXPECT_EQ(Options(job.get()), " -vn");
}

TEST(CommandLine, NtscFrameRatesAsFractions)
{
    const struct {
        double rate;
        const char* text;
    } cases[] = {
        {24000.0 / 1001.0, "24000/1001"},
        {30000.0 / 1001.0, "30000/1001"},
        {60000.0 / 1001.0, "60000/1001"},
        {30000.0 / 1001.0 + 9e-7, "30000/1001"},
        {24000.0 / 1001.0 - 9e-7, "24000/1001"},
        {30000.0 / 1001.0 + 2e-6, "29.97"},
        {23.976, "23.98"},
        {23.98, "23.98"},
        {29.97, "29.97"},
        {25, "25.00"},
        {10.5, "10.50"},
        {120000.0 / 1001.0, "119.88"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ffmpeg_FrameRateText(c.rate), c.text) << c.rate;

    // The DVD NTSC row's own rate.
    Job job = RowJob(41, 720, 480, 30000.0 / 1001.0, 48000, 2);
    const ffmpeg_args all = Ffmpeg_BuildArguments(job.get());
    EXPECT_NE(all.text.find(" -s 720x480 -r 30000/1001 -c:v mpeg2video -b:v 6000k"), std::string::npos) << all.text;
    // In the argument list the element after -r holds the fraction as one token.
    EXPECT_EQ(std::find(all.args.begin(), all.args.end(), "-r")[1], "30000/1001");
}

TEST(OutputPixelFormat, OnlyForInputsThatAreNot8Bit420)
{
    const struct {
        const char* codec;
        const char* input;
        const char* output;
    } cases[] = {
        {"libx264", "yuv420p", ""},
        {"libx264", "yuvj420p", ""},
        {"libx264", "", ""},
        {"libx264", "yuv420p10le", "yuv420p"},
        {"libx264", "yuv422p", "yuv420p"},
        {"libx264", "yuv444p", "yuv420p"},
        {"libx264", "rgb24", "yuv420p"},
        {"mpeg2video", "yuv422p", "yuv420p"},
        {"libvpx", "yuv420p10le", "yuv420p"},
        {"xvid", "yuv422p10le", "yuv420p"},
        {"mjpeg", "yuv422p", ""},
        {"MJPEG", "yuv420p10le", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ffmpeg_OutputPixelFormat(c.codec, c.input), c.output) << c.codec << " " << c.input;
}

TEST(CommandLine, PixelFormatFollowsTheCodec)
{
    Job job = RowJob(0, 320, 240, 25, 44100, 2);
    const std::string plain = Options(job.get());
    // Setting the job's pixel format adds -pix_fmt right after -c:v and before -b:v.
    Ffmpeg_SetPixelFormat(job.get(), "yuv420p");
    const std::string options = Options(job.get());
    EXPECT_NE(options.find(" -c:v libx264 -pix_fmt yuv420p -b:v "), std::string::npos) << options;
    EXPECT_EQ(job->target.pixel_format, "yuv420p");
    // Nothing else moves.
    std::string without = options;
    // Removing the one -pix_fmt option must give back the options built without it.
    without.erase(without.find(" -pix_fmt yuv420p"), std::string(" -pix_fmt yuv420p").size());
    EXPECT_EQ(without, plain);

    // An empty pixel format removes the option again.
    Ffmpeg_SetPixelFormat(job.get(), "");
    EXPECT_EQ(Options(job.get()), plain);
    // No video, no pixel format.
    Ffmpeg_SetPixelFormat(job.get(), "yuv420p");
    Ffmpeg_SetVideo(job.get(), false);
    EXPECT_EQ(Options(job.get()).find("-pix_fmt"), std::string::npos);
}

// The fields are made whole before the picture is fitted or scaled; a
// progressive picture gets no filter.
TEST(CommandLine, DeinterlaceComesFirst)
{
    // Row 40 at 720 × 576 starts progressive, so it gets no -vf.
    Job job = RowJob(40, 720, 576, 25, 48000, 2);
    EXPECT_EQ(job->fields, ffmpeg_fields::progressive);
    const std::string plain = Options(job.get());
    EXPECT_EQ(plain.find(" -vf "), std::string::npos) << plain;
    // Fitting 16:9 into 720 × 404 pads to the row size with the picture centred: (576 − 404) / 2 =
    // 86 rows above.
    Ffmpeg_SetFrameFit(job.get(), "16:9", 720, 404);
    Ffmpeg_SetFields(job.get(), ffmpeg_fields::bottom_first);
    const std::string options = Options(job.get());
    // One -vf chain joins deinterlace, scale and pad in that order, and the field order picks bff
    // or tff parity.
    EXPECT_NE(options.find(" -vf bwdif=mode=send_frame:parity=bff:deint=all,scale=720:404,pad=720:576:0:86:black "),
              std::string::npos)
        << options;
    Ffmpeg_SetFields(job.get(), ffmpeg_fields::top_first);
    // With no fit the chain holds only bwdif, followed directly by the bit rate.
    Ffmpeg_SetFrameFit(job.get(), "", 0, 0);
    const std::string alone = Options(job.get());
    EXPECT_NE(alone.find(" -vf bwdif=mode=send_frame:parity=tff:deint=all -b:v "), std::string::npos) << alone;
    // No video, no filter.
    Ffmpeg_SetVideo(job.get(), false);
    EXPECT_EQ(Options(job.get()).find("bwdif"), std::string::npos);
}

// Sound that starts after the picture is put in place with silence where
// the container would play it from the start (or misstate the file's
// length): only there, and only for a job with both streams.
TEST(CommandLine, LateSoundIsPaddedWhereTheContainerKeepsNoOffset)
{
    const char* const kPad = " -af aresample=async=1:first_pts=0";
    ffmpeg_preset row;
    // Walks every row until Ffmpeg_GetPreset returns false, skipping audio-only rows since the
    // padding needs both streams.
    for (int32_t i = 0; Ffmpeg_GetPreset(row, i); ++i) {
        if (row.video_codec.empty())
            continue;
        const bool keeps = row.format != "avi" && row.format != "rm" && row.format != "asf";
        EXPECT_EQ(Ffmpeg_KeepsLateSound(row.format), keeps) << row.format;
        Job job = RowJob(i, 320, 240, 25, 44100, 2);
        const std::string plain = Options(job.get());
        EXPECT_EQ(plain.find(" -af "), std::string::npos) << plain;
        // For avi, rm and asf rows the audio start must be probed before building, until the
        // late-sound flag is set.
        EXPECT_EQ(Ffmpeg_NeedsAudioStart(*job), !keeps) << "row " << i;

        // Once the audio is marked late, no probe is needed and only containers that keep no
        // offset gain the -af filter.
        Ffmpeg_SetAudioLate(job.get(), true);
        EXPECT_FALSE(Ffmpeg_NeedsAudioStart(*job)) << "row " << i;
        const std::string options = Options(job.get());
        if (keeps) {
            EXPECT_EQ(options, plain) << "row " << i;
            continue;
        }
        // Beside the other audio options, before the volume.
        Ffmpeg_SetVolume(job.get(), 50);
        const std::string with_volume = Options(job.get());
        EXPECT_NE(with_volume.find(std::string(kPad) + " -vol 128"), std::string::npos) << with_volume;
        std::string without = options;
        // Removing the filter must give back the options built without it, so nothing else
        // changes.
        without.erase(without.find(kPad), std::string(kPad).size());
        EXPECT_EQ(without, plain) << "row " << i;
    }
    // A job without its picture, or without its sound, needs no silence.
    Job job = RowJob(3, 320, 240, 25, 44100, 2);
    Ffmpeg_SetVideo(job.get(), false);
    EXPECT_FALSE(Ffmpeg_NeedsAudioStart(*job));
    Ffmpeg_SetAudioLate(job.get(), true);
    EXPECT_EQ(Options(job.get()).find(" -af "), std::string::npos);
    job = RowJob(3, 320, 240, 25, 44100, 2);
    Ffmpeg_SetAudio(job.get(), false);
    EXPECT_FALSE(Ffmpeg_NeedsAudioStart(*job));
    // The read takes the streams a conversion would take, for a second.
    const std::vector<std::string> read = Ffmpeg_AudioStartArguments("/in/a b.mp4");
    EXPECT_EQ(engine_fixture::ValueOf(read, "-i"), "/in/a b.mp4");
    EXPECT_FALSE(engine_fixture::Has(read, "-map"));
    EXPECT_EQ(engine_fixture::ValueOf(read, "-c"), "copy");
    EXPECT_EQ(engine_fixture::ValueOf(read, "-t"), "1");
    EXPECT_EQ(engine_fixture::ValueOf(read, "-f"), "framecrc");
}

TEST(CommandLine, RowSizeLimitsOfMpegAndRealMedia)
{
    const struct {
        int row, width, height;
        const char* options;
    } cases[] = {
        // The MPEG-1/2 encoders refuse 4096.
        {9, 4096, 4096, " -s 4092x4092 "},
        {10, 4096, 2304, " -s 4092x2304 "},
        // The RealMedia muxer refuses packets over 64 kB.
        {12, 1920, 1080, " -s 1280x720 "},
        {12, 1280, 720, " -s 1280x720 "},
        {12, 640, 360, " -s 640x360 "},
    };
    for (const auto& c : cases) {
        Job job = RowJob(c.row, c.width, c.height, 30, 48000, 2);
        const std::string options = Options(job.get());
        EXPECT_NE(options.find(c.options), std::string::npos) << c.row << ": " << options;
    }
    // 1280 x 720 x 30 x 125/432 would be 8000 kbit/s.
    Job job = RowJob(12, 1280, 720, 30, 48000, 2);
    EXPECT_NE(Options(job.get()).find(" -c:v rv20 -b:v 5000k"), std::string::npos) << Options(job.get());
    // An explicit 8000 kbit/s is held to the same 5000k cap.
    Ffmpeg_SetVideoBitrate(job.get(), 8000);
    EXPECT_NE(Options(job.get()).find(" -b:v 5000k"), std::string::npos);
}

TEST(AudioScore, MatchOutweighsBitRate)
{
    // Exact match with the exact bit rate: (100 + 80 + 75) * 256 + 255.
    EXPECT_EQ(Ffmpeg_AudioScore(44100, 2, 16, 128, 44100, 2, 16, 128), 255 * 256 + 255);
    // Nothing wanted: every part full, no bit-rate part.
    EXPECT_EQ(Ffmpeg_AudioScore(8000, 1, 16, 64, 0, 0, 0, 0), 255 * 256);
    // 22050 Hz for 32000 wanted: Round(100 / 2.24375) = 45, less 1 for a lower rate.
    EXPECT_EQ(Ffmpeg_AudioScore(22050, 2, 16, 0, 32000, 2, 16, 0), (44 + 80 + 75) * 256);
    // A rate above the one wanted scores 40 here, below the 44 of the lower 22050 Hz.
    EXPECT_EQ(Ffmpeg_AudioScore(44100, 2, 16, 0, 32000, 2, 16, 0), (40 + 80 + 75) * 256);
    // More channels than wanted lose one; bits part 600 / 16 = 37.5 -> 38, less 1.
    EXPECT_EQ(Ffmpeg_AudioScore(8000, 2, 24, 0, 8000, 1, 16, 0), (100 + 39 + 37) * 256);
    // Bit-rate ratio 84/80 = 1.05 -> Round(242.86) = 243.
    EXPECT_EQ(Ffmpeg_AudioScore(44100, 2, 16, 80, 44100, 2, 16, 84), 255 * 256 + 243);
}

} // namespace
