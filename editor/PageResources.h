#pragma once

#include <JuceHeader.h>

/** The web view's resource provider: "/" and "/index.html" (exactly, letter case
    significant) answer a fresh copy of the embedded page as "text/html"; every other
    path answers nothing. Message thread. */
std::optional<juce::WebBrowserComponent::Resource> providePageResource (const juce::String& path);
