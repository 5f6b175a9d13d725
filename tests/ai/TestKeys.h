#pragma once

#include "ai/AiRequestJob.h"

#include <map>
#include <mutex>

/**
    A key store stand-in for the proxy's tests: keys per provider id, changeable at any
    time, and a count of how often a request asked. Request threads read it through
    source(), which shares the state, so it may outlive this object. Any thread.
*/
class TestKeys
{
public:
    static constexpr auto anthropicKey = "sk-ant-test-Zq7v3N9kP2xWfake";
    static constexpr auto openaiKey = "sk-test-openai-H4m8R1tY6cBfake";

    TestKeys() { set ("anthropic", anthropicKey).set ("openai", openaiKey); }

    TestKeys& set (const juce::String& providerId, const juce::String& key)
    {
        const std::scoped_lock lock (state->mutex);
        state->keys[providerId] = key;
        return *this;
    }

    /** How many times a request read a key, over all providers. */
    int reads() const { return state->reads.load(); }

    AiRequestJob::KeySource source() const
    {
        return [shared = state] (const juce::String& providerId, KeyStore::Cancellation*)
        {
            ++shared->reads;
            const std::scoped_lock lock (shared->mutex);
            const auto found = shared->keys.find (providerId);
            return found != shared->keys.end() ? found->second : juce::String();
        };
    }

private:
    struct State
    {
        std::mutex mutex;
        std::map<juce::String, juce::String> keys;
        std::atomic<int> reads { 0 };
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};
