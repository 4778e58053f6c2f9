// The input files the user added: paths, what the probe found, trim times,
// volume and status, in the order the user sees, with a selection flag each.
#pragma once

#include "Ffmpeg_Converter.h"

#include <cstdint>
#include <string>
#include <vector>

enum file_status : int32_t {
    FILE_ADDING = 0,
    FILE_QUEUED = 1,
    FILE_CONVERTING = 2,
    FILE_CONVERTED = 3,
    FILE_SKIPPED = 4,
    FILE_INTERRUPTED = 5,
    FILE_ERROR = 6,
};

struct file_rec {
    std::string input_path;
    std::string output_path;
    std::string cmd_path; // what the probe and the conversion job get
    std::string temp_path;
    int32_t audio_only = 0;
    double duration = 0; // the longer of the streams, seconds
    int32_t status = FILE_ADDING;
    double trim_start = 0;
    double trim_end = 0;
    int32_t volume = 100; // percent
    media_info media;
    // Why its last conversion failed, for the user; empty otherwise.
    std::string fail_reason;
    // Converted, but its output could not be read back to check it.
    bool unchecked = false;

    double ClipLength() const;
    void SetStart(double seconds);
    void SetEnd(double seconds);
    void ReclampTrim();
    void SetVolume(int32_t percent);
};

class file_list {
public:
    file_list() = default;
    file_list(const file_list&) = delete;
    file_list& operator=(const file_list&) = delete;
    ~file_list();

    void Clear();
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // The caller guarantees 0 <= index < Count.
    file_rec* Item(int32_t index) const { return items_[static_cast<size_t>(index)]; }

    // Probes the file and adds it when the converter finds a usable video or
    // audio stream in it: the new index, or -1. Throws ffmpeg_not_found when
    // there is no converter to probe with.
    int32_t AddFile(const std::string& path);
    bool InsertFile(int32_t index, const std::string& path);
    // Adds a file that the caller probed (`media`: what Ffmpeg_Probe found)
    // when it holds a usable stream: the new index, or -1.
    int32_t AddProbed(const std::string& path, const media_info& media);
    bool InsertProbed(int32_t index, const std::string& path, const media_info& media);
    void DeleteRange(int32_t first, int32_t count);

    // One flag per file, always: flags are inserted and removed with their
    // files and move with them.
    bool GetSelected(int32_t index) const;
    void SetSelected(int32_t index, bool selected);
    void SwapSelected(int32_t a, int32_t b);
    void MoveSelectedUp();
    void MoveSelectedDown();
    double TotalDuration(bool trimmed) const;

private:
    void Swap(int32_t a, int32_t b);

    std::vector<file_rec*> items_; // tracked blocks, owned
    std::vector<bool> selected_;
};
