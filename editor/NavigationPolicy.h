#pragma once

#include <JuceHeader.h>

/** What the web view does with an address it is asked to load. */
enum class NavigationDecision
{
    load,          // the embedded page, served by the resource provider
    openInBrowser, // a secure web address: shown by the system's browser, not in the editor
    refuse         // anything else: the page stays and nothing is opened
};

/** True when the address begins with "https://", byte for byte (so "HTTPS://" is not
    secure here). The one rule for handing an address to the system's browser. Any thread. */
bool isSecureWebAddress (const juce::String& address);

/** The web view's decision for a navigation to `address`: the resource-provider root
    loads, secure web addresses go to the system's browser, everything else is refused.
    Both prefixes are compared byte for byte. Any thread. */
NavigationDecision decideNavigation (const juce::String& address);

/** Hands a secure web address to the system's default browser; true when the system
    accepted it. Any other address opens nothing and gives false. Message thread. */
bool openInSystemBrowser (const juce::String& address);
