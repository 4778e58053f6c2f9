// How a conversion ends: the converter's error reports, its exit and its
// signals, and the check of the output it leaves, against stub converters.
#include "Ffmpeg_Converter.h"

#include "engine_fixture.h"
#include "os_utils.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

namespace {

using engine_fixture::Job;

// Each line is checked alone by both classifiers. In this table every disk-full line is also an
// error line, but most error lines are not disk-full ones. Lines that only quote a file name, a
// stream title or a comment must match neither, even when the quoted text holds the very words of
// an error.
TEST(ErrorLines, WhatTheConverterSaysWhenTheOutputIsBad)
{
    // `error` is what Ffmpeg_IsErrorLine must return for `line`, and `disk_full` is what
    // Ffmpeg_IsDiskFullLine must return.
    const struct {
        const char* line;
        bool error;
        bool disk_full;
    } cases[] = {
        // ffmpeg 5.1 on a full disk, exiting with 0 afterwards.
        {"Error writing trailer of /out/_zrv.4711.tmp: No space left on device", true, true},
        {"Error closing file /out/_zrv.4711.tmp: No space left on device", true, true},
        {"av_interleaved_write_frame(): No space left on device", true, true},
        {"[mp4 @ 0x55d1c] Error writing trailer of x: Disk quota exceeded", true, true},
        {"/out/_zrv.4711.tmp: No space left on device", true, true},
        {"Conversion failed!", true, false},
        {"Output file #0 does not contain any stream", true, false},
        {"Error while opening encoder for output stream #0:0 - maybe incorrect parameters", true, false},
        {"[mp4 @ 0x55d1c] Could not write header for output file #0 (incorrect codec parameters ?)", true, false},
        {"Error initializing output stream 0:1 -- Error while opening encoder", true, false},
        {"av_interleaved_write_frame(): File too large", true, false},
        // A disk that fails otherwise: the same lines with another cause.
        {"[mp4 @ 0x55d1c] Error writing trailer of /out/_zrv.4711.tmp: Input/output error", true, false},
        {"Error closing file /out/_zrv.4711.tmp: Input/output error", true, false},
        {"Error submitting a packet to the muxer: Input/output error", true, false},
        {"Error muxing a packet", true, false},
        // A damaged input: the converter goes on, and the output is whole.
        {"[h264 @ 0x55d1c] error while decoding MB 12 7, bytestream -5", false, false},
        {"/in/clip.mp4: Invalid data found when processing input", false, false},
        {"frame=  125 fps=0.0 q=2.0 Lsize=     247kB time=00:00:05.01 bitrate= 403.1kbits/s", false, false},
        {"video:200kB audio:43kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.9%", false,
         false},
        // Names and tags quoted by the report never count.
        {"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in/Conversion failed! No space left on device.mp4':", false,
         false},
        {"Output #0, mp4, to '/out/Error writing trailer/_zrv.4711.tmp':", false, false},
        {"    title           : Conversion failed!", false, false},
        {"      comment         : No space left on device", false, false},
        {"", false, false},
    };
    // The cases carry no labels, so the line itself is streamed into each message to name the case
    // that failed.
    for (const auto& c : cases) {
        EXPECT_EQ(Ffmpeg_IsErrorLine(c.line), c.error) << c.line;
        EXPECT_EQ(Ffmpeg_IsDiskFullLine(c.line), c.disk_full) << c.line;
    }
}

TEST(LengthMatches, HalfASecondOrTwoPercent)
{
    // `length` is what the output reads as, `position` is the converter's last time, and `match`
    // is the expected answer.
    const struct {
        double length, position;
        bool match;
    } cases[] = {
        {3.0, 3.02, true},   {3.0, 3.5, true},     {3.0, 3.51, false}, {2.4, 3.0, false},
        {98.0, 100.0, true}, {97.9, 100.0, false}, {0, 3.0, false},    {3.0 / 0.0, 3.0, false},
    };
    // Both values go into the message so that a failing case shows which pair it was.
    for (const auto& c : cases)
        EXPECT_EQ(Ffmpeg_LengthMatches(c.length, c.position), c.match) << c.length << " of " << c.position;
}

// The lines of one conversion as the converter prints them, fed to the
// parser in pieces of `piece` bytes (all at once for 0).
ffmpeg_progress_state ParseRun(const std::string& lines, const std::string& input, const std::string& output,
                               size_t piece = 0)
{
    // A fresh state per run, so that nothing read in one run leaks into the next.
    ffmpeg_progress_state state;
    // Each path is paired with the words the parser puts in its place. The error tests below
    // expect these words in `last_line` where the name stood.
    state.names = {{input, kFfmpegInputWords}, {output, kFfmpegOutputWords}};
    // With piece 0 the step is the whole text, which gives one call. With piece 7 and 100 bytes,
    // the offsets run 0, 7, …, 98, which gives 15 calls. substr clamps the last one to the 2 bytes
    // left.
    const size_t step = piece == 0 ? lines.size() : piece;
    for (size_t at = 0; at < lines.size(); at += step)
        Ffmpeg_ParseProgress(std::string_view(lines).substr(at, step), &state);
    // A trailing newline ends any line the text left open, such as a status line that ended only
    // with "\r".
    Ffmpeg_ParseProgress("\n", &state);
    return state;
}

// What a conversion prints around a name, with `input` and `output` as the
// names it was given.
std::string ConversionLines(const std::string& input, const std::string& output, const std::string& streams)
{
    // A whole conversion log, with the input's and output's names quoted in their headers. The
    // output's metadata holds a title that looks like an audio stream line, and it must not count
    // as a stream. The caller's `streams` text follows it. The log ends with a "\r" progress line,
    // a final "Lsize=" line at 5.00 s and 317 kB, and the closing summary.
    return "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '" + input +
           "':\n"
           "  Duration: 00:00:05.00, start: 0.000000, bitrate: 500 kb/s\n"
           "  Stream #0:0[0x1](und): Video: h264 (High), yuv420p(progressive), 320x240, 25 fps, 25 tbr\n"
           "  Stream #0:1[0x2](und): Audio: aac (LC), 44100 Hz, stereo, fltp\n"
           "Stream mapping:\n"
           "  Stream #0:0 -> #0:0 (h264 (native) -> mpeg4 (native))\n"
           "Press [q] to stop, [?] for help\n"
           "Output #0, avi, to '" +
           output + "':\n  Metadata:\n    title           : Stream #0:9: Audio: mp3\n" + streams +
           "frame=   29 fps=0.0 q=2.0 size=      10kB time=00:00:01.16 bitrate=  68.9kbits/s speed=21.4x    \r"
           "frame=  125 fps=0.0 q=2.6 Lsize=     317kB time=00:00:05.00 bitrate= 430.1kbits/s speed=29.3x    \n"
           "video:262kB audio:36kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 6.4%\n";
}

// Names here hold newlines and error or status words. The parser must take out a whole name before
// it splits lines, even when the pieces cut it anywhere. Otherwise the name's text would surface
// as an error, a status line or an output stream.
TEST(ConversionLines, NamesAreTakenOutBeforeAnyLineIsRead)
{
    // The output's video stream line, which sets output_video.
    const std::string video = "  Stream #0:0(und): Video: mpeg4 (FMP4 / 0x34504D46), yuv420p, 320x240, 25 fps\n";
    // The output's audio stream line, which sets output_audio.
    const std::string audio = "  Stream #0:1(und): Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, mono, fltp\n";
    // A video line marked "(attached pic)" is a cover picture, so the cover case expects no video
    // even though this line is present.
    const std::string cover = "  Stream #0:1: Video: mjpeg, yuvj420p, 300x300, 90k tbn (attached pic)\n";
    // `video` and `audio` are the streams the output header must be read as holding: only those in
    // `streams`, never those spelled inside a name.
    const struct {
        const char* what;
        std::string input;
        std::string output;
        std::string streams;
        bool video, audio;
    } cases[] = {
        {"plain names", "/in/a.mp4", "/out/_zrv.x.1.tmp", video + audio, true, true},
        {"a name that says the disk is full", "/in/n\nNo space left on device.mp4", "/out/_zrv.x.1.tmp", video,
         true, false},
        {"a name that says writing failed", "/in/a\nError writing trailer.mp4", "/out/_zrv.x.1.tmp", audio, false,
         true},
        {"a name that looks like a status line", "/in/frame= 9 Lsize= 1kB time=09:00:00.00\n.mp4",
         "/out/_zrv.x.1.tmp", video, true, false},
        {"an output folder whose name holds an output header", "/in/a.mp4",
         "/out/x':\n  Stream #0:5: Video: h264\nConversion failed!\n/_zrv.x.1.tmp", audio, false, true},
        {"a cover picture is no video", "/in/a.mp3", "/out/_zrv.x.1.tmp", audio + cover, false, true},
    };
    // Each case is parsed five times: whole, and in pieces of 1, 3, 7 and 64 bytes.
    for (const auto& c : cases) {
        // Whole, and in pieces that cut the names at every place.
        for (size_t piece : {size_t{0}, size_t{1}, size_t{3}, size_t{7}, size_t{64}}) {
            // The trace names the case and the piece size, so that a failure points to the cut
            // that broke the parse.
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            // Every case must read alike apart from its streams: no error and no full disk
            // whatever the names say. The last position (5.0) and the final size (317 kB) come
            // from the "Lsize=" line. The output is known because its real header was seen.
            const ffmpeg_progress_state s = ParseRun(ConversionLines(c.input, c.output, c.streams), c.input,
                                                     c.output, piece);
            EXPECT_FALSE(s.disk_full);
            EXPECT_EQ(s.error_line, "");
            EXPECT_DOUBLE_EQ(s.last_position, 5.0);
            EXPECT_EQ(s.final_size_kB, 317);
            EXPECT_TRUE(s.output_known);
            EXPECT_EQ(s.output_video, c.video);
            EXPECT_EQ(s.output_audio, c.audio);
        }
    }
}

// When an error line names a file, the name is read as its words. An input named after a full disk
// must therefore not set disk_full. `last_line` shows the words in place of the path. No output
// header appears, so the output stays unknown.
TEST(ConversionLines, ErrorsAboutANameReadWithItsWords)
{
    const struct {
        const char* what;
        std::string input, output, line, read;
    } cases[] = {
        {"a name that says the disk is full", "/in/No space left on device.mp4", "/o",
         "/in/No space left on device.mp4: Invalid data found when processing input",
         std::string(kFfmpegInputWords) + ": Invalid data found when processing input"},
        // The input's name starts the output's: the longer is taken out first.
        {"an output folder named after the input", "/in/a.mp4", "/in/a.mp4.out/_zrv.x.1.tmp",
         "/in/a.mp4.out/_zrv.x.1.tmp: Permission denied", std::string(kFfmpegOutputWords) + ": Permission denied"},
    };
    for (const auto& c : cases) {
        // One line, parsed whole.
        const ffmpeg_progress_state s = ParseRun(c.line + "\n", c.input, c.output);
        EXPECT_FALSE(s.disk_full) << c.what;
        EXPECT_EQ(s.last_line, c.read) << c.what;
        EXPECT_FALSE(s.output_known) << c.what;
    }
}

// A line that starts as an output header but names another file is none:
// the streams written are read from the real header after it.
TEST(ConversionLines, OnlyTheHeaderOfTheOutputItselfCounts)
{
    // The only video stream, given to the real output header.
    const std::string video = "  Stream #0:0(und): Video: mpeg4 (FMP4 / 0x34504D46), yuv420p, 320x240, 25 fps\n";
    // The header for another file comes first and lists an audio stream. That stream must not be
    // counted for the output.
    const std::string lines = "Output #0, avi, to '/elsewhere.avi':\n"
                              "  Stream #0:0: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, mono, fltp\n" +
                              ConversionLines("/in/a.mp4", "/out/_zrv.x.1.tmp", video);
    // The names match the ones quoted in the real headers inside ConversionLines.
    const ffmpeg_progress_state s = ParseRun(lines, "/in/a.mp4", "/out/_zrv.x.1.tmp");
    // The real header is read, so the output is known: with video from its own stream line, and
    // without the audio listed under the other file.
    EXPECT_TRUE(s.output_known);
    EXPECT_TRUE(s.output_video);
    EXPECT_FALSE(s.output_audio);
}

// A first line that says the disk is full sets disk_full. Later errors of another kind must not
// clear it, while `error_line` moves on to the last error line, "Conversion failed!".
TEST(ConversionLines, AFullDiskStaysToldAfterOtherErrors)
{
    // Three error lines in a row: disk full, an input/output error, and the general failure.
    const ffmpeg_progress_state s = ParseRun("[mp4 @ 0x5] Error writing trailer of /o: No space left on device\n"
                                             "Error closing file /o: Input/output error\n"
                                             "Conversion failed!\n",
                                             "/in", "/o");
    EXPECT_TRUE(s.disk_full);
    EXPECT_EQ(s.error_line, "Conversion failed!");
}

// The final size is taken from the status line just before the closing summary. A plain "size="
// line counts as well as "Lsize=", and "KiB" is read as kB. Without a summary, or with "N/A" as
// the size, it stays -1. In the audio case, the later of two status lines (25 kB) wins.
TEST(ConversionLines, TheStatusLineBeforeTheSummaryGivesTheFinalSize)
{
    // The summary line that marks the preceding status line as the final one.
    const std::string summary = "video:0kB audio:25kB subtitle:0kB other streams:0kB global headers:0kB "
                                "muxing overhead: 1.597656%\n";
    const struct {
        const char* what;
        std::string lines;
        int64_t final_kB;
    } cases[] = {
        {"no summary", "size=     100kB time=00:00:05.00 bitrate= 163.8kbits/s\r", -1},
        {"audio alone", "size=      10kB time=00:00:01.00\rsize=      25kB time=00:00:04.01\n" + summary, 25},
        {"with video", "frame=1 q=1.0 Lsize=      99KiB time=00:00:05.00\n" + summary, 99},
        {"no size", "frame=1 q=1.0 Lsize=N/A time=00:00:05.00\n" + summary, -1},
    };
    // The size must come out the same for each shape of status line.
    for (const auto& c : cases)
        EXPECT_EQ(ParseRun(c.lines, "/i", "/o").final_size_kB, c.final_kB) << c.what;
}

// The verdict on outputs of the shapes the converter writes: from the
// probe's report of the output and, where that cannot tell, from the length
// the output reads through to.
TEST(OutputVerdict, WhatAnOutputMustHold)
{
    // Marks a case whose verdict must be settled without a read-through. The loop expects the
    // read-through step exactly when a case gives a length other than this.
    constexpr double kNoRead = -1;
    const auto none = ffmpeg_failure::none;
    const struct {
        const char* what;
        const char* duration;  // the output's "Duration:" value
        bool video, audio;     // what the output holds
        bool known;            // the converter printed its output's streams
        bool wrote_video, wrote_audio;
        double position;       // its last "time="
        int64_t final_kB;      // its final size, -1 none
        int64_t bytes;         // the output file's size
        double read_length;    // the length read through; kNoRead: no read expected
        ffmpeg_failure failure;
    } cases[] = {
        {"as long as the position", "00:00:05.00", true, true, true, true, true, 5.01, 247, 252000, kNoRead, none},
        {"sound that starts late, whole", "00:00:04.57", false, true, true, false, true, 6.02, 36, 37000, kNoRead,
         none},
        {"the last picture of a slideshow lasts", "00:00:12.00", true, false, true, true, false, 10.0, 300, 307300,
         kNoRead, none},
        {"a slideshow, without a final size", "00:00:12.00", true, false, true, true, false, 10.0, -1, 5000,
         kNoRead, none},
        {"a still picture without a length", "N/A", true, false, true, true, false, 0.04, 30, 31000, kNoRead, none},
        {"its end lost on the way to the disk", "00:00:06.02", true, true, true, true, true, 6.02, 82, 42000, kNoRead,
         ffmpeg_failure::wrong_length},
        {"a rounded final size", "00:00:06.02", true, true, true, true, true, 6.02, 82, 82 * 1024 - 1000, kNoRead,
         none},
        {"cut mid-write, without a final size", "N/A", true, true, true, true, true, 30.0, -1, 1048576, 8.35,
         ffmpeg_failure::wrong_length},
        {"without a length or a final size, whole", "N/A", true, true, true, true, true, 6.0, -1, 100000, 6.02, none},
        {"short, without a final size", "00:00:02.00", true, true, false, false, false, 5.01, -1, 5, 2.0,
         ffmpeg_failure::wrong_length},
        {"a job asks for video the input never had", "00:00:05.00", false, true, true, false, true, 5.0, 80, 82000,
         kNoRead, none},
        {"a stream the converter wrote is missing", "00:00:05.00", true, false, true, true, true, 5.0, 80, 82000,
         kNoRead, ffmpeg_failure::missing_stream},
        {"no header from the converter: the job's streams", "00:00:05.00", true, false, false, false, false, 5.0, 80,
         82000, kNoRead, ffmpeg_failure::missing_stream},
        {"an empty output", "00:00:05.00", true, true, true, true, true, 5.0, -1, 0, kNoRead,
         ffmpeg_failure::no_output},
    };
    // Gives a private folder for the one output path that every case reuses.
    QTemporaryDir dir;
    // Named like the converter's temporary output.
    const std::string path = dir.filePath("_zrv.x.1.tmp").toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each case, so that an earlier case's file cannot stand in for this one.
        // With 0 bytes no file is written at all.
        std::filesystem::remove(path);
        if (c.bytes > 0) {
            // A file of exactly `bytes` bytes, which the size checks compare against the final
            // size. 82 kB is 83968 bytes: a 42000-byte file is then short, while 82968 bytes
            // passes.
            std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(c.bytes), 'x');
        }
        // The report the probe would give on the output, with its Duration value and its stream
        // lines.
        std::string report = "Input #0, avi, from '" + path + "':\n  Duration: " + c.duration +
                             ", start: 0.000000, bitrate: 500 kb/s\n";
        if (c.video)
            report += "  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps, 25 tbr\n";
        if (c.audio)
            report += "  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp\n";
        // Filled as a finished conversion would leave it. This includes whether the converter's
        // output header was read and which streams it wrote. Without that header, the job's own
        // streams (both on) are what the output must hold.
        ffmpeg_outcome o;
        o.last_position = c.position;
        o.final_size_kB = c.final_kB;
        o.streams_known = c.known;
        o.wrote_video = c.wrote_video;
        o.wrote_audio = c.wrote_audio;
        // Set only when both checks leave the verdict open, so that it rests on the read-through.
        bool read = false;
        // A fresh job: video and audio on.
        if (Ffmpeg_OutputHoldsData(path, o) && Ffmpeg_JudgeOutput(report, path, true, true, o)) {
            read = true;
            // The read-through length is weighed against the last position: 8.35 s of 30.0 fails,
            // 6.02 of 6.0 passes, and 2.0 of 5.01 fails.
            Ffmpeg_JudgeReadThrough(c.read_length, o);
        }
        // The read-through must happen exactly for the cases that give a length to read.
        EXPECT_EQ(read, c.read_length != kNoRead);
        EXPECT_EQ(o.failure, c.failure);
    }
}

using engine_fixture::kPacketsOfBoth;

// A stub converter: its probe ("-i FILE") answers with $PROBE_REPORT, and a
// conversion runs $CONVERT (which may write "$out").
class Outcome : public ::testing::Test {
protected:
    // Declared before `out`, so it is built first. Members are initialized in declaration order,
    // and `out` is made from its path.
    QTemporaryDir dir;
    engine_fixture::ScriptConverter converter;
    // The path the stub's conversions write to. Each test removes it before a case that must not
    // find an earlier file.
    std::string out = dir.filePath("_zrv.4711.tmp").toStdString();

    // `probe`: the lines the probe prints; `convert`: what a conversion does;
    // `read`: what reading a file through prints; `packets`: what the read
    // of its first packets prints.
    void Stub(const std::string& probe, const std::string& convert, const std::string& read = "",
              const std::string& packets = kPacketsOfBoth)
    {
        // The script tells the calls apart by their arguments. Exactly two arguments means the
        // probe "-i FILE": it prints `probe` and exits 1, like a real converter given no output. A
        // call that starts with -hide_banner and ends with "framecrc -" is the read of the first
        // packets. Stripping that suffix changes "$*" only when it is there. Any other
        // -hide_banner call is the full read-through. Anything else is a conversion: the loop
        // leaves `out` set to the last argument, the output path, and then `convert` runs.
        converter.Write("if [ \"$#\" -eq 2 ]; then\n" + probe +
                        "  exit 1\n"
                        "fi\n"
                        "if [ \"$1\" = -hide_banner ] && [ \"${*%framecrc -}\" != \"$*\" ]; then\n" +
                        packets +
                        "  exit 0\n"
                        "fi\n"
                        "if [ \"$1\" = -hide_banner ]; then\n" +
                        read +
                        "  exit 0\n"
                        "fi\n"
                        "for a; do out=$a; done\n" +
                        convert + "\n");
    }

    // Builds and runs a job from in.mp4 to `out`, with the streams asked for. The stub never reads
    // in.mp4, so the file need not exist.
    ffmpeg_outcome Convert(bool video = true, bool audio = true)
    {
        Job job(Ffmpeg_JobNew());
        Ffmpeg_SetInput(job.get(), dir.filePath("in.mp4").toStdString());
        Ffmpeg_SetOutput(job.get(), out);
        Ffmpeg_SetVideo(job.get(), video);
        Ffmpeg_SetAudio(job.get(), audio);
        ffmpeg_outcome outcome;
        // The returned flag must agree with the outcome's own ok().
        const bool ok = Ffmpeg_Convert(job.get(), outcome);
        EXPECT_EQ(ok, outcome.ok());
        return outcome;
    }
};

// The report's header, as the converter prints it for the probed file.
const std::string kHeader = "  printf \"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '%s':\\n\" \"$2\" >&2\n";
// A 5 s clip with one video stream and one audio stream, as the probe of any file reports it, the
// output included.
const std::string kProbeClip = kHeader + "  echo '  Duration: 00:00:05.00, start: 0.000000, bitrate: 500 kb/s' >&2\n"
                                         "  echo '  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps, 25 tbr' >&2\n"
                                         "  echo '  Stream #0:1: Audio: aac (LC), 44100 Hz, stereo, fltp' >&2\n";
// Prints a progress line at 2 s, writes a few bytes of output, then prints a last status line at
// 5.01 s. No summary follows, so this gives no final size against which the few bytes would be
// measured.
const std::string kWriteFiveSeconds =
    "printf 'size=     100kB time=00:00:02.00\\r'\n"
    "echo data > \"$out\"\n"
    "printf 'size=     247kB time=00:00:05.01 bitrate= 403.1kbits/s speed=34x\\n'\n";

// The output reads as 5.0 s from the probe's Duration, within half a second of the last position
// 5.01. The output therefore passes, with no error line.
TEST_F(Outcome, AGoodOutputPassesItsCheck)
{
    // Writes five seconds and exits with status 0.
    Stub(kProbeClip, kWriteFiveSeconds + "exit 0");
    const ffmpeg_outcome o = Convert();
    EXPECT_EQ(o.failure, ffmpeg_failure::none);
    EXPECT_DOUBLE_EQ(o.last_position, 5.01);
    EXPECT_DOUBLE_EQ(o.output_length, 5.0);
    EXPECT_EQ(o.error_line, "");
}

// The converter reports a full disk yet exits 0. The report alone must fail the conversion, and
// `exit_code` still shows the 0.
TEST_F(Outcome, AFullDiskReportedWithStatusZeroFails)
{
    // The output path in the echoed lines is the same one the parser was given, so it is taken out
    // as words.
    Stub(kProbeClip, "printf 'size=     100kB time=00:00:02.00\\r'\n"
                     "head -c 1000 /dev/zero > \"$out\"\n"
                     "echo \"Error writing trailer of $out: No space left on device\" >&2\n"
                     "printf 'size=       0kB time=00:00:05.01 bitrate=   0.1kbits/s\\n'\n"
                     "echo \"Error closing file $out: No space left on device\" >&2\n"
                     "exit 0");
    const ffmpeg_outcome o = Convert();
    EXPECT_EQ(o.failure, ffmpeg_failure::error_report);
    EXPECT_TRUE(o.disk_full);
    EXPECT_EQ(o.exit_code, 0);
    // The output's name stands as words: a name can say anything.
    EXPECT_EQ(o.error_line, std::string("Error closing file ") + kFfmpegOutputWords + ": No space left on device");
}

// One case per way a conversion fails, plus one that passes. "audio alone asked" turns video off,
// so an output without video is whole. Each case gets a fresh script and no leftover output.
TEST_F(Outcome, EachWayAConversionFails)
{
    const struct {
        const char* what;
        std::string probe;
        std::string convert;
        bool video, audio;
        ffmpeg_failure failure;
        const char* error_line;
    } cases[] = {
        {"status", kProbeClip, "echo 'in.mp4: No such file or directory' >&2; exit 1", true, true,
         ffmpeg_failure::exit_status, "in.mp4: No such file or directory"},
        {"signal", kProbeClip, kWriteFiveSeconds + "kill -SEGV $$", true, true, ffmpeg_failure::signal, ""},
        {"no output", kProbeClip, "printf 'size=   1kB time=00:00:05.00\\n'; exit 0", true, true,
         ffmpeg_failure::no_output, ""},
        {"empty output", kProbeClip, ": > \"$out\"; printf 'size=   0kB time=00:00:05.00\\n'; exit 0", true, true,
         ffmpeg_failure::no_output, ""},
        {"unreadable", "  echo \"$2: Invalid data found when processing input\" >&2\n", kWriteFiveSeconds, true,
         true, ffmpeg_failure::unreadable_output, ""},
        {"no audio in it", kHeader + "  echo '  Duration: 00:00:05.00, start: 0.000000' >&2\n"
                                     "  echo '  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps, 25 tbr' >&2\n",
         kWriteFiveSeconds, true, true, ffmpeg_failure::missing_stream, ""},
        {"no video in it", kHeader + "  echo '  Duration: 00:00:05.00, start: 0.000000' >&2\n"
                                     "  echo '  Stream #0:0: Audio: aac (LC), 44100 Hz, stereo, fltp' >&2\n",
         kWriteFiveSeconds, true, true, ffmpeg_failure::missing_stream, ""},
        {"audio alone asked", kHeader + "  echo '  Duration: 00:00:05.00, start: 0.000000' >&2\n"
                                        "  echo '  Stream #0:0: Audio: aac (LC), 44100 Hz, stereo, fltp' >&2\n",
         kWriteFiveSeconds, false, true, ffmpeg_failure::none, ""},
        {"cut short", kHeader + "  echo '  Duration: 00:00:02.00, start: 0.000000' >&2\n"
                                "  echo '  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps, 25 tbr' >&2\n"
                                "  echo '  Stream #0:1: Audio: aac (LC), 44100 Hz, stereo, fltp' >&2\n",
         kWriteFiveSeconds, true, true, ffmpeg_failure::wrong_length, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The "no output" case must not find a file from an earlier case.
        QFile::remove(QString::fromStdString(out));
        Stub(c.probe, c.convert);
        const ffmpeg_outcome o = Convert(c.video, c.audio);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.error_line, c.error_line);
        EXPECT_FALSE(o.disk_full);
        // Only a signal ends with a signal number. Here it is 11, from the SEGV the stub sends
        // itself.
        if (c.failure == ffmpeg_failure::signal) {
            EXPECT_EQ(o.signal, 11);
        }
    }
}

// An output the converter wrote nothing into but its header (a part of the
// file that nothing could be read from) fails; its own counts, or a read of
// its first packets where they show nothing, tell a very short one apart.
TEST_F(Outcome, AnOutputThatHoldsNothingFails)
{
    // The converter's last status line and closing summary for a picture of
    // `frames` frames and the video and audio kilobytes given.
    const auto run = [](int frames, int video_kB, int audio_kB) {
        // The output is 10000 zero bytes, about the final "Lsize=" of 10 kB, so the size check
        // passes. The frame count and the summary's video and audio kilobytes are the converter's
        // own counts, which each case varies.
        return "head -c 10000 /dev/zero > \"$out\"\n"
               "printf 'frame= " + std::to_string(frames) +
               " fps=0.0 q=0.0 Lsize=      10kB time=00:00:00.00 bitrate=N/A speed=   0x\\n'\n"
               "printf 'video:" + std::to_string(video_kB) + "kB audio:" + std::to_string(audio_kB) +
               "kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\\n'\n"
               "exit 0";
    };
    // The header lines of a framecrc read: stream 0 is video and stream 1 is audio. With no packet
    // lines after them, the read shows both streams empty.
    const std::string headers = "  printf '#tb 0: 1/25\\n#media_type 0: video\\n#tb 1: 1/44100\\n"
                                "#media_type 1: audio\\n'\n";
    // One packet line of stream 0, the video.
    const std::string video_packet = "  printf '0, 0, 0, 1, 9, 0x0\\n'\n";
    // One packet line of stream 1, the audio.
    const std::string audio_packet = "  printf '1, 0, 0, 1152, 9, 0x0\\n'\n";
    // `empty_video` and `empty_audio` are the streams the verdict must find empty. A stream the
    // job did not ask for is never counted as empty.
    const struct {
        const char* what;
        std::string convert;
        std::string packets;
        bool video, audio;
        ffmpeg_failure failure;
        bool empty_video, empty_audio;
    } cases[] = {
        {"header only", run(0, 0, 0), headers, true, true, ffmpeg_failure::nothing_read, true, true},
        {"sound only, none in it", run(0, 0, 0), headers, false, true, ffmpeg_failure::nothing_read, false, true},
        {"a picture without its sound", run(250, 300, 0), headers + video_packet, true, true,
         ffmpeg_failure::nothing_read, false, true},
        {"a sound without its picture", run(0, 0, 80), headers + audio_packet, true, true,
         ffmpeg_failure::nothing_read, true, false},
        // Kilobytes are rounded: a tenth of a second of sound shows none.
        {"one frame and a very short sound", run(1, 0, 0), headers + audio_packet, true, true,
         ffmpeg_failure::none, false, false},
        {"very short sound alone", run(0, 0, 0), headers + audio_packet, false, true, ffmpeg_failure::none, false,
         false},
    };
    // In the cases shown, a stream whose count is zero is settled by the packet read. One frame,
    // or one audio packet line, is enough to show a stream is there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(out));
        // No full read-through output is given; only the packet read varies.
        Stub(kProbeClip, c.convert, "", c.packets);
        const ffmpeg_outcome o = Convert(c.video, c.audio);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.empty_video, c.empty_video);
        EXPECT_EQ(o.empty_audio, c.empty_audio);
    }
}

// A read of the output is given time by its size, as a large output on a
// slow disk needs: the same slow read fails a small output and passes a
// large one.
TEST_F(Outcome, AReadBackIsGivenTimeByTheOutputsSize)
{
    // The limit is a global, saved here and set back after the loop, so that later tests keep
    // their own limit.
    const double limit = Ffmpeg_CheckSeconds;
    Ffmpeg_CheckSeconds = 0.3;
    // One frame and a very short sound: only a read of its first packets
    // shows the sound there, and that read takes a second.
    const std::string slow_packets = "  sleep 1\n" + kPacketsOfBoth;
    // The same slow read must pass a 20,000,000-byte output and time out on a 10,000-byte one.
    for (const auto& [what, bytes, failure] :
         {std::tuple{"20 MB, 2 s more", 20'000'000, ffmpeg_failure::none},
          std::tuple{"10 kB", 10'000, ffmpeg_failure::check_timeout}}) {
        SCOPED_TRACE(what);
        QFile::remove(QString::fromStdString(out));
        // Integer division gives 19531 kB and 9 kB. The "Lsize=" line therefore agrees with the
        // file, and only the timing decides the verdict.
        const int kB = bytes / 1024;
        Stub(kProbeClip,
             "head -c " + std::to_string(bytes) + " /dev/zero > \"$out\"\n"
             "printf 'frame=    1 fps=0.0 q=0.0 Lsize=" + std::to_string(kB) +
                 "kB time=00:00:00.04 bitrate=N/A speed=   0x\\n'\n"
             "printf 'video:0kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: "
             "unknown\\n'\n"
             "exit 0",
             "", slow_packets);
        const ffmpeg_outcome o = Convert();
        EXPECT_EQ(o.failure, failure);
        // Both verdicts come from a read that ran, whether it finished or timed out, never from
        // skipping it.
        EXPECT_FALSE(o.unchecked);
    }
    // Set back so that later tests see the usual limit.
    Ffmpeg_CheckSeconds = limit;
}

// A stop that comes once the verdict is in changes it in nothing.
TEST_F(Outcome, AStopAfterTheVerdictChangesNothing)
{
    // The probe reads 2.00 s against a last position of 5.01, so this output fails as too short.
    const std::string cut = kHeader + "  echo '  Duration: 00:00:02.00, start: 0.000000' >&2\n"
                                      "  echo '  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps, 25 tbr' >&2\n"
                                      "  echo '  Stream #0:1: Audio: aac (LC), 44100 Hz, stereo, fltp' >&2\n";
    // A verdict that passes and one that fails must both survive the stop.
    for (const auto& [what, probe, failure] : {std::tuple{"kept", kProbeClip, ffmpeg_failure::none},
                                               std::tuple{"cut short", cut, ffmpeg_failure::wrong_length}}) {
        SCOPED_TRACE(what);
        QFile::remove(QString::fromStdString(out));
        Stub(probe, kWriteFiveSeconds + "exit 0");
        Job job(Ffmpeg_JobNew());
        Ffmpeg_SetInput(job.get(), dir.filePath("in.mp4").toStdString());
        Ffmpeg_SetOutput(job.get(), out);
        ffmpeg_outcome run;
        // Runs the conversion alone. The check is then started by hand, so that the stop can come
        // after its verdict.
        ASSERT_TRUE(Ffmpeg_ConvertUnchecked(job.get(), run));
        ffmpeg_output_check check(out, true, true, run);
        // Polls until the check has ended.
        while (!check.Wait(20)) {
        }
        // The verdict is fixed before the stop, so that the later checks compare against it.
        ASSERT_EQ(check.Verdict().failure, failure);
        // A stop after the verdict must neither turn it into "stopped" nor mark it unchecked.
        check.Stop();
        EXPECT_TRUE(check.Finished());
        EXPECT_EQ(check.Verdict().failure, failure);
        EXPECT_FALSE(check.Verdict().unchecked);
    }
}

// The probe of the output makes `checking` and then sleeps 0.3 s, so the check runs for a while
// with that file present.
TEST_F(Outcome, AStopDuringTheCheckDoesNotUndoTheConversion)
{
    const std::string checking = dir.filePath("checking").toStdString();
    // The file is created before the probe's report, so it exists for as long as the probe runs.
    Stub("  : > '" + checking + "'\n  sleep 0.3\n" + kProbeClip, kWriteFiveSeconds + "exit 0");
    // Counts how often the engine served the idle hook.
    int idle_calls = 0;
    // The user stops once the converter has ended and its output is read.
    Ffmpeg_IdleHook = [&] {
        ++idle_calls;
        return !QFile::exists(QString::fromStdString(checking));
    };
    Job job(Ffmpeg_JobNew());
    Ffmpeg_SetInput(job.get(), dir.filePath("in.mp4").toStdString());
    Ffmpeg_SetOutput(job.get(), out);
    ffmpeg_outcome o;
    EXPECT_TRUE(Ffmpeg_Convert(job.get(), o));
    // Cleared before the test returns, since the hook captures this test's locals by reference.
    Ffmpeg_IdleHook = nullptr;
    EXPECT_EQ(o.failure, ffmpeg_failure::none);
    // The window was served while the check ran.
    EXPECT_GT(idle_calls, 5);
}

// The read-back of an output ends, whatever becomes of it: in time, by a
// stop, and when the converter is gone; it never leaves its probe running.
TEST_F(Outcome, TheReadBackEndsByItsTimeLimitAStopOrAMissingConverter)
{
    // Where the hanging probe writes its process id.
    const std::string pid_file = dir.filePath("probe_pid").toStdString();
    // The output's probe hangs, as on a stale network folder.
    Stub("  echo $$ > '" + pid_file + "'\n  exec sleep 60\n", kWriteFiveSeconds + "exit 0");
    // The global limit is saved, cut to 0.3 s for the time-limit cases, and set back before the
    // stop.
    const double limit = Ffmpeg_CheckSeconds;
    Ffmpeg_CheckSeconds = 0.3;
    // True only when an id was read and no such process remains. A missing or empty file reads as
    // 0 and gives false.
    const auto probe_gone = [&] {
        std::ifstream in(pid_file);
        int64_t pid = 0;
        in >> pid;
        return pid > 0 && !Process_Exists(pid);
    };
    {
        // The probe hangs for 60 s, so ending in under 10 s shows the 0.3 s limit ended it, and
        // killed the probe.
        SCOPED_TRACE("time limit");
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Convert().failure, ffmpeg_failure::check_timeout);
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(probe_gone());
    }
    // An output that holds all its converter wrote, each stream something,
    // is kept without its read-back and told so; one whose converter's
    // counts show a stream empty fails as before.
    const auto whole = [](int frames, int video_kB, int audio_kB) {
        // 252928 bytes is exactly 247 × 1024, matching "size= 247kB". The `%%` reaches printf as a
        // literal percent sign.
        return "head -c 252928 /dev/zero > \"$out\"\n"
               "printf 'frame= " + std::to_string(frames) + " size=     247kB time=00:00:05.01\\n'\n"
               "printf 'video:" + std::to_string(video_kB) + "kB audio:" + std::to_string(audio_kB) +
               "kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.5%%\\n'\n"
               "exit 0";
    };
    // Its picture counted, but no closing summary tells its whole size.
    const std::string no_summary = "head -c 252928 /dev/zero > \"$out\"\n"
                                   "printf 'frame= 125 size=     247kB time=00:00:05.01\\n'\n"
                                   "exit 0";
    // Whole counts of both streams keep the output unchecked. A summary showing 0 kB of audio, or
    // no summary at all, leaves the timeout as the verdict.
    for (const auto& [what, convert, audio, failure] :
         {std::tuple{"time limit, whole", whole(125, 200, 40), true, ffmpeg_failure::none},
          std::tuple{"time limit, whole, no sound shown", whole(125, 240, 0), true, ffmpeg_failure::check_timeout},
          std::tuple{"time limit, picture alone, no summary", no_summary, false, ffmpeg_failure::check_timeout}}) {
        SCOPED_TRACE(what);
        // Each case gets its own script, with the same hanging probe.
        Stub("  echo $$ > '" + pid_file + "'\n  exec sleep 60\n", convert);
        const ffmpeg_outcome o = Convert(true, audio);
        EXPECT_EQ(o.failure, failure);
        // `unchecked` is set exactly for the output kept without its read-back.
        EXPECT_EQ(o.unchecked, failure == ffmpeg_failure::none);
        EXPECT_TRUE(probe_gone());
    }
    // The hanging probe once more, now for the stop.
    Stub("  echo $$ > '" + pid_file + "'\n  exec sleep 60\n", kWriteFiveSeconds + "exit 0");
    // With the usual limit back, the stop ends this check rather than the timer.
    Ffmpeg_CheckSeconds = limit;
    // Kept for the last block, which checks the same conversion again.
    ffmpeg_outcome run;
    {
        SCOPED_TRACE("stop");
        // Removed, so that the wait below sees only this probe's id.
        QFile::remove(QString::fromStdString(pid_file));
        Job job(Ffmpeg_JobNew());
        Ffmpeg_SetInput(job.get(), dir.filePath("in.mp4").toStdString());
        Ffmpeg_SetOutput(job.get(), out);
        ASSERT_TRUE(Ffmpeg_ConvertUnchecked(job.get(), run));
        ffmpeg_output_check check(out, true, true, run);
        // Waits up to 10 s for the probe to start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(pid_file)); }, 10000));
        // The check is still running after a short wait.
        EXPECT_FALSE(check.Wait(50));
        // The stop must end the check at once, as "stopped", and must leave no probe behind.
        check.Stop();
        EXPECT_TRUE(check.Finished());
        EXPECT_EQ(check.Verdict().failure, ffmpeg_failure::stopped);
        EXPECT_TRUE(probe_gone());
    }
    {
        SCOPED_TRACE("converter gone");
        // Removed after the conversion, as a package upgrade may do.
        QFile::remove(QString::fromStdString(Ffmpeg_ExePath));
        ffmpeg_output_check check(out, true, true, run);
        // With no converter to run, the check ends as soon as it is made, as "no converter".
        EXPECT_TRUE(check.Finished());
        EXPECT_EQ(check.Verdict().failure, ffmpeg_failure::no_converter);
    }
}

// Both a path in the folder that does not exist and a bare name found in no search folder must
// throw ffmpeg_not_found, carrying the name exactly as it was set.
TEST_F(Outcome, AMissingConverterIsToldApart)
{
    for (const std::string& exe : {dir.filePath("no-such-ffmpeg").toStdString(), std::string("no-such-ffmpeg-zoravi")}) {
        Ffmpeg_ExePath = exe;
        media_info info;
        try {
            Ffmpeg_Probe(dir.filePath("x.avi").toStdString(), info);
            ADD_FAILURE() << "no exception for " << exe;
        } catch (const ffmpeg_not_found& e) {
            // The exception holds the exe as set, not a resolved path.
            EXPECT_EQ(e.Exe(), exe);
        }
    }
    // One that is there but cannot run is another fault.
    const std::string broken = dir.filePath("ffmpeg-broken").toStdString();
    // The file exists and is executable, but its interpreter does not, so it cannot start.
    std::ofstream(broken) << "#!/no-such-interpreter\n";
    // Readable and executable by the owner, so that only the missing interpreter stops it.
    QFile::setPermissions(QString::fromStdString(broken), QFile::ReadOwner | QFile::ExeOwner);
    Ffmpeg_ExePath = broken;
    media_info info;
    // It must throw, and not as a missing converter. ffmpeg_not_found is caught first, so that it
    // is never taken for the other std::runtime_error fault.
    try {
        Ffmpeg_Probe(dir.filePath("x.avi").toStdString(), info);
        ADD_FAILURE() << "no exception";
    } catch (const ffmpeg_not_found&) {
        ADD_FAILURE() << "taken for missing";
    } catch (const std::runtime_error&) {
    }
}

// The first folder must end with '/', and no folder may be empty. Nothing more about the order is
// checked here.
TEST(SearchFolders, TheProgramFolderThenPath)
{
    const std::vector<std::string> folders = Ffmpeg_SearchFolders();
    ASSERT_GE(folders.size(), 1u);
    EXPECT_EQ(folders[0].back(), '/');
    for (const std::string& f : folders)
        EXPECT_FALSE(f.empty());
}

} // namespace
