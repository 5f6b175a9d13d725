#include "LumenoWebView.h"

#include "LumenoEditor.h"
#include "NavigationPolicy.h"

LumenoWebView::~LumenoWebView() = default;

bool LumenoWebView::pageAboutToLoad (const juce::String& address)
{
    switch (decideNavigation (address))
    {
        case NavigationDecision::load:
            return true;

        case NavigationDecision::openInBrowser:
            // Whether the browser could be opened is not examined: the page stays either way.
            openInSystemBrowser (address);
            return false;

        case NavigationDecision::refuse:
            return false;
    }

    return false;
}

bool LumenoWebView::hasPlatformView() const { return getNumChildComponents() > 0; }

void LumenoWebView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (LumenoEditor::backgroundColour));
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.setFont (juce::FontOptions (14.0f));
    g.drawText (juce::String::fromUTF8 ("Loading\xe2\x80\xa6"), getLocalBounds(), juce::Justification::centred);
}

void LumenoWebView::childrenChanged() { loadPageIfStarted(); }

void LumenoWebView::loadPageIfStarted()
{
    // On Linux the page lives in a child process reached through a pipe; the page is
    // asked for only once that process has shown its window, since writing to the pipe
    // of a process that failed to start would raise SIGPIPE and end the host.
    if (pageRequested || ! hasPlatformView())
        return;

    pageRequested = true;
    goToURL (getResourceProviderRoot());
}
