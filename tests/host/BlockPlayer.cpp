#include "BlockPlayer.h"

namespace host
{
BlockPlayer::BlockPlayer (juce::AudioPluginInstance& pluginToPlay, double sampleRate, int maximumBlockSize) :
    plugin (pluginToPlay)
{
    plugin.setPlayHead (&transport);
    prepare (sampleRate, maximumBlockSize);
}

BlockPlayer::~BlockPlayer() { plugin.setPlayHead (nullptr); }

void BlockPlayer::prepare (double sampleRate, int maximumBlockSize)
{
    rate = sampleRate;
    audio.setSize (plugin.getTotalNumOutputChannels(), maximumBlockSize);
    midi.ensureSize (4096);

    plugin.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    plugin.prepareToPlay (sampleRate, maximumBlockSize);
    transport.moveToSample (0, rate);
}

void BlockPlayer::play (int numSamples)
{
    jassert (numSamples <= audio.getNumSamples());

    // The block's buffer is a view on the largest one, as a host hands out, and holds
    // noise, which a plug-in without inputs must overwrite.
    juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), numSamples);
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.25f, numSamples);

    midi.clear();

    const auto blockEnd = transport.samplePosition + numSamples;
    for (const auto& [sample, message] : input)
        if (sample >= transport.samplePosition && sample < blockEnd)
            midi.addEvent (message, (int) (sample - transport.samplePosition));

    {
        // JUCE's hosts hold this lock around each callback; its LV2 host takes it to
        // restore state while audio runs.
        const juce::ScopedLock lock (plugin.getCallbackLock());
        plugin.processBlock (block, midi);
    }

    output.addBlock (block, midi, transport.samplePosition);
    transport.moveToSample (transport.samplePosition + numSamples, rate);
}

void BlockPlayer::playUntil (juce::int64 endSample, const std::function<int()>& nextBlockSize)
{
    while (transport.samplePosition < endSample)
        play ((int) juce::jmin ((juce::int64) nextBlockSize(), endSample - transport.samplePosition));
}

void BlockPlayer::sendInputAt (juce::int64 sample, const juce::MidiMessage& message)
{
    input.emplace_back (sample, message);
}

void BlockPlayer::stop (int numSamples)
{
    transport.playing = false;
    play (numSamples);
}
} // namespace host
