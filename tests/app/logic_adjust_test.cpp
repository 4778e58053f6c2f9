#include "Adjust_Form_Rules.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

namespace {

file_rec File(double duration)
{
    file_rec f;
    f.input_path = "/v/clip.avi";
    f.duration = duration;
    f.trim_end = duration;
    return f;
}

TEST(SnapVolume, StepsOfTwentyFive)
{
    const struct {
        int32_t position, volume;
    } cases[] = {{0, 0},    {13, 0},   {24, 0},   {25, 25},   {37, 25},  {38, 50},
                 {62, 50},  {63, 75},  {100, 100}, {399, 400}, {400, 400}, {450, 400}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapVolume(c.position), c.volume) << c.position;
}

TEST(ReadEndTime, Table)
{
    const struct {
        double start;
        double typed;
        double end;
        bool message;
    } cases[] = {
        {0, 90, 90.4, false},     // the edit shows whole seconds: unchanged means the end
        {0, 89, 89, false},
        {0, 89.5, 90.4, false},   // within a second of the end
        {0, 300, 90.4, false},    // beyond the end
        {0, 90.4, 90.4, false},   // an unreadable end reads as the duration
        {20, 10, 90.4, true},     // before the start: the message, and the end goes to the end
        {20, 20, 90.4, true},     // at the start: no clip would be left
        {20, 21, 21, false},
        {90.4, 10, 90.4, true},   // a start at the end leaves no clip either way
        {90.4, 90, 90.4, false},
    };
    for (const auto& c : cases) {
        file_rec f = File(90.4);
        f.trim_start = c.start;
        EXPECT_EQ(ReadEndTime(f, c.typed), c.message) << c.start << " " << c.typed;
        EXPECT_DOUBLE_EQ(f.trim_end, c.end) << c.start << " " << c.typed;
        EXPECT_DOUBLE_EQ(f.trim_start, c.start);
    }
}

TEST(ReadStartTime, Table)
{
    const struct {
        double end;
        double typed;
        double start;
        double new_end;
    } cases[] = {
        {90.4, 20, 20, 90.4},
        {90.4, 0, 0, 90.4},    // an unreadable start reads as 0
        {60, 30, 30, 60},
        {60, 80, 80, 90.4},    // past the end: the end goes to the file's end
        {60, 60, 60, 90.4},
        {60, 500, 90.4, 90.4}, // beyond the file
        {60, -5, 0, 60},
    };
    for (const auto& c : cases) {
        file_rec f = File(90.4);
        f.trim_end = c.end;
        ReadStartTime(f, c.typed);
        EXPECT_DOUBLE_EQ(f.trim_start, c.start) << c.end << " " << c.typed;
        EXPECT_DOUBLE_EQ(f.trim_end, c.new_end) << c.end << " " << c.typed;
    }
}

TEST(NormalizeTrim, NeverHandsBackAnEndAtTheStart)
{
    file_rec f = File(50);
    f.trim_start = 30;
    f.trim_end = 30;
    NormalizeTrim(f);
    EXPECT_DOUBLE_EQ(f.trim_end, 50);
    f.trim_start = 70; // beyond the file
    f.trim_end = 10;
    NormalizeTrim(f);
    EXPECT_DOUBLE_EQ(f.trim_start, 50);
    EXPECT_DOUBLE_EQ(f.trim_end, 50);
}

TEST(TimeMarks, DefaultColourOnlyForTheWholeFile)
{
    file_rec f = File(90.4);
    EXPECT_FALSE(StartMarked(f));
    EXPECT_FALSE(EndMarked(f));
    f.trim_start = 1;
    EXPECT_TRUE(StartMarked(f));
    EXPECT_FALSE(EndMarked(f));
    f.trim_end = 90;
    EXPECT_TRUE(EndMarked(f));
}

TEST(FileNameText, NameInDoubleQuotes)
{
    EXPECT_EQ(FileNameText("/v/a:b\\c.mp4"), "File: \"a:b\\c.mp4\"");
    EXPECT_EQ(FileNameText("/v/<b>x.avi"), "File: \"<b>x.avi\"");
    // A name that begins with a double quote is not quoted again.
    EXPECT_EQ(FileNameText("/v/\"odd.avi"), "File: \"odd.avi");
}

} // namespace
