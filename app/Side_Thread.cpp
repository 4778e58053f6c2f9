/*
 * Runs a std::function on a pthread, first trying to keep it off the CPU the constructor runs on,
 * then on a plain thread, and inline as a last resort. Join, and the destructor through it, waits
 * once for a started thread.
 */
#include "Side_Thread.h"

#include <sched.h>

namespace {

void* Run(void* work)
{
    // Takes over the heap copy, so it is deleted however the work ends.
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(work));
    // Nothing may leave a thread's function.
    try {
        (*owned)();
    } catch (...) {
    }
    return nullptr;
}

} // namespace

side_thread::side_thread(std::function<void()> work)
{
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    pthread_attr_t attr;
    bool elsewhere = false;
    if (pthread_attr_init(&attr) == 0) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const int here = sched_getcpu();
        // Excluding the current CPU is tried only when it is valid, allowed and not the sole
        // allowed one.
        if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
            CPU_ISSET(here, &allowed) && CPU_COUNT(&allowed) > 1) {
            CPU_CLR(here, &allowed);
            elsewhere = pthread_attr_setaffinity_np(&attr, sizeof allowed, &allowed) == 0 &&
                        pthread_create(&handle_, &attr, Run, owned.get()) == 0;
        }
        pthread_attr_destroy(&attr);
    }
    // Falls back to a thread without affinity when the pinned one could not be created.
    if (!elsewhere && pthread_create(&handle_, nullptr, Run, owned.get()) != 0) {
        // No thread to be had: the work is done here and now.
        Run(owned.release());
        return;
    }
    owned.release(); // the thread owns it now
    joinable_ = true;
}

side_thread::~side_thread() { Join(); }

void side_thread::Join()
{
    if (!joinable_)
        return;
    pthread_join(handle_, nullptr);
    // Cleared so a second Join, or the destructor after an explicit Join, does not join again.
    joinable_ = false;
}
