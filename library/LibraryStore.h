#pragma once

#include <JuceHeader.h>

#include <functional>

/**
    Writes, changes and removes the items of a library folder, so that no failure and no
    second writer ever leaves a half-written or lost item:
    - a new file is written whole to a hidden temp file, flushed to the disk, and only
      then given its name by link(), an exclusive create: two writers saving "Name" at
      once get "Name" and "Name2", never one file over the other;
    - an item's JSON gets its name before its MIDI file, so a crash in between leaves a
      readable item (its MIDI missing), never a MIDI file that claims another's name;
    - a change is written whole to a temp file and renamed over the old file;
    - a failure removes whatever the call created and says why in a producer's words.
    Item files the reader calls damaged are never written to. Every member may be called
    from any thread, but blocks on the disk: the native functions call them on the
    message thread only for single items.
*/
class LibraryStore
{
public:
    /** Where `save` may be interrupted, for the test that kills a save half way. */
    struct SaveHooks
    {
        /** Called after the item's JSON has its name and before its MIDI file gets one. */
        std::function<void()> betweenFiles;
    };

    struct SaveResult
    {
        juce::String id;
        juce::String error;
    };

    /** Saves an item (`itemText` written as given, `midiBytes` beside it) under the base
        name `safeFileName (name)` gives, numbered "Name2", "Name3"... ("Name_2" after a
        digit) while `<base>.lumeno.json` or `<base>.mid` exists. Refuses a text that is
        not a good item and empty MIDI bytes. Creates the folder, and removes the temp
        files a crash left there more than a day ago. */
    static SaveResult save (const juce::File& folder, const juce::String& itemText, const juce::MemoryBlock& midiBytes,
                            const juce::String& name, const SaveHooks& hooks = {});

    /** Changes the stored item `id`: `changes` may hold tags (texts), rating (whole 0..5)
        and name (a text); other or invalid members are ignored. Every other member, the
        notes' numbers to the last bit, and unknown members are kept. "" on success. */
    static juce::String update (const juce::File& folder, const juce::String& id, const juce::var& changes);

    /** Moves the item's files to the trash, or deletes them where there is none. "" on success. */
    static juce::String remove (const juce::File& folder, const juce::String& id);

    struct ReadResult
    {
        juce::String itemText;
        juce::MemoryBlock midiBytes;
        juce::String error;
    };

    /** Both files of an item: its JSON text ("" without one) and its MIDI bytes (none
        without one); an error when the id is refused or neither can be read. */
    static ReadResult read (const juce::File& folder, const juce::String& id);

    /** The sentence for a refused id. */
    static inline const juce::String refusedIdError { "That is not the name of a library item." };
};
