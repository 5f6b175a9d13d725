#pragma once

#include <JuceHeader.h>

/** The web view's resource provider: "/" and "/index.html" (exactly, letter case
    significant) answer a fresh copy of the embedded page, as "text/html" led by a
    UTF-8 byte-order mark; every other path answers nothing. Message thread. */
std::optional<juce::WebBrowserComponent::Resource> providePageResource (const juce::String& path);
