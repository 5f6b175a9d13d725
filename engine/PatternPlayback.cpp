#include "LumenoProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Host positions beyond this are treated as unknown: the pass numbers of the loop
// must fit a 64-bit integer, and no real session gets anywhere near it.
constexpr double largestUsableBeat = 1.0e15;

// Tempos above this are a host's garbage, not music: at 1e9 BPM one block spans
// millions of loop passes, which would keep the audio thread busy for ages.
constexpr double fastestUsableBpm = 1000.0;

/** The host's tempo as playback uses it: 0 ("no tempo") when it is not finite or absurd. */
double usableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm <= fastestUsableBpm ? bpm : 0.0; }

/** std::floor as an integer, for values well inside the range of one: the build's
    baseline instruction set has no rounding instruction, so std::floor is a call. */
juce::int64 floorOf (double value) noexcept
{
    const auto truncated = (juce::int64) value;
    return (double) truncated > value ? truncated - 1 : truncated;
}

int clampPitch (int pitch) noexcept { return juce::jlimit (0, 127, pitch); }
int clampVelocity (int velocity) noexcept { return juce::jlimit (1, 127, velocity); }

/** The first index in [lo, hi) of `beats` (sorted) whose beat placed at passStart is
    not before `limit`, or `hi`, by binary search. */
size_t searchNotBefore (const std::vector<double>& beats, double passStart, double limit, size_t lo, size_t hi)
{
    const auto first = beats.begin() + (std::ptrdiff_t) lo;
    const auto last = beats.begin() + (std::ptrdiff_t) hi;
    return lo + (size_t) (std::partition_point (first, last, [&] (double beat) { return passStart + beat < limit; }) -
                          first);
}

/** The first index of `beats` (sorted) whose beat, placed at passStart, is not before
    `limit`. `guess` is where it is likely to be: where the last block's search ended,
    or where this one's lower end lies. The few indices after it are tried one by one
    before a binary search, so a block that moved on by the events it holds finds
    them in a few comparisons. */
inline size_t firstNotBefore (const std::vector<double>& beats, double passStart, double limit, size_t guess)
{
    constexpr size_t stepsBeforeSearching = 4;
    const auto before = [&] (size_t index) { return passStart + beats[index] < limit; };
    const auto start = juce::jmin (guess, beats.size());

    if (start > 0 && ! before (start - 1))
        return searchNotBefore (beats, passStart, limit, 0, start - 1);

    const auto stepsEnd = juce::jmin (start + stepsBeforeSearching, beats.size());

    for (auto index = start; index < stepsEnd; ++index)
        if (! before (index))
            return index;

    return searchNotBefore (beats, passStart, limit, stepsEnd, beats.size());
}

/** The range [first, last) of `beats` (sorted) for which passStart + beat lies in
    [from, to); `last` is also the first beat at or after `to`. `guess` as above. */
std::pair<size_t, size_t> beatsInRange (const std::vector<double>& beats, double passStart, double from, double to,
                                        size_t guess)
{
    // Most passes a block touches hold none of its events: tell that from the two
    // extreme beats before searching.
    if (beats.empty() || passStart + beats.back() < from)
        return { beats.size(), beats.size() };

    if (passStart + beats.front() >= to)
        return { 0, 0 };

    const auto first = firstNotBefore (beats, passStart, from, guess);
    return { first, firstNotBefore (beats, passStart, to, first) };
}
} // namespace

/*  The beats that fall into one block, and the sample each falls on: the sample that
    holds it. One rule decides both, and a beat that lies on a sample boundary up to
    rounding counts from that sample. Otherwise rounding in the last bit could place it
    at the end of one block and again at the start of the next (struck twice), or one
    sample early. */
struct LumenoProcessor::BlockWindow
{
    static constexpr double boundaryToleranceSamples = 1.0e-6;

    BlockWindow (double blockStartBeat, double beatsPerSampleToUse, int numSamplesInBlock) :
        startBeat (blockStartBeat),
        beatsPerSample (beatsPerSampleToUse),
        numSamples (numSamplesInBlock),
        from (blockStartBeat - boundaryToleranceSamples * beatsPerSampleToUse),
        to (blockStartBeat + (numSamplesInBlock - boundaryToleranceSamples) * beatsPerSampleToUse)
    {
    }

    bool isInside (const QuietSpan& span) const noexcept { return from >= span.from && to <= span.until; }

    int offsetOf (double beat) const noexcept
    {
        // The beat lies in the window, so this is between about 0 and numSamples.
        const auto offset = floorOf ((beat - startBeat) / beatsPerSample + boundaryToleranceSamples);
        return (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples - 1, offset);
    }

    double startBeat, beatsPerSample;
    int numSamples;
    double from, to; // the block's beats: [from, to)
};

void LumenoProcessor::prepareToPlay (double, int)
{
    wasRendering = false;

    for (auto& channel : activeNotes)
        channel.fill (false);

    channelsInUse.fill (false);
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

    const auto snapshot = getArrangementSnapshot();
    const auto renders =
        playing && midiOutEnabled.load() && bpm > 0.0 && positionKnown && snapshot->hasNotes() && getSampleRate() > 0.0;

    if (! renders)
    {
        if (wasRendering)
            allNotesOff (midi);

        wasRendering = false;
        return;
    }

    // Starting, or an arrangement other than the one the last block played: end what
    // sounds and clear the channels about to play. The serial of the very arrangement
    // this block plays decides; a flag raised beside the swap could be consumed by a
    // block still holding the arrangement before it, and the next would then switch
    // without ending that block's notes.
    //
    // The channels about to play stay in use until the next reset, which any other
    // arrangement brings.
    if (! wasRendering || snapshot->serial != renderedSerial)
    {
        useChannelsOf (*snapshot);
        allNotesOff (midi);
        useChannelsOf (*snapshot);
    }

    wasRendering = true;
    renderedSerial = snapshot->serial;
    renderArrangement (*snapshot, blockStartBeat, bpm, buffer.getNumSamples(), midi);
}

void LumenoProcessor::useChannelsOf (const Arrangement& arrangement)
{
    for (const auto& layer : arrangement.layers)
        channelsInUse[(size_t) (layer.channel - 1)] = true;
}

void LumenoProcessor::renderArrangement (const Arrangement& arrangement, double blockStartBeat, double bpm,
                                         int numSamples, juce::MidiBuffer& midi)
{
    const BlockWindow window (blockStartBeat, bpm / 60.0 / getSampleRate(), numSamples);

    if (! (std::abs (window.from) < largestUsableBeat && std::abs (window.to) < largestUsableBeat))
        return;

    blockEvents.clear();

    if (arrangement.serial != layerCursorsSerial)
    {
        layerCursors.fill ({});
        arrangementQuiet = {};
        layerCursorsSerial = arrangement.serial;
    }

    if (window.isInside (arrangementQuiet))
        return;

    const auto layerCount = juce::jmin (arrangement.layers.size(), layerCursors.size());
    arrangementQuiet = { -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() };

    for (size_t i = 0; i < layerCount; ++i)
    {
        auto& cursor = layerCursors[i];

        if (! window.isInside (cursor.quiet))
            collectEvents (arrangement.layers[i], window, cursor);

        arrangementQuiet = { juce::jmax (arrangementQuiet.from, cursor.quiet.from),
                             juce::jmin (arrangementQuiet.until, cursor.quiet.until) };
    }

    std::sort (blockEvents.begin(), blockEvents.end(),
               [] (const Event& a, const Event& b) {
                   return a.sampleOffset != b.sampleOffset ? a.sampleOffset < b.sampleOffset
                                                           : ! a.isNoteOn && b.isNoteOn;
               });

    for (const auto& event : blockEvents)
    {
        const auto pitch = clampPitch (event.pitch);
        auto& sounding = activeNotes[(size_t) event.channelIndex][(size_t) pitch];

        if (event.isNoteOn)
        {
            if (sounding)
                sendNoteOff (midi, event.channelIndex, pitch, event.sampleOffset);

            sendNoteOn (midi, event.channelIndex, pitch, clampVelocity (event.velocity), event.sampleOffset);
            sounding = true;
        }
        else if (sounding)
        {
            sendNoteOff (midi, event.channelIndex, pitch, event.sampleOffset);
            sounding = false;
        }
    }
}

/*  Adds the pattern's events in the window's [from, to) and makes the cursor's quiet
    span run from `to` to the earliest beat at or after it at which a later block could
    find an event, capped at the start of the next pass. A later block whose window
    starts at or after `to` and ends before that cap renders from passes no earlier than
    floor (to / loop) - 1 and no later than floor (to / loop) + 1. Those are searched
    here (the last one by its earliest beat alone), with beats computed exactly as they
    are when events are sent, so such a block finds no event before the cap. The
    search of the pass the window ends in starts where the cursor's last search of that
    pass ended, and the cursor keeps where this one ends. */
void LumenoProcessor::collectEvents (const Pattern& pattern, const BlockWindow& window, LayerCursor& cursor)
{
    const auto loopLength = pattern.loopLength();
    const auto firstPass = floorOf (window.from / loopLength) - 1;
    const auto lastPass = floorOf (window.to / loopLength);
    const auto channelIndex = pattern.channel - 1;
    const auto& beats = pattern.passEventBeats;

    const auto nextPassStart = (double) (lastPass + 1) * loopLength;
    auto next = nextPassStart;
    const auto noteAfterwards = [&next, &beats] (size_t index, double passStart)
    {
        if (index < beats.size())
            next = juce::jmin (next, passStart + beats[index]);
    };

    std::pair<size_t, size_t> events;

    for (auto pass = firstPass; pass <= lastPass; ++pass)
    {
        const auto passStart = (double) pass * loopLength;
        events = beatsInRange (beats, passStart, window.from, window.to, pass == cursor.pass ? cursor.nextEvent : 0);

        for (auto k = events.first; k < events.second; ++k)
        {
            const auto& event = pattern.passEvents[k];
            const auto beat = passStart + beats[k];

            // No note starts at a negative host position, as in a count-in.
            if (event.isNoteOn && beat < 0.0)
                continue;

            blockEvents.push_back (
                { window.offsetOf (beat), event.isNoteOn, channelIndex, event.pitch, event.velocity });
        }

        noteAfterwards (events.second, passStart);
    }

    noteAfterwards (0, nextPassStart);
    cursor = { { window.to, next }, lastPass, events.second };
}

void LumenoProcessor::allNotesOff (juce::MidiBuffer& midi)
{
    for (int channelIndex = 0; channelIndex < 16; ++channelIndex)
    {
        auto& sounding = activeNotes[(size_t) channelIndex];

        if (! channelsInUse[(size_t) channelIndex])
            continue;

        for (int pitch = 0; pitch < 128; ++pitch)
        {
            if (sounding[(size_t) pitch])
                sendNoteOff (midi, channelIndex, pitch, 0);

            sounding[(size_t) pitch] = false;
        }

        const juce::uint8 allNotesOffMessage[] { (juce::uint8) (0xb0 | channelIndex), 123, 0 };
        midi.addEvent (allNotesOffMessage, 3, 0);
    }

    channelsInUse.fill (false);
}

void LumenoProcessor::sendNoteOn (juce::MidiBuffer& midi, int channelIndex, int pitch, int velocity, int sampleOffset)
{
    const juce::uint8 message[] { (juce::uint8) (0x90 | channelIndex), (juce::uint8) pitch, (juce::uint8) velocity };
    midi.addEvent (message, 3, sampleOffset);
}

void LumenoProcessor::sendNoteOff (juce::MidiBuffer& midi, int channelIndex, int pitch, int sampleOffset)
{
    const juce::uint8 message[] { (juce::uint8) (0x80 | channelIndex), (juce::uint8) pitch, 0 };
    midi.addEvent (message, 3, sampleOffset);
}
