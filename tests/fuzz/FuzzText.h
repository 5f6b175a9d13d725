#pragma once

#include <JuceHeader.h>

#include <string>

/** The bytes as text, as the bridge or a host could hand it over: every well-formed
    UTF-8 sequence becomes its character, and every other byte the character of the
    same number (0-255), so any input makes well-formed text, often beyond ASCII.
    Stops at the first zero byte, as every juce::String does. Any thread. */
juce::String textFromBytes (const std::string& bytes);
