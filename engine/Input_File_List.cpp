/*
 * Keeps the user's input files as separately allocated records, each with a selection flag stored
 * at the same index in a parallel vector. Files enter either by probing with the converter
 * (InsertFile) or with media info the caller already probed (InsertProbed). Either way, a new
 * record starts queued, with volume 100 and a trim that covers its whole duration. The trim
 * setters clamp the start into [0, duration] and the end into [start, duration], so the start has
 * to be set first. Deletion frees records from the last one in a range back to the first.
 */
#include "Input_File_List.h"

#include "Basic.h"
#include "os_utils.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int32_t kFileItemTag = 114;
const char* const kFileItemComment = "input_file_list.FileItemAlloc.result";

// Above the upper bound first, else below the lower; a value that is no
// number counts as the lower bound.
double Limit(double value, double lo, double hi)
{
    // NaN fails every comparison, so it has to be caught before the bound checks or it would pass
    // through unchanged; Limit(NaN, 0, 10) gives 0.
    if (std::isnan(value))
        return lo;
    if (value > hi)
        return hi;
    if (value < lo)
        return lo;
    return value;
}

file_rec* FileItemAlloc()
{
    file_rec* rec = nullptr;
    MemNew(rec, kFileItemTag, kFileItemComment);
    return rec;
}

void FileItemFree(file_rec*& rec)
{
    MemDelete(rec);
}

} // namespace

double file_rec::ClipLength() const
{
    // A span whose end lies before its start counts as zero: start 12, end 10 gives 0.
    const double length = trim_end - trim_start;
    return length > 0 ? length : 0;
}

void file_rec::SetStart(double seconds)
{
    trim_start = Limit(seconds, 0, duration);
}

void file_rec::SetEnd(double seconds)
{
    // The lower bound is the current start, so with duration 30 and start 20, SetEnd(10) gives 20,
    // a clip of zero length.
    trim_end = Limit(seconds, trim_start, duration);
}

void file_rec::ReclampTrim()
{
    // The start goes first because the end's lower bound reads trim_start: if the duration shrinks
    // to 40 with a trim of 50..55, the start becomes 40 and then the end becomes 40.
    SetStart(trim_start);
    SetEnd(trim_end);
}

void file_rec::SetVolume(int32_t percent)
{
    // For example, 500 becomes 400 and -5 becomes 0.
    volume = std::clamp(percent, 0, 400);
}

file_list::~file_list()
{
    Clear();
}

void file_list::Clear()
{
    DeleteRange(0, Count());
}

int32_t file_list::AddFile(const std::string& path)
{
    const int32_t index = Count();
    // Count() is a valid insertion point and means append; the result is the index where the file
    // landed.
    return InsertFile(index, path) ? index : -1;
}

bool file_list::InsertFile(int32_t index, const std::string& path)
{
    if (index < 0 || index > Count())
        return false;
    media_info media;
    try {
        // The probe gets the command-line form of the path, the same form later stored in
        // cmd_path.
        if (!Ffmpeg_Probe(Path_ForCmdLine(path), media))
            return false;
    } catch (const ffmpeg_not_found&) {
        // Not the file's fault: the caller tells the user once.
        throw;
    } catch (...) {
        // A converter that cannot be started adds nothing, like an
        // unreadable file.
        return false;
    }
    return InsertProbed(index, path, media);
}

int32_t file_list::AddProbed(const std::string& path, const media_info& media)
{
    const int32_t index = Count();
    return InsertProbed(index, path, media) ? index : -1;
}

bool file_list::InsertProbed(int32_t index, const std::string& path, const media_info& m)
{
    // A file is accepted when at least one stream is both present and usable, so a file with
    // broken video but good audio still goes in.
    if (index < 0 || index > Count() || !((m.has_video && m.video_ok) || (m.has_audio && m.audio_ok)))
        return false;
    file_rec* rec = FileItemAlloc();
    if (!rec)
        return false;
    rec->media = m;
    rec->input_path = path;
    rec->cmd_path = Path_ForCmdLine(path);
    rec->output_path.clear();
    rec->temp_path.clear();
    rec->audio_only = m.has_video ? 0 : 1;
    // The longer of the two durations, so the initial trim selects the whole file.
    rec->duration = std::max(m.duration, m.audio_duration);
    rec->trim_start = 0;
    rec->trim_end = rec->duration;
    rec->volume = 100;
    // Record and flag are inserted at the same index so the two vectors stay aligned.
    items_.insert(items_.begin() + index, rec);
    selected_.insert(selected_.begin() + index, false);
    rec->status = FILE_QUEUED;
    return true;
}

void file_list::DeleteRange(int32_t first, int32_t count)
{
    first = std::max(first, 0);
    // The count is clipped to the end of the list: with Count 5, first 3 and count 10, last is 4;
    // a negative count deletes nothing.
    const int32_t last = std::min(first + std::max(count, 0), Count()) - 1;
    // Walking backwards means each erase shifts only indices that have already been visited.
    for (int32_t i = last; i >= first; --i) {
        FileItemFree(items_[static_cast<size_t>(i)]);
        items_.erase(items_.begin() + i);
        selected_.erase(selected_.begin() + i);
    }
}

bool file_list::GetSelected(int32_t index) const
{
    return index >= 0 && index < Count() && selected_[static_cast<size_t>(index)];
}

void file_list::SetSelected(int32_t index, bool selected)
{
    if (index >= 0 && index < Count())
        selected_[static_cast<size_t>(index)] = selected;
}

void file_list::SwapSelected(int32_t a, int32_t b)
{
    if (a >= 0 && a < Count() && b >= 0 && b < Count()) {
        const bool t = selected_[static_cast<size_t>(a)];
        selected_[static_cast<size_t>(a)] = selected_[static_cast<size_t>(b)];
        selected_[static_cast<size_t>(b)] = t;
    }
}

void file_list::Swap(int32_t a, int32_t b)
{
    // Both indices must be in range, because items_ is indexed without checks.
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
    SwapSelected(a, b);
}

void file_list::MoveSelectedUp()
{
    // If the first file is selected, nothing moves, so the selected files keep their spacing. With
    // files 2 and 3 selected, i=2 swaps with 1 and then i=3 swaps with 2, leaving files 1 and 2
    // selected.
    if (Count() == 0 || GetSelected(0))
        return;
    for (int32_t i = 1; i < Count(); ++i)
        if (GetSelected(i))
            Swap(i, i - 1);
}

void file_list::MoveSelectedDown()
{
    // Mirrors MoveSelectedUp, walking from the bottom so that adjacent selected files move down
    // together.
    if (Count() == 0 || GetSelected(Count() - 1))
        return;
    for (int32_t i = Count() - 2; i >= 0; --i)
        if (GetSelected(i))
            Swap(i, i + 1);
}

double file_list::TotalDuration(bool trimmed) const
{
    double total = 0;
    for (const file_rec* rec : items_)
        total += trimmed ? rec->ClipLength() : rec->duration;
    return total;
}
