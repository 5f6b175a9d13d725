#pragma once

#include <JuceHeader.h>

/** `value` as JSON text without blanks, as the page's JSON.stringify writes it; shows
    the members' order at a glance. Any thread. */
inline juce::String compactJson (const juce::var& value)
{
    return juce::JSON::toString (value, juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none));
}
