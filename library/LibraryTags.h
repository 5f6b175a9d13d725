#pragma once

#include <JuceHeader.h>

/** Tags as the page's cleanTags leaves them: trimmed of JavaScript's white space, empty
    ones and repeats (ignoring case, as JavaScript's toLowerCase lowers letters) dropped,
    first spelling and order kept. Any thread. */
juce::StringArray cleanLibraryTags (const juce::StringArray& tags);
