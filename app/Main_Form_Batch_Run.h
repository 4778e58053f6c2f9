// A batch of conversions as it runs, apart from the window: the names it
// leaves alone, the file whose output is read back while the next file
// converts, and the files that failed. The window runs each file's
// converter; the batch names the output first, and afterwards reads it
// back, renames or deletes it and ends the files in the order they were
// converted.
#pragma once

#include "Main_Form_Batch_Rules.h"
#include "Main_Form_List_Rows.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class batch_run {
public:
    // Serves the window while the batch waits.
    using pump_func = std::function<void()>;
    // The stop (1) or exit (2) asked for so far, 0 for none.
    using abort_func = std::function<int32_t()>;

    // How long a stop or an exit lets a read-back under way go on before it
    // ends it: enough for any that is not stuck.
    static constexpr int kStopGraceMs = 1000;

    // The files of `files` converted into `folder` (ending in "/") under the
    // naming `policy`.
    batch_run(const file_list& files, std::string folder, int32_t policy, pump_func pump, abort_func abort);
    // A read-back still under way ends, and its file counts as interrupted.
    ~batch_run();
    batch_run(const batch_run&) = delete;
    batch_run& operator=(const batch_run&) = delete;

    // Told of a row whose file changed while the batch read back or waited.
    std::function<void(int32_t row)> on_row_changed;

    // The file at `row` is next. It shows as converting at once, or, while
    // the file before it is read back, once that one has ended. Then its
    // output is named and its temporary file made (PlanFile); a failure is
    // listed after the files before it.
    file_plan Plan(int32_t row, file_rec& file, const std::string& ext);
    // The file cannot be converted, for `reason`; listed after the files
    // before it.
    void Fail(file_rec& file, const QString& reason);
    // Its converter ended with `conversion` (`video_on` and `audio_on` as
    // the job had them), `abort_request` having been asked meanwhile. The
    // file before it ends first. A conversion that went well is read back
    // while the next file converts; any other ends now.
    void Converted(int32_t row, file_rec& file, const ffmpeg_outcome& conversion, bool video_on, bool audio_on,
                   int32_t abort_request);
    // Ends the file being read back once its verdict is in; at once
    // otherwise. For the window's pumps while the next file converts.
    void Poll();
    // Waits for the file being read back, serving the window. A stop or exit
    // asked meanwhile ends a read-back that goes on past kStopGraceMs: its
    // file is then interrupted.
    void Finish();

    const std::vector<failed_file>& Failed() const { return failed_; }
    // The files converted and kept without their read-back.
    const std::vector<failed_file>& Unchecked() const { return unchecked_; }
    int32_t ConvertedCount() const { return converted_; }
    // A file failed for want of space: every later one would too.
    bool DiskFull() const { return disk_full_; }
    // The converter could not be started to read an output back.
    bool ConverterMissing() const { return converter_missing_; }

private:
    struct reading {
        int32_t row = 0;
        file_rec* file = nullptr;
        std::unique_ptr<ffmpeg_output_check> check;
    };

    void EndReading();
    void End(file_rec& file, const ffmpeg_outcome& conversion, int32_t abort_request);
    void Changed(int32_t row) const;

    std::string folder_;
    int32_t policy_;
    pump_func pump_;
    abort_func abort_;
    batch_names names_;
    std::unique_ptr<reading> reading_;
    // The file planned while another was read back: it shows as converting
    // once that one has ended.
    int32_t waiting_row_ = -1;
    file_rec* waiting_ = nullptr;
    std::vector<failed_file> failed_;
    std::vector<failed_file> unchecked_;
    int32_t converted_ = 0;
    bool disk_full_ = false;
    bool converter_missing_ = false;
};
