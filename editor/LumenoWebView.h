#pragma once

#include <JuceHeader.h>

/**
    The web view that shows the embedded page. It loads the page once the platform's
    view has started, and shows the page's background colour with a quiet "Loading…"
    until then. It keeps the view on that page: the resource-provider root loads,
    secure web addresses open in the system's browser instead, and every other
    navigation is refused. A page's request for a new window does nothing (the
    framework's default). Message thread.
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

    /** True when the platform's web view has started. Every platform's view lives in
        a child component of the browser component, which on Linux is added once the
        WebKit helper has its window; a view that failed to start (no web engine
        installed, or its process died at once) never gets one. Message thread. */
    bool hasPlatformView() const;

    /** The background colour and "Loading…", seen until the platform's view covers
        them. Message thread. */
    void paint (juce::Graphics& g) override;

    /** Loads the page once, as soon as the platform's view has started; does nothing
        before that. Called after construction, since on macOS and Windows the platform's
        view is already there, and again whenever the children change. Message thread. */
    void loadPageIfStarted();

    /** Loads the page when the platform's view has just started. Message thread. */
    void childrenChanged() override;

private:
    bool pageRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoWebView)
};
