#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace host
{
/** One message of the plug-in's MIDI output, placed on the host's timeline. */
struct TimedMessage
{
    juce::int64 sample; // block start sample + offset
    juce::uint8 status;
    juce::uint8 data1;
    juce::uint8 data2;

    bool isNoteOn() const { return (status & 0xf0) == 0x90; }
    bool isNoteOff() const { return (status & 0xf0) == 0x80; }
    bool isAllNotesOff() const { return (status & 0xf0) == 0xb0; }
    bool operator== (const TimedMessage&) const = default;
};

/**
    Follows a plug-in's output across blocks as the instrument it feeds and the host's
    mixer would, and records every fault it sees:
    - a MIDI message other than a three-byte note-on, note-off or All Notes Off
      (controller 123, value 0), or with a data byte above 127;
    - a note-on of velocity 0, which receivers read as a note-off;
    - an offset outside the block, or offsets out of order;
    - a note struck while it sounds, or ended while it does not;
    - audio that is not silence.
    Used by one thread at a time.
*/
class OutputChecker
{
public:
    /** Checks one processed block that began at `blockStartSample` of the timeline. */
    void addBlock (const juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi, juce::int64 blockStartSample);

    /** Every message so far, in timeline order. */
    const std::vector<TimedMessage>& messages() const { return timeline; }

    /** The note-ons and note-offs so far, in timeline order. */
    std::vector<TimedMessage> noteMessages() const;

    /** The notes that sound now, struck and not yet ended, as (channel 1..16, note). */
    std::vector<std::pair<int, int>> soundingNotes() const;

    /** What went wrong, one line per fault (capped, so that a broken plug-in cannot
        fill the log). */
    const juce::StringArray& faults() const { return faultLines; }

private:
    void check (const juce::MidiMessageMetadata& metadata, int numSamples, juce::int64 blockStartSample);
    void addFault (const juce::String& fault);

    std::vector<TimedMessage> timeline;
    std::array<std::array<bool, 128>, 16> sounding {}; // [channel - 1][note]
    juce::StringArray faultLines;
    int lastOffset = 0;
};
} // namespace host
