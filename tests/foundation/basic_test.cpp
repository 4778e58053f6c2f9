/*
 * Tests the number-to-text and stopwatch routines of Basic.h. It covers integer and real
 * formatting with width codes and digit groups, fixed-decimal text and half-even rounding. It also
 * measures elapsed time from a tick source that the Stopwatch fixture swaps for a scripted
 * counter.
 */
#include "Basic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct IntCase {
    int64_t value;
    int32_t code;
    const char* text;
};

TEST(IntToStrW, WidthCodes)
{
    // The cases give these rules. A code below 100 pads with blanks to that width, so 5 with 3
    // gives "  5". 100 plus a width adds comma groups. 200 plus a width pads with zeros after the
    // sign, so -7 with 203 gives "-07". 12345 under width 3 keeps all five digits.
    const IntCase cases[] = {
        {5, 3, "  5"},           {12345, 3, "12345"},      {42, 0, "42"},        {-42, 0, "-42"},
        {1234, 100, "1,234"},    {123, 100, "123"},        {-123, 100, "-123"},  {-1234567, 100, "-1,234,567"},
        {1234567, 100, "1,234,567"}, {-123456, 100, "-123,456"}, {1234, 107, "  1,234"}, {0, 100, "0"},
        {7, 203, "007"},         {-7, 203, "-07"},         {1234, 202, "1234"},  {5, 202, "05"},
        {INT64_MIN, 0, "-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntToStrW(c.value, c.code), c.text) << c.value << " code " << c.code;
}

TEST(IntToStrW, FillStopsAtFiftyCharacters)
{
    // A width of 99 in each of the three code ranges gives 51 characters for the value 1, so the
    // requested fill is capped.
    EXPECT_EQ(IntToStrW(1, 99).size(), 51u);
    EXPECT_EQ(IntToStrW(1, 299).size(), 51u);
    EXPECT_EQ(IntToStrW(1, 199).size(), 51u);
}

struct RealCase {
    int32_t code;
    int32_t decimals;
    double value;
    const char* text;
};

TEST(RealToStrW, FieldAndGroups)
{
    // The field width counts the text before grouping, and the separators come on top. For 1234 in
    // width 10 that is six blanks plus "1234", and the comma then makes eleven characters.
    const RealCase cases[] = {
        {100, 0, 1000000, "1,000,000"},
        {8, 1, 2.5, "     2.5"},
        {100, 1, -1234.5, "-1,234.5"},
        {100, 2, 1234567.891, "1,234,567.89"},
        {0, 2, 25, "25.00"},
        {110, 0, 1234, "      1,234"}, // the groups make it longer than the field
        {100, 0, 999, "999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealToStrW(c.code, c.decimals, c.value), c.text) << c.value;
}

// Fixed decimals round the shortest exact decimal form half away from zero,
// so the text is what a person reading the value expects.
TEST(FixedToText, DecimalTextRule)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.25, 1, "1.3"},        {0.125, 2, "0.13"},     {29.97, 2, "29.97"},   {30000.0 / 1001.0, 2, "29.97"},
        {10.5, 2, "10.50"},      {25, 2, "25.00"},       {2.5, 0, "3"},         {3.5, 0, "4"},
        {-1.25, 1, "-1.3"},      {-0.001, 2, "0.00"},    {9.995, 2, "10.00"},   {9.994, 2, "9.99"},
        {0.1 + 0.2, 1, "0.3"},   {1e20, 0, "100000000000000000000"},            {5, 0, "5"},
        {0.5, 3, "0.500"},       {1e-7, 2, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedToText(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
    // NaN and infinity have no decimal form, so FixedToText returns empty text for them.
    EXPECT_EQ(FixedToText(std::numeric_limits<double>::quiet_NaN(), 2), "");
    EXPECT_EQ(FixedToText(std::numeric_limits<double>::infinity(), 2), "");
}

TEST(RoundHalfEven, HalvesGoToEvenAndNothingOverflows)
{
    // 1562.5 and 1563.5 both go to the even neighbour, and -2.5 goes to -2, not -3.
    EXPECT_EQ(RoundHalfEven(1562.5L), 1562);
    EXPECT_EQ(RoundHalfEven(1563.5L), 1564);
    EXPECT_EQ(RoundHalfEven(-2.5L), -2);
    // Values with no integer result map to 0. Values beyond the int64_t range clamp to its ends
    // instead of overflowing.
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::infinity()), 0);
    EXPECT_EQ(RoundHalfEven(1e30L), INT64_MAX);
    EXPECT_EQ(RoundHalfEven(-1e30L), INT64_MIN);
}

// The scripted tick count handed out by ScriptedTicks. Each test sets it before TimerStart and
// again before reading the elapsed time.
uint32_t g_ticks = 0;
uint32_t ScriptedTicks() { return g_ticks; }

class Stopwatch : public ::testing::Test {
protected:
    void SetUp() override { SetTickSource(ScriptedTicks); }
    // Passing nullptr drops the scripted source, so tests outside the fixture, such as
    // StopwatchClock, read real ticks.
    void TearDown() override { SetTickSource(nullptr); }
};

TEST_F(Stopwatch, MeasuresMilliseconds)
{
    timer_rec t;
    g_ticks = 1000;
    TimerStart(t);
    g_ticks = 3500;
    // 3500 - 1000 = 2500 ticks, taken as milliseconds, so TimerElapsed returns 2.5 seconds and
    // stores both forms in the record.
    EXPECT_DOUBLE_EQ(TimerElapsed(t), 2.5);
    EXPECT_EQ(t.milliseconds, 2500);
    EXPECT_DOUBLE_EQ(t.seconds, 2.5);
}

TEST_F(Stopwatch, OneWrapOfTheTickCounterIsCorrected)
{
    timer_rec t;
    // From UINT32_MAX - 295 the counter needs 296 ticks to reach 0 and 704 more to reach 704. The
    // corrected span is 1000 ms, or 1.0 s.
    g_ticks = UINT32_MAX - 295; // 296 ms before the wrap
    TimerStart(t);
    g_ticks = 704;
    EXPECT_DOUBLE_EQ(TimerElapsed(t), 1.0);
}

TEST(StopwatchClock, SystemTicksAdvance)
{
    timer_rec t;
    TimerStart(t);
    // Real ticks only allow loose bounds: not negative and well under five seconds.
    EXPECT_GE(TimerElapsed(t), 0.0);
    EXPECT_LT(TimerElapsed(t), 5.0);
}

} // namespace
