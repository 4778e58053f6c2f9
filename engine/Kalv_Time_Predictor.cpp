/*
 * Estimates the time left in a conversion from a moving window of recent progress steps. Each
 * change in position or elapsed time is stored as a pair of deltas in a ring buffer, and running
 * sums over that buffer are kept. The remaining time is the window's seconds per unit of position
 * multiplied by the part of the total still to come. Start resets the window and the timer, and
 * SetTotal sets the length that positions count toward.
 */
#include "Kalv_Time_Predictor.h"

#include "string_utils.h"

#include <algorithm>
#include <cmath>

time_predictor::time_predictor()
{
    SetWindowSize(50);
}

void time_predictor::SetWindowSize(int32_t size)
{
    // Resizing the buffers would leave the running sums stale, so the window is cleared as well.
    window_ = std::clamp(size, 5, 1000);
    pos_deltas_.resize(static_cast<size_t>(window_));
    time_deltas_.resize(static_cast<size_t>(window_));
    ResetWindow();
}

void time_predictor::ResetWindow()
{
    std::fill(pos_deltas_.begin(), pos_deltas_.end(), 0.0);
    std::fill(time_deltas_.begin(), time_deltas_.end(), 0.0);
    ring_index_ = 0;
    sum_pos_ = 0;
    sum_time_ = 0;
}

void time_predictor::SetTotal(double seconds)
{
    total_ = seconds < 0 ? 0 : seconds;
}

void time_predictor::Start()
{
    ResetWindow();
    updates_ = 0;
    last_pos_ = 0;
    last_time_ = 0;
    TimerStart(timer_);
}

double time_predictor::GetElapsed()
{
    return TimerElapsed(timer_);
}

double time_predictor::GetRemainingTime(double position, double elapsed)
{
    try {
        if (!(total_ > 0))
            return 0;
        const double dp = position - last_pos_;
        const double dt = elapsed - last_time_;
        // A call with both position and time unchanged leaves all state as it was.
        if (dp > 0 || dt > 0) {
            // The first two changes only set the baseline; the first of them is measured from the
            // zeros that Start sets.
            if (updates_ >= 2) {
                const size_t i = static_cast<size_t>(ring_index_);
                // The delta being overwritten leaves the sums and the new one enters; slots start
                // at zero, so the first pass only adds.
                sum_pos_ = sum_pos_ - pos_deltas_[i] + dp;
                sum_time_ = sum_time_ - time_deltas_[i] + dt;
                pos_deltas_[i] = dp;
                time_deltas_[i] = dt;
                if (++ring_index_ >= window_)
                    ring_index_ = 0;
            }
            ++updates_;
            last_pos_ = position;
            last_time_ = elapsed;
        }
        if (updates_ >= 3 && sum_pos_ > 0) {
            // Window sums of 20 s over 10 s of position, with total 100 and position 40, give 2 ×
            // 60 = 120 s.
            const double estimate = sum_time_ / sum_pos_ * (total_ - position);
            return std::isfinite(estimate) && estimate > 0 ? estimate : 0;
        }
    } catch (...) {
        // Any exception makes the estimate 0.
        ReportException(false, "time_predictor.GetRemainingTime", "kalv_time_predictor", "196");
    }
    return 0;
}

double time_predictor::GetRemaining(double position)
{
    return GetRemainingTime(position, GetElapsed());
}

double time_predictor::GetRemainingRounded(double position)
{
    return RoundForDisplay(GetRemaining(position));
}

double time_predictor::RoundForDisplay(double seconds)
{
    // For example, 3700 s rounds to a step of 60, 700 s to a step of 10, 75 s to a step of 5, and
    // 0.5 s or less shows as 0.
    if (seconds > 3600)
        return RoundToStep(seconds, 60);
    if (seconds > 600)
        return RoundToStep(seconds, 10);
    if (seconds > 60)
        return RoundToStep(seconds, 5);
    if (seconds > 0.5)
        return static_cast<double>(RoundHalfEven(seconds));
    return 0;
}
