/*
 * Each processed block becomes entries on one absolute timeline and changes in a table of held
 * notes, and each broken rule becomes a line of text instead of stopping the run. Blocks must
 * arrive in playing order, because addBlock hands their messages to check one by one and both the
 * timeline and the table carry over from block to block. The queries build their answers from
 * those two, so they can be asked between any two blocks.
 */
#include "OutputChecker.h"

namespace host
{
namespace
{
constexpr int maximumFaultLines = 20;
}

void OutputChecker::addBlock (const juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi,
                              juce::int64 blockStartSample)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        if (audio.getMagnitude (channel, 0, audio.getNumSamples()) > 0.0f)
            addFault ("audio on channel " + juce::String (channel) + " in the block at " +
                      juce::String (blockStartSample));

    // Offsets count from the start of their block, so the order check starts afresh with each one.
    lastOffset = 0;

    for (const auto metadata : midi)
        check (metadata, audio.getNumSamples(), blockStartSample);
}

void OutputChecker::check (const juce::MidiMessageMetadata& metadata, int numSamples, juce::int64 blockStartSample)
{
    const auto where =
        " at offset " + juce::String (metadata.samplePosition) + " of the block at " + juce::String (blockStartSample);

    if (metadata.samplePosition < 0 || metadata.samplePosition >= numSamples)
        addFault ("offset outside a block of " + juce::String (numSamples) + where);

    if (metadata.samplePosition < lastOffset)
        addFault ("offsets out of order" + where);

    // A faulty offset is taken over too: 50, 20, 30 gives one order fault, at 20, not two.
    lastOffset = metadata.samplePosition;

    // The length has to be settled before data[1] and data[2] are read below.
    if (metadata.numBytes != 3)
    {
        addFault ("a message of " + juce::String (metadata.numBytes) + " bytes" + where);
        return;
    }

    const TimedMessage message { blockStartSample + metadata.samplePosition, metadata.data[0], metadata.data[1],
                                 metadata.data[2] };
    // Stored before the checks on kind and value, so messages() also shows what they reject.
    timeline.push_back (message);

    const auto description = juce::String::toHexString (metadata.data, 3) + where;
    const auto kind = message.status & 0xf0;

    if (kind != 0x80 && kind != 0x90 && kind != 0xb0)
        return addFault ("not a note or All Notes Off: " + description);

    // Returning here also keeps data1 a valid index into the 128 notes of a channel.
    if (message.data1 > 127 || message.data2 > 127)
        return addFault ("a data byte above 127: " + description);

    // isAllNotesOff() looks at the status alone, so number and value are tested here. The message
    // leaves the held notes as they are: each still needs its own note-off.
    if (message.isAllNotesOff())
    {
        if (message.data1 != 123 || message.data2 != 0)
            addFault ("a controller other than All Notes Off: " + description);

        return;
    }

    // The low four bits are the channel less one: status 0x99 uses row 9, which is channel 10.
    auto& isSounding = sounding[(size_t) (message.status & 0x0f)][message.data1];

    if (message.isNoteOn())
    {
        if (message.data2 == 0)
            addFault ("a note-on of velocity 0: " + description);

        if (isSounding)
            addFault ("a note struck while it sounds: " + description);

        isSounding = true;
    }
    else
    {
        if (! isSounding)
            addFault ("a note ended that was not sounding: " + description);

        isSounding = false;
    }
}

std::vector<TimedMessage> OutputChecker::noteMessages() const
{
    std::vector<TimedMessage> notes;
    for (const auto& message : timeline)
        if (message.isNoteOn() || message.isNoteOff())
            notes.push_back (message);

    return notes;
}

std::vector<std::pair<int, int>> OutputChecker::soundingNotes() const
{
    std::vector<std::pair<int, int>> notes;
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (sounding[(size_t) channel - 1][(size_t) note])
                notes.emplace_back (channel, note);

    return notes;
}

void OutputChecker::addFault (const juce::String& fault)
{
    if (faultLines.size() < maximumFaultLines)
        faultLines.add (fault);
}
} // namespace host
