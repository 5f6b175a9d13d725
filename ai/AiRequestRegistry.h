#pragma once

#include "AiRequestJob.h"

#include <memory>
#include <vector>

/**
    Every AI request running in this process, each on a thread of its own.

    A request may wait up to 20 s for the key store and three minutes for its reply.
    A host may unload the plug-in's library once its last instance is gone, and the
    standalone application may quit, while a request runs: no code of ours may still be
    running then. So the last processor to go calls cancelAllAndWait, which stops every
    key lookup and aborts every transfer, and waits, for a bounded time, until the
    request threads have ended.

    One process-wide instance; all members may be called from any thread.
*/
class AiRequestRegistry
{
public:
    /** The process-wide registry. It is never destroyed, so no thread can ever
        outlive it. */
    static AiRequestRegistry& instance();

    /** Runs `job` on a new thread and returns at once; in the plug-in, called on the
        message thread. If no thread can be started, the call is never answered and
        the page's call stays pending. */
    void launch (AiRequestJob job);

    /** Cancels every running request (its key lookup or its transfer, whichever it is
        in) and waits until their threads have ended, at most `timeoutMs` in all. True
        when none is left running. Requests launched afterwards run as usual. */
    bool cancelAllAndWait (int timeoutMs);

    /** How many request threads are still running. */
    int numRunning() const;

private:
    class RequestThread;

    AiRequestRegistry() = default;
    void forgetEndedThreads();

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<RequestThread>> threads;
};
