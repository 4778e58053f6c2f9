// The thread that start-up work runs on beside the GUI thread: it runs the
// work once, elsewhere than its maker's processor where there is another,
// and is waited for.
#include "Side_Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <sched.h>

namespace {

int AllowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

TEST(SideThreadTest, RunsTheWorkOnceOnAThreadOfItsOwnAndIsWaitedFor)
{
    std::atomic<int> runs{0};
    std::thread::id ran_on;
    {
        side_thread thread([&] {
            ran_on = std::this_thread::get_id();
            ++runs;
        });
        thread.Join();
        EXPECT_EQ(runs, 1);
        thread.Join(); // a second wait returns at once
    }
    EXPECT_EQ(runs, 1);
    EXPECT_NE(ran_on, std::this_thread::get_id());

    // Gone before the work ended: waited for.
    std::atomic<bool> ended{false};
    {
        side_thread slow([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ended = true;
        });
    }
    EXPECT_TRUE(ended);
}

TEST(SideThreadTest, KeepsOffItsMakersProcessorWhereThereIsAnother)
{
    const int allowed = AllowedProcessors();
    int work_allowed = 0;
    {
        side_thread thread([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            if (sched_getaffinity(0, sizeof set, &set) == 0)
                work_allowed = CPU_COUNT(&set);
        });
    }
    if (allowed > 1)
        EXPECT_EQ(work_allowed, allowed - 1);
    else
        EXPECT_EQ(work_allowed, allowed);
}

TEST(SideThreadTest, AnExceptionInTheWorkStaysInTheThread)
{
    std::atomic<bool> after{false};
    {
        side_thread thread([] { throw std::runtime_error("no glyphs"); });
    }
    side_thread next([&] { after = true; });
    next.Join();
    EXPECT_TRUE(after);
}

} // namespace
