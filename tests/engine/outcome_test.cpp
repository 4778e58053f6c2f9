// How a conversion ends: the converter's error reports, its exit and its
// signals, and the check of the output it leaves, against stub converters.
#include "Ffmpeg_Converter.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

using engine_fixture::Job;

TEST(ErrorLines, WhatTheConverterSaysWhenTheOutputIsBad)
{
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
    for (const auto& c : cases) {
        EXPECT_EQ(Ffmpeg_IsErrorLine(c.line), c.error) << c.line;
        EXPECT_EQ(Ffmpeg_IsDiskFullLine(c.line), c.disk_full) << c.line;
    }
}

TEST(LengthMatches, HalfASecondOrTwoPercent)
{
    const struct {
        double length, position;
        bool match;
    } cases[] = {
        {3.0, 3.02, true},   {3.0, 3.5, true},     {3.0, 3.51, false}, {2.4, 3.0, false},
        {98.0, 100.0, true}, {97.9, 100.0, false}, {0, 3.0, false},    {3.0 / 0.0, 3.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ffmpeg_LengthMatches(c.length, c.position), c.match) << c.length << " of " << c.position;
}

// A stub converter: its probe ("-i FILE") answers with $PROBE_REPORT, and a
// conversion runs $CONVERT (which may write "$out").
class Outcome : public ::testing::Test {
protected:
    QTemporaryDir dir;
    engine_fixture::ScriptConverter converter;
    std::string out = dir.filePath("_zrv.4711.tmp").toStdString();

    // `probe`: the lines the probe prints; `convert`: what a conversion does.
    void Stub(const std::string& probe, const std::string& convert)
    {
        converter.Write("if [ \"$#\" -eq 2 ]; then\n" + probe +
                        "  exit 1\n"
                        "fi\n"
                        "for a; do out=$a; done\n" +
                        convert + "\n");
    }

    ffmpeg_outcome Convert(bool video = true, bool audio = true)
    {
        Job job(Ffmpeg_JobNew());
        Ffmpeg_SetInput(job.get(), dir.filePath("in.mp4").toStdString());
        Ffmpeg_SetOutput(job.get(), out);
        Ffmpeg_SetVideo(job.get(), video);
        Ffmpeg_SetAudio(job.get(), audio);
        ffmpeg_outcome outcome;
        const bool ok = Ffmpeg_Convert(job.get(), outcome);
        EXPECT_EQ(ok, outcome.ok());
        return outcome;
    }
};

// The report's header, as the converter prints it for the probed file.
const std::string kHeader = "  printf \"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '%s':\\n\" \"$2\" >&2\n";
const std::string kProbeClip = kHeader + "  echo '  Duration: 00:00:05.00, start: 0.000000, bitrate: 500 kb/s' >&2\n"
                                         "  echo '  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps, 25 tbr' >&2\n"
                                         "  echo '  Stream #0:1: Audio: aac (LC), 44100 Hz, stereo, fltp' >&2\n";
const std::string kWriteFiveSeconds =
    "printf 'size=     100kB time=00:00:02.00\\r'\n"
    "echo data > \"$out\"\n"
    "printf 'size=     247kB time=00:00:05.01 bitrate= 403.1kbits/s speed=34x\\n'\n";

TEST_F(Outcome, AGoodOutputPassesItsCheck)
{
    Stub(kProbeClip, kWriteFiveSeconds + "exit 0");
    const ffmpeg_outcome o = Convert();
    EXPECT_EQ(o.failure, ffmpeg_failure::none);
    EXPECT_DOUBLE_EQ(o.last_position, 5.01);
    EXPECT_DOUBLE_EQ(o.output_length, 5.0);
    EXPECT_EQ(o.error_line, "");
}

TEST_F(Outcome, AFullDiskReportedWithStatusZeroFails)
{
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
    EXPECT_EQ(o.error_line, "Error closing file " + out + ": No space left on device");
}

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
        QFile::remove(QString::fromStdString(out));
        Stub(c.probe, c.convert);
        const ffmpeg_outcome o = Convert(c.video, c.audio);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.error_line, c.error_line);
        EXPECT_FALSE(o.disk_full);
        if (c.failure == ffmpeg_failure::signal) {
            EXPECT_EQ(o.signal, 11);
        }
    }
}

TEST_F(Outcome, AStopDuringTheCheckDoesNotUndoTheConversion)
{
    const std::string checking = dir.filePath("checking").toStdString();
    Stub("  : > '" + checking + "'\n  sleep 0.3\n" + kProbeClip, kWriteFiveSeconds + "exit 0");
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
    Ffmpeg_IdleHook = nullptr;
    EXPECT_EQ(o.failure, ffmpeg_failure::none);
    // The window was served while the check ran.
    EXPECT_GT(idle_calls, 5);
}

TEST_F(Outcome, AMissingConverterIsToldApart)
{
    for (const std::string& exe : {dir.filePath("no-such-ffmpeg").toStdString(), std::string("no-such-ffmpeg-zoravi")}) {
        Ffmpeg_ExePath = exe;
        media_info info;
        try {
            Ffmpeg_Probe(dir.filePath("x.avi").toStdString(), info);
            ADD_FAILURE() << "no exception for " << exe;
        } catch (const ffmpeg_not_found& e) {
            EXPECT_EQ(e.Exe(), exe);
        }
    }
    // One that is there but cannot run is another fault.
    const std::string broken = dir.filePath("ffmpeg-broken").toStdString();
    std::ofstream(broken) << "#!/no-such-interpreter\n";
    QFile::setPermissions(QString::fromStdString(broken), QFile::ReadOwner | QFile::ExeOwner);
    Ffmpeg_ExePath = broken;
    media_info info;
    try {
        Ffmpeg_Probe(dir.filePath("x.avi").toStdString(), info);
        ADD_FAILURE() << "no exception";
    } catch (const ffmpeg_not_found&) {
        ADD_FAILURE() << "taken for missing";
    } catch (const std::runtime_error&) {
    }
}

TEST(SearchFolders, TheProgramFolderThenPath)
{
    const std::vector<std::string> folders = Ffmpeg_SearchFolders();
    ASSERT_GE(folders.size(), 1u);
    EXPECT_EQ(folders[0].back(), '/');
    for (const std::string& f : folders)
        EXPECT_FALSE(f.empty());
}

} // namespace
