/*
 * Drives the processor block by block: the transport answers its position queries, and what it
 * sends goes straight to the checker.
 */
#include "FuzzHost.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> FuzzHost::Transport::getPosition() const
{
    if (! reportsPosition)
        return {};

    PositionInfo info;
    info.setIsPlaying (playing);

    if (bpm)
        info.setBpm (*bpm);

    if (ppq)
        info.setPpqPosition (*ppq);

    return info;
}

FuzzHost::FuzzHost (LumenoProcessor& processorToHost, double sampleRate) : processor (processorToHost)
{
    processor.setPlayHead (&transport);
    midi.ensureSize (8192);
    input.ensureSize (8192);
    prepare (sampleRate);
}

void FuzzHost::prepare (double sampleRate)
{
    rate = sampleRate;
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    processor.prepareToPlay (sampleRate, maxBlockSize);
}

void FuzzHost::runBlock (int numSamples)
{
    buffer.setSize (2, numSamples, false, false, true);
    midi.clear();
    // A length of -1 takes all events to the end; they are copied before `input` is emptied for
    // the next block.
    midi.addEvents (input, 0, -1, 0);
    input.clear();
    processor.processBlock (buffer, midi);
    checker.checkBlock (midi, numSamples);

    // Moves on only after processing, so the block saw its own start: 24000 samples at 120 bpm and
    // 48000 Hz add one beat.
    if (transport.playing && transport.ppq && transport.bpm)
        *transport.ppq += numSamples * *transport.bpm / 60.0 / rate;
}

void FuzzHost::stopAndRequireSilence()
{
    // Without a reported position the processor could not see that playing is now false.
    transport.reportsPosition = true;
    transport.playing = false;
    runBlock (maxBlockSize / 8);
    checker.requireSilence();
}
