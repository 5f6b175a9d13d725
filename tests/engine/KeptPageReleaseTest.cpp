// A host may delete the plug-in from a thread of its own while the plug-in's message
// thread runs: on Linux, JUCE's plug-in runs a message thread of its own whenever the
// host lends it none (a VST3 host without a run loop, any host once its last editor
// has closed). The page the processor keeps for its next editor belongs to the message
// thread, which may at that moment run a native function the page called, an AI reply
// or the keeper's timer for it.
#include "editor/PageKeeper.h"
#include "engine/LumenoProcessor.h"
#include "tests/OnMessageThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace
{
using namespace std::chrono_literals;

/** JUCE's message loop on a thread of its own, as JUCE's plug-in wrappers run it for
    hosts that lend them none. */
class OwnMessageThread
{
public:
    OwnMessageThread()
    {
        std::promise<void> started;
        thread = std::thread (
            [&started]
            {
                auto* messageManager = juce::MessageManager::getInstance();
                messageManager->setCurrentThreadAsMessageThread();
                started.set_value();
                messageManager->runDispatchLoop();
            });
        started.get_future().wait();
    }

    ~OwnMessageThread()
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        thread.join();
        juce::MessageManager::deleteInstance();
    }

private:
    std::thread thread;
};

TEST (KeptPage, GoesOnlyWhileTheMessageThreadIsHeldWhenTheHostDeletesTheProcessorElsewhere)
{
    OwnMessageThread messageThread;
    auto processor = std::make_unique<LumenoProcessor>();

    // The page of a closed editor, kept for the next one. One that never started a web
    // view will do: what matters is which thread destroys it, and when.
    const auto pageAlive = onMessageThread (
        [&processor]
        {
            auto page = std::make_unique<PageSession> (*processor);
            auto alive = page->getAliveFlag();
            processor->getPageKeeper().keep (std::move (page));
            return alive;
        });

    // The message thread works for the page, as it does while a native function or an
    // AI reply for it runs, when the host deletes the processor on this thread.
    std::promise<void> callStarted;
    std::atomic<bool> pageLivedThroughTheCall { true };
    juce::MessageManager::callAsync (
        [&]
        {
            callStarted.set_value();

            for (const auto end = std::chrono::steady_clock::now() + 300ms; std::chrono::steady_clock::now() < end;)
                if (! pageAlive->load())
                    pageLivedThroughTheCall = false;
        });
    callStarted.get_future().wait();

    processor.reset();

    EXPECT_TRUE (pageLivedThroughTheCall) << "the kept page was destroyed while the message thread worked for it";
    EXPECT_FALSE (pageAlive->load()) << "the kept page outlived its processor";
}
} // namespace
