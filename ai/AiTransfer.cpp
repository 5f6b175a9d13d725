#include "AiTransfer.h"

bool AiTransfer::attach (juce::WebInputStream& streamToAttach)
{
    const juce::ScopedLock scope (lock);

    if (cancelled)
        return false;

    stream = &streamToAttach;
    return true;
}

void AiTransfer::detach()
{
    const juce::ScopedLock scope (lock);
    stream = nullptr;
}

void AiTransfer::cancel()
{
    // Thread-safe of its own; a lookup waiting for the key store returns at once.
    keyLookupCancellation.cancel();

    const juce::ScopedLock scope (lock);
    cancelled = true;

    // The stream's cancel is safe from another thread: its own thread notices within
    // about a second and returns from connect or read with an error.
    if (stream != nullptr)
        stream->cancel();
}

bool AiTransfer::isCancelled() const
{
    const juce::ScopedLock scope (lock);
    return cancelled;
}
