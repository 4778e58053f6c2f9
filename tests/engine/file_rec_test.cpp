/*
 * Checks that file_rec's setters clamp their input: trim start to 0..duration with NaN taken as 0,
 * trim end to start..duration, ReclampTrim after the duration shrinks, and volume to 0..400.
 */
#include "Input_File_List.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

file_rec Sixty()
{
    file_rec r;
    r.duration = 60;
    r.trim_end = 60;
    return r;
}

TEST(FileRec, TrimLimits)
{
    file_rec r = Sixty();
    r.SetStart(-3);
    EXPECT_EQ(r.trim_start, 0);
    r.SetStart(75);
    EXPECT_EQ(r.trim_start, 60);
    r.SetStart(10);
    // An end before the start is raised to the start, leaving a clip of zero length.
    r.SetEnd(5);
    EXPECT_EQ(r.trim_end, 10);
    EXPECT_EQ(r.ClipLength(), 0);
    r.SetEnd(99);
    EXPECT_EQ(r.trim_end, 60);
    EXPECT_EQ(r.ClipLength(), 50);
    r.SetStart(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(r.trim_start, 0);

    // A shorter duration pulls both back inside.
    r.SetStart(40);
    r.duration = 30;
    r.ReclampTrim();
    EXPECT_EQ(r.trim_start, 30);
    EXPECT_EQ(r.trim_end, 30);
}

TEST(FileRec, Volume)
{
    file_rec r;
    const struct {
        int in, out;
    } cases[] = {{500, 400}, {-1, 0}, {0, 0}, {100, 100}, {400, 400}};
    for (const auto& c : cases) {
        r.SetVolume(c.in);
        EXPECT_EQ(r.volume, c.out) << c.in;
    }
}

} // namespace
