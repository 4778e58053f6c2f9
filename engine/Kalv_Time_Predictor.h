// Estimates how long a batch still needs from the recent speed of progress.
#pragma once

#include "Basic.h"

#include <cstdint>
#include <vector>

class time_predictor {
public:
    time_predictor();

    void SetWindowSize(int32_t size);
    void ResetWindow();
    void SetTotal(double seconds);
    void Start();
    double GetElapsed();
    // Takes a new sample (media seconds done, wall seconds elapsed) and
    // returns the estimated remaining wall seconds; 0 while unknown.
    double GetRemainingTime(double position, double elapsed);
    double GetRemaining(double position);
    double GetRemainingRounded(double position);
    static double RoundForDisplay(double seconds);

    double Total() const { return total_; }
    int32_t WindowSize() const { return window_; }

private:
    double total_ = 0;
    int32_t window_ = 0;
    std::vector<double> pos_deltas_;
    std::vector<double> time_deltas_;
    int32_t ring_index_ = 0;
    int32_t updates_ = 0;
    double sum_pos_ = 0;
    double sum_time_ = 0;
    double last_pos_ = 0;
    timer_rec timer_;
    double last_time_ = 0;
};
