// Media clips made with the real converter, and what ffprobe reads back from
// a file: the ground truth for the tests that drive the engine against the
// real program.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTemporaryDir;

namespace media_fixture {

// The picture of a clip to make.
struct video_clip {
    int width = 320;
    int height = 240;
    QString rate = "25"; // as the converter takes it, e.g. "30000/1001"
    // H.264 with its colour properties written out, so that the converter's
    // report shows "yuv420p(tv, bt709, progressive)" on the stream line.
    QStringList codec = {"-c:v",       "libx264",          "-pix_fmt",  "yuv420p", "-colorspace",
                         "bt709",      "-color_primaries", "bt709",     "-color_trc", "bt709",
                         "-color_range", "tv"};
    QString source = "testsrc"; // the converter's test picture, e.g. the busier "testsrc2"
};

// The sound of a clip to make.
struct audio_clip {
    int sample_rate = 44100;
    int channels = 2;
    QStringList codec = {"-c:a", "aac"};
};

struct tool_result {
    bool ok = false; // started and ended by itself with status 0
    std::string out;
    std::string err;
};

// Runs a program with an argument list (no shell) and waits for its end.
tool_result RunTool(const QString& program, const QStringList& args);

// Makes `dir`/`name`: `seconds` of testsrc video and/or sine audio, made as
// the clip descriptions say; `extra` goes just before the output path.
// Returns the absolute path; fails the current test and returns "" when the
// converter does not succeed.
std::string MakeClip(const QTemporaryDir& dir, const QString& name, double seconds, std::optional<video_clip> video,
                     std::optional<audio_clip> audio, const QStringList& extra = {});

// A clip made by the converter from `args` (the output path goes after
// them) the first time `name` is asked for, into a folder of this test
// process; its absolute path, then and later. Fails the test and gives ""
// when the converter does not succeed.
const std::string& SharedClip(const QString& name, const QStringList& args);

// Writes `size` random bytes to `dir`/`name`; returns the absolute path.
std::string MakeJunkFile(const QTemporaryDir& dir, const QString& name, int size);

struct probed_stream {
    std::string type;  // "video", "audio", ...
    std::string codec; // ffprobe's codec name
    std::string tag;   // codec_tag_string
    std::string profile;      // "High", "High 10", ...
    std::string pixel_format; // pix_fmt
    int width = 0, height = 0;
    int sar_num = 0, sar_den = 0; // 0:0 when the file names none
    int rotation = 0;             // degrees of the display matrix, as ffprobe gives them
    std::string color_transfer;   // "smpte2084", "bt709", ...; empty when none is named
    std::string color_primaries;
    double frame_rate = 0; // avg_frame_rate
    std::string r_frame_rate; // as ffprobe writes it, "24000/1001"
    int sample_rate = 0;
    int channels = 0;
    bool attached_pic = false;

    // Width over height as the picture is shown: pixel ratio and rotation
    // applied; 0 without a size.
    double ShownAspect() const;
    bool SquarePixels() const; // 1:1, or none named
};

struct probed_file {
    bool ok = false;
    std::string error; // ffprobe's complaint when !ok
    std::string format; // format_name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    double duration = 0;
    std::vector<probed_stream> streams;

    const probed_stream* First(std::string_view type) const;
    int Count(std::string_view type) const;
};

// What ffprobe reads from `path`.
probed_file ProbeFile(const std::string& path);

// The converter's own report on `path` (what the engine's probe reads).
std::string ConverterReport(const std::string& path);

// The video packets of `path`, counted by reading it through; -1 when
// ffprobe cannot.
int CountVideoFrames(const std::string& path);

// The region of the picture that is not black bars, as cropdetect finds it
// over all frames (in stored pixels); 0 x 0 when it cannot.
struct region {
    int width = 0, height = 0;
};
region ContentRegion(const std::string& path);

// The aspect_ratio_information code of the first MPEG-2 sequence header of
// `path` (2: 4:3, 3: 16:9); -1 when none is found.
int Mpeg2AspectCode(const std::string& path);

// The average PSNR (dB) of the first frame of `path`, scaled to the size of
// the converter's test picture `source` (e.g. "testsrc=size=320x240:rate=25"),
// against that picture's first frame, both in BT.709 8-bit 4:2:0; nullopt
// when it cannot.
std::optional<double> PsnrAgainst(const std::string& path, const QString& source);

// The average PSNR (dB) of the first frame of `path`, scaled to the size of
// the picture file `picture`, against that picture, both 8-bit 4:2:0;
// nullopt when it cannot.
std::optional<double> PsnrAgainstPicture(const std::string& path, const std::string& picture);

} // namespace media_fixture
