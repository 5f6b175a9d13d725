#pragma once

#include "LibraryEntry.h"

/**
    Reads a library item file (`<id>.lumeno.json`) the way the page's readLibraryItem and
    entryOf read it (page/src/library/libraryItem.ts, with normalizePattern and
    normalizeStack of page/src/state/document.ts), so the list the native side builds
    shows what the page would. tests/fixtures/library-cases.json holds both readers to
    the same answers. Never throws: whatever a file holds becomes an entry.
*/
class LibraryItemReader
{
public:
    /** The item format this version writes; a higher number was made by a newer one. */
    static constexpr int libraryFormat = 1;

    /** The list entry of an item file's text: good, or damaged with the page's reason
        ("not JSON", "not a library item", "no valid format number", "made by a newer
        version", "the pattern is unreadable", "the stack has no readable layer",
        "unknown kind"). Any thread. */
    static LibraryEntry readEntry (const juce::String& id, const juce::String& text);

    /** The entry of the item file `file`: its text read as readEntry reads it. Bytes
        that are not UTF-8 text, or hold a NUL, are "not JSON", as JSON.parse would
        refuse them; a file that cannot be read is "not JSON" too. Any thread. */
    static LibraryEntry readFile (const juce::String& id, const juce::File& file);

    /** The text of an item file: false when it cannot be read or is not UTF-8 text
        without NUL bytes. Any thread. */
    static bool loadText (const juce::File& file, juce::String& text);

    /** The entry of an already parsed file (see LibraryJson::parse); `parsed` false for
        a text that is not JSON. Any thread. */
    static LibraryEntry entryOfParsed (const juce::String& id, bool parsed, const juce::var& stored);
};
