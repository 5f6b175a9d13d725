#pragma once

#include <JuceHeader.h>

/**
    One row of the library's list: a good item with what the list shows of it, an item
    file that cannot be read, or a MIDI file without an item file. A plain value.
*/
struct LibraryEntry
{
    enum class State
    {
        ok,
        damaged,
        midi
    };

    juce::String id;
    State state = State::ok;
    /** "pattern" or "stack"; good entries only. */
    juce::String kind;
    /** The item's name; the file's name for damaged and plain MIDI entries. */
    juce::String name;
    juce::String part;
    int root = 0;
    juce::String scale;
    int bars = 0;
    double bpm = 0.0;
    juce::StringArray tags;
    int rating = 0;
    juce::String savedAt;
    /** Why a damaged item cannot be read, in the page's words. */
    juce::String reason;

    /** A damaged entry of the item file `<id>.lumeno.json`. Any thread. */
    static LibraryEntry damaged (const juce::String& id, const juce::String& reason);

    /** A plain MIDI entry of `<id>.mid`. Any thread. */
    static LibraryEntry plainMidi (const juce::String& id);

    /** The entry as the page's LibraryEntry record, members in the page's order. Any thread. */
    juce::var toVar() const;

    /** The entry read back from toVar's record; a record that is not one reads as a
        damaged entry without a reason, which callers treat as unusable. Any thread. */
    static LibraryEntry fromVar (const juce::var& record);

    /** Member by member; the tempo compared exactly, as it was read. */
    bool operator== (const LibraryEntry& other) const;
};
