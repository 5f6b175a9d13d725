#include "LumenoProcessor.h"

#include "BeatMath.h"

#include <cmath>

// The block as the host hands it: the MIDI input is read first, then the layers are
// rendered span by span between the input's notes, so that a key pressed at sample k
// changes what starts from sample k.
namespace
{
using Mode = LiveSettings::Mode;

// A block that starts this many beats before the last one ended means the host moved
// back (a loop, a locate): an open trigger restarts the pattern there.
constexpr double backwardJumpBeats = 1.0e-6;

/** The beat a trigger at `beat` restarts the pattern at: the next multiple of the
    quantise step (the beat itself when on one), or the beat itself without one. */
double restartBeatFor (double beat, double quantiseBeats)
{
    if (quantiseBeats <= 0.0)
        return beat;

    constexpr double onTheGrid = 1.0e-9; // beats: a key on the grid line up to rounding starts there
    return std::ceil (beat / quantiseBeats - onTheGrid) * quantiseBeats;
}
} // namespace

void LumenoProcessor::prepareToPlay (double, int)
{
    // What sounds now must still end: a host may prepare again (a new sample rate or
    // block size) and stop afterwards, and the instrument would keep those notes on.
    notesToEndAfterPrepare = std::any_of (channelsInUse.begin(), channelsInUse.end(), [] (bool used) { return used; });
    wasRendering = false;
}

void LumenoProcessor::releaseResources() {}

void LumenoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    takeInput (midi, buffer.getNumSamples());

    const auto snapshot = getArrangementSnapshot();
    const auto& live = snapshot->live;
    followLiveSettings (live);

    if (notesToEndAfterPrepare)
    {
        allNotesOff (midi);
        notesToEndAfterPrepare = false;
    }

    auto block = readTransport (buffer.getNumSamples());
    block.renders = block.renders && snapshot->hasNotes();

    if (! block.renders)
    {
        if (wasRendering)
            allNotesOff (midi);

        wasRendering = false;
    }
    else
    {
        const auto hostMovedBack = block.startBeat < nextBlockBeat - backwardJumpBeats;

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

        // An open trigger plays the pattern from its start wherever playback starts or
        // the host jumps back to.
        if (live.mode == Mode::trigger && triggerOpen && (! wasRendering || hostMovedBack))
            pendingRestart = block.startBeat;

        wasRendering = true;
        renderedSerial = snapshot->serial;
        nextBlockBeat = block.beatAt (block.numSamples);
    }

    renderWithInput (*snapshot, block, midi);
    publishLiveState (live);
}

/** Copies the input's note messages into fixed storage and clears the buffer, which
    then carries the output. Anything but notes (controllers, sysex) is dropped here. */
void LumenoProcessor::takeInput (juce::MidiBuffer& midi, int numSamples)
{
    inputNoteCount = 0;
    const auto lastSample = juce::jmax (0, numSamples - 1);

    for (const auto metadata : midi)
    {
        if (metadata.numBytes != 3 || inputNoteCount == inputNotes.size())
            continue;

        const auto status = metadata.data[0] & 0xf0;

        if (status != 0x80 && status != 0x90)
            continue;

        const auto pitch = metadata.data[1] & 0x7f;
        const auto velocity = metadata.data[2] & 0x7f;
        inputNotes[inputNoteCount++] = { juce::jlimit (0, lastSample, metadata.samplePosition), metadata.data[0] & 0x0f,
                                         pitch, status == 0x90 && velocity > 0, velocity };
    }

    midi.clear();
}

LumenoProcessor::BlockTiming LumenoProcessor::readTransport (int numSamples)
{
    BlockTiming block;
    block.numSamples = numSamples;
    double bpm = 0.0;
    bool playing = false;
    bool positionKnown = false;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            bpm = BeatMath::usableTempo (position->getBpm().orFallback (0.0));
            playing = position->getIsPlaying();

            if (const auto ppq = position->getPpqPosition())
            {
                positionKnown = std::abs (*ppq) < BeatMath::largestUsableBeat;
                block.startBeat = *ppq;
            }
        }
    }

    transportBpm.store (bpm);
    transportPlaying.store (playing);

    block.renders = playing && midiOutEnabled.load() && bpm > 0.0 && positionKnown && getSampleRate() > 0.0;
    block.beatsPerSample = block.renders ? bpm / 60.0 / getSampleRate() : 0.0;
    return block;
}

/** A new channel to listen to forgets the keys held on the last one; a new mode or
    latch starts the trigger afresh. The arrangement that brings them ends every note. */
void LumenoProcessor::followLiveSettings (const LiveSettings& live)
{
    if (live == followedLive)
        return;

    if (live.channel != followedLive.channel || live.mode == Mode::off)
        heldKeys.clear();

    if (live.mode != followedLive.mode || live.latch != followedLive.latch)
    {
        triggerOpen = false;
        triggerStarted = false;
        pendingRestart = std::numeric_limits<double>::quiet_NaN();
    }

    followedLive = live;
    followHeldKeys (live);
}

void LumenoProcessor::renderWithInput (const Arrangement& arrangement, const BlockTiming& block, juce::MidiBuffer& midi)
{
    int renderedUntil = 0;

    for (size_t i = 0; i < inputNoteCount; ++i)
    {
        const auto& note = inputNotes[i];
        renderUntil (arrangement, block, renderedUntil, note.sampleOffset, midi);
        applyInput (arrangement, block, note, midi);
    }

    renderUntil (arrangement, block, renderedUntil, block.numSamples, midi);
}

/*  Renders [fromSample, toSample) and moves fromSample there. In Trigger mode the layers
    sound only once a key has started them, and a restart due inside the span ends the
    layers' notes at its sample and plays the pattern from its beginning from there. */
void LumenoProcessor::renderUntil (const Arrangement& arrangement, const BlockTiming& block, int& fromSample,
                                   int toSample, juce::MidiBuffer& midi)
{
    if (! block.renders || toSample <= fromSample)
    {
        fromSample = juce::jmax (fromSample, toSample);
        return;
    }

    if (arrangement.live.mode != Mode::trigger)
    {
        renderSpan (arrangement, block, fromSample, toSample, midi);
        fromSample = toSample;
        return;
    }

    if (! std::isnan (pendingRestart))
    {
        // The sample that holds the restart's beat, as rendering places beats.
        const auto restartAt = (pendingRestart - block.startBeat) / block.beatsPerSample + 1.0e-6;

        if (restartAt < (double) toSample)
        {
            // A restart already behind the span (the host jumped past it) happens at its
            // start; only a sample inside the span is converted, so it fits an int.
            const auto restartSample = restartAt <= (double) fromSample ? fromSample : (int) std::floor (restartAt);

            if (triggerStarted && restartSample > fromSample)
                renderSpan (arrangement, block, fromSample, restartSample, midi);

            fromSample = restartSample;
            endPatternNotes (midi, restartSample);
            // The pattern's beat 0 falls on the restart's sample; a restart already past
            // (the host jumped over it) plays from here.
            triggerOrigin = juce::jmax (pendingRestart, block.beatAt (restartSample));
            triggerStarted = true;
            pendingRestart = std::numeric_limits<double>::quiet_NaN();
            forgetLayerCursors();
        }
    }

    if (triggerStarted && toSample > fromSample)
        renderSpan (arrangement, block, fromSample, toSample, midi);

    fromSample = toSample;
}

void LumenoProcessor::applyInput (const Arrangement& arrangement, const BlockTiming& block, const InputNote& note,
                                  juce::MidiBuffer& midi)
{
    const auto& live = arrangement.live;

    if (! note.isNoteOn)
        endPlayedThrough (note, midi);

    if (! live.listensTo (note.channelIndex))
        return;

    if (live.through && note.isNoteOn)
        sendThrough (note, midi);

    if (live.mode == Mode::off)
        return;

    if (note.isNoteOn)
        pressKey (arrangement, block, note, midi);
    else
        releaseKey (arrangement, note, midi);
}

void LumenoProcessor::pressKey (const Arrangement& arrangement, const BlockTiming& block, const InputNote& note,
                                juce::MidiBuffer& midi)
{
    const auto& live = arrangement.live;

    if (! heldKeys.press (note.channelIndex, note.pitch))
        return;

    followHeldKeys (live);

    if (live.mode != Mode::trigger)
        return;

    if (live.latch && triggerOpen)
    {
        closeTrigger (arrangement, midi, note.sampleOffset);
        return;
    }

    triggerOpen = true;

    if (block.renders)
        pendingRestart = restartBeatFor (block.beatAt (note.sampleOffset), live.quantiseBeats);
}

void LumenoProcessor::releaseKey (const Arrangement& arrangement, const InputNote& note, juce::MidiBuffer& midi)
{
    const auto& live = arrangement.live;

    if (! heldKeys.release (note.channelIndex, note.pitch))
        return;

    followHeldKeys (live);

    if (live.mode == Mode::trigger && ! live.latch && heldKeys.count() == 0 && triggerOpen)
        closeTrigger (arrangement, midi, note.sampleOffset);
}

/** The transposition of the lowest held key; with no key held, none, or under latch the
    last one. */
void LumenoProcessor::followHeldKeys (const LiveSettings& live)
{
    const auto lowest = heldKeys.lowest();

    if (live.mode == Mode::off)
        liveTransposition = 0;
    else if (lowest >= 0)
        liveTransposition = lowest - 60;
    else if (! live.latch)
        liveTransposition = 0;
}

/** The trigger's end: every note ends at this sample, as at a stop. */
void LumenoProcessor::closeTrigger (const Arrangement& arrangement, juce::MidiBuffer& midi, int sampleOffset)
{
    triggerOpen = false;
    triggerStarted = false;
    pendingRestart = std::numeric_limits<double>::quiet_NaN();
    allNotesOff (midi, sampleOffset);
    useChannelsOf (arrangement);
}

/** An input note-on goes out as it came, kept in the same bookkeeping as the layers'
    notes so that the two never double a note-on and a stop ends both. */
void LumenoProcessor::sendThrough (const InputNote& note, juce::MidiBuffer& midi)
{
    auto& sounding = activeNotes[(size_t) note.channelIndex][(size_t) note.pitch];

    if (sounding)
        sendNoteOff (midi, note.channelIndex, note.pitch, note.sampleOffset);

    sendNoteOn (midi, note.channelIndex, note.pitch, note.velocity, note.sampleOffset);
    sounding = true;
    channelsInUse[(size_t) note.channelIndex] = true;
    playedThrough[(size_t) note.channelIndex][(size_t) note.pitch] = true;
}

/** A released key ends the note it played through, unless something ended it already. */
void LumenoProcessor::endPlayedThrough (const InputNote& note, juce::MidiBuffer& midi)
{
    auto& played = playedThrough[(size_t) note.channelIndex][(size_t) note.pitch];

    if (! played)
        return;

    auto& sounding = activeNotes[(size_t) note.channelIndex][(size_t) note.pitch];

    if (sounding)
        sendNoteOff (midi, note.channelIndex, note.pitch, note.sampleOffset);

    sounding = false;
    played = false;
}

void LumenoProcessor::publishLiveState (const LiveSettings& live)
{
    const auto trigger = live.mode == Mode::trigger;
    const auto held = heldKeys.count();
    publishedMode.store ((int) live.mode);
    publishedTransposition.store (liveTransposition);
    publishedHeldKeys.store (held);
    publishedLatched.store (live.latch && held == 0 && (trigger ? triggerOpen : liveTransposition != 0));
    publishedSounding.store (wasRendering && (! trigger || (triggerOpen && triggerStarted)));
}

LumenoProcessor::LiveState LumenoProcessor::getLiveState() const noexcept
{
    return { (Mode) publishedMode.load(), publishedTransposition.load(), publishedHeldKeys.load(),
             publishedLatched.load(), publishedSounding.load() };
}
