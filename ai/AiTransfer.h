#pragma once

#include <JuceHeader.h>

/**
    The handle by which another thread aborts one AI request's transfer. The request's
    own thread attaches its web stream while the transfer runs; cancel() may come at any
    moment before, during or after that, from any thread.
*/
class AiTransfer
{
public:
    /** Makes `stream` the transfer to abort; false when the request was cancelled
        already, in which case it must not start. The request's thread. */
    bool attach (juce::WebInputStream& stream);

    /** Forgets the stream before it is destroyed. The request's thread. */
    void detach();

    /** Aborts the attached transfer, if any, and every later attach. Any thread. */
    void cancel();

private:
    juce::CriticalSection lock;
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;
};
