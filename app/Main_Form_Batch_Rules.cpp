#include "Main_Form_Batch_Rules.h"

#include "Main_Form_Settings.h"
#include "Main_Form_Texts.h"
#include "graph_utils.h"
#include "os_utils.h"
#include "string_utils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Anything under the name: a file, a folder, a dangling link.
bool NameTaken(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(fs::symlink_status(path, ec));
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Moves the finished temporary file to its output name. Only the overwrite
// policy replaces what is there, and never a folder; otherwise a name that
// was taken meanwhile makes the move fail, and nothing is replaced.
bool MoveIntoPlace(const std::string& temp, const std::string& output, int32_t policy)
{
    if (temp.empty() || output.empty())
        return false;
    std::error_code ec;
    if (policy == NAMING_OVERWRITE) {
        if (IsFolder(output))
            return false;
        fs::rename(temp, output, ec);
        return !ec;
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, output.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace move.
    if (NameTaken(output))
        return false;
    fs::rename(temp, output, ec);
    return !ec;
}

void DeleteTemp(const file_rec& file)
{
    if (!file.temp_path.empty())
        File_DeleteShell(file.temp_path, true);
}

} // namespace

int32_t FindStartProfile(const profile_list& profiles, int32_t last_id, const std::string& last_desc)
{
    const int32_t index = profiles.IndexOfProfile(last_id, last_desc, false);
    if (index != -1)
        return index;
    return profiles.IndexOfCategory(1, 0);
}

void QueueFiles(file_list& files, bool reconvert)
{
    for (int32_t i = 0; i < files.Count(); ++i) {
        file_rec* f = files.Item(i);
        if (reconvert || f->status != FILE_CONVERTED) {
            f->status = FILE_QUEUED;
            f->output_path.clear();
            // A temporary file kept by an earlier failed rename is not this
            // batch's to delete.
            f->temp_path.clear();
        }
    }
}

int32_t CountQueued(const file_list& files)
{
    int32_t n = 0;
    for (int32_t i = 0; i < files.Count(); ++i)
        if (files.Item(i)->status == FILE_QUEUED)
            ++n;
    return n;
}

bool AnyConverted(const file_list& files)
{
    for (int32_t i = 0; i < files.Count(); ++i)
        if (files.Item(i)->status == FILE_CONVERTED)
            return true;
    return false;
}

double QueuedLength(const file_list& files)
{
    double total = 0;
    for (int32_t i = 0; i < files.Count(); ++i)
        if (files.Item(i)->status == FILE_QUEUED)
            total += files.Item(i)->ClipLength();
    return total;
}

std::string MakeOutputName(const std::string& output_folder, const std::string& input_path, const std::string& ext,
                           int32_t policy)
{
    const std::string result = output_folder + File_ChangeExt(File_Name(input_path), ext);
    if (result.empty() || !NameTaken(result))
        return result;
    switch (policy) {
    case NAMING_RENAME:
        return File_UniqueName(result);
    case NAMING_OVERWRITE:
        // Converting a file into itself would destroy the input while it is
        // read, and a folder cannot be replaced by a file.
        if (SameFile(result, input_path) || IsFolder(result))
            return File_UniqueName(result);
        return result;
    case NAMING_SKIP:
        return {};
    default:
        return result;
    }
}

std::string MakeTempName(const std::string& output_folder)
{
    return File_UniqueName(AppendCharIfMissing(Path_ForCmdLine(output_folder), '/') + main_texts::kTempFileName);
}

namespace {

// Fits width x height into the box without enlarging; keeps the shape.
void FitInto(int32_t box_width, int32_t box_height, int32_t& width, int32_t& height)
{
    if (box_width <= 0 || box_height <= 0 || (width <= box_width && height <= box_height))
        return;
    bool changed = false;
    int32_t x = 0, y = 0;
    Fit_Resize_Calc(width, height, box_width, box_height, false, changed, x, y, width, height);
}

} // namespace

void ResolveAutoVideo(const media_info& input, profile_rec& profile)
{
    ffmpeg_preset& p = profile.preset;
    const int32_t w = input.width;
    const int32_t h = input.height;
    if (w > 0 && h > 0) {
        bool proportional = true;
        if (p.width == -1 && p.height == -1) {
            p.width = w;
            p.height = h;
        } else if (p.height == -1) {
            p.height = static_cast<int32_t>(int64_t(p.width) * h / w);
        } else if (p.width == -1) {
            p.width = static_cast<int32_t>(int64_t(p.height) * w / h);
        } else if ((p.width != w || p.height != h) && (p.resize_mode == 2 || p.resize_mode == 3)) {
            bool changed = false;
            int32_t x = 0, y = 0, fit_w = 0, fit_h = 0;
            Fit_Resize_Calc(w, h, p.width, p.height, p.resize_mode == 3, changed, x, y, fit_w, fit_h);
            p.width = fit_w;
            p.height = fit_h;
        } else {
            proportional = false;
        }
        // A size that follows the input's shape stays within the format's
        // largest size as a whole: limiting each side on its own (as the
        // converter's options are) would squeeze a tall or 4:3 picture.
        if (proportional) {
            // The codec's own largest size.
            int32_t codec_w = INT32_MAX, codec_h = INT32_MAX, bitrate = -1;
            double rate = -1;
            Ffmpeg_ClampVideo(p.video_codec, codec_w, codec_h, rate, bitrate);
            const int32_t box_w = p.width_max > 0 ? std::min(p.width_max, codec_w) : codec_w;
            const int32_t box_h = p.height_max > 0 ? std::min(p.height_max, codec_h) : codec_h;
            FitInto(box_w, box_h, p.width, p.height);
        }
    }
    if (std::fabs(p.frame_rate - -1.0) <= 1e-6 && input.frame_rate > 0)
        p.frame_rate = input.frame_rate;
    Profile_ClampVideo(profile);
}

void ResolveAutoAudio(const media_info& input, profile_rec& profile)
{
    ffmpeg_preset& p = profile.preset;
    if (p.sample_rate == -1 && input.sample_rate > 0)
        p.sample_rate = input.sample_rate;
    if (p.channels == -1 && input.channels > 0)
        p.channels = input.channels;
}

bool ClipTooShort(const file_rec& file)
{
    // A hair's breadth of rounding (2.01 - 2) does not count.
    return !(file.ClipLength() >= kMinClipLength - 1e-9);
}

void FillJob(ffmpeg_handle job, const file_rec& file, profile_rec profile, const std::string& temp_path,
             ffmpeg_progress_func on_progress)
{
    Ffmpeg_SetProgress(job, std::move(on_progress));
    Ffmpeg_SetInput(job, file.cmd_path.empty() ? Path_ForCmdLine(file.input_path) : file.cmd_path);
    Ffmpeg_SetOutput(job, temp_path);
    Ffmpeg_SetPreset(job, profile.preset.id);
    Ffmpeg_SetFormat(job, profile.preset.format);

    // An audio format never gets a video stream, and a stream the converter
    // cannot decode would make the whole conversion fail.
    const bool video = profile.has_video && file.media.has_video && file.media.video_ok;
    Ffmpeg_SetVideo(job, video);
    if (video) {
        ResolveAutoVideo(file.media, profile);
        const ffmpeg_preset& p = profile.preset;
        Ffmpeg_SetVideoCodec(job, p.video_codec);
        Ffmpeg_SetVideoBitrate(job, p.video_bitrate);
        Ffmpeg_SetWidth(job, p.width);
        Ffmpeg_SetHeight(job, p.height);
        Ffmpeg_SetFrameRate(job, p.frame_rate);
        Ffmpeg_SetPixelFormat(job, Ffmpeg_OutputPixelFormat(p.video_codec, file.media.pixel_format));
        Ffmpeg_SetSpeed(job, p.speed);
    }

    if (file.trim_start > 0)
        Ffmpeg_SetStart(job, file.trim_start);
    if (file.trim_end < file.duration)
        Ffmpeg_SetDuration(job, file.ClipLength());

    const bool audio = profile.has_audio && file.media.has_audio && file.media.audio_ok;
    Ffmpeg_SetAudio(job, audio);
    if (audio) {
        ResolveAutoAudio(file.media, profile);
        const ffmpeg_preset& p = profile.preset;
        Ffmpeg_SetAudioCodec(job, p.audio_codec);
        Ffmpeg_SetSampleRate(job, p.sample_rate);
        Ffmpeg_SetChannels(job, p.channels);
        Ffmpeg_SetAudioBitrate(job, p.audio_bitrate);
        if (file.volume != 100)
            Ffmpeg_SetVolume(job, file.volume);
    }
}

QString CurrentFileStatusText(const profile_rec& profile, int32_t policy)
{
    QString text = QString::fromStdString(Profile_Caption(profile));
    const char* policy_text = nullptr;
    switch (policy) {
    case NAMING_RENAME: policy_text = main_texts::kPolicyRename; break;
    case NAMING_OVERWRITE: policy_text = main_texts::kPolicyOverwrite; break;
    case NAMING_SKIP: policy_text = main_texts::kPolicySkip; break;
    default: break;
    }
    if (policy_text)
        text += QString(main_texts::kPolicySeparator) + policy_text;
    return text;
}

QString OutputFolderWarning(const std::string& folder)
{
    return QString(main_texts::kOutputFolderPrefix) + '"' + QString::fromStdString(folder) + '"' +
           main_texts::kOutputFolderSuffix;
}

file_plan PlanFile(file_rec& file, const std::string& output_folder, const std::string& ext, int32_t policy)
{
    if (ClipTooShort(file)) {
        file.status = FILE_ERROR;
        file.output_path.clear();
        return file_plan::too_short;
    }
    file.output_path = MakeOutputName(output_folder, file.input_path, ext, policy);
    if (file.output_path.empty()) {
        file.status = FILE_SKIPPED;
        return file_plan::skip;
    }
    file.temp_path = MakeTempName(output_folder);
    return file_plan::convert;
}

file_outcome FinishFile(file_rec& file, bool converted, int32_t abort_request, int32_t policy)
{
    file_outcome outcome;
    if (converted) {
        if (MoveIntoPlace(file.temp_path, file.output_path, policy)) {
            file.status = FILE_CONVERTED;
            outcome.converted = true;
        } else {
            // The temporary file holds the only copy of the result: it stays.
            file.status = FILE_ERROR;
            file.output_path.clear();
            outcome.listed = true;
        }
        return outcome;
    }
    DeleteTemp(file);
    file.output_path.clear();
    if (abort_request == 0) {
        file.status = FILE_ERROR;
        outcome.listed = true;
    } else {
        file.status = FILE_INTERRUPTED;
    }
    return outcome;
}

void FailFileAfterError(file_rec& file)
{
    file.status = FILE_ERROR;
    DeleteTemp(file);
    file.output_path.clear();
}
