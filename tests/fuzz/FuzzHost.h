#pragma once

#include "MidiStreamChecker.h"
#include "engine/LumenoProcessor.h"

#include <optional>

/**
    A host around one processor, as small as the fuzzers need: a transport they set by
    hand, blocks of any size up to maxBlockSize, and a MidiStreamChecker that reads
    every block the processor sends.
*/
class FuzzHost
{
public:
    static constexpr int maxBlockSize = 4096;

    /** The transport the processor reads through its play head. While it plays, the
        position moves on by each block at its tempo, as a host's does. */
    struct Transport : juce::AudioPlayHead
    {
        bool reportsPosition = true;
        bool playing = false;
        std::optional<double> bpm = 120.0;
        std::optional<double> ppq = 0.0;

        juce::Optional<PositionInfo> getPosition() const override;
    };

    /** Prepares `processor`, which must outlive this host, at the sample rate. */
    FuzzHost (LumenoProcessor& processor, double sampleRate);

    /** Prepares the processor again, as a host does when its rate or block size changes. */
    void prepare (double sampleRate);

    /** Processes one block of `numSamples` (0 to maxBlockSize) with `input` as its MIDI
        input, checks what it sent and moves the transport on. Empties `input`. */
    void runBlock (int numSamples);

    /** Stops the transport, processes one more block and requires that no note sounds. */
    void stopAndRequireSilence();

    Transport transport;
    juce::MidiBuffer input; // the next block's MIDI input

private:
    LumenoProcessor& processor;
    double rate = 48000.0;
    juce::AudioBuffer<float> buffer { 2, maxBlockSize };
    juce::MidiBuffer midi;
    MidiStreamChecker checker;
};
