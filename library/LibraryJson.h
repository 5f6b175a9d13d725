#pragma once

#include <JuceHeader.h>

/**
    JSON as the page's JavaScript reads and writes it, for the library's item files.

    juce::JSON is not used for these files for two reasons. Its reader takes texts that
    JSON.parse refuses (single quotes, "- 5", trailing text), so a file the page calls
    "not JSON" would read as an item here. Its writer keeps at most 15 to 20 decimal
    places, so a note at beat 0.1 + 0.2 would come back as 0.3 after an update.
    This reader is strict JSON (RFC 8259); numbers are read exactly (an integer up to
    2^53 as an integer, any other as a double), and the writer gives the shortest text
    that reads back as the same double, formatted as JSON.stringify formats it.
*/
class LibraryJson
{
public:
    /** Parses strict JSON (surrounding white space allowed). False, leaving `result`
        void, for anything JSON.parse would refuse. Duplicate members keep their first
        place and their last value, as in JavaScript. Any thread. */
    static bool parse (const juce::String& text, juce::var& result);

    /** As parse, but a member named "notes" that holds a list is checked and read as an
        empty list, for a reader that only asks whether a pattern has a note list: the
        notes are most of an item file, and building them would be most of a list's time.
        Any thread. */
    static bool parseSkimmingNoteLists (const juce::String& text, juce::var& result);

    /** The value as JSON.stringify (value, null, 2) writes it: members in their order,
        two spaces per level, non-finite numbers as null. A void or undefined member is
        written as null. Any thread. */
    static juce::String write (const juce::var& value);

    /** A number as JavaScript's String (number) writes it: "0.30000000000000004",
        "1e-7", "4294967295", "1e+21"; "null" when not finite. Any thread. */
    static juce::String numberText (double number);
};
