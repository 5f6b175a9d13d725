#pragma once

#include <JuceHeader.h>

/** One AI service the proxy may reach: where it lives and the only paths it may be asked for. */
struct Provider
{
    juce::String baseAddress;       // scheme and host, no trailing "/"
    juce::StringArray allowedPaths; // compared byte for byte, query text included
};

/** The provider whose id is exactly `providerId` ("anthropic" or "openai"), or nullptr.
    Any thread: the table is built once, thread-safely, on first use and never changes. */
const Provider* findProvider (const juce::String& providerId);
