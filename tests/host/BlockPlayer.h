#pragma once

#include "HostHarness.h"
#include "OutputChecker.h"

#include <functional>
#include <utility>
#include <vector>

namespace host
{
/**
    Drives a loaded plug-in as a host's audio engine does: prepares it, moves a transport
    along the timeline block by block, processes each block under the plug-in's callback
    lock and hands every output to an OutputChecker. One thread at a time; the plug-in
    must outlive the player.
*/
class BlockPlayer
{
public:
    /** Attaches the transport and prepares the plug-in. */
    BlockPlayer (juce::AudioPluginInstance& plugin, double sampleRate, int maximumBlockSize);

    /** Detaches the transport; leaves the plug-in prepared. */
    ~BlockPlayer();

    /** Prepares the plug-in again, for another rate or largest block, and puts the
        transport back to sample 0. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Processes one block of up to the largest block size at the transport's sample,
        then moves the transport past it. */
    void play (int numSamples);

    /** Plays blocks of the sizes `nextBlockSize` gives, the last one cut short, until the
        transport reaches `endSample`. */
    void playUntil (juce::int64 endSample, const std::function<int()>& nextBlockSize);

    /** Stops the transport and processes one block of the given size. */
    void stop (int numSamples);

    /** Hands a message to the plug-in's MIDI input in the block holding the sample. */
    void sendInputAt (juce::int64 sample, const juce::MidiMessage& message);

    double sampleRate() const { return rate; }

    HostPlayHead transport;
    OutputChecker output;

private:
    juce::AudioPluginInstance& plugin;
    double rate = 0.0;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> input; // not yet handed over, by sample
};
} // namespace host
