#pragma once

#include "AiRequestJob.h"

/**
    The "aiRequest" native function. Arguments, read as texts ("" when missing, extras
    ignored): provider id, request path, request body ("" sends a GET). Returns at once
    without calling `completion`; the result record {status, body, error} arrives later
    on the message thread, and only while `aliveFlag` is still true.

    Message thread (where the web view calls native functions); it only copies its
    inputs and starts the request's own thread. The key is read there, from the key
    store, afresh for every request.
*/
void startAiRequest (const juce::Array<juce::var>& args, juce::WebBrowserComponent::NativeFunctionCompletion completion,
                     std::shared_ptr<std::atomic<bool>> aliveFlag);
