/*
 * Runs each piece of work on a thread of its own and keeps a record of it until it is joined. A
 * thread marks its record as ended under the lock; start and waitForAll then collect marked
 * records and join them.
 */
#include "LibraryListThreads.h"

LibraryListThreads& LibraryListThreads::instance()
{
    static auto* threads = new LibraryListThreads();
    return *threads;
}

void LibraryListThreads::joinEnded (std::unique_lock<std::mutex>& held)
{
    std::vector<std::unique_ptr<Running>> ended;

    for (auto& running : threads)
        if (running->ended)
            ended.push_back (std::move (running));

    // The moves above left null pointers, which must go before the lock is released: waitForAll
    // dereferences every element.
    std::erase (threads, nullptr);

    // An ended thread has only its last instructions left; joining waits for them
    // without holding the lock a new list needs.
    held.unlock();

    for (auto& running : ended)
        running->thread.join();

    held.lock();
}

void LibraryListThreads::start (std::function<void()> work)
{
    std::unique_lock held (lock);
    joinEnded (held);

    auto running = std::make_unique<Running>();
    // The record lives on the heap, so this pointer stays valid when the vector grows or the
    // unique_ptr moves.
    auto* record = running.get();
    running->thread = std::thread (
        [this, record, work = std::move (work)]
        {
            work();
            const std::scoped_lock ending (lock);
            record->ended = true;
            someEnded.notify_all();
        });
    threads.push_back (std::move (running));
}

bool LibraryListThreads::waitForAll (int timeoutMs)
{
    std::unique_lock held (lock);
    const auto allEnded = someEnded.wait_for (
        held, std::chrono::milliseconds (timeoutMs),
        [this]
        { return std::all_of (threads.begin(), threads.end(), [] (const auto& running) { return running->ended; }); });
    joinEnded (held);
    return allEnded;
}
