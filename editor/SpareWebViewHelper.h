#pragma once

#include <JuceHeader.h>

#include <memory>
#include <mutex>

/**
    Keeps one WebKit helper process started ahead while a plug-in instance exists, so
    that an editor opened with no page kept takes it over instead of waiting for GTK,
    WebKit and WebKit's own processes to start: on a 2-core machine that start is most
    of the half second before the page shows. The first spare starts a moment after the
    first instance, once the host has loaded it; each editor that starts a page asks for
    the next spare, which starts once that page has had time to load. The spare ends
    with the last instance, so a host that unloads the plug-in is left with nothing.

    One is shared by all instances in a process (juce::SharedResourcePointer); only
    plug-in instances hold it: the standalone app opens its one window at once.
    Any thread.
*/
class SpareWebViewHelper
{
public:
    /** How long after the first instance the first spare starts. */
    static constexpr int firstStartDelayMs = 1000;

    /** How long after a page started the next spare starts. */
    static constexpr int nextStartDelayMs = 2000;

    /** Starts the first spare soon. */
    SpareWebViewHelper();

    /** Ends the spare, unless an editor has taken it over. */
    ~SpareWebViewHelper();

    /** Starts the next spare once the page just started has had time to load. */
    void startNextSoon();

private:
    /** What a delayed start needs to know: whether the helper it was scheduled by still
        exists. Guarded by its mutex, so a start never follows the end. */
    struct Lifetime
    {
        std::mutex mutex;
        bool ended = false;
    };

    void startAfter (int delayMs);

    std::shared_ptr<Lifetime> lifetime = std::make_shared<Lifetime>();

    JUCE_DECLARE_NON_COPYABLE (SpareWebViewHelper)
};
