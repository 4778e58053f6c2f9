/*
 * Helpers that drive the ffmpeg and ffprobe tools through QProcess to make test clips, read
 * streams back and measure converted output. RunTool is the base: every other helper runs a tool
 * through it and then reads that tool's stdout or stderr, often with a regular expression.
 * MakeClip writes into a directory the caller owns, while SharedClip caches one clip per name in a
 * directory kept for the whole process. On failure they report with ADD_FAILURE and return an
 * empty path, nullopt, -1 or an unmarked result instead of stopping the test.
 */
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <map>
#include <regex>

namespace media_fixture {

namespace {

// "30000/1001", "25/1" or "25"; 0 for "0/0" and anything unreadable.
double ParseRate(const QString& text)
{
    // Worked cases: "30000/1001" gives 29.97, "25" has one part and gives 25, "0/0" has a zero
    // denominator and gives 0.
    const QStringList parts = text.split('/');
    bool ok = false;
    const double num = parts.value(0).toDouble(&ok);
    if (!ok)
        return 0;
    if (parts.size() == 1)
        return num;
    const double den = parts.value(1).toDouble(&ok);
    return ok && den != 0 ? num / den : 0;
}

// ffprobe writes some numbers as JSON strings ("sample_rate": "44100").
int JsonInt(const QJsonValue& value)
{
    // A missing value is neither string nor number, so toInt gives 0.
    return value.isString() ? value.toString().toInt() : value.toInt();
}

} // namespace

tool_result RunTool(const QString& program, const QStringList& args)
{
    tool_result result;
    QProcess process;
    // Standard input comes from the null device, so a tool that reads it gets end of file at once
    // instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args, QIODevice::ReadOnly);
    // -1 means no timeout; if the program cannot start, ok stays false and err says why.
    if (!process.waitForStarted(-1)) {
        result.err = "cannot start " + program.toStdString() + ": " + process.errorString().toStdString();
        return result;
    }
    // Output is read only after the tool exits, with no timeout, so a tool that never ends blocks
    // the test.
    process.waitForFinished(-1);
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    // A crash or any nonzero exit code counts as failure.
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

std::string MakeClip(const QTemporaryDir& dir, const QString& name, double seconds, std::optional<video_clip> video,
                     std::optional<audio_clip> audio, const QStringList& extra)
{
    const QString path = QDir(dir.path()).absoluteFilePath(name);
    // The order matters to ffmpeg: inputs first (video as input 0, then audio), then the duration,
    // then codec options, then extra, then the output path. Because extra follows the codecs, its
    // filters and format options apply to the output.
    QStringList args = {"-v", "error", "-nostdin", "-y"};
    if (video)
        args << "-f" << "lavfi" << "-i"
             << QString("%1=size=%2x%3:rate=%4").arg(video->source).arg(video->width).arg(video->height).arg(video->rate);
    if (audio)
        args << "-f" << "lavfi" << "-i" << QString("sine=frequency=440:sample_rate=%1").arg(audio->sample_rate);
    args << "-t" << QString::number(seconds);
    if (video)
        args << video->codec;
    if (audio)
        args << "-ac" << QString::number(audio->channels) << audio->codec;
    args << extra << path;

    const tool_result made = RunTool("ffmpeg", args);
    // The file must also exist, not only the exit code be zero.
    if (!made.ok || !QFile::exists(path)) {
        ADD_FAILURE() << "could not make the clip " << path.toStdString() << ":\n" << made.err;
        return {};
    }
    return path.toStdString();
}

const std::string& SharedClip(const QString& name, const QStringList& args)
{
    // The pointer is never deleted, so the directory lives for the whole process and every later
    // caller finds its files.
    static QTemporaryDir* dir = new QTemporaryDir; // for the whole process
    static std::map<QString, std::string> made;
    const auto found = made.find(name);
    if (found != made.end())
        return found->second;
    // The entry is inserted before ffmpeg runs, so a failed clip stays cached as an empty path and
    // is not made again. Insertion into std::map never moves existing elements, so returned
    // references stay valid.
    std::string& path = made[name];
    const QString file = QDir(dir->path()).absoluteFilePath(name);
    const tool_result result = RunTool("ffmpeg", QStringList{"-v", "error", "-nostdin", "-y"} << args << file);
    if (!result.ok)
        ADD_FAILURE() << "could not make the clip " << file.toStdString() << ":\n" << result.err;
    else
        path = file.toStdString();
    return path;
}

std::string MakeJunkFile(const QTemporaryDir& dir, const QString& name, int size)
{
    const QString path = QDir(dir.path()).absoluteFilePath(name);
    QByteArray bytes(size, '\0');
    // A write failure is reported, but the path is still returned.
    QRandomGenerator generator(12345); // the same junk every run
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
        ADD_FAILURE() << "could not write " << path.toStdString();
    return path.toStdString();
}

double probed_stream::ShownAspect() const
{
    // Unknown sizes give 0. Example: 720x576 with SAR 64:45 gives 1.25*64/45 = 1.778, i.e. 16:9.
    if (width <= 0 || height <= 0)
        return 0;
    double aspect = static_cast<double>(width) / height;
    if (sar_num > 0 && sar_den > 0)
        aspect = aspect * sar_num / sar_den;
    // Rotation is folded into 0..359: -90 becomes ((-90%360)+360)%360 = 270, so a 320x240 phone
    // picture shows as 1/1.333 = 0.75.
    const int turned = ((rotation % 360) + 360) % 360;
    return turned == 90 || turned == 270 ? 1 / aspect : aspect;
}

bool probed_stream::SquarePixels() const
{
    // A ratio of 0 on either side means unknown and counts as square, as does any equal pair such
    // as 1:1.
    return sar_num == sar_den || sar_num == 0 || sar_den == 0;
}

std::string ConverterReport(const std::string& path)
{
    // Without an output file the converter reports on its input and fails.
    return RunTool("ffmpeg", {"-hide_banner", "-nostdin", "-i", QString::fromStdString(path)}).err;
}

const probed_stream* probed_file::First(std::string_view type) const
{
    // Returns the first stream of that type, or nullptr when there is none; the pointer is into
    // streams and lives as long as the probed_file.
    for (const probed_stream& s : streams)
        if (s.type == type)
            return &s;
    return nullptr;
}

int probed_file::Count(std::string_view type) const
{
    int n = 0;
    for (const probed_stream& s : streams)
        n += s.type == type;
    return n;
}

probed_file ProbeFile(const std::string& path)
{
    probed_file file;
    const tool_result run =
        RunTool("ffprobe", {"-v", "error", "-show_entries",
                            "format=format_name,duration:stream=codec_type,codec_name,codec_tag_string,profile,"
                            "pix_fmt,width,height,sample_aspect_ratio,avg_frame_rate,r_frame_rate,sample_rate,"
                            "channels,color_transfer,color_primaries:stream_disposition=attached_pic:"
                            "stream_side_data=rotation",
                            "-of", "json", QString::fromStdString(path)});
    // ok stays false and error holds ffprobe's stderr.
    if (!run.ok) {
        file.error = run.err;
        return file;
    }
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &parse_error);
    if (!doc.isObject()) {
        file.error = "unreadable ffprobe answer: " + parse_error.errorString().toStdString() + "\n" + run.out;
        return file;
    }
    const QJsonObject format = doc.object().value("format").toObject();
    file.format = format.value("format_name").toString().toStdString();
    // ffprobe writes the duration as a string; a missing one reads as 0.
    file.duration = format.value("duration").toString().toDouble();
    for (const QJsonValue& v : doc.object().value("streams").toArray()) {
        const QJsonObject o = v.toObject();
        probed_stream s;
        s.type = o.value("codec_type").toString().toStdString();
        s.codec = o.value("codec_name").toString().toStdString();
        s.tag = o.value("codec_tag_string").toString().toStdString();
        s.profile = o.value("profile").toString().toStdString();
        s.pixel_format = o.value("pix_fmt").toString().toStdString();
        s.width = JsonInt(o.value("width"));
        s.height = JsonInt(o.value("height"));
        // "64:45" splits into 64 and 45; a missing ratio splits into one empty part and leaves the
        // fields as they were.
        const QStringList sar = o.value("sample_aspect_ratio").toString().split(':');
        if (sar.size() == 2) {
            s.sar_num = sar[0].toInt();
            s.sar_den = sar[1].toInt();
        }
        // If several side data entries hold a rotation, the last one wins.
        for (const QJsonValue& side : o.value("side_data_list").toArray())
            if (side.toObject().contains("rotation"))
                s.rotation = JsonInt(side.toObject().value("rotation"));
        s.frame_rate = ParseRate(o.value("avg_frame_rate").toString());
        s.r_frame_rate = o.value("r_frame_rate").toString().toStdString();
        s.color_transfer = o.value("color_transfer").toString().toStdString();
        s.color_primaries = o.value("color_primaries").toString().toStdString();
        s.attached_pic = JsonInt(o.value("disposition").toObject().value("attached_pic")) != 0;
        s.sample_rate = JsonInt(o.value("sample_rate"));
        s.channels = JsonInt(o.value("channels"));
        file.streams.push_back(s);
    }
    file.ok = true;
    return file;
}

int CountVideoFrames(const std::string& path)
{
    // -count_packets counts packets without decoding, and csv=p=0 prints the bare number; -1 when
    // the tool fails or the number cannot be read.
    const tool_result run = RunTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_packets",
                                                "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0",
                                                QString::fromStdString(path)});
    bool ok = false;
    const int frames = QString::fromStdString(run.out).trimmed().toInt(&ok);
    return run.ok && ok ? frames : -1;
}

region ContentRegion(const std::string& path)
{
    // Bars are video black (16); every edge of the test picture is brighter.
    const tool_result run = RunTool("ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(path), "-vf",
                                               "cropdetect=limit=24:round=2:reset=0", "-f", "null", "-"});
    // With reset=0 cropdetect keeps growing one region over the whole video, so the loop keeps the
    // last line's values; if no line matches, r keeps its defaults.
    region r;
    const std::regex crop("crop=(\\d+):(\\d+):");
    for (std::sregex_iterator it(run.err.begin(), run.err.end(), crop), end; it != end; ++it) {
        r.width = std::stoi((*it)[1]);
        r.height = std::stoi((*it)[2]);
    }
    return r;
}

int Mpeg2AspectCode(const std::string& path)
{
    const tool_result run =
        RunTool("ffmpeg", {"-hide_banner", "-v", "trace", "-i", QString::fromStdString(path), "-map", "0:v", "-c",
                           "copy", "-bsf:v", "trace_headers", "-frames:v", "1", "-f", "null", "-"});
    std::smatch m;
    // trace_headers logs the first frame's headers at trace level; the number after "=" is the
    // aspect code, or -1 when no such line appears.
    if (std::regex_search(run.err, m, std::regex("aspect_ratio_information +[01]+ = (\\d+)")))
        return std::stoi(m[1]);
    return -1;
}

namespace {

// The average PSNR that the converter's "psnr" filter printed.
std::optional<double> PsnrOf(const tool_result& run)
{
    std::smatch m;
    // Identical pictures give "inf", which is mapped to 100 dB.
    if (run.ok && std::regex_search(run.err, m, std::regex("PSNR .*average:([0-9.]+|inf)")))
        return m[1] == "inf" ? 100.0 : QString::fromStdString(m[1].str()).toDouble();
    return std::nullopt;
}

} // namespace

std::optional<double> PsnrAgainstPicture(const std::string& path, const std::string& picture)
{
    const tool_result run =
        RunTool("ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(path), "-i",
                           QString::fromStdString(picture), "-lavfi",
                           "[0:v][1:v]scale2ref[a][r];[a]format=yuv420p[c];[r]format=yuv420p[b];[c][b]psnr",
                           "-frames:v", "1", "-f", "null", "-"});
    return PsnrOf(run);
}

std::optional<double> PsnrAgainst(const std::string& path, const QString& source)
{
    const tool_result run = RunTool(
        "ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(path), "-f", "lavfi", "-i", source,
                   "-lavfi",
                   "[0:v][1:v]scale2ref[a][r];[a]format=yuv420p[c];[r]zscale=m=bt709:r=tv,format=yuv420p[b];[c][b]psnr",
                   "-frames:v", "1", "-f", "null", "-"});
    return PsnrOf(run);
}

} // namespace media_fixture
