// Number text under width codes, and the millisecond stopwatch.
#pragma once

#include <cstdint>
#include <string>

// Width code: below 100 a field of blanks of that width; 100..199 thousands
// groups with "," in a field of code - 100; 200 and above zero fill to
// code - 200 characters. At most 50 fill characters are ever added.
std::string IntToStrW(int64_t value, int32_t code);
std::string RealToStrW(int32_t code, int32_t decimals, double value);

// Fixed-point text with exactly `decimals` digits after a "." (none when 0).
// The value's shortest exact decimal form is rounded half away from zero, so
// 1.25 with one decimal is "1.3" and 29.97 with two is "29.97". Locale-free.
// A non-finite value gives the empty text.
std::string FixedToText(double value, int decimals);

// Round to the nearest integer, halves to even (the default rounding mode).
// A non-finite value gives 0 and a value beyond the 64-bit range saturates,
// so no real ever reaches an undefined integer conversion.
int64_t RoundHalfEven(long double value);

struct timer_rec {
    double seconds = 0;       // last result of TimerElapsed
    int64_t milliseconds = 0; // last elapsed tick count
    int64_t start = 0;        // tick count read by TimerStart (0 .. 2^32 - 1)
    int32_t reserved = 0;     // cleared by TimerStart, read by nothing
    int64_t offset = 0;       // milliseconds subtracted by TimerElapsed
};

void TimerStart(timer_rec& timer);
double TimerElapsed(timer_rec& timer);

// The 32-bit millisecond tick counter (wraps after about 49.7 days). Tests
// replace the source to drive the stopwatch without sleeping; nullptr
// restores the system clock.
using tick_source_func = uint32_t (*)();
uint32_t TickCount();
void SetTickSource(tick_source_func source);
