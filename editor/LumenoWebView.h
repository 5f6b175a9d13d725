#pragma once

#include <JuceHeader.h>

/**
    The web view that shows the embedded page. It keeps the view on that page: the
    resource-provider root loads, secure web addresses open in the system's browser
    instead, and every other navigation is refused. A page's request for a new window
    does nothing (the framework's default). Message thread.
*/
class LumenoWebView : public juce::WebBrowserComponent
{
public:
    using juce::WebBrowserComponent::WebBrowserComponent;

    /** Ends the page with the platform's view. Message thread. */
    ~LumenoWebView() override;

    /** True when the view may load the address; asked for every navigation, the first
        load of the page included. Message thread. */
    bool pageAboutToLoad (const juce::String& address) override;

    /** True when the platform's web view was created. Every platform's view lives in
        a child component of the browser component, so a view that failed to start
        (no web engine installed, or its process died at once) leaves none. Message thread. */
    bool hasPlatformView() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoWebView)
};
