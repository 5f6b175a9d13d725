/*
 * Sorts addresses by prefix alone; opening one externally repeats the https test itself.
 */
#include "NavigationPolicy.h"

#include "DesktopOpener.h"

bool isSecureWebAddress (const juce::String& address) { return address.startsWith ("https://"); }

NavigationDecision decideNavigation (const juce::String& address)
{
    if (address.startsWith (juce::WebBrowserComponent::getResourceProviderRoot()))
        return NavigationDecision::load;

    if (isSecureWebAddress (address))
        return NavigationDecision::openInBrowser;

    return NavigationDecision::refuse;
}

bool openInSystemBrowser (const juce::String& address)
{
    // The && stops here for other addresses, so the opener never runs.
    return isSecureWebAddress (address) && openInDefaultBrowser (address);
}
