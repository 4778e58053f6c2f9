// The rules of a conversion batch that need no window: which profile starts
// selected, which files are queued, the output and temporary names under the
// naming policy, the Auto values taken from the input, the conversion job of
// one file, and what happens to a file when its conversion ends.
#pragma once

#include "Ffmpeg_Converter.h"
#include "Input_File_List.h"
#include "Output_Profile_List.h"
#include "os_utils.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

// A clip shorter than this is not converted: a zero duration would make the
// converter run to the end of the file.
inline constexpr double kMinClipLength = 0.01;

// The profile selected at start-up: the last used one (its id, and its
// description when that still exists), else the first "Standard Video"
// profile; -1 when there is none.
int32_t FindStartProfile(const profile_list& profiles, int32_t last_id, const std::string& last_desc);

// Status 1 (queued), no output path and no temporary file for every file
// that is to be converted: all of them with `reconvert`, else all but the
// converted ones.
void QueueFiles(file_list& files, bool reconvert);
int32_t CountQueued(const file_list& files);
bool AnyConverted(const file_list& files);
// Whether a file of the batch was left unconverted by a stop: interrupted,
// or still queued.
bool AnyLeftByStop(const file_list& files);
// The sum of the clip lengths of the queued files.
double QueuedLength(const file_list& files);

// How a file name is compared: byte for byte, or with letter case ignored
// as a folder on FAT, exFAT or SMB compares it (letters beyond ASCII too).
enum class name_case { exact, ignored };

// The names a batch leaves alone: the files of its input list, and the
// outputs it has named (written, or being written or read back). Paths are
// compared as files (a link to an input is that input); with
// name_case::ignored, a path of the same folder whose name differs only in
// letter case is the same path too.
class batch_names {
public:
    // The files of the list as they are now.
    void AddInputs(const file_list& files);
    void Reserve(const std::string& output);
    void Release(const std::string& output);
    bool IsInput(const std::string& path, name_case spelling = name_case::exact) const;
    bool IsReserved(const std::string& path, name_case spelling = name_case::exact) const;

private:
    std::vector<std::string> input_paths_;
    std::vector<std::pair<uint64_t, uint64_t>> input_ids_; // device, inode
    std::vector<std::string> outputs_;
};

// The output path of `input_path` in `output_folder` (ending in "/") with
// the extension `ext`, under the naming policy, when anything (a file, a
// folder, a dangling link) exists under the plain name, or `names` has it
// reserved: 0 rename gives a free name ("a_2.mp4"); 1 overwrite keeps the
// name, but never for the input itself (or a link to it), a folder, a file
// of the batch's input list or an output of the batch, in any letter case,
// which get a free name too; 2 skip gives the empty text. A free name is one
// that nothing exists under and `names` has not reserved.
std::string MakeOutputName(const std::string& output_folder, const std::string& input_path, const std::string& ext,
                           int32_t policy, const batch_names* names = nullptr);
// The temporary output's name of this process in `output_folder`:
// "_zrv.tmp" with this computer's and this boot's tags (Process_HostTag) and
// the process id before the extension ("_zrv.1f0c9a2e.7d3b0c44.4711.tmp"),
// so that a file left by a program that was killed, or by a boot that ended
// in a crash, can be told from the files of a program that still runs, also
// when other computers write into the same folder.
std::string TempFileName(const std::string& output_folder);
// Creates the temporary output in `output_folder` as a new empty file, under
// the first free name of TempFileName, "_zrv.1f0c9a2e.7d3b0c44.4711_2.tmp",
// ...: a name that exists, also one that another window or program took a
// moment ago, is never used. 0 with `path` set, or the error number of the
// failure.
int CreateTempFile(const std::string& output_folder, std::string& path);
// Whether the process with this id runs.
using process_check_func = std::function<bool(int64_t pid)>;
// Deletes the temporary outputs in `output_folder` that a copy of this
// program left when it was killed, or when this computer went down: only
// files named as TempFileName names them (or as earlier versions did), with
// this computer's tag, and either this boot's tag and a process that
// `process_runs` says no longer runs, or an earlier boot's tag and no change
// since this boot began. A file of another computer, of a name without a
// tag, or of an earlier boot when this computer's machine id or boot is not
// known, is never deleted: it cannot be proven dead. The number deleted.
int32_t RemoveStaleTempFiles(const std::string& output_folder,
                             const process_check_func& process_runs = Process_Exists);
// 0 when a file can be created in `folder`, else the error number.
int FolderWriteError(const std::string& folder);

// Auto size and frame rate of a video profile taken from the input (its
// shown size): a missing side follows the input's proportions, a fixed size
// is fitted for resize modes 2 (never enlarged) and 3; a size that follows
// the input's shape is shrunk as a whole into the format's and codec's
// largest size, then the codec limits apply. An input without a known size
// or rate leaves the value Auto; a guessed rate above the format's highest
// gives way to the file's measured average.
void ResolveAutoVideo(const media_info& input, profile_rec& profile);
// Auto sample rate and channel count taken from the input.
void ResolveAutoAudio(const media_info& input, profile_rec& profile);

// Whether the file's clip is too short to be converted.
bool ClipTooShort(const file_rec& file);
// Why the profile can take nothing of the file (an audio format for a file
// without audio), or the empty text when it can take something.
QString NothingToConvert(const file_rec& file, const profile_rec& profile);

// Fills a new job for `file` from a copy of the chosen profile: input,
// output into `temp_path`, the format, the trim times and the volume. Video
// is switched off when the profile has none or the input has no video that
// can be decoded (a cover picture is none), and audio likewise; the Auto
// values are resolved only for a stream that stays on. An input that is not
// 8-bit 4:2:0 gets the pixel format its output codec needs; a high-dynamic-
// range one is tone-mapped; an interlaced one is deinterlaced; a fixed frame
// that cannot mark the picture's shape gets it with bars; of a capture
// holding several programs, the picture and the sound of the program the
// list shows are taken, and for the sound alone the program of the sound
// it shows (which may be another, where the picture's program has none).
void FillJob(ffmpeg_handle job, const file_rec& file, profile_rec profile, const std::string& temp_path,
             ffmpeg_progress_func on_progress);

// The status line while a file converts: the format's caption and the
// naming policy.
QString CurrentFileStatusText(const profile_rec& profile, int32_t policy);
// The warning for a destination folder that cannot be created, or (with
// `exists`) one that exists but in which no file can be created.
QString OutputFolderWarning(const std::string& folder, bool exists = false);

// Marks the file failed (status 6, no output path) with its reason.
void FailFile(file_rec& file, const QString& reason);

// What becomes of a queued file before its converter runs.
enum class file_plan {
    convert, // output and temporary paths are set, the temporary file made; status stays
    skip,    // status 4: the output exists and the policy is skip
    failed,  // status 6 with its reason, no output path; listed among the failures
};

// Checks the clip length and the input, then names the output under the
// policy and creates the temporary file. `disk_full` is set when that
// failed for want of space.
file_plan PlanFile(file_rec& file, const std::string& output_folder, const std::string& ext, int32_t policy,
                   bool* disk_full = nullptr, const batch_names* names = nullptr);

struct file_outcome {
    bool converted = false; // status 3: counts as done
    bool listed = false;    // goes into "Error converting the following files:"
    bool disk_full = false; // failed for want of space: later files would too
};

// Why a conversion of `file` into `output_folder` failed, for the user: what
// the folder, the input and the converter's report tell.
QString FailureReason(const ffmpeg_outcome& conversion, const file_rec& file, const std::string& output_folder);

// Ends the conversion of `file`: a converted file's temporary output is
// renamed to its output path. The overwrite policy replaces a file there
// (never a folder); a name taken meanwhile gets the next free name under the
// rename policy and makes the file skipped under the skip policy. A failed
// or stopped conversion's temporary file is deleted, and a failed one is
// listed with its reason. A failed rename clears the output path, keeps the
// temporary file with its data and lists the file. `abort_request` is 0
// none, 1 stop, 2 exit.
file_outcome FinishFile(file_rec& file, const ffmpeg_outcome& conversion, int32_t abort_request, int32_t policy,
                        const std::string& output_folder, const batch_names* names = nullptr);
// An error that ended the batch while `file` was converting: status 6, its
// temporary output deleted, no output path.
void FailFileAfterError(file_rec& file);
