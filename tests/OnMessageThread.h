#pragma once

// Tests whose own thread drives code that belongs to JUCE's message thread.

#include <JuceHeader.h>

#include <future>

/** Runs `function` on the message thread and returns its result. Test thread. */
template <typename Function>
auto onMessageThread (Function function)
{
    std::packaged_task<decltype (function())()> task (std::move (function));
    auto result = task.get_future();
    juce::MessageManager::callAsync ([&task] { task(); });
    return result.get();
}
