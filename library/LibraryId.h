#pragma once

#include <JuceHeader.h>

/** Whether a text the page sent may name an item: not empty, not "." or "..", no "/" or
    "\\", no control character, no leading "." (ours or the system's hidden files) or
    "~" (which juce::File reads as the home folder), at most 240 bytes of UTF-8 so that
    the longest file name it makes still fits. Any thread. */
bool isValidLibraryId (const juce::String& id);

/** The file `<id><suffix>` directly inside `folder`, or an empty File when the id is
    refused or the file would not lie directly inside the folder. Touches no disk. Any thread. */
juce::File libraryFileOf (const juce::File& folder, const juce::String& id, const juce::String& suffix);

/** The suffixes of an item's two files. */
inline const juce::String libraryItemSuffix { ".lumeno.json" };
inline const juce::String libraryMidiSuffix { ".mid" };
