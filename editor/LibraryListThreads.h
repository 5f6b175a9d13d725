#pragma once

#include <JuceHeader.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/**
    The threads of the library lists running in this process, one per list, each ending
    with its list. A host may unload the plug-in's library once its last instance has
    gone: no thread of ours may be left then, not even an idle one (a thread pool's
    workers would wake up in code that is gone). So the last processor waits for them
    with waitForAll, which joins every thread it saw end.

    One process-wide instance, never destroyed; all members may be called from any thread.
*/
class LibraryListThreads
{
public:
    static LibraryListThreads& instance();

    /** Runs `work` on a new thread and returns at once. Threads that have ended are
        joined first, so they do not pile up. */
    void start (std::function<void()> work);

    /** Waits until every started thread has ended, at most `timeoutMs`, and joins them.
        True when none is left running. */
    bool waitForAll (int timeoutMs);

private:
    LibraryListThreads() = default;
    void joinEnded (std::unique_lock<std::mutex>& held);

    struct Running
    {
        std::thread thread;
        bool ended = false;
    };

    std::mutex lock;
    std::condition_variable someEnded;
    std::vector<std::unique_ptr<Running>> threads;
};
