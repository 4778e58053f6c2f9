/*
 * Turns one converter progress report into the batch's position, percentage, estimated output size
 * and possibly corrected file duration, and builds the title, time and size texts from those
 * numbers. All inputs, including elapsed time and the random cap offset, arrive as arguments, so
 * each function depends only on them. EndOfBatch picks the final state and status, and that state
 * then drives AskPowerOff and PlanBatchResult. FinishLengthCorrection takes the flag that
 * ClipRunsToEnd gives.
 */
#include "Main_Form_Progress_Rules.h"

#include "Ffmpeg_Converter.h"
#include "Main_Form_Texts.h"
#include "string_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// trunc(clip × size / seconds) kB in bytes; 0 when nothing can be said,
// saturated far beyond any real file.
int64_t EstimatedBytes(double clip_length, int64_t size_kB, double seconds)
{
    // The negated comparison also rejects a NaN `seconds`, not just zero or negative ones.
    if (!(seconds > 0) || size_kB <= 0)
        return 0;
    // Projects the kB written so far over the whole clip: clip 100 s, 500 kB at 25 s gives
    // trunc(100 × 500 / 25) = 2000 kB, returned as 2,048,000 bytes.
    const long double kb = std::trunc(static_cast<long double>(clip_length) * size_kB / seconds);
    if (!std::isfinite(static_cast<double>(kb)) || kb <= 0)
        return 0;
    // The division happens in int64 before widening, so multiplying back by 1024 cannot overflow.
    constexpr long double max_kb = std::numeric_limits<int64_t>::max() / 1024;
    return kb >= max_kb ? static_cast<int64_t>(max_kb) * 1024 : static_cast<int64_t>(kb) * 1024;
}

} // namespace

progress_values ConvertProgress(const progress_input& in)
{
    progress_values out;
    // A converter passes a clip's end by a little (audio padding): only a
    // clear overrun means that the probe's length was wrong.
    out.valid = in.seconds <= in.clip_length + Ffmpeg_LengthTolerance(in.clip_length);
    out.duration = in.duration;
    if (!out.valid && in.runs_to_end)
        out.duration = std::max(in.duration, in.seconds + in.trim_start);
    out.position = in.length_done + in.seconds;
    // Done lengths 60 s plus 30 s into the clip, over a 180 s total, give position 90 and 50 %. An
    // empty total counts as complete.
    out.percent = in.total_length > 0 ? 100 * out.position / in.total_length : 100;
    if (!out.valid)
        out.percent = std::min(out.percent, 95.0 + std::clamp(in.random, 0, 2));
    out.bytes = EstimatedBytes(in.clip_length, in.size_kB, in.seconds);
    return out;
}

bool ClipRunsToEnd(const file_rec& file)
{
    // Compares within a millionth of a second rather than testing exact double equality.
    return std::fabs(file.trim_end - file.duration) <= 1e-6;
}

void FinishLengthCorrection(file_rec& file, bool runs_to_end)
{
    if (runs_to_end)
        file.trim_end = file.duration;
}

double LimitPercent(double percent)
{
    // std::clamp would pass a NaN through unchanged.
    if (std::isnan(percent))
        return 0;
    return std::clamp(percent, 0.0, 100.0);
}

QString ProgressTitle(double percent)
{
    return "(" + QString::fromStdString(RealToText(LimitPercent(percent), 0, false)) + "%) " + main_texts::kTitle;
}

QString TimeText(double seconds)
{
    return seconds > 0.5 ? QString::fromStdString(DurationToText(seconds)) : QString();
}

QString ElapsedAtEndText(double seconds)
{
    return QString::fromStdString(DurationToText(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0));
}

QString EstimatedSizeText(int64_t bytes)
{
    if (bytes <= 0)
        return {};
    return QString::fromStdString(SizeToText(bytes)) + main_texts::kEstimatedSizeSuffix;
}

batch_end EndOfBatch(int32_t abort_request, double percent, bool broken_off, bool files_left, bool failures,
                     bool unchecked)
{
    batch_end end;
    // An error always interrupts. A stop or exit request does so only while files remain.
    if (broken_off || ((abort_request == 1 || abort_request == 2) && files_left)) {
        end.state = BATCH_INTERRUPTED;
        end.percent = percent;
        end.last_status = main_texts::kConversionInterrupted;
    } else {
        end.state = BATCH_FINISHED;
        end.percent = 100;
        // A batch whose files failed did not end as the user wanted; one
        // that kept files without their check never says all went well.
        end.last_status = failures    ? main_texts::kConversionFinishedWithErrors
                          : unchecked ? main_texts::kConversionFinishedUnchecked
                                      : main_texts::kConversionFinished;
    }
    return end;
}

bool AskPowerOff(bool shut_down_ticked, int32_t state)
{
    return shut_down_ticked && state == BATCH_FINISHED;
}

batch_result PlanBatchResult(int32_t files_done, int32_t state, double elapsed, bool play_sound_setting,
                             bool auto_explore_setting, bool any_converted, const QString& explore_hint,
                             const QString& play_hint)
{
    batch_result result;
    result.highlight = files_done > 0;
    if (result.highlight) {
        const std::string explore = explore_hint.toStdString();
        const std::string play = play_hint.toStdString();
        result.hint = QString::fromStdString(FormatSafe(main_texts::kResultDone, {explore, play}));
    } else {
        result.hint = main_texts::kResultNothing;
    }
    // The sound plays only for a finished batch longer than 30 seconds.
    result.play_sound = state == BATCH_FINISHED && elapsed > 30 && play_sound_setting;
    result.explore = any_converted && auto_explore_setting;
    return result;
}
