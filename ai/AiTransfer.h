#pragma once

#include "../keys/KeyStore.h"

/**
    The handle by which another thread aborts one AI request: the reading of its key and
    its transfer. The request's own thread reads the key through keyLookup() and then
    attaches its web stream while the transfer runs; cancel() may come at any moment
    before, during or after either, from any thread.
*/
class AiTransfer
{
public:
    /** What stops the request's key lookup when the request is cancelled. The request's
        thread. */
    KeyStore::Cancellation& keyLookup() { return keyLookupCancellation; }

    /** Makes `stream` the transfer to abort; false when the request was cancelled
        already, in which case it must not start. The request's thread. */
    bool attach (juce::WebInputStream& stream);

    /** Forgets the stream before it is destroyed. The request's thread. */
    void detach();

    /** Stops the key lookup and aborts the attached transfer, if any, and every later
        lookup and attach. Any thread. */
    void cancel();

    /** True once cancel() has been called. Any thread. */
    bool isCancelled() const;

private:
    KeyStore::Cancellation keyLookupCancellation;
    mutable juce::CriticalSection lock;
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;
};
