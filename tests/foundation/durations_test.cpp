/*
 * Checks the three time-text helpers. DurationToText writes seconds as a duration in words and
 * units, and SecondsToClock formats seconds in a numbered clock style. ClockToSeconds reads clock
 * text back and returns the given default for anything it cannot read. The tables pin exact
 * outputs, including rounding, limits and invalid input, and the last test checks that both
 * directions agree.
 */
#include "string_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DurationToText, Examples)
{
    // Under one second two decimals are kept, cut and not rounded, so 0.999 gives 0.99, and
    // negative input shows as 0.00 sec. Minutes are rounded before being split into hours: 3690 s
    // is 61.5 min, which rounds to 62 and gives 1 h, 2 min. 3599.6 reaches a full hour but still
    // shows seconds.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0.00 sec"},
        {0.5, "0.50 sec"},
        {0.999, "0.99 sec"},
        {1, "1 sec"},
        {45, "45 sec"},
        {60.5, "1 min, 0 sec"},
        {75.4, "1 min, 15 sec"},
        {3599.6, "1 h, 0 min, 0 sec"},
        {3600, "1 h, 0 min"},
        {5400, "1 h, 30 min"},
        {3690, "1 h, 2 min"},
        {3630, "1 h, 0 min"},
        {86400, "1 d, 0 h, 0 min"},
        {90061, "1 d, 1 h, 1 min"},
        // Minutes are rounded before the split: never "60 min".
        {7170, "2 h, 0 min"},
        {86399, "1 d, 0 h, 0 min"},
        {-5, "0.00 sec"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationToText(c.seconds), c.text) << c.seconds;
    // NaN and infinity give empty text.
    EXPECT_EQ(DurationToText(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(DurationToText(std::numeric_limits<double>::infinity()), "");
}

TEST(SecondsToClock, Modes)
{
    // Mode 1 is h:m:s rounded to whole seconds, with hours allowed past 99. Mode 0 shows hours and
    // minutes only, so 119 s gives 00:01. Mode 2 adds milliseconds rounded to three places, and
    // mode 3 is whole seconds, cut. Mode 5 gives up to three decimals without trailing zeros and
    // mode 6 gives six decimals. Modes 7 and -1 give empty text.
    const struct {
        int mode;
        double seconds;
        const char* text;
    } cases[] = {
        {1, 3599.5, "01:00:00"},
        {1, 3723.4, "01:02:03"},
        {1, 360000, "100:00:00"},
        {0, 119, "00:01"},
        {0, 3723, "01:02"},
        {2, 1.2346, "00:00:01.235"},
        {2, 3723.5, "01:02:03.500"},
        {3, 59.9, "59"},
        {4, 1.0, "1"},
        {4, 1.01, "1.1"},
        {4, 62.5, "62.5"},
        {5, 1.234, "1.234"},
        {5, 1.2346, "1.235"},
        {5, 2, "2"},
        {6, 0.1234567, "0.123457"},
        {7, 5, ""},
        {-1, 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecondsToClock(c.mode, c.seconds), c.text) << c.mode << " " << c.seconds;
    EXPECT_EQ(SecondsToClock(1, std::numeric_limits<double>::quiet_NaN()), "");
}

TEST(ClockToSeconds, Reading)
{
    // One to three colon-separated fields are read, with blanks around them, and a fraction is
    // read only on the last field. Empty fields, a leading point, four fields, letters, a minus
    // inside a clock or fields too large all return the default -7.
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"01:02:03.5", 3723.5}, {"1:30", 90},     {"90", 90},       {"1.5", 1.5},     {"100:00:00", 360000},
        {"  00:10  ", 10},      {"-5", -5},       {"0:0:0", 0},     {"00:00:05.25", 5.25},
        // unreadable: the default
        {"", -7},               {"   ", -7},      {":30", -7},      {"1::5", -7},     {".5", -7},
        {"1:2:3:4", -7},        {"-1", -7},       {"1:-1", -7},     {"ab", -7},       {"1:30.x", -7},
        {"99999999999999999999:00", -7},          {"5000000000000000:00:00", -7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ClockToSeconds(c.text, -7), c.seconds) << '"' << c.text << '"';
}

TEST(ClockRoundTrip, TextToSecondsToText)
{
    // Mode 1 and mode 2 texts read back and are written again unchanged.
    for (const char* text : {"00:00:00", "00:00:59", "01:02:03", "23:59:59", "100:00:01"})
        EXPECT_EQ(SecondsToClock(1, ClockToSeconds(text, -1)), text);
    for (const char* text : {"00:00:01.235", "01:02:03.500", "00:10:00.001"})
        EXPECT_EQ(SecondsToClock(2, ClockToSeconds(text, -1)), text);
    // The other direction, from seconds to mode 2 text and back, is exact for these values, which
    // have at most three decimals.
    for (double s : {0.0, 1.5, 59.25, 3723.125, 86399.999})
        EXPECT_DOUBLE_EQ(ClockToSeconds(SecondsToClock(2, s), -1), s);
}

} // namespace
