#include "LumenoProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int midiChannelOffset = 0; // every message goes out on MIDI channel 1

// Host positions beyond this are treated as unknown: the pass numbers of the loop
// must fit a 64-bit integer, and no real session gets anywhere near it.
constexpr double largestUsableBeat = 1.0e15;

// Tempos above this are a host's garbage, not music: at 1e9 BPM one block spans
// millions of loop passes, which would keep the audio thread busy for ages.
constexpr double fastestUsableBpm = 1000.0;

/** The host's tempo as playback uses it: 0 ("no tempo") when it is not finite or absurd. */
double usableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm <= fastestUsableBpm ? bpm : 0.0; }

int clampPitch (int pitch) noexcept { return juce::jlimit (0, 127, pitch); }
int clampVelocity (int velocity) noexcept { return juce::jlimit (1, 127, velocity); }

/** The notes whose beat, computed as passStart + beatOf (note), lies in [from, to).
    `order` lists the notes by that beat, so the answer is one contiguous range. */
template <typename BeatOf>
std::pair<size_t, size_t> notesInRange (const std::vector<int>& order, double passStart, double from, double to,
                                        BeatOf beatOf)
{
    // Most passes a block touches hold none of its events: tell that from the two
    // extreme notes before searching.
    if (order.empty() || passStart + beatOf (order.back()) < from || passStart + beatOf (order.front()) >= to)
        return { 0, 0 };

    const auto first =
        std::partition_point (order.begin(), order.end(), [&] (int i) { return passStart + beatOf (i) < from; });
    const auto last = std::partition_point (first, order.end(), [&] (int i) { return passStart + beatOf (i) < to; });
    return { (size_t) (first - order.begin()), (size_t) (last - order.begin()) };
}
} // namespace

void LumenoProcessor::prepareToPlay (double, int)
{
    wasRendering = false;
    activeNotes.fill (false);
}

void LumenoProcessor::releaseResources() {}

void LumenoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();

    double bpm = 0.0;
    bool playing = false;
    bool positionKnown = false;
    double blockStartBeat = 0.0;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            bpm = usableTempo (position->getBpm().orFallback (0.0));
            playing = position->getIsPlaying();

            if (const auto ppq = position->getPpqPosition())
            {
                positionKnown = std::abs (*ppq) < largestUsableBeat;
                blockStartBeat = *ppq;
            }
        }
    }

    transportBpm.store (bpm);
    transportPlaying.store (playing);

    const auto snapshot = getPatternSnapshot();
    const auto renders = playing && midiOutEnabled.load() && bpm > 0.0 && positionKnown && ! snapshot->notes.empty() &&
                         getSampleRate() > 0.0;

    if (! renders)
    {
        if (wasRendering)
            allNotesOff (midi);

        wasRendering = false;
        return;
    }

    if (! wasRendering)
    {
        patternChanged.store (false);
        allNotesOff (midi);
    }
    else if (patternChanged.exchange (false))
    {
        allNotesOff (midi);
    }

    wasRendering = true;
    renderPattern (*snapshot, blockStartBeat, bpm, buffer.getNumSamples(), midi);
}

void LumenoProcessor::renderPattern (const Pattern& pattern, double blockStartBeat, double bpm, int numSamples,
                                     juce::MidiBuffer& midi)
{
    const auto beatsPerSample = bpm / 60.0 / getSampleRate();
    const auto blockEnd = blockStartBeat + numSamples * beatsPerSample;
    const auto loopLength = pattern.loopLength();

    if (! (std::abs (blockStartBeat) < largestUsableBeat && std::abs (blockEnd) < largestUsableBeat))
        return;

    const auto firstPass = (juce::int64) std::floor (blockStartBeat / loopLength) - 1;
    const auto lastPass = (juce::int64) std::floor (blockEnd / loopLength);

    const auto offsetOf = [&] (double beat)
    {
        const auto offset = std::floor ((beat - blockStartBeat) / beatsPerSample);
        return (int) juce::jlimit (0.0, (double) (numSamples - 1), offset);
    };

    const auto startOf = [&pattern] (int i) { return pattern.notes[(size_t) i].startBeat; };
    const auto endOf = [&pattern] (int i) { return pattern.endInPass (pattern.notes[(size_t) i]); };

    blockEvents.clear();

    for (auto pass = firstPass; pass <= lastPass; ++pass)
    {
        const auto passStart = (double) pass * loopLength;

        const auto ends = notesInRange (pattern.endOrder, passStart, blockStartBeat, blockEnd, endOf);
        for (auto k = ends.first; k < ends.second; ++k)
        {
            const auto i = pattern.endOrder[k];
            blockEvents.push_back ({ offsetOf (passStart + endOf (i)), false, pattern.notes[(size_t) i].pitch, 0 });
        }

        // No note starts at a negative host position, as in a count-in.
        const auto starts =
            notesInRange (pattern.startOrder, passStart, juce::jmax (blockStartBeat, 0.0), blockEnd, startOf);
        for (auto k = starts.first; k < starts.second; ++k)
        {
            const auto& note = pattern.notes[(size_t) pattern.startOrder[k]];
            blockEvents.push_back ({ offsetOf (passStart + note.startBeat), true, note.pitch, note.velocity });
        }
    }

    std::sort (blockEvents.begin(), blockEvents.end(),
               [] (const Event& a, const Event& b) {
                   return a.sampleOffset != b.sampleOffset ? a.sampleOffset < b.sampleOffset
                                                           : ! a.isNoteOn && b.isNoteOn;
               });

    for (const auto& event : blockEvents)
    {
        const auto pitch = clampPitch (event.pitch);

        if (event.isNoteOn)
        {
            if (activeNotes[(size_t) pitch])
                sendNoteOff (midi, pitch, event.sampleOffset);

            sendNoteOn (midi, pitch, clampVelocity (event.velocity), event.sampleOffset);
            activeNotes[(size_t) pitch] = true;
        }
        else if (activeNotes[(size_t) pitch])
        {
            sendNoteOff (midi, pitch, event.sampleOffset);
            activeNotes[(size_t) pitch] = false;
        }
    }
}

void LumenoProcessor::allNotesOff (juce::MidiBuffer& midi)
{
    for (int pitch = 0; pitch < 128; ++pitch)
    {
        if (activeNotes[(size_t) pitch])
            sendNoteOff (midi, pitch, 0);

        activeNotes[(size_t) pitch] = false;
    }

    const juce::uint8 allNotesOffMessage[] { (juce::uint8) (0xb0 | midiChannelOffset), 123, 0 };
    midi.addEvent (allNotesOffMessage, 3, 0);
}

void LumenoProcessor::sendNoteOn (juce::MidiBuffer& midi, int pitch, int velocity, int sampleOffset)
{
    const juce::uint8 message[] { (juce::uint8) (0x90 | midiChannelOffset), (juce::uint8) pitch,
                                  (juce::uint8) velocity };
    midi.addEvent (message, 3, sampleOffset);
}

void LumenoProcessor::sendNoteOff (juce::MidiBuffer& midi, int pitch, int sampleOffset)
{
    const juce::uint8 message[] { (juce::uint8) (0x80 | midiChannelOffset), (juce::uint8) pitch, 0 };
    midi.addEvent (message, 3, sampleOffset);
}
