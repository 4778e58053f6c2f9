#include "Kalv_Time_Predictor.h"

#include <gtest/gtest.h>

namespace {

uint32_t g_now = 0;
uint32_t Now() { return g_now; }

class Predictor : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 5000;
        SetTickSource(Now);
    }
    void TearDown() override { SetTickSource(nullptr); }
    time_predictor p;
};

TEST_F(Predictor, LearnsTheSpeedAfterTwoSamples)
{
    p.SetTotal(100);
    p.Start();
    EXPECT_EQ(p.GetRemainingTime(10, 1), 0);
    EXPECT_EQ(p.GetRemainingTime(20, 2), 0);
    EXPECT_DOUBLE_EQ(p.GetRemainingTime(30, 3), 7);
    // A sample that moves neither way is ignored.
    EXPECT_DOUBLE_EQ(p.GetRemainingTime(30, 3), 7);
    // Twice as slow now: 20 s of media in 4 s, over the window 30 s in 5 s.
    EXPECT_DOUBLE_EQ(p.GetRemainingTime(50, 7), 50.0 * 5 / 30);
    // Past the end: nothing remains.
    EXPECT_EQ(p.GetRemainingTime(120, 8), 0);
}

TEST_F(Predictor, NoTotalNoEstimate)
{
    p.SetTotal(0);
    p.Start();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(p.GetRemainingTime(i * 10, i), 0);
    p.SetTotal(-5);
    EXPECT_EQ(p.Total(), 0);
}

TEST_F(Predictor, WindowForgetsOldSteps)
{
    p.SetWindowSize(3);
    EXPECT_EQ(p.WindowSize(), 5);
    p.SetWindowSize(2000);
    EXPECT_EQ(p.WindowSize(), 1000);
    p.SetWindowSize(5);
    p.SetTotal(1000);
    p.Start();
    double pos = 0, t = 0;
    p.GetRemainingTime(pos, t);
    for (int i = 0; i < 10; ++i) // fast: 10 s of media per second
        p.GetRemainingTime(pos += 10, t += 1);
    for (int i = 0; i < 5; ++i) // slow: 1 s of media per second fills the window
        p.GetRemainingTime(pos += 1, t += 1);
    pos += 1;
    t += 1;
    EXPECT_DOUBLE_EQ(p.GetRemainingTime(pos, t), 1000 - pos);
}

TEST_F(Predictor, ElapsedComesFromTheClock)
{
    p.SetTotal(100);
    p.Start();
    g_now += 1500;
    EXPECT_DOUBLE_EQ(p.GetElapsed(), 1.5);
    p.GetRemaining(10);
    g_now += 1000;
    p.GetRemaining(20);
    g_now += 1000;
    // 10 s of media per second of wall clock; 70 s of media left.
    EXPECT_DOUBLE_EQ(p.GetRemaining(30), 7);
    g_now += 1000;
    EXPECT_DOUBLE_EQ(p.GetRemainingRounded(40.5), 6);
}

TEST(RoundForDisplay, Steps)
{
    const struct {
        double in, out;
    } cases[] = {{3601, 3600}, {3629, 3600}, {3631, 3660}, {601, 600}, {605, 610}, {62.4, 60}, {62.5, 65},
                 {2.5, 2},     {3.5, 4},     {0.5, 0},     {0.51, 1},  {0, 0},     {-5, 0},    {60, 60}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(time_predictor::RoundForDisplay(c.in), c.out) << c.in;
}

} // namespace
