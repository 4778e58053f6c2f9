// A thread for work beside the GUI thread while the program starts.
#pragma once

#include <functional>
#include <memory>

#include <pthread.h>

// Runs `work` on a thread of its own, which begins on another processor than
// the thread that made it. A new thread is often put on its maker's
// processor, where the two take turns for milliseconds until the system
// moves one of them: the very time the work was to be done beside the maker.
// With a single processor it simply runs.
class side_thread {
public:
    explicit side_thread(std::function<void()> work);
    // Waits for the work to end.
    ~side_thread();
    side_thread(const side_thread&) = delete;
    side_thread& operator=(const side_thread&) = delete;

    // Returns once the work has ended (at once when it had, or never began).
    void Join();

private:
    pthread_t handle_{};
    bool joinable_ = false;
};
