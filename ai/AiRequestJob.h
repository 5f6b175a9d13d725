#pragma once

#include "../keys/KeyStore.h"

#include <atomic>
#include <functional>
#include <memory>

class AiTransfer;

/**
    One "aiRequest" call, carried from the message thread to a thread of its own and
    back. It owns copies of everything it needs and never refers to the editor: the
    editor's alive flag, shared with it, is the only way it learns that the page is gone.

    A job is a plain value; copying it copies three texts, two callbacks and a
    reference to the flag.
*/
class AiRequestJob
{
public:
    /** Reads the stored key for a provider id; "" when there is none, or when the
        cancellation (null when the request cannot be cancelled) stops it. Called once
        per request, on the request's own thread. */
    using KeySource =
        std::function<juce::String (const juce::String& providerId, KeyStore::Cancellation* cancellation)>;

    using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;

    /** Any thread. `keySource` is KeyStore::load in the plug-in; tests give their own. */
    AiRequestJob (juce::String providerId, juce::String path, juce::String body, Completion completion,
                  std::shared_ptr<std::atomic<bool>> aliveFlag, KeySource keySource);

    /** The job for a native-function call: provider id, path and body are the first
        three arguments read as texts ("" when missing, null included); extras are
        ignored. Any thread. */
    static AiRequestJob fromArguments (const juce::Array<juce::var>& args, Completion completion,
                                       std::shared_ptr<std::atomic<bool>> aliveFlag, KeySource keySource);

    /** Checks the request, reads the key, sends the request and waits for the whole
        reply: up to the three-minute connection time-out, or until `transfer` (when
        given) is cancelled, which stops the key lookup or the transfer and gives the
        unreachable-service result. Returns the result record. Any thread but the
        message thread, which must never wait for the key store or the network. */
    juce::var perform (AiTransfer* transfer = nullptr) const;

    /** Posts `result` to the message thread, where it reaches the completion only if
        the alive flag is still true by then. Dropped when the message loop has gone.
        Any thread. */
    void deliver (juce::var result) const;

private:
    juce::String providerId, path, body;
    Completion completion;
    std::shared_ptr<std::atomic<bool>> aliveFlag;
    KeySource keySource;
};
