// The runner against small stub converters: shell scripts that print what a
// converter would and end as told.
#include "Ffmpeg_Converter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class StubConverter : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string saved_exe = Ffmpeg_ExePath;

    void TearDown() override { Ffmpeg_ExePath = saved_exe; }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Writes an executable script and makes it the converter.
    std::string Stub(const std::string& body)
    {
        std::string path = Path("ffmpeg-stub");
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body + "\n").c_str());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Ffmpeg_ExePath = path;
        return path;
    }

    std::vector<std::string> ReadLines(const std::string& path) const
    {
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::vector<std::string> lines;
        for (const QByteArray& line : f.readAll().split('\n'))
            lines.push_back(line.toStdString());
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }
};

struct Chunks {
    std::vector<std::string> chunks;
    size_t stop_after = SIZE_MAX;

    std::string All() const
    {
        std::string all;
        for (const auto& c : chunks)
            all += c;
        return all;
    }

    static bool Handler(std::string_view chunk, void* user_data)
    {
        auto* self = static_cast<Chunks*>(user_data);
        self->chunks.emplace_back(chunk);
        return self->chunks.size() < self->stop_after;
    }
};

TEST_F(StubConverter, DeliversAllOutputInPiecesAndSucceeds)
{
    // Status lines end in a carriage return like the converter's, the last
    // ones arriving as the child ends; stderr is joined with stdout.
    std::string exe = Stub("i=0; while [ $i -lt 3 ]; do printf 'size=%5dkB time=00:00:0%d.00\\r' $i $i; "
                           "i=$((i+1)); sleep 0.05; done; head -c 100000 /dev/zero | tr '\\0' 'x' >&2; "
                           "printf 'the end\\n'");
    Chunks out;
    EXPECT_TRUE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
    std::string all = out.All();
    std::string want = "size=    0kB time=00:00:00.00\rsize=    1kB time=00:00:01.00\r"
                       "size=    2kB time=00:00:02.00\r" +
                       std::string(100000, 'x') + "the end\n";
    EXPECT_EQ(all.size(), want.size());
    EXPECT_TRUE(all == want);
    for (const auto& c : out.chunks) {
        EXPECT_LE(c.size(), 2048u);
        EXPECT_FALSE(c.empty());
    }
}

TEST_F(StubConverter, NonzeroExitStatusFails)
{
    std::string exe = Stub("echo 'Unknown encoder'; exit 1");
    Chunks out;
    EXPECT_FALSE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
    EXPECT_EQ(out.All(), "Unknown encoder\n");
}

TEST_F(StubConverter, KilledBySignalFails)
{
    std::string exe = Stub("kill -9 $$");
    Chunks out;
    EXPECT_FALSE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
}

TEST_F(StubConverter, HandlerStopsTheRunAtOnce)
{
    // The child would go on for a minute and then end well.
    std::string exe = Stub("printf 'size=1kB time=00:00:01.00\\r'; sleep 60; exit 0");
    Chunks out;
    out.stop_after = 1;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Ffmpeg_Run(exe, {}, Chunks::Handler, &out));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(out.chunks.size(), 1u);
}

TEST_F(StubConverter, ProgressCallbackStopsTheConversion)
{
    Stub("i=1; while [ $i -lt 100 ]; do printf 'size=%5dkB time=00:00:%02d.00\\r' $((i*10)) $i; i=$((i+1)); "
         "sleep 0.1; done; exit 0");
    std::vector<double> positions;
    ffmpeg_rec* job = Ffmpeg_JobNew();
    Ffmpeg_SetInput(job, Path("in.avi"));
    Ffmpeg_SetOutput(job, Path("out.tmp"));
    Ffmpeg_SetProgress(job, [&](double seconds, int64_t size) {
        positions.push_back(seconds);
        EXPECT_EQ(size, static_cast<int64_t>(seconds * 10));
        return positions.size() < 3;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Ffmpeg_Convert(job));
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(positions, (std::vector<double>{1, 2, 3}));
    Ffmpeg_JobFree(job);
}

TEST_F(StubConverter, ConverterGetsAnArgumentList)
{
    std::string log = Path("args.txt");
    Stub("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done");
    const std::string input = Path("a \"quoted\" name; $(rm -rf x) `x`.avi");
    const std::string output = Path("out put.tmp");
    ffmpeg_rec* job = Ffmpeg_JobNew();
    Ffmpeg_SetInput(job, input);
    Ffmpeg_SetOutput(job, output);
    Ffmpeg_SetFormat(job, "avi");
    Ffmpeg_SetStart(job, 1.5);
    Ffmpeg_SetVideo(job, false);
    Ffmpeg_SetAudioCodec(job, "pcm");
    EXPECT_TRUE(Ffmpeg_Convert(job));
    EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"-y", "-ss", "1.50", "-i", input, "-f", "avi", "-vn", "-c:a",
                                                        "pcm_s16le", output}));
    Ffmpeg_JobFree(job);
}

TEST_F(StubConverter, ProbeReadsTheReport)
{
    std::string log = Path("args.txt");
    Stub("printf '%s\\n' \"$@\" > '" + log + "'\n"
         "echo 'Input #0, avi, from x:' >&2\n"
         "echo '  Duration: 00:00:10.00, start: 0.000000, bitrate: 500 kb/s' >&2\n"
         "echo '  Stream #0:0: Video: mpeg4 (Simple Profile) (XVID / 0x44495658), yuv420p, 640x480 [SAR 1:1 DAR "
         "4:3], 25 fps, 25 tbr, 25 tbn' >&2\n"
         "echo '  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s' >&2\n"
         "echo 'At least one output file must be specified' >&2\n"
         "exit 1");
    media_info info;
    const std::string file = Path("clip \"1\".avi");
    ASSERT_TRUE(Ffmpeg_Probe(file, info));
    EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"-i", file}));
    EXPECT_EQ(info.duration, 10);
    EXPECT_EQ(info.video_codec, "xvid");
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.frames, 250);
    EXPECT_EQ(info.audio_codec, "mp3");
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samples, 441000);
    EXPECT_TRUE(info.video_ok);
    EXPECT_TRUE(info.audio_ok);
}

TEST_F(StubConverter, ConverterThatCannotStartThrowsNamingItsPath)
{
    Ffmpeg_ExePath = Path("no-such-ffmpeg");
    media_info info;
    try {
        Ffmpeg_Probe(Path("x.avi"), info);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(Ffmpeg_ExePath), std::string::npos) << e.what();
    }
    ffmpeg_rec* job = Ffmpeg_JobNew();
    EXPECT_THROW(Ffmpeg_Convert(job), std::runtime_error);
    Ffmpeg_JobFree(job);
}

TEST(ExePath, DefaultIsFoundOnPath)
{
    // No ffmpeg beside the test binary: the one on PATH is used.
    std::string path = Ffmpeg_DefaultExePath();
    EXPECT_FALSE(path.empty());
    if (path != "ffmpeg") {
        EXPECT_EQ(path.substr(path.size() - 7), "/ffmpeg");
    }
}

} // namespace

namespace {

TEST_F(StubConverter, PathBytesReachTheConverterUnchanged)
{
    std::string log = Path("args.txt");
    Stub("printf '%s\\n' \"$@\" > '" + log + "'");
    // Latin-1 bytes that are not valid UTF-8 (joined as bytes: a QString
    // would turn them into replacement characters), and UTF-8 text.
    const std::string odd = dir.path().toStdString() + "/caf\xE9 \xFF.avi";
    const std::string utf8 = Path("K\xC3\xA4se \xE2\x80\x94 1.avi");
    Chunks out;
    EXPECT_TRUE(Ffmpeg_Run(Ffmpeg_ExePath, {"-i", odd, utf8}, Chunks::Handler, &out));
    EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"-i", odd, utf8}));
}

} // namespace
