#include "LumenoProcessor.h"

#include "BeatMath.h"

#include <algorithm>
#include <cmath>

namespace
{
using BeatMath::floorOf;
using BeatMath::largestUsableBeat;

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

    BlockWindow (double blockStartBeat, double beatsPerSampleToUse, int firstSampleOfWindow, int numSamplesInBlock) :
        startBeat (blockStartBeat),
        beatsPerSample (beatsPerSampleToUse),
        firstSample (firstSampleOfWindow),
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
        return firstSample + (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples - 1, offset);
    }

    double startBeat, beatsPerSample;
    int firstSample; // the block's sample the window starts at
    int numSamples;
    double from, to; // the block's beats: [from, to)
};

void LumenoProcessor::useChannelsOf (const Arrangement& arrangement)
{
    for (const auto& layer : arrangement.layers)
        channelsInUse[(size_t) (layer.channel - 1)] = true;
}

/*  Renders the layers' events from fromSample up to toSample of the block. In Trigger
    mode the pattern's beat 0 lies at the beat the last key restarted it at. */
void LumenoProcessor::renderSpan (const Arrangement& arrangement, const BlockTiming& block, int fromSample,
                                  int toSample, juce::MidiBuffer& midi)
{
    const auto origin = arrangement.live.mode == LiveSettings::Mode::trigger ? triggerOrigin : 0.0;
    const BlockWindow window (block.beatAt (fromSample) - origin, block.beatsPerSample, fromSample,
                              toSample - fromSample);

    if (! (std::abs (window.from) < largestUsableBeat && std::abs (window.to) < largestUsableBeat))
        return;

    blockEvents.clear();

    if (arrangement.serial != layerCursorsSerial)
    {
        forgetLayerCursors();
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
            collectEvents (arrangement.layers[i], i, window, cursor);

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
        if (event.isNoteOn)
            startNote (arrangement, midi, event);
        else
            endNote (midi, event);
    }
}

void LumenoProcessor::forgetLayerCursors()
{
    layerCursors.fill ({});
    arrangementQuiet = {};
}

/*  A note starts at the pitch the live transposition gives it now and remembers that
    pitch for its end. A note already sounding at the pitch it is about to take, or the
    same written note still sounding at an earlier transposition, ends first, so no
    note-on ever doubles one that sounds. */
void LumenoProcessor::startNote (const Arrangement& arrangement, juce::MidiBuffer& midi, const Event& event)
{
    const auto written = clampPitch (event.pitch);
    const auto pitch = arrangement.layers[event.layerIndex].transposition.apply (written, liveTransposition);
    auto& sounding = activeNotes[(size_t) event.channelIndex];
    auto& sent = sentAs[(size_t) event.channelIndex][(size_t) written];

    if (sent >= 0 && sounding[(size_t) sent])
    {
        sendNoteOff (midi, event.channelIndex, sent, event.sampleOffset);
        sounding[(size_t) sent] = false;
    }

    if (sounding[(size_t) pitch])
        sendNoteOff (midi, event.channelIndex, pitch, event.sampleOffset);

    sendNoteOn (midi, event.channelIndex, pitch, clampVelocity (event.velocity), event.sampleOffset);
    sounding[(size_t) pitch] = true;
    sent = (std::int8_t) pitch;
}

void LumenoProcessor::endNote (juce::MidiBuffer& midi, const Event& event)
{
    auto& sent = sentAs[(size_t) event.channelIndex][(size_t) clampPitch (event.pitch)];

    if (sent < 0)
        return;

    auto& sounding = activeNotes[(size_t) event.channelIndex][(size_t) sent];

    if (sounding)
        sendNoteOff (midi, event.channelIndex, sent, event.sampleOffset);

    sounding = false;
    sent = -1;
}

/** Ends the layers' sounding notes, leaving notes played through from the input. */
void LumenoProcessor::endPatternNotes (juce::MidiBuffer& midi, int sampleOffset)
{
    for (int channelIndex = 0; channelIndex < 16; ++channelIndex)
    {
        for (auto& sent : sentAs[(size_t) channelIndex])
        {
            if (sent >= 0 && activeNotes[(size_t) channelIndex][(size_t) sent])
            {
                sendNoteOff (midi, channelIndex, sent, sampleOffset);
                activeNotes[(size_t) channelIndex][(size_t) sent] = false;
            }

            sent = -1;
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
void LumenoProcessor::collectEvents (const Pattern& pattern, size_t layerIndex, const BlockWindow& window,
                                     LayerCursor& cursor)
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
                { window.offsetOf (beat), event.isNoteOn, channelIndex, event.pitch, event.velocity, layerIndex });
        }

        noteAfterwards (events.second, passStart);
    }

    noteAfterwards (0, nextPassStart);
    cursor = { { window.to, next }, lastPass, events.second };
}

void LumenoProcessor::allNotesOff (juce::MidiBuffer& midi, int sampleOffset)
{
    for (int channelIndex = 0; channelIndex < 16; ++channelIndex)
    {
        auto& sounding = activeNotes[(size_t) channelIndex];

        if (! channelsInUse[(size_t) channelIndex])
            continue;

        for (int pitch = 0; pitch < 128; ++pitch)
        {
            if (sounding[(size_t) pitch])
                sendNoteOff (midi, channelIndex, pitch, sampleOffset);

            sounding[(size_t) pitch] = false;
        }

        sentAs[(size_t) channelIndex].fill (-1);
        const juce::uint8 allNotesOffMessage[] { (juce::uint8) (0xb0 | channelIndex), 123, 0 };
        midi.addEvent (allNotesOffMessage, 3, sampleOffset);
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
