// The arithmetic and the texts of the progress display: what one progress
// report of the converter means for the batch, the window title, the time
// and size texts, how a batch ends and what its result shows. Clocks and
// chance come in as arguments.
#pragma once

#include "Input_File_List.h"

#include <QString>

#include <cstdint>

struct progress_input {
    double seconds = 0;       // the converter's position in the current clip, above 0
    int64_t size_kB = 0;      // what it has written so far
    double clip_length = 0;   // of the current file, as it was when the file began
    double trim_start = 0;    // of the current file
    double duration = 0;      // of the current file, as it is now
    bool runs_to_end = false; // the clip ran to the file's end when the file began
    double length_done = 0;   // clip lengths of the batch's files already processed
    double total_length = 0;  // clip lengths of all files of the batch
    int32_t random = 0;       // a whole number 0..2 chosen by the caller
};

struct progress_values {
    // The position lies within the clip (with 0.5 s or 2 % of it to
    // spare); otherwise the converter went past the length that the probe
    // reported.
    bool valid = false;
    double position = 0; // seconds of the batch done, for the time predictor
    double percent = 0;  // of the batch; while invalid at most 95..97
    int64_t bytes = 0;   // estimated final size of the current output
    // The file's duration after this report: moved to the reported end only
    // when its clip runs to the file's end.
    double duration = 0;
};

progress_values ConvertProgress(const progress_input& in);

// Whether the file's clip runs to the end of the file, so that a longer file
// than the probe said may move the end with it.
bool ClipRunsToEnd(const file_rec& file);
// After the file's conversion: the end of a clip that ran to the file's end
// moves to the (corrected) duration.
void FinishLengthCorrection(file_rec& file, bool runs_to_end);

// The percentage limited to 0..100 (a value that is no number gives 0).
double LimitPercent(double percent);
// "(43%) Zoravi".
QString ProgressTitle(double percent);
// The duration text for more than half a second, else the empty text.
QString TimeText(double seconds);
// The batch's time once it has ended: shown however short ("0.02 sec"),
// so that a batch that had nothing to convert still tells it ran.
QString ElapsedAtEndText(double seconds);
// "3.9 MB     (estimated final size of the current file)", or the empty text
// for no size.
QString EstimatedSizeText(int64_t bytes);

enum batch_state : int32_t {
    BATCH_INITIALISING = 0,
    BATCH_RUNNING = 1,
    BATCH_INTERRUPTED = 2,
    BATCH_FINISHED = 4,
};

struct batch_end {
    int32_t state = BATCH_FINISHED;
    double percent = 100; // the final percentage
    QString last_status;  // "Conversion finished", "Conversion interrupted", ...
};

// How a batch ended: interrupted when a stop or exit request (1, 2) left
// files unconverted (`files_left`: interrupted or still queued), or when an
// error broke it off; else finished at 100 %, with errors when files failed,
// or else told so when a converted file could not be checked (`unchecked`).
// The rows tell, not the percentage: a stop during the last file's read-back
// interrupts it at 100 %, and one that keeps it leaves nothing undone.
batch_end EndOfBatch(int32_t abort_request, double percent, bool broken_off, bool files_left, bool failures = false,
                     bool unchecked = false);

// Whether to ask for the power-off: the box is ticked and the batch finished.
bool AskPowerOff(bool shut_down_ticked, int32_t state);

struct batch_result {
    bool highlight = false; // the output buttons are marked
    QString hint;           // the result hint beside the output buttons
    bool play_sound = false;
    bool explore = false; // show the output in the file manager
};

// The result of a batch: `explore_hint` and `play_hint` are the hints of
// the two output buttons; `any_converted` whether some file of the whole
// list is converted; `elapsed` the batch's seconds.
batch_result PlanBatchResult(int32_t files_done, int32_t state, double elapsed, bool play_sound_setting,
                             bool auto_explore_setting, bool any_converted, const QString& explore_hint,
                             const QString& play_hint);
