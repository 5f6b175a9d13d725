#include "LumenoWebView.h"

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
