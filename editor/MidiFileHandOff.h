#pragma once

#include <JuceHeader.h>

/*
    The hand-off of the page's MIDI files to disk: decoding the bytes the page sends,
    naming the file, and finding or writing the file that a drag carries. Kept apart
    from the editor so that tests can run it against a folder of their own.
*/

/** The bytes encoded in the value's text in standard base64 (RFC 4648, "=" padding), up
    to the first character that does not belong to the encoding: a group cut short by
    such a character, or by the end of the text, adds nothing. Padding closes its group,
    not the text. Any thread. */
juce::MemoryBlock fromBase64 (const juce::var& value);

/** A file name the file system accepts and that ends with ".mid" (an extension ".mid"
    in any case is kept): control characters and the characters the framework's
    legal-name rule forbids (slashes and colons among them) removed, blanks at both
    ends and before the extension removed, a leading "~" or "." replaced by "_", and
    the name cut to 128 characters and 240 bytes of UTF-8 before its extension.
    "Lumeno.mid" when nothing is left before the extension. A name this gives back
    gives itself again. Any thread. */
juce::String safeFileName (const juce::String& proposedName);

/** The folder "Lumeno" inside the user's Music folder, where dragged files are written
    and where the save dialog opens. Only computed: the folder is not created. Any thread. */
juce::File getMidiFolder();

/**
    Finds or writes the file that a drag of `bytes` carries and returns it, or returns
    an empty File when there is nothing to drag (no bytes, or the write failed).

    The last drag (`lastDragFile`, `lastDragBytes`) is reused while its file still
    holds those bytes; otherwise the file is `safeFileName (proposedName)` inside
    `midiFolder`, created with its parents when missing. A file of that name holding
    other bytes is left alone and a numbered name ("Name2.mid", "Name3.mid", ...) is
    written instead.
    The last drag is replaced only when a file was prepared. The returned file always
    lies directly inside `midiFolder`. Message thread (small synchronous file access).
*/
juce::File prepareDragFile (const juce::File& midiFolder, const juce::MemoryBlock& bytes,
                            const juce::String& proposedName, juce::String& lastDragFile,
                            juce::MemoryBlock& lastDragBytes);

/** Writes `bytes` to the file the user chose in the save dialog, with its extension
    replaced by ".mid" (a name without one gains it), replacing whatever is there.
    The outcome is not reported. Message thread. */
void writeChosenMidiFile (const juce::File& chosenFile, const juce::MemoryBlock& bytes);
