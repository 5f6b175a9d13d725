#pragma once

#include <JuceHeader.h>

#include <array>

/**
    Follows the MIDI a processor sends, block after block, and ends the run (through
    requireThat) at the first message that breaks the rules of its output:

    - every message is a note-off, a note-on or All Notes Off (controller 123, value
      0), three bytes long, on any of the 16 channels, with data bytes of 0-127;
    - every message lies inside its block;
    - a note-on never starts a key that is still sounding on its channel.

    Which keys sound is kept across blocks, so that after the transport stops the
    caller can demand that every note-on has met its note-off (or All Notes Off).
*/
class MidiStreamChecker
{
public:
    /** Checks one block's messages and moves the sounding keys on. */
    void checkBlock (const juce::MidiBuffer& midi, int numSamples);

    /** Ends the run when a key is still sounding on any channel. */
    void requireSilence() const;

private:
    void follow (const juce::uint8* message);

    std::array<std::array<bool, 128>, 16> sounding {};
};
