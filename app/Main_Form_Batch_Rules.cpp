#include "Main_Form_Batch_Rules.h"

#include "Main_Form_List_Rows.h"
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
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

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

// A name the batch has reserved counts as taken, for File_UniqueName.
std::function<bool(const std::string&)> ReservedBy(const batch_names* names,
                                                   name_case spelling = name_case::exact)
{
    return [names, spelling](const std::string& name) { return names && names->IsReserved(name, spelling); };
}

// Two names as a folder that ignores case sees them. Unlike "ignoring case"
// elsewhere, this folds letters beyond ASCII as well, because exFAT and SMB
// do: "Été.mkv" and "été.avi" both become one "été.mp4" there. A name that
// is not UTF-8 is folded in ASCII only, so two such names never merge.
bool SameNameCaseless(std::string_view a, std::string_view b)
{
    QString folded[2];
    const std::string_view names[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        folded[i] = QString::fromUtf8(names[i].data(), static_cast<qsizetype>(names[i].size()));
        // Bytes that are not UTF-8 come back otherwise.
        if (folded[i].toStdString() != names[i])
            return SameTextAscii(a, b);
        folded[i] = folded[i].toCaseFolded();
    }
    return folded[0] == folded[1];
}

// Whether the two paths name one file of one folder as `spelling` compares
// names; the folders are compared byte for byte.
bool SamePath(const std::string& a, const std::string& b, name_case spelling)
{
    if (spelling == name_case::exact)
        return a == b;
    const size_t cut = a.rfind('/');
    return cut == b.rfind('/') && a.compare(0, cut + 1, b, 0, cut + 1) == 0 &&
           SameNameCaseless(std::string_view(a).substr(cut + 1), std::string_view(b).substr(cut + 1));
}

bool HasPath(const std::vector<std::string>& paths, const std::string& path, name_case spelling)
{
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& p) { return SamePath(p, path, spelling); });
}

enum class move_result { moved, taken, failed };

struct move_outcome {
    move_result result = move_result::failed;
    int error = 0; // of a failed move
};

move_outcome Failed(int error)
{
    return {move_result::failed, error};
}

// Moves `temp` to `output` unless a name is there already (taken), never
// replacing what is there: two programs may write into one folder.
move_outcome MoveNoReplace(const std::string& temp, const std::string& output)
{
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, output.c_str(), RENAME_NOREPLACE) == 0)
        return {move_result::moved};
    if (errno == EEXIST)
        return {move_result::taken};
    if (errno != EINVAL && errno != ENOSYS)
        return Failed(errno);
    // A file system without the no-replace move: a new link fails as well
    // when the name is taken.
    if (::link(temp.c_str(), output.c_str()) == 0) {
        ::unlink(temp.c_str());
        return {move_result::moved};
    }
    if (errno == EEXIST)
        return {move_result::taken};
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
        return Failed(errno);
    // Nor links: the check and the move are then apart.
    if (NameTaken(output))
        return {move_result::taken};
    std::error_code ec;
    fs::rename(temp, output, ec);
    return ec ? Failed(ec.value()) : move_outcome{move_result::moved};
}

// Moves the finished temporary file to its output name (which may change
// under the rename policy). Only the overwrite policy replaces what is
// there, and never a folder.
move_outcome MoveIntoPlace(const std::string& temp, std::string& output, int32_t policy, const batch_names* names)
{
    if (temp.empty() || output.empty())
        return Failed(ENOENT);
    if (policy == NAMING_OVERWRITE && !IsFolder(output)) {
        std::error_code ec;
        fs::rename(temp, output, ec);
        return ec ? Failed(ec.value()) : move_outcome{move_result::moved};
    }
    for (;;) {
        const move_outcome moved = MoveNoReplace(temp, output);
        if (moved.result != move_result::taken || policy == NAMING_SKIP)
            return moved;
        // Another program took the name while this file converted.
        output = File_UniqueName(output, ReservedBy(names));
    }
}

void DeleteTemp(const file_rec& file)
{
    if (!file.temp_path.empty())
        File_DeleteShell(file.temp_path, true);
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The reason for a failure of the file system while the batch names or
// moves a file; `disk_full` is set for a want of space.
QString FileSystemReason(int error, const std::string& output_folder, bool* disk_full = nullptr)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        if (disk_full)
            *disk_full = true;
        return main_texts::kReasonDiskFull;
    case ENOENT:
    case ENOTDIR:
        if (!Folder_Exists(output_folder))
            return main_texts::kReasonFolderGone;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        return main_texts::kReasonFolderReadOnly;
    default:
        break;
    }
    return ErrnoText(error);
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
            f->fail_reason.clear();
            f->unchecked = false;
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

bool AnyLeftByStop(const file_list& files)
{
    for (int32_t i = 0; i < files.Count(); ++i)
        if (const int32_t status = files.Item(i)->status; status == FILE_QUEUED || status == FILE_INTERRUPTED)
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

namespace {

// The device and inode of `path`, following links; false when it cannot be read.
bool FileId(const std::string& path, std::pair<uint64_t, uint64_t>& id)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

} // namespace

void batch_names::AddInputs(const file_list& files)
{
    for (int32_t i = 0; i < files.Count(); ++i) {
        const std::string& path = files.Item(i)->input_path;
        input_paths_.push_back(path);
        std::pair<uint64_t, uint64_t> id;
        if (FileId(path, id))
            input_ids_.push_back(id);
    }
}

void batch_names::Reserve(const std::string& output)
{
    if (!output.empty() && !IsReserved(output))
        outputs_.push_back(output);
}

void batch_names::Release(const std::string& output)
{
    outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), output), outputs_.end());
}

bool batch_names::IsInput(const std::string& path, name_case spelling) const
{
    if (HasPath(input_paths_, path, spelling))
        return true;
    std::pair<uint64_t, uint64_t> id;
    return FileId(path, id) && std::find(input_ids_.begin(), input_ids_.end(), id) != input_ids_.end();
}

bool batch_names::IsReserved(const std::string& path, name_case spelling) const
{
    return HasPath(outputs_, path, spelling);
}

std::string MakeOutputName(const std::string& output_folder, const std::string& input_path, const std::string& ext,
                           int32_t policy, const batch_names* names)
{
    const std::string result = output_folder + File_ChangeExt(File_Name(input_path), ext);
    // Overwriting replaces: on a folder that ignores case (FAT, exFAT, SMB)
    // "a.mp4" is the batch's own "A.mp4", and no file system says so
    // reliably beforehand (identity by inode does not show it).
    const name_case spelling = policy == NAMING_OVERWRITE ? name_case::ignored : name_case::exact;
    const auto reserved = ReservedBy(names, spelling);
    if (result.empty() || !(NameTaken(result) || reserved(result)))
        return result;
    switch (policy) {
    case NAMING_RENAME:
        return File_UniqueName(result, reserved);
    case NAMING_OVERWRITE:
        // Converting a file into itself would destroy the input while it is
        // read, and a folder cannot be replaced by a file. Nor is a file the
        // batch still has to read, or one it wrote itself: overwriting means
        // replacing what was there before.
        if (SameFile(result, input_path) || IsFolder(result) || reserved(result) ||
            (names && names->IsInput(result, spelling)))
            return File_UniqueName(result, reserved);
        return result;
    case NAMING_SKIP:
        return {};
    default:
        return result;
    }
}

std::string TempFileName(const std::string& output_folder)
{
    std::string folder, name, ext;
    File_Split(main_texts::kTempFileName, folder, name, ext);
    return AppendCharIfMissing(Path_ForCmdLine(output_folder), '/') + name + "." + Process_HostTag() + "." +
           std::to_string(::getpid()) + ext;
}

int CreateTempFile(const std::string& output_folder, std::string& path)
{
    path.clear();
    const std::string first = TempFileName(output_folder);
    std::string folder, name, ext;
    File_Split(first, folder, name, ext);
    for (int64_t n = 1;; ++n) {
        const std::string candidate = n == 1 ? first : folder + name + "_" + std::to_string(n) + ext;
        // Created here, before the converter runs: a name that exists is
        // someone else's, however new.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            path = candidate;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
}

namespace {

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A tag as Process_HostTag's parts are made: 8 lowercase hexadecimal digits.
bool IsTag(std::string_view text)
{
    return text.size() == 8 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

struct temp_owner {
    // Earlier versions' names hold one tag of the computer and boot together.
    bool one_tag = false;
    std::string_view computer; // or the one tag
    std::string_view boot;
    int64_t pid = 0; // 0: not a name that TempFileName or CreateTempFile made
};

// The tags and the process id in a name that TempFileName or CreateTempFile
// made ("_zrv.1f0c9a2e.7d3b0c44.4711.tmp", "..._2.tmp"), or that earlier
// versions made ("_zrv.1f0c9a2e.4711.tmp").
temp_owner TempFileOwner(std::string_view entry)
{
    std::string folder, name, ext;
    File_Split(main_texts::kTempFileName, folder, name, ext);
    name += '.';
    if (entry.size() <= name.size() + ext.size() || !entry.starts_with(name) || !entry.ends_with(ext))
        return {};
    std::string_view middle = entry.substr(name.size(), entry.size() - name.size() - ext.size());
    std::vector<std::string_view> parts;
    for (size_t dot; (dot = middle.find('.')) != std::string_view::npos; middle.remove_prefix(dot + 1))
        parts.push_back(middle.substr(0, dot));
    const size_t cut = middle.find('_');
    if (cut != std::string_view::npos && !AllDigits(middle.substr(cut + 1)))
        return {};
    const std::string_view pid = middle.substr(0, cut);
    if (!AllDigits(pid) || pid.front() == '0')
        return {};
    temp_owner owner;
    if (parts.size() == 1) {
        owner.one_tag = true;
    } else if (parts.size() != 2 || !IsTag(parts[1])) {
        return {};
    }
    owner.computer = parts[0];
    owner.boot = parts.size() == 2 ? parts[1] : std::string_view();
    owner.pid = std::stoll(std::string(pid));
    return owner;
}

// When the file was last changed, in seconds since 1970; 0 when unknown.
int64_t ChangedAt(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) : 0;
}

} // namespace

int32_t RemoveStaleTempFiles(const std::string& output_folder, const process_check_func& process_runs)
{
    const host_facts& facts = Process_HostFacts();
    const std::string computer = Process_ComputerTagOf(facts);
    const std::string boot = Process_BootTagOf(facts.boot_id);
    const std::string one_tag = Process_HostTagOf(facts.boot_id, facts.host_name, facts.pid_space);
    // Another computer may share the host name, and a machine id too when it
    // was cloned: an earlier boot is proven only by the ids known and by no
    // change since this boot began.
    const bool earlier_boots_known = !facts.machine_id.empty() && !facts.boot_id.empty() && facts.boot_time > 0;
    int32_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(Path_ForCmdLine(output_folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().string();
        // The owner's parts point into the entry's name.
        const std::string entry = it->path().filename().string();
        const temp_owner owner = TempFileOwner(entry);
        std::error_code type_ec;
        // Never anything but a file.
        if (owner.pid == 0 || !fs::is_regular_file(it->symlink_status(type_ec)))
            continue;
        // A process id means something only on the computer (and in the
        // container) and in the boot that wrote it; never a file of a
        // program that still runs.
        const bool this_boot = owner.one_tag ? owner.computer == one_tag
                                             : owner.computer == computer && owner.boot == boot;
        bool dead = false;
        if (this_boot) {
            dead = owner.pid != ::getpid() && !process_runs(owner.pid);
        } else if (!owner.one_tag && owner.computer == computer && earlier_boots_known) {
            // Every process of an earlier boot has ended.
            const int64_t changed = ChangedAt(path);
            dead = changed > 0 && changed < facts.boot_time;
        }
        if (dead && File_DeleteShell(path, true))
            ++removed;
    }
    return removed;
}

int FolderWriteError(const std::string& folder)
{
    std::string path;
    const int error = CreateTempFile(folder, path);
    if (error == 0)
        ::unlink(path.c_str());
    return error;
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
    if (std::fabs(p.frame_rate - -1.0) <= 1e-6 && input.frame_rate > 0) {
        p.frame_rate = input.frame_rate;
        // A guessed rate above what the format takes is a time base rather
        // than a rate: the file's average stands for it.
        if (input.frame_rate_guessed && input.average_frame_rate > 0 && p.frame_rate_max > 0 &&
            p.frame_rate > p.frame_rate_max)
            p.frame_rate = input.average_frame_rate;
    }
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

namespace {

bool TakesVideo(const file_rec& file, const profile_rec& profile)
{
    return profile.has_video && file.media.has_video && file.media.video_ok;
}

bool TakesAudio(const file_rec& file, const profile_rec& profile)
{
    return profile.has_audio && file.media.has_audio && file.media.audio_ok;
}

} // namespace

QString NothingToConvert(const file_rec& file, const profile_rec& profile)
{
    if (TakesVideo(file, profile) || TakesAudio(file, profile))
        return {};
    // The converter would only fail with "does not contain any stream".
    return profile.has_video ? main_texts::kReasonNoStream : main_texts::kReasonNoAudio;
}

void FillJob(ffmpeg_handle job, const file_rec& file, profile_rec profile, const std::string& temp_path,
             ffmpeg_progress_func on_progress)
{
    Ffmpeg_SetProgress(job, std::move(on_progress));
    Ffmpeg_SetInput(job, file.cmd_path.empty() ? Path_ForCmdLine(file.input_path) : file.cmd_path);
    Ffmpeg_SetOutput(job, temp_path);
    Ffmpeg_SetPreset(job, profile.preset.id);
    Ffmpeg_SetFormat(job, profile.preset.format);
    Ffmpeg_SetInputSeekable(job, file.media.seekable);

    // An audio format never gets a video stream, and a stream the converter
    // cannot decode would make the whole conversion fail.
    const bool video = TakesVideo(file, profile);
    Ffmpeg_SetVideo(job, video);
    // The picture comes with its own program's sound, never another's; the
    // sound alone comes from whichever program holds it.
    Ffmpeg_SetProgram(job, video ? file.media.program : file.media.audio_program);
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
        Ffmpeg_SetToneMap(job, Ffmpeg_IsHdr(file.media));
        Ffmpeg_SetFields(job, file.media.fields);
        // A fixed frame that cannot mark the picture's shape gets bars.
        if (p.resize_mode == 1 && p.width > 0 && p.height > 0) {
            const ffmpeg_frame_fit fit =
                Ffmpeg_FixedFrameFit(p.video_codec, p.width, p.height, file.media.width, file.media.height);
            Ffmpeg_SetFrameFit(job, fit.aspect, fit.width, fit.height);
        }
    }

    if (file.trim_start > 0)
        Ffmpeg_SetStart(job, file.trim_start);
    if (file.trim_end < file.duration)
        Ffmpeg_SetDuration(job, file.ClipLength());

    const bool audio = TakesAudio(file, profile) && (!video || file.media.audio_program == file.media.program);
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

QString OutputFolderWarning(const std::string& folder, bool exists)
{
    return QString(main_texts::kOutputFolderPrefix) + '"' + QString::fromStdString(folder) + '"' +
           (exists ? main_texts::kOutputFolderReadOnlySuffix : main_texts::kOutputFolderSuffix);
}

void FailFile(file_rec& file, const QString& reason)
{
    file.status = FILE_ERROR;
    file.output_path.clear();
    file.fail_reason = reason.toStdString();
}

file_plan PlanFile(file_rec& file, const std::string& output_folder, const std::string& ext, int32_t policy,
                   bool* disk_full, const batch_names* names)
{
    file.fail_reason.clear();
    if (ClipTooShort(file)) {
        FailFile(file, main_texts::kReasonTooShort);
        return file_plan::failed;
    }
    if (!NameTaken(file.input_path)) {
        FailFile(file, main_texts::kReasonInputGone);
        return file_plan::failed;
    }
    if (!Folder_Exists(output_folder)) {
        FailFile(file, main_texts::kReasonFolderGone);
        return file_plan::failed;
    }
    file.output_path = MakeOutputName(output_folder, file.input_path, ext, policy, names);
    if (file.output_path.empty()) {
        file.status = FILE_SKIPPED;
        return file_plan::skip;
    }
    if (const int error = CreateTempFile(output_folder, file.temp_path); error != 0) {
        FailFile(file, FileSystemReason(error, output_folder, disk_full));
        return file_plan::failed;
    }
    return file_plan::convert;
}

QString FailureReason(const ffmpeg_outcome& conversion, const file_rec& file, const std::string& output_folder)
{
    using namespace main_texts;
    if (conversion.disk_full)
        return kReasonDiskFull;
    if (!Folder_Exists(output_folder))
        return kReasonFolderGone;
    if (!NameTaken(file.input_path))
        return kReasonInputGone;
    if (const int error = FolderWriteError(output_folder); error == EACCES || error == EPERM || error == EROFS)
        return kReasonFolderReadOnly;
    if (conversion.failure == ffmpeg_failure::signal)
        return QString(kReasonSignal).arg(conversion.signal);
    if (conversion.failure == ffmpeg_failure::no_converter)
        return kReasonConverterMissing;
    if (conversion.failure == ffmpeg_failure::check_timeout)
        return kReasonCheckTimeout;
    // The converter may have complained of the damage too: what it means
    // for the output comes first.
    if (conversion.failure == ffmpeg_failure::nothing_read) {
        if (conversion.empty_video && !conversion.empty_audio)
            return kReasonNoPictureRead;
        if (conversion.empty_audio && !conversion.empty_video)
            return kReasonNoSoundRead;
        return kReasonNothingRead;
    }
    if (!conversion.error_line.empty())
        return ConverterReason(conversion.error_line);
    switch (conversion.failure) {
    case ffmpeg_failure::exit_status: return QString(kReasonExitStatus).arg(conversion.exit_code);
    case ffmpeg_failure::no_output: return kReasonNoOutput;
    case ffmpeg_failure::unreadable_output: return kReasonUnreadableOutput;
    case ffmpeg_failure::missing_stream: return kReasonMissingStream;
    case ffmpeg_failure::wrong_length: return kReasonWrongLength;
    default: return kReasonUnknown;
    }
}

file_outcome FinishFile(file_rec& file, const ffmpeg_outcome& conversion, int32_t abort_request, int32_t policy,
                        const std::string& output_folder, const batch_names* names)
{
    file_outcome outcome;
    file.fail_reason.clear();
    file.unchecked = false;
    if (conversion.ok()) {
        const move_outcome moved = MoveIntoPlace(file.temp_path, file.output_path, policy, names);
        switch (moved.result) {
        case move_result::moved:
            file.status = FILE_CONVERTED;
            file.unchecked = conversion.unchecked;
            outcome.converted = true;
            break;
        case move_result::taken:
            // The skip policy keeps what another program put there meanwhile.
            DeleteTemp(file);
            file.status = FILE_SKIPPED;
            file.output_path.clear();
            break;
        case move_result::failed:
            // The temporary file holds the only copy of the result: it stays.
            FailFile(file, QString(main_texts::kReasonNotRenamed).arg(Q(file.temp_path), ErrnoText(moved.error)));
            outcome.listed = true;
            break;
        }
        return outcome;
    }
    DeleteTemp(file);
    file.output_path.clear();
    if (abort_request == 0) {
        FailFile(file, FailureReason(conversion, file, output_folder));
        outcome.listed = true;
        outcome.disk_full = conversion.disk_full;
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
