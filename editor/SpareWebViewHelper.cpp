/*
 * Delayed starts all go through startAfter, whose timer callback and the destructor share one
 * lifetime record that decides whether a start may still happen.
 */
#include "SpareWebViewHelper.h"

#include "WebViewLibraries.h"

SpareWebViewHelper::SpareWebViewHelper() { startAfter (firstStartDelayMs); }

SpareWebViewHelper::~SpareWebViewHelper()
{
    // Waits out a start already running in the callback, so the call below comes after it.
    const std::scoped_lock lock { lifetime->mutex };
    lifetime->ended = true;
    juce::WebBrowserComponent::endSpareHelperProcess();
}

void SpareWebViewHelper::startNextSoon() { startAfter (nextStartDelayMs); }

void SpareWebViewHelper::startAfter (int delayMs)
{
    // The callback captures the shared record, not this, because it can fire after the object is
    // destroyed.
    juce::Timer::callAfterDelay (delayMs,
                                 [lifetime = lifetime]
                                 {
                                     const std::scoped_lock lock { lifetime->mutex };

                                     if (lifetime->ended)
                                         return;

                                     // Starting the helper loads WebKit into the host,
                                     // which must then keep it (see keepWebViewLibrariesLoaded).
                                     keepWebViewLibrariesLoaded();
                                     juce::WebBrowserComponent::startSpareHelperProcess();
                                 });
}
