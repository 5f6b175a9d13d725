/*
 * Checks a MIDI stream in two steps: checkBlock judges a message's form and place, then follow
 * applies it to a table of sounding flags, one per channel and key. The order matters, because
 * follow uses the key byte as an index without a bound check of its own. The table carries over
 * between calls, so blocks must come in playing order.
 */
#include "MidiStreamChecker.h"

#include "FuzzChecks.h"

namespace
{
constexpr int noteOffStatus = 0x80;
constexpr int noteOnStatus = 0x90;
constexpr int controllerStatus = 0xb0;
constexpr int allNotesOffController = 123;

bool isAllowedMessage (const juce::uint8* message, int size)
{
    // Size is tested first, so a shorter message is never read past its end.
    if (size != 3 || message[1] > 127 || message[2] > 127)
        return false;

    switch (message[0] & 0xf0)
    {
        case noteOffStatus:
        case noteOnStatus:
            return true;
        case controllerStatus:
            return message[1] == allNotesOffController && message[2] == 0;
        default:
            return false;
    }
}
} // namespace

void MidiStreamChecker::checkBlock (const juce::MidiBuffer& midi, int numSamples)
{
    for (const auto metadata : midi)
    {
        requireThat (isAllowedMessage (metadata.data, metadata.numBytes),
                     "only note-on, note-off and All Notes Off, with data bytes of 0-127");

        // A block of no samples still has one place for messages: its start.
        requireThat (metadata.samplePosition >= 0 && metadata.samplePosition < juce::jmax (numSamples, 1),
                     "every message lies inside its block");

        follow (metadata.data);
    }
}

void MidiStreamChecker::follow (const juce::uint8* message)
{
    auto& keys = sounding[(size_t) (message[0] & 0x0f)];
    const auto type = message[0] & 0xf0;
    const auto key = (size_t) message[1];

    // A note-on with velocity 0 fails the second test and ends its key, as MIDI defines; ending a
    // silent key is accepted.
    if (type == controllerStatus)
        keys.fill (false);
    else if (type == noteOnStatus && message[2] > 0)
    {
        requireThat (! keys[key], "a note-on never starts a key that is still sounding");
        keys[key] = true;
    }
    else
        keys[key] = false;
}

void MidiStreamChecker::requireSilence() const
{
    for (const auto& keys : sounding)
        for (const auto isSounding : keys)
            requireThat (! isSounding, "every note-on has its note-off once the transport stops");
}
