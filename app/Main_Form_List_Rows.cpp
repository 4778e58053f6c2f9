/*
 * Builds the texts of the input list's rows from a file's record and its probed media, decides
 * which names are passed over when many files are added, and turns failures into the texts a user
 * reads. FileRowTexts joins the folder, StatusText, LengthText, VideoText and AudioText into one
 * row, while OpeningRowTexts fills a row with blanks for the file still being opened.
 * IsIgnoredExtension checks names against the table of IgnoredExtensions. ConverterReason and
 * OpeningFailureReason give the reasons that FileListMessageText lists in its box. The only state
 * kept is the two static tables, built on first use.
 */
#include "Main_Form_List_Rows.h"

#include "Main_Form_Texts.h"
#include "Profile_Utils.h"
#include "os_utils.h"
#include "string_utils.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A path splits into folder and name at its last "/" only: "\" and ":" are
// ordinary characters of a name.
QString FolderPart(const std::string& path)
{
    // The folder keeps its closing slash: "/a/b.mp4" gives "/a/", and "b.mp4" gives an empty
    // folder.
    const size_t slash = path.rfind('/');
    return Q(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

} // namespace

QString StatusText(int32_t status, bool unchecked)
{
    switch (status) {
    case FILE_QUEUED: return main_texts::kStatusQueued;
    case FILE_CONVERTING: return main_texts::kStatusConverting;
    // Only a converted file distinguishes the unchecked case; every other status ignores the flag.
    case FILE_CONVERTED: return unchecked ? main_texts::kStatusNotChecked : main_texts::kStatusConverted;
    case FILE_SKIPPED: return main_texts::kStatusSkipped;
    case FILE_INTERRUPTED: return main_texts::kStatusInterrupted;
    case FILE_ERROR: return main_texts::kStatusError;
    default: return main_texts::kStatusOther;
    }
}

QString LengthText(const file_rec& file)
{
    const double clip = file.ClipLength();
    QString text = Q(DurationToText(clip));
    // Any difference of more than a microsecond between the clip and the whole file marks the
    // length as trimmed: a clip of 10.0 s from a 12.5 s file gets the mark, while rounding noise
    // does not.
    if (std::fabs(clip - file.duration) > 0.000001)
        text += main_texts::kTrimmedMark;
    return text;
}

QString VideoText(const media_info& media)
{
    // A missing stream is reported before an unsupported one, so a file without video says so even
    // when video_ok is false.
    if (!media.has_video)
        return main_texts::kNoVideo;
    if (!media.video_ok)
        return main_texts::kNotSupported;
    return Q(media.video_codec_text) + main_texts::kFormatSeparator + Q(VideoSizeText(media.width, media.height, 0)) +
           main_texts::kFormatSeparator + Q(RealToText(media.frame_rate, 2, true)) + main_texts::kFps;
}

QString AudioText(const media_info& media)
{
    if (!media.has_audio)
        return main_texts::kNoAudio;
    if (!media.audio_ok)
        return main_texts::kNotSupported;
    return Q(media.audio_codec_text) + main_texts::kFormatSeparator +
           Q(AudioFormatText(media.sample_rate, media.channels, 0));
}

input_row FileRowTexts(const file_rec& file)
{
    input_row row;
    row.image = file.audio_only ? ROW_IMAGE_AUDIO : ROW_IMAGE_VIDEO;
    row.caption = "  " + Q(File_Name(file.input_path));
    // Six texts in the column order that input_row lists; an empty output path gives a single
    // space rather than an empty text.
    row.sub_items << FolderPart(file.input_path) << LengthText(file) << VideoText(file.media)
                  << AudioText(file.media) << StatusText(file.status, file.unchecked)
                  << (file.output_path.empty() ? QString(" ") : Q(File_Name(file.output_path)));
    // Any other status leaves the hint empty, so the row has no tool tip.
    if (file.status == FILE_ERROR)
        row.hint = Q(file.fail_reason);
    else if (file.status == FILE_CONVERTED && file.unchecked)
        row.hint = main_texts::kNotCheckedHint;
    return row;
}

input_row OpeningRowTexts(const std::string& current_path)
{
    input_row row;
    row.image = ROW_IMAGE_OPENING;
    row.caption = " " + Q(File_Name(current_path));
    // Folder, three blank texts for length and formats, the opening status, and a blank output
    // name: the same six columns as a file row.
    row.sub_items << FolderPart(current_path) << " " << " " << " " << main_texts::kStatusOpening << " ";
    return row;
}

const std::vector<std::string_view>& IgnoredExtensions()
{
    static const std::vector<std::string_view> list = {
        ".lnk",   ".$$$",      ".tmp",   ".dmp",    ".db",   ".boot",    ".pif",  ".sys",    ".dll",   ".app",
        ".exe",   ".com",      ".gadget", ".jar",   ".vb",   ".wsf",     ".cab",  ".cpl",    ".fnt",   ".fon",
        ".ttf",   ".otf",      ".sub",   ".srt",    ".ssa",  ".txt",     ".text", ".tex",    ".log",   ".msg",
        ".csv",   ".cfg",      ".ini",   ".prf",    ".uue",  ".inc",     ".c",    ".cpp",    ".class", ".pas",
        ".pp",    ".lua",      ".pl",    ".py",     ".sln",  ".php",     ".js",   ".jsp",    ".asp",   ".aspx",
        ".rss",   ".rtf",      ".pages", ".exf",    ".epub", ".gbr",     ".ibooks", ".key",  ".sdf",   ".vcf",
        ".wpd",   ".wps",      ".doc",   ".docx",   ".xlr",  ".xls",     ".xlsx", ".pps",    ".ppt",   ".pptx",
        ".htm",   ".html",     ".xhtml", ".css",    ".xml",  ".xlt",     ".cgi",  ".zip",    ".7z",    ".rar",
        ".tar",   ".bz",       ".bz2",   ".pkg",    ".sit",  ".sitx",    ".zipx", ".wmf",    ".eps",   ".psd",
        ".pspimage", ".ai",    ".svg",   ".ps",     ".indd", ".pct",     ".dwg",  ".dxf",    ".obj",   ".3dm",
        ".max",   ".gpx",      ".dbf",   ".mdb",    ".accdb", ".pdb",    ".sql",  ".idx",    ".dem",   ".gam",
        ".nes",   ".rom",      ".sav",   ".iso",    ".bin",  ".cue",     ".dmg",  ".mdf",    ".toast", ".uif",
        ".vmp",   ".plugin",   ".torrent", ".dbx",  ".msi",  ".part",    ".bak",
    };
    return list;
}

int32_t ProbesAtOnce()
{
    // A machine that reports one core still probes two files at once.
    return std::max(2, QThread::idealThreadCount());
}

bool IsIgnoredExtension(std::string_view path)
{
    // Only the part after the last slash is searched for a dot, so "/a.b/file" has no extension
    // and is passed over.
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return true;
    // The extension keeps its dot and is lowered in ASCII only: "clip.MP4" is checked as ".mp4".
    const std::string ext = AsciiLowerCase(name.substr(dot));
    if (ext == ".")
        return true;
    // The extension holds only its leading point, so it can only match an
    // entry from that entry's point on: equal to it, or its beginning.
    const auto& list = IgnoredExtensions();
    // For example ".mp4" begins no entry and is kept, but "clip.m" is passed over because ".max"
    // begins with ".m".
    return std::any_of(list.begin(), list.end(),
                       [&](std::string_view entry) { return entry.substr(0, ext.size()) == ext; });
}

QString FileListMessageText(const QString& introduction, const std::vector<failed_file>& files)
{
    if (files.empty())
        return {};
    const size_t total = files.size();
    // Eleven files are all shown, with no "more" line after them. Twelve show ten and then report
    // 2 more.
    const size_t shown = total == 11 ? 11 : std::min<size_t>(total, 10);
    QString text = introduction;
    for (size_t i = 0; i < shown; ++i) {
        // Each name goes on its own line, indented by four spaces after a CR LF.
        text += "\r\n    " + Q(files[i].path);
        if (!files[i].reason.isEmpty())
            text += main_texts::kReasonSeparator + files[i].reason;
    }
    if (total > shown)
        text += main_texts::kMoreFilesPrefix + QString::number(total - shown) + main_texts::kMoreFilesSuffix;
    return text;
}

QString FileListMessageText(const QString& introduction, const std::vector<std::string>& names)
{
    // Names alone carry empty reasons, so their lines get no reason separator.
    std::vector<failed_file> files;
    files.reserve(names.size());
    for (const std::string& name : names)
        files.push_back({name, {}});
    return FileListMessageText(introduction, files);
}

QString ConverterReason(const std::string& line)
{
    // What a user can act on, for the lines the converter gives most.
    static const struct {
        std::string_view words;
        const char* plain;
    } kKnown[] = {
        {"Invalid data found when processing input", main_texts::kReasonNotMedia},
        {"moov atom not found", main_texts::kReasonDamaged},
        {"partial file", main_texts::kReasonDamaged},
        {"End of file", main_texts::kReasonDamaged},
        {"Permission denied", main_texts::kReasonNoPermission},
    };
    // Matching uses the untrimmed line and the first entry in table order wins. "x: moov atom not
    // found" gives the damaged reason followed by "(x: moov atom not found)".
    const QString converter = QString::fromStdString(TrimCtl(line));
    for (const auto& known : kKnown)
        if (line.find(known.words) != std::string::npos)
            return QString(known.plain) + " (" + converter + ")";
    return converter;
}

QString OpeningFailureReason(const ffmpeg_probe_answer& answer)
{
    switch (answer.error) {
    case ffmpeg_probe_error::none:
        // With no error, an answer that was read but held nothing usable gets the no-media reason;
        // an answer that was not read gives an empty text.
        return answer.ok ? QString(main_texts::kReasonNoMedia) : QString();
    case ffmpeg_probe_error::empty_file: return main_texts::kReasonEmptyFile;
    case ffmpeg_probe_error::unreadable:
    case ffmpeg_probe_error::cannot_start:
    case ffmpeg_probe_error::refused:
        // Without the converter's own line, the generic unreadable reason is used.
        return answer.reason.empty() ? QString(main_texts::kReasonUnreadable) : ConverterReason(answer.reason);
    case ffmpeg_probe_error::stopped:
    case ffmpeg_probe_error::no_converter:
        return {};
    }
    // Reached only for an error value outside the listed enumerators.
    return {};
}
