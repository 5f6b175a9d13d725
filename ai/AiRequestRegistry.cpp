#include "AiRequestRegistry.h"

#include "AiTransfer.h"

#include <algorithm>
#include <optional>

/** One request's thread, with the handle that aborts its transfer. */
class AiRequestRegistry::RequestThread : public juce::Thread
{
public:
    explicit RequestThread (AiRequestJob jobToRun) : juce::Thread ("Lumeno AI request"), job (std::move (jobToRun)) {}

    ~RequestThread() override { jassert (! isThreadRunning()); }

    void run() override
    {
        job->deliver (job->perform (&transfer));

        // The job holds the page's completion; let go of it now rather than when the
        // registry next forgets ended threads.
        job.reset();
    }

    AiTransfer transfer;

private:
    std::optional<AiRequestJob> job;
};

AiRequestRegistry& AiRequestRegistry::instance()
{
    // Deliberately never deleted: a static object's destructor would run at process
    // exit, when a request thread that ignored its cancellation may still use it.
    static auto* registry = new AiRequestRegistry();
    return *registry;
}

void AiRequestRegistry::launch (AiRequestJob job)
{
    auto thread = std::make_unique<RequestThread> (std::move (job));

    const juce::ScopedLock scope (lock);
    forgetEndedThreads();

    // If no thread can be started, the call is never answered and the page's call
    // stays pending, as with any request that gets no reply.
    if (thread->startThread())
        threads.push_back (std::move (thread));
}

bool AiRequestRegistry::cancelAllAndWait (int timeoutMs)
{
    // The lock is held throughout, so no thread is forgotten (deleted) while waited
    // for; a launch meanwhile waits too, which only happens while the last instance
    // of the plug-in goes.
    const juce::ScopedLock scope (lock);

    for (auto& thread : threads)
        thread->transfer.cancel();

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    for (auto& thread : threads)
    {
        const auto now = juce::Time::getMillisecondCounter();
        thread->waitForThreadToExit (now < deadline ? (int) (deadline - now) : 0);
    }

    forgetEndedThreads();
    return threads.empty();
}

int AiRequestRegistry::numRunning() const
{
    const juce::ScopedLock scope (lock);
    return (int) std::count_if (threads.begin(), threads.end(),
                                [] (const auto& thread) { return thread->isThreadRunning(); });
}

void AiRequestRegistry::forgetEndedThreads()
{
    std::erase_if (threads, [] (const auto& thread) { return ! thread->isThreadRunning(); });
}
